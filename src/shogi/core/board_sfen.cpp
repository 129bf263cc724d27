#include "src/shogi/core/board_sfen.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>

#include "shogi/position.hpp"
#include "src/shogi/core/rules.hpp"
#include "src/shogi/core/text.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::shogi::board_sfen";

using rules::Color;
using rules::PieceType;
using rules::SfenError;

constexpr std::string_view kHirateSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// In the order of `kifu::Handicap`; `Other` (the last value) has no start position.
constexpr std::array<std::string_view, 16> kHandicapSfens = {
    kHirateSfen,
    "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "3gkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "3gkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Counts every piece of the board and both hands by unpromoted kind, refuses a board letter or hand
// entry that names no piece (a King in hand among them), and refuses two kings of one colour: the
// second king could be captured like any other piece, which no later step can handle.
bool piece_counts_fit(std::string_view board, std::string_view hands) {
  std::array<std::uint32_t, rules::PIECE_TYPE_COUNT> counts{};
  std::array<std::uint32_t, 2> kings{};
  for (char c : board) {
    if (c == '+' || c == '/' || is_digit(c)) continue;
    const auto piece = rules::Piece::from_sfen(c);
    if (!piece) return false;
    ++counts[rules::index(piece->piece_type)];
    if (piece->piece_type == PieceType::King) ++kings[rules::index(piece->color)];
  }
  if (hands != "-") {
    std::uint32_t count = 0;
    bool has_count = false;
    for (char c : hands) {
      if (is_digit(c)) {
        // Any count past the largest limit fails anyway; stop growing before it could wrap.
        if (count < 1000) count = count * 10 + static_cast<std::uint32_t>(c - '0');
        has_count = true;
        continue;
      }
      const auto piece_type = rules::piece_type_from_sfen(c);
      if (!piece_type || !rules::can_be_in_hand(*piece_type)) return false;
      counts[rules::index(*piece_type)] += (has_count && count > 0) ? count : 1;
      count = 0;
      has_count = false;
    }
  }
  for (PieceType piece_type : rules::ALL_PIECE_TYPES) {
    if (rules::is_promoted(piece_type)) continue;
    if (counts[rules::index(piece_type)] > rules::full_set_count(piece_type)) return false;
  }
  return kings[0] <= 1 && kings[1] <= 1;
}

// A pawn or lance on its side's last rank, or a knight on its last two ranks, could never move.
bool no_piece_is_stuck(std::string_view board) {
  std::size_t row = 0;
  bool promoted = false;
  for (char c : board) {
    if (c == '/') {
      ++row;
      promoted = false;
      continue;
    }
    if (c == '+') {
      promoted = true;
      continue;
    }
    if (is_digit(c)) continue;
    const bool was_promoted = std::exchange(promoted, false);
    if (was_promoted) continue;
    switch (c) {
      case 'P':
      case 'L':
        if (row == 0) return false;
        break;
      case 'N':
        if (row <= 1) return false;
        break;
      case 'p':
      case 'l':
        if (row == 8) return false;
        break;
      case 'n':
        if (row >= 7) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// Two unpromoted pawns of one colour on one file. The columns are counted the way the SFEN reader
// places pieces: a digit skips that many squares ("0" none), "+" belongs to the letter after it.
bool no_double_pawn(std::string_view board) {
  std::array<std::array<std::uint8_t, 9>, 2> pawns{};
  std::size_t column = 0;
  bool promoted = false;
  for (char c : board) {
    if (c == '/') {
      column = 0;
      promoted = false;
      continue;
    }
    if (c == '+') {
      promoted = true;
      continue;
    }
    if (is_digit(c)) {
      column += static_cast<std::size_t>(c - '0');
      continue;
    }
    const bool was_promoted = std::exchange(promoted, false);
    if (!was_promoted && (c == 'P' || c == 'p') && column < 9) {
      auto& count = pawns[c == 'P' ? 0 : 1][column];
      if (++count > 1) return false;
    }
    ++column;
  }
  return true;
}

std::optional<std::uint32_t> parse_move_number(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (token.empty() || error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view hirate_sfen() {
  return kHirateSfen;
}

std::string resolve_startpos(std::string_view text) {
  return text == "startpos" ? std::string(kHirateSfen) : std::string(text);
}

std::optional<std::string_view> start_sfen(kifu::Handicap handicap) {
  const auto index = static_cast<std::size_t>(handicap);
  if (index >= kHandicapSfens.size()) return std::nullopt;
  return kHandicapSfens[index];
}

BoardSfen::BoardSfen() : text_(kHirateSfen) {}

namespace {

enum class Strictness { EditedStart, RecordStart };

std::expected<std::string, SfenError> validated(std::string_view text, Strictness strictness) {
  std::string sfen = resolve_startpos(text);
  auto rules_position = rules::Position::from_sfen(sfen);
  if (!rules_position) return std::unexpected(rules_position.error());

  const auto tokens = split_whitespace(sfen);
  // The rules library has read four fields; a fifth would be a move list, which a start never holds.
  if (tokens.size() != 4) return std::unexpected(SfenError::IllegalBoardState);
  const auto move_number = parse_move_number(tokens[3]);
  if (!move_number || *move_number < 1) return std::unexpected(SfenError::IllegalBoardState);
  if (!piece_counts_fit(tokens[0], tokens[2])) return std::unexpected(SfenError::IllegalBoardState);
  if (strictness == Strictness::EditedStart && (!no_piece_is_stuck(tokens[0]) || !no_double_pawn(tokens[0])))
    return std::unexpected(SfenError::IllegalBoardState);
  // The side that has just moved may not have left its king attacked.
  if (rules_position->in_check(rules::flip(rules_position->side_to_move()))) {
    return std::unexpected(SfenError::IllegalBoardState);
  }
  return sfen;
}

}  // namespace

std::expected<BoardSfen, SfenError> BoardSfen::create(std::string_view text) {
  auto sfen = validated(text, Strictness::EditedStart);
  if (!sfen) return std::unexpected(sfen.error());
  return BoardSfen(std::move(*sfen));
}

bool BoardSfen::accept_read(std::string& text) {
  auto sfen = create(text);
  if (!sfen) return false;
  text = std::move(sfen->text_);
  return true;
}

std::expected<BoardSfen, SfenError> BoardSfen::create_record_start(std::string_view text) {
  auto sfen = validated(text, Strictness::RecordStart);
  if (!sfen) return std::unexpected(sfen.error());
  return BoardSfen(std::move(*sfen));
}

std::uint32_t BoardSfen::ply() const {
  const auto tokens = split_whitespace(text_);
  if (tokens.size() < 4) tavum::log::fatal(kLogTarget, "Invalid SFEN format: {}", text_);
  const auto move_number = parse_move_number(tokens[3]);
  if (!move_number) tavum::log::fatal(kLogTarget, "Invalid ply in SFEN format: {}", text_);
  return *move_number;
}

Color BoardSfen::turn() const {
  const auto tokens = split_whitespace(text_);
  if (tokens.size() < 4 || (tokens[1] != "b" && tokens[1] != "w")) tavum::log::fatal(kLogTarget, "Invalid SFEN format: {}", text_);
  return tokens[1] == "b" ? Color::Black : Color::White;
}

}  // namespace tavum::shogi
