// The CSA record as JKF: header entries, the start position and the actions as written.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "kifu_convert/csa_reader.hpp"

namespace kifu_convert {
namespace {

// FU, KY, KE, GI, KI, KA, HI: the full set of pieces that can be held.
constexpr std::array<unsigned, 7> kFullSet{18, 4, 4, 4, 4, 2, 2};

// The cast needs CsaPiece and Kind to list the pieces in the same order. "AL" names no single
// piece, so it has no Kind.
std::optional<Kind> kind_of(CsaPiece piece) {
  if (piece == CsaPiece::Al) return std::nullopt;
  return static_cast<Kind>(piece);
}

JkfColor color_of(CsaColor color) {
  return color == CsaColor::Black ? JkfColor::Black : JkfColor::White;
}

// The index of a kind in `kFullSet` and `Hand`, a promoted kind counting as its unpromoted one.
std::optional<std::size_t> hand_index(Kind kind) {
  // The king has no index because it can't be held; callers must handle the empty result.
  switch (kind) {
    case Kind::Fu:
    case Kind::To:
      return 0;
    case Kind::Ky:
    case Kind::Ny:
      return 1;
    case Kind::Ke:
    case Kind::Nk:
      return 2;
    case Kind::Gi:
    case Kind::Ng:
      return 3;
    case Kind::Ki:
      return 4;
    case Kind::Ka:
    case Kind::Um:
      return 5;
    case Kind::Hi:
    case Kind::Ry:
      return 6;
    case Kind::Ou:
      return std::nullopt;
  }
  return std::nullopt;
}

// Returns a reference into the given hand, so writing to it changes that hand. The slots follow
// the order of hand_index, and index must be below 7.
std::uint8_t& hand_count(Hand& hand, std::size_t index) {
  std::array<std::uint8_t*, 7> slots{&hand.fu, &hand.ky, &hand.ke, &hand.gi, &hand.ki, &hand.ka, &hand.hi};
  return *slots[index];
}

Piece piece_of(CsaColor color, CsaPiece piece) {
  return Piece{color_of(color), kind_of(piece)};
}

// False for {0, 0} and for squares with one zero, such as "05"; it must hold before 1 is
// subtracted to index the board.
bool on_board(CsaSquare square) {
  return square.file >= 1 && square.file <= 9 && square.rank >= 1 && square.rank <= 9;
}

// The board is indexed by file less one, then rank less one, so board[7][1] is file 8, rank 2.
std::array<std::array<Piece, 9>, 9> even_game_board() {
  std::array<std::array<Piece, 9>, 9> board{};
  // The row reads the same from both ends, so one list serves both sides without being reversed.
  constexpr std::array<Kind, 9> kBackRank{Kind::Ky, Kind::Ke, Kind::Gi, Kind::Ki, Kind::Ou,
                                          Kind::Ki, Kind::Gi, Kind::Ke, Kind::Ky};
  for (std::size_t file = 0; file < 9; ++file) {
    board[file][0] = Piece{JkfColor::White, kBackRank[file]};
    board[file][2] = Piece{JkfColor::White, Kind::Fu};
    board[file][6] = Piece{JkfColor::Black, Kind::Fu};
    board[file][8] = Piece{JkfColor::Black, kBackRank[file]};
  }
  board[7][1] = Piece{JkfColor::White, Kind::Hi};
  board[1][1] = Piece{JkfColor::White, Kind::Ka};
  board[7][7] = Piece{JkfColor::Black, Kind::Ka};
  board[1][7] = Piece{JkfColor::Black, Kind::Hi};
  return board;
}

std::string date_time_text(const CsaDateTime& date) {
  std::string text = fmt::format("{}/{:02}/{:02}", date.year, date.month, date.day);
  // The hour isn't padded, while minutes and seconds are: nine o'clock gives "9:00:00".
  if (date.time)
    text += fmt::format(" {}:{:02}:{:02}", date.time->hour, date.time->minute, date.time->second);
  return text;
}

std::string time_limit_text(const CsaTimeLimit& limit) {
  // 1500 seconds and no byoyomi give "00:25+00"; the parser builds the main time from whole
  // minutes, so no seconds are lost.
  return fmt::format("{:02}:{:02}+{:02}", limit.main_seconds / 3600, limit.main_seconds % 3600 / 60,
                     limit.byoyomi_seconds);
}

Time time_of(std::uint32_t seconds) {
  Time time;
  // Hours are set only from 3600 seconds up and are capped at 255 to fit the field. 3725 seconds
  // give 1 hour, 2 minutes and 5 seconds.
  if (seconds >= 3600) time.now.h = static_cast<std::uint8_t>(std::min<std::uint32_t>(seconds / 3600, 255));
  time.now.m = static_cast<std::uint8_t>(seconds / 60 % 60);
  time.now.s = static_cast<std::uint8_t>(seconds % 60);
  return time;
}

}  // namespace

// Builds the board from one source only: the rows if there are any, else the listed board pieces,
// else the even board less the removals. The hands come afterwards, because "AL" depends on what
// the board has already used.
Initial csa_position_to_initial(const CsaPosition& position) {
  std::vector<CsaPlacement> hand_entries;
  std::vector<CsaPlacement> board_pieces;
  // Splits off the hand entries first, so a text that only lists hand pieces still gets the even
  // board below.
  for (const CsaPlacement& placement : position.added) {
    (placement.square == CsaSquare{0, 0} ? hand_entries : board_pieces).push_back(placement);
  }

  StateFormat state;
  state.color = color_of(position.side_to_move);
  if (position.rows) {
    for (std::size_t rank = 0; rank < 9; ++rank) {
      for (std::size_t j = 0; j < 9; ++j) {
        if (const std::optional<CsaCell>& cell = (*position.rows)[rank][j]) {
          // Cell 0 of a row is file 9, which is index 8 on this board, hence 8 - j.
          state.board[8 - j][rank] = piece_of(cell->color, cell->piece);
        }
      }
    }
  } else if (!board_pieces.empty()) {
    for (const CsaPlacement& placement : board_pieces) {
      // Without this check a zero file or rank would become a huge index after the subtraction.
      if (!on_board(placement.square)) continue;
      state.board[placement.square.file - 1u][placement.square.rank - 1u] =
          piece_of(placement.color, placement.piece);
    }
  } else {
    state.board = even_game_board();
    for (const CsaRemoval& removal : position.removed) {
      // Only the square counts; the piece code given with a removal isn't compared with what
      // stands there.
      if (on_board(removal.square)) state.board[removal.square.file - 1u][removal.square.rank - 1u] = Piece{};
    }
  }

  // Counts what is left of the full set while the board and then the hands use it up.
  std::array<unsigned, 7> remaining = kFullSet;
  // Taking from an empty kind does nothing; a plain decrement would wrap the unsigned count to a
  // huge number.
  auto take = [&](std::size_t index) { remaining[index] -= std::min(remaining[index], 1u); };
  for (const auto& file : state.board) {
    for (const Piece& piece : file) {
      if (!piece.kind) continue;
      if (std::optional<std::size_t> index = hand_index(*piece.kind)) take(*index);
    }
  }

  // "AL" means every piece not yet placed on the board or in a hand goes to that side, on top of
  // the pieces listed for it; when both sides say "AL", the first to say it takes them.
  std::vector<JkfColor> noted;
  for (const CsaPlacement& entry : hand_entries) {
    JkfColor color = color_of(entry.color);
    if (entry.piece == CsaPiece::Al) {
      // Keeps the sides in the order they first said "AL" and lists each once.
      if (std::find(noted.begin(), noted.end(), color) == noted.end()) noted.push_back(color);
      continue;
    }
    // The check below works because the first seven Kind values match the hand indexes. A promoted
    // pawn has index 0, which casts to Fu and not To, so it is skipped.
    std::optional<Kind> kind = kind_of(entry.piece);
    // Only the seven kinds that can be held count; a king or a promoted piece in hand is skipped.
    if (!kind || !hand_index(*kind) || kind != static_cast<Kind>(*hand_index(*kind))) continue;
    std::size_t index = *hand_index(*kind);
    std::uint8_t& count = hand_count(state.hands[static_cast<std::size_t>(color)], index);
    // Stops at 255, where another increment would wrap the count to 0.
    if (count < 255) ++count;
    take(index);
  }
  // Has to wait until all hand entries are read, since pieces listed after "AL" must also be taken
  // from the set first.
  for (JkfColor color : noted) {
    Hand& hand = state.hands[static_cast<std::size_t>(color)];
    for (std::size_t index = 0; index < 7; ++index) {
      std::uint8_t& count = hand_count(hand, index);
      count = static_cast<std::uint8_t>(std::min(255u, count + remaining[index]));
      // Emptied so that a second side with "AL" gets nothing.
      remaining[index] = 0;
    }
  }
  return Initial{Preset::Other, state};
}

std::expected<JsonKifuFormat, ConvertError> csa_record_to_jkf(const CsaRecord& record) {
  JsonKifuFormat jkf;
  // Adds a header only when the record has the value, so absent fields leave no empty entries.
  auto put = [&](std::string key, const std::optional<std::string>& value) {
    if (value) jkf.header.insert_or_assign(std::move(key), *value);
  };
  put("先手", record.black_name);
  put("後手", record.white_name);
  put("棋戦", record.event);
  put("場所", record.site);
  if (record.start_time) jkf.header.insert_or_assign("開始日時", date_time_text(*record.start_time));
  if (record.end_time) jkf.header.insert_or_assign("終了日時", date_time_text(*record.end_time));
  if (record.time_limit) jkf.header.insert_or_assign("持ち時間", time_limit_text(*record.time_limit));
  put("戦型", record.opening);

  jkf.initial = csa_position_to_initial(record.start);
  jkf.moves.reserve(record.moves.size() + 1);
  // The list starts with an entry that has no move, which puts the first action at index 1; the
  // reserve above counts it.
  jkf.moves.emplace_back();
  for (const CsaAction& action : record.moves) {
    MoveFormat& entry = jkf.moves.emplace_back();
    if (const CsaMove* move = std::get_if<CsaMove>(&action.action)) {
      // The parser accepts "AL" as the code of a move, so a move like "+7776AL" gets this far and
      // is refused here.
      std::optional<Kind> kind = kind_of(move->piece);
      if (!kind)
        return std::unexpected(
            ConvertError(ConvertError::CsaConvert{"`AL` cannot be converted to `Kind`"}));
      MoveMoveFormat jkf_move;
      jkf_move.color = color_of(move->color);
      // Written as it stands in the text: a drop still has the origin {0, 0}, and the piece is the
      // one after the move. read_csa_text normalises both later.
      jkf_move.from = PlaceFormat{move->from.file, move->from.rank};
      jkf_move.to = PlaceFormat{move->to.file, move->to.rank};
      jkf_move.piece = *kind;
      entry.move = jkf_move;
    } else {
      entry.special = std::get<CsaSpecial>(action.action);
    }
    // An action without a "T" statement leaves the time unset, which differs from "T0", a time of
    // zero.
    if (action.seconds) entry.time = time_of(*action.seconds);
  }
  return jkf;
}

}  // namespace kifu_convert
