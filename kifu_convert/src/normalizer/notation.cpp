// The official Japanese move notation: destination (or 同), piece, the word that singles out one of
// several like pieces, and 成, 不成 or 打.
#include <array>
#include <string>

#include "kifu_convert/normalizer.hpp"

namespace kifu_convert {
namespace {

constexpr std::array<std::string_view, 10> kFileDigits = {"",   "１", "２", "３", "４",
                                                          "５", "６", "７", "８", "９"};
constexpr std::array<std::string_view, 10> kRankKanji = {"",   "一", "二", "三", "四",
                                                         "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, kKindCount> kPieceNames = {
    "歩", "香", "桂", "銀", "金", "角", "飛", "玉", "と", "成香", "成桂", "成銀", "馬", "龍"};

// Files and ranks as the mover sees them: a larger relative file lies to its left, a larger
// relative rank further back.
int relative_file(Square square, JkfColor color) {
  return color == JkfColor::Black ? square.file() : 10 - square.file();
}
int relative_rank(Square square, JkfColor color) {
  return color == JkfColor::Black ? square.rank() : 10 - square.rank();
}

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
// square: the direction of movement when it alone decides, else the side, else both.
std::string relative_words(const PartialPosition& position, const BoardMove& move, ColoredPiece piece) {
  // Most moves have no rival at all; the legality trials are only worth making when one might.
  if (reaching_origin_count(position, move.to, piece.color, piece.kind) < 2) return "";
  const std::vector<Square> rivals = legal_origins(position, move.to, piece.color, piece.kind);
  if (rivals.size() < 2) return "";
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
  if (same_vertical == 1) return std::string(vertical_word(own_vertical));
  if (same_horizontal == 1) return std::string(horizontal_word(own_horizontal));
  if (same_both == 1 && own_horizontal != Horizontal::Straight) {
    return std::string(horizontal_word(own_horizontal)) + std::string(vertical_word(own_vertical));
  }
  return "";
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
    if (promoted(piece->kind) &&
        (in_promotion_zone(board_move->from, piece->color) || in_promotion_zone(to, piece->color))) {
      text += board_move->promote ? "成" : "不成";
    }
    return text;
  }
  const auto& drop = std::get<DropMove>(move);
  append_head(drop.piece.color, drop.piece.kind);
  // 打 only where a piece on the board could have made the same move.
  if (reaching_origin_count(position, to, drop.piece.color, drop.piece.kind) > 0 &&
      !legal_origins(position, to, drop.piece.color, drop.piece.kind).empty()) {
    text += "打";
  }
  return text;
}

}  // namespace kifu_convert
