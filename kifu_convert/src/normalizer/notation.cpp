// The official Japanese move notation: destination (or 同), piece, the word that singles out one of
// several like pieces, and 成, 不成 or 打.
#include <array>
#include <optional>
#include <string>

#include "kifu_convert/normalizer.hpp"
#include "normalizer/relative_square.hpp"

namespace kifu_convert {
namespace {

constexpr std::array<std::string_view, 10> kFileDigits = {"",   "１", "２", "３", "４",
                                                          "５", "６", "７", "８", "９"};
constexpr std::array<std::string_view, 10> kRankKanji = {"",   "一", "二", "三", "四",
                                                         "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, kKindCount> kPieceNames = {
    "歩", "香", "桂", "銀", "金", "角", "飛", "玉", "と", "成香", "成桂", "成銀", "馬", "龍"};

bool in_promotion_zone(Square square, JkfColor color) {
  return relative_rank(square, color) <= 3;
}

enum class Vertical { Up, Level, Down };
enum class Horizontal { Left, Straight, Right };

Vertical vertical(Square from, Square to, JkfColor color) {
  const int delta = relative_rank(from, color) - relative_rank(to, color);
  return delta > 0 ? Vertical::Up : delta < 0 ? Vertical::Down : Vertical::Level;
}

Horizontal horizontal(Square from, Square to, JkfColor color) {
  const int delta = relative_file(from, color) - relative_file(to, color);
  return delta > 0 ? Horizontal::Left : delta < 0 ? Horizontal::Right : Horizontal::Straight;
}

std::string_view vertical_word(Vertical v) {
  switch (v) {
    case Vertical::Up:
      return "上";
    case Vertical::Level:
      return "寄";
    case Vertical::Down:
      return "引";
  }
  return "";
}

std::string_view horizontal_word(Horizontal h) {
  switch (h) {
    case Horizontal::Left:
      return "左";
    case Horizontal::Straight:
      return "直";
    case Horizontal::Right:
      return "右";
  }
  return "";
}

// The words that tell this board move apart from the other like pieces that could reach the same
// square: the direction of movement when it alone decides, else the side, else both. Absent when no
// word is written.
struct NotationWords {
  std::optional<Horizontal> horizontal;  // written first
  std::optional<Vertical> vertical;
};

std::optional<NotationWords> relative_choice(const PartialPosition& position, const BoardMove& move,
                                             ColoredPiece piece) {
  // Most moves have no rival at all; the legality trials are only worth making when one might.
  if (reaching_origin_count(position, move.to, piece.color, piece.kind) < 2) return std::nullopt;
  const std::vector<Square> rivals = legal_origins(position, move.to, piece.color, piece.kind);
  if (rivals.size() < 2) return std::nullopt;
  const Vertical own_vertical = vertical(move.from, move.to, piece.color);
  const Horizontal own_horizontal = horizontal(move.from, move.to, piece.color);
  std::size_t same_vertical = 0;
  std::size_t same_horizontal = 0;
  std::size_t same_both = 0;
  for (Square rival : rivals) {
    const bool v = vertical(rival, move.to, piece.color) == own_vertical;
    const bool h = horizontal(rival, move.to, piece.color) == own_horizontal;
    same_vertical += v ? 1 : 0;
    same_horizontal += h ? 1 : 0;
    same_both += (v && h) ? 1 : 0;
  }
  if (same_vertical == 1) return NotationWords{std::nullopt, own_vertical};
  if (same_horizontal == 1) return NotationWords{own_horizontal, std::nullopt};
  if (same_both == 1 && own_horizontal != Horizontal::Straight) return NotationWords{own_horizontal, own_vertical};
  return std::nullopt;
}

std::string relative_words(const PartialPosition& position, const BoardMove& move, ColoredPiece piece) {
  const std::optional<NotationWords> words = relative_choice(position, move, piece);
  std::string text;
  if (!words) return text;
  if (words->horizontal) text += horizontal_word(*words->horizontal);
  if (words->vertical) text += vertical_word(*words->vertical);
  return text;
}

// Whether the notation ends in 成 or 不成.
bool has_promotion_word(ColoredPiece piece, const BoardMove& move) {
  return promoted(piece.kind) && (in_promotion_zone(move.from, piece.color) || in_promotion_zone(move.to, piece.color));
}

// 打 only where a piece on the board could have made the same move.
bool needs_drop_word(const PartialPosition& position, const DropMove& drop) {
  const Square to = drop.to;
  return reaching_origin_count(position, to, drop.piece.color, drop.piece.kind) > 0 &&
         !legal_origins(position, to, drop.piece.color, drop.piece.kind).empty();
}

Relative relative_of(const NotationWords& words) {
  constexpr std::array<Relative, 3> kAlone = {Relative::U, Relative::M, Relative::D};
  constexpr std::array<Relative, 3> kLeft = {Relative::LU, Relative::LM, Relative::LD};
  constexpr std::array<Relative, 3> kRight = {Relative::RU, Relative::RM, Relative::RD};
  if (!words.vertical) {
    switch (*words.horizontal) {
      case Horizontal::Left:
        return Relative::L;
      case Horizontal::Straight:
        return Relative::C;
      case Horizontal::Right:
        return Relative::R;
    }
  }
  const auto v = static_cast<std::size_t>(*words.vertical);
  if (!words.horizontal) return kAlone[v];
  // A straight move never takes a vertical word beside it.
  return *words.horizontal == Horizontal::Left ? kLeft[v] : kRight[v];
}

}  // namespace

std::string move_notation(const PartialPosition& position, const PartialMove& move) {
  const Square to = destination(move);
  std::string text;
  const auto append_head = [&](JkfColor color, Kind kind) {
    text += color == JkfColor::Black ? "▲" : "△";
    const auto& last = position.last_move();
    if (last && destination(*last) == to) {
      text += "同";
    } else {
      text += kFileDigits[static_cast<std::size_t>(to.file())];
      text += kRankKanji[static_cast<std::size_t>(to.rank())];
    }
    text += kPieceNames[static_cast<std::size_t>(kind)];
  };
  if (const auto* board_move = std::get_if<BoardMove>(&move)) {
    const std::optional<ColoredPiece> piece = position.piece_at(board_move->from);
    if (!piece) return "";
    append_head(piece->color, piece->kind);
    text += relative_words(position, *board_move, *piece);
    if (has_promotion_word(*piece, *board_move)) text += board_move->promote ? "成" : "不成";
    return text;
  }
  const auto& drop = std::get<DropMove>(move);
  append_head(drop.piece.color, drop.piece.kind);
  if (needs_drop_word(position, drop)) text += "打";
  return text;
}

std::optional<Relative> move_relative(const PartialPosition& position, const PartialMove& move) {
  if (const auto* board_move = std::get_if<BoardMove>(&move)) {
    const std::optional<ColoredPiece> piece = position.piece_at(board_move->from);
    if (!piece) return std::nullopt;
    // A promotion word after the relative words changes nothing: the marker still tells the rivals apart.
    const std::optional<NotationWords> words = relative_choice(position, *board_move, *piece);
    if (!words) return std::nullopt;
    return relative_of(*words);
  }
  if (needs_drop_word(position, std::get<DropMove>(move))) return Relative::H;
  return std::nullopt;
}

}  // namespace kifu_convert
