#include "src/record/core/board_sfen.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>

#include "shogi/position.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/text.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_log/log.hpp"
#include "tavum_json/json.hpp"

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

// A hand entry of the text that names a kind no hand can hold (a king, say): the rules library passes
// over it, so only the text shows it, and a start that names one is refused.
bool hands_name_only_hand_kinds(std::string_view hands) {
  if (hands == "-") return true;
  for (char c : hands) {
    if (is_digit(c)) continue;
    const auto piece_type = rules::piece_type_from_sfen(c);
    if (!piece_type || !rules::can_be_in_hand(*piece_type)) return false;
  }
  return true;
}

// No more pieces of a kind, counted unpromoted over the board and both hands, than a game set holds,
// and at most one king of a colour: the second king could be captured like any other piece, which no
// later step can handle.
bool piece_counts_fit(const rules::Position& position) {
  std::array<unsigned, rules::PIECE_TYPE_COUNT> counts{};
  for (std::uint8_t i = 0; i < rules::Square::COUNT; ++i) {
    if (const auto piece = position.piece_at(rules::Square{i})) ++counts[rules::index(rules::hand_kind(piece->piece_type))];
  }
  for (Color color : rules::ALL_COLORS) {
    for (PieceType kind : rules::HAND_PIECE_TYPES) counts[rules::index(kind)] += position.hand_count(color, kind);
    if (position.pieces(color, PieceType::King).count() > 1) return false;
  }
  for (PieceType piece_type : rules::ALL_PIECE_TYPES) {
    if (rules::is_promoted(piece_type)) continue;
    if (counts[rules::index(piece_type)] > rules::full_set_count(piece_type)) return false;
  }
  return true;
}

// A pawn or lance on its side's last rank, or a knight on its last two ranks, could never move; two
// unpromoted pawns of one colour on one file break the pawn rule.
bool no_piece_is_stuck_nor_doubled(const rules::Position& position) {
  for (Color color : rules::ALL_COLORS) {
    std::array<bool, 9> pawn_on_file{};
    for (std::uint8_t i = 0; i < rules::Square::COUNT; ++i) {
      const rules::Square square{i};
      const auto piece = position.piece_at(square);
      if (!piece || piece->color != color) continue;
      const std::uint8_t rank = square.relative_rank(color);
      switch (piece->piece_type) {
        case PieceType::Pawn:
          if (std::exchange(pawn_on_file[i / 9], true)) return false;
          [[fallthrough]];
        case PieceType::Lance:
          if (rank == 0) return false;
          break;
        case PieceType::Knight:
          if (rank <= 1) return false;
          break;
        default:
          break;
      }
    }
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

// What every start must satisfy, checked on the position itself: a move number from 1, the piece
// counts, and the side that has just moved not left in check; an edited start also has no piece that
// could never move and no two pawns of a side on a file.
std::expected<void, SfenError> check_start(const rules::Position& position, Strictness strictness) {
  if (position.ply() < 1 || !piece_counts_fit(position)) return std::unexpected(SfenError::IllegalBoardState);
  if (strictness == Strictness::EditedStart && !no_piece_is_stuck_nor_doubled(position))
    return std::unexpected(SfenError::IllegalBoardState);
  if (position.in_check(rules::flip(position.side_to_move()))) return std::unexpected(SfenError::IllegalBoardState);
  return {};
}

std::expected<std::string, SfenError> validated(std::string_view text, Strictness strictness) {
  std::string sfen = resolve_startpos(text);
  auto rules_position = rules::Position::from_sfen(sfen);
  if (!rules_position) return std::unexpected(rules_position.error());

  const auto tokens = split_whitespace(sfen);
  // The rules library has read four fields; a fifth would be a move list, which a start never holds.
  if (tokens.size() != 4 || !hands_name_only_hand_kinds(tokens[2])) return std::unexpected(SfenError::IllegalBoardState);
  if (auto checked = check_start(*rules_position, strictness); !checked) return std::unexpected(checked.error());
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

std::expected<BoardSfen, SfenError> BoardSfen::create_record_start(const rules::Position& position) {
  if (!position.move_history().empty()) return std::unexpected(SfenError::IllegalBoardState);
  if (auto checked = check_start(position, Strictness::RecordStart); !checked) return std::unexpected(checked.error());
  return BoardSfen(position.to_sfen());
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

// The sealed converters of board_sfen.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::PositionValidationError);
