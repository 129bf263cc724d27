#include "types.hpp"

#include <ostream>

namespace engine {

namespace {

constexpr std::string_view PIECE_TEXTS[PIECE_NB] = {
    ". ", "P ", "L ", "N ", "S ", "B ", "R ", "G ", "K ", "+P", "+L", "+N", "+S", "+B", "+R", "+G",
    "+.", "p ", "l ", "n ", "s ", "b ", "r ", "g ", "k ", "+p", "+l", "+n", "+s", "+b", "+r", "+g"};

// Kanji of the hand kinds PAWN..GOLD.
constexpr std::string_view HAND_NAMES[PIECE_RAW_NB] = {"", "歩", "香", "桂", "銀", "角", "飛", "金"};

}  // namespace

std::string square_text(Square s) {
  if (!is_ok(s)) return "--";
  return {static_cast<char>('1' + file_of(s)), static_cast<char>('a' + rank_of(s))};
}

std::string piece_text(Piece pc) {
  const std::string_view t = PIECE_TEXTS[pc & 31];
  return std::string(t[1] == ' ' ? t.substr(0, 1) : t);
}

std::ostream& operator<<(std::ostream& os, Piece pc) {
  return os << piece_text(pc);
}

std::ostream& operator<<(std::ostream& os, Hand h) {
  for (int k = PAWN; k <= GOLD; ++k) {
    const Piece kind = static_cast<Piece>(k);
    const int n = hand_count(h, kind);
    if (n == 0) continue;
    os << ' ' << HAND_NAMES[kind];
    if (n > 1) os << n;
  }
  return os;
}

std::string move_text(uint32_t m) {
  switch (m & 0xffff) {
    case MOVE_NONE:
      return "none";
    case MOVE_NULL:
      return "null";
    case MOVE_RESIGN:
      return "resign";
    case MOVE_WIN:
      return "win";
    default:
      break;
  }
  if (is_drop(m)) {
    std::string t(1, PIECE_LETTERS[move_dropped_piece(m) & 7]);
    return t + "*" + square_text(to_sq(m));
  }
  std::string t = square_text(from_sq(m)) + square_text(to_sq(m));
  if (is_promote(m)) t += '+';
  return t;
}

}  // namespace engine
