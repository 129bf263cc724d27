// Helpers for tests of the record readers: reading a record file as record import decodes it, and
// replaying a record's main line on the rules library.
#pragma once

#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "kifu_convert/jkf.hpp"
#include "kifu_convert/normalizer.hpp"
#include "kifu_convert/record_bytes.hpp"
#include "kifu_convert/text_encoding.hpp"
#include "shogi/position.hpp"

namespace kifu_convert::testing {

// Tests can compare against this one text, since `decode_record_bytes` below reports each failure
// with it.
inline constexpr std::string_view kUnknownEncodingMessage = "ファイルの文字コードを認識できませんでした";

inline std::string read_bytes(const std::filesystem::path& path) {
  // Binary mode keeps line endings and encoded bytes as they are in the file. A file that cannot
  // be opened gives an empty string and no error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file of the library's own test data.
inline std::string testdata(std::string_view name) {
  return read_bytes(std::filesystem::path(TAVUM_SOURCE_DIR) / "kifu_convert" / "testdata" / name);
}

// As record import decodes a KIF, KI2 or CSA file: UTF-8 first, then Shift_JIS; a byte-order mark
// overrides both.
inline std::expected<std::string, std::string> decode_record_bytes(std::string_view bytes) {
  // The qualified name selects the library function and not this wrapper of the same name. The
  // library's own error is dropped in favour of the fixed message.
  if (auto text = kifu_convert::decode_record_bytes(bytes, RecordEncodings::Utf8OrShiftJis)) return std::move(*text);
  return std::unexpected(std::string(kUnknownEncodingMessage));
}

inline char sfen_letter(Kind kind) {
  // A promoted piece shares the letter of its base kind: To and Fu both give P. The plus sign that
  // tells them apart is added by `start_sfen`.
  switch (unpromoted(kind)) {
    case Kind::Fu:
      return 'P';
    case Kind::Ky:
      return 'L';
    case Kind::Ke:
      return 'N';
    case Kind::Gi:
      return 'S';
    case Kind::Ki:
      return 'G';
    case Kind::Ka:
      return 'B';
    case Kind::Hi:
      return 'R';
    default:
      return 'K';
  }
}

// Keeps promoted kinds distinct, unlike `sfen_letter`, so no separate promotion flag is needed.
inline shogi::PieceType piece_type(Kind kind) {
  switch (kind) {
    case Kind::Fu:
      return shogi::PieceType::Pawn;
    case Kind::Ky:
      return shogi::PieceType::Lance;
    case Kind::Ke:
      return shogi::PieceType::Knight;
    case Kind::Gi:
      return shogi::PieceType::Silver;
    case Kind::Ki:
      return shogi::PieceType::Gold;
    case Kind::Ka:
      return shogi::PieceType::Bishop;
    case Kind::Hi:
      return shogi::PieceType::Rook;
    case Kind::Ou:
      return shogi::PieceType::King;
    case Kind::To:
      return shogi::PieceType::ProPawn;
    case Kind::Ny:
      return shogi::PieceType::ProLance;
    case Kind::Nk:
      return shogi::PieceType::ProKnight;
    case Kind::Ng:
      return shogi::PieceType::ProSilver;
    case Kind::Um:
      return shogi::PieceType::ProBishop;
    case Kind::Ry:
      return shogi::PieceType::ProRook;
  }
  return shogi::PieceType::King;
}

// The SFEN of the record's start position.
inline std::optional<std::string> start_sfen(const JsonKifuFormat& record) {
  // A record without an initial position is read as a default Initial; one that cannot be turned
  // into a position gives an empty result.
  auto position = initial_to_position(record.initial.value_or(Initial{}));
  if (!position) return std::nullopt;
  std::string sfen;
  for (int rank = 1; rank <= 9; ++rank) {
    int empty = 0;
    // SFEN writes each rank from file 9 down to file 1. In the even game rank 2 has pieces only on
    // files 8 and 2 and becomes 1r5b1.
    for (int file = 9; file >= 1; --file) {
      auto piece = position->piece_at(*Square::from_file_rank(file, rank));
      if (!piece) {
        ++empty;
        continue;
      }
      // A run of empty squares is written as one number before the next piece, and once more after
      // the loop for a run that reaches file 1.
      if (empty > 0) sfen += std::to_string(empty);
      empty = 0;
      char letter = sfen_letter(piece->kind);
      // `promoted` is empty for promoted kinds but also for Ki and Ou; leaving those two out
      // isolates the promoted ones. The plus sign has to come before the letter.
      if (promoted(piece->kind) == std::nullopt && piece->kind != Kind::Ki && piece->kind != Kind::Ou)
        sfen += '+';
      // Black's pieces are in capitals; the shift turns White's into small letters, R into r.
      sfen += piece->color == JkfColor::Black ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    if (empty > 0) sfen += std::to_string(empty);
    if (rank < 9) sfen += '/';
  }
  sfen += position->side_to_move() == JkfColor::Black ? " b " : " w ";
  std::string hands;
  for (JkfColor color : {JkfColor::Black, JkfColor::White}) {
    // Follows the customary SFEN order, rook first and pawn last, with Black's hand ahead of
    // White's.
    for (Kind kind : {Kind::Hi, Kind::Ka, Kind::Ki, Kind::Gi, Kind::Ke, Kind::Ky, Kind::Fu}) {
      unsigned count = position->hand_count(color, kind);
      if (count == 0) continue;
      // A count of one is left out: one Hi and three Fu in Black's hand give R3P.
      if (count > 1) hands += std::to_string(count);
      char letter = sfen_letter(kind);
      hands += color == JkfColor::Black ? letter : static_cast<char>(letter - 'A' + 'a');
    }
  }
  sfen += hands.empty() ? "-" : hands;
  // The move number is fixed at 1, as the position is the start of the replay.
  sfen += " 1";
  return sfen;
}

// Plays the main line on the rules library up to its first special; the number of moves played, or
// a description of the first move it refused.
inline std::expected<std::size_t, std::string> replay_main_line(const JsonKifuFormat& record) {
  std::optional<std::string> sfen = start_sfen(record);
  if (!sfen) return std::unexpected("no start position");
  auto position = shogi::Position::from_sfen(*sfen);
  if (!position) return std::unexpected("start position refused: " + *sfen);
  std::size_t played = 0;
  // Entry 0 is not played, so the index `i` is also the ply named in the error messages.
  for (std::size_t i = 1; i < record.moves.size(); ++i) {
    const MoveFormat& entry = record.moves[i];
    // An entry without a move ends the replay successfully, and entries after it are not looked
    // at.
    if (!entry.move) break;
    const MoveMoveFormat& move = *entry.move;
    // The record counts files and ranks from 1, the rules library from 0: x 7, y 6 becomes 6, 5.
    auto to = shogi::Square::from_file_rank(static_cast<std::uint8_t>(move.to.x - 1),
                                            static_cast<std::uint8_t>(move.to.y - 1));
    if (!to) return std::unexpected("bad destination at ply " + std::to_string(i));
    shogi::Move rules_move;
    // The presence of an origin is what separates a move on the board from a drop.
    if (move.from) {
      auto from = shogi::Square::from_file_rank(static_cast<std::uint8_t>(move.from->x - 1),
                                                static_cast<std::uint8_t>(move.from->y - 1));
      if (!from) return std::unexpected("bad origin at ply " + std::to_string(i));
      // A missing promotion flag is played as no promotion.
      rules_move = shogi::Move::normal(*from, *to, move.promote.value_or(false));
    } else {
      rules_move = shogi::Move::drop(*to, piece_type(move.piece));
    }
    // The rules library is the judge here; the first refusal ends the replay, and only its ply is
    // reported, not the number of moves played before it.
    if (!position->make_move(rules_move)) return std::unexpected("move refused at ply " + std::to_string(i));
    ++played;
  }
  return played;
}

}  // namespace kifu_convert::testing
