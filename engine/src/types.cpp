/*
 * Turns squares, pieces, hands and moves into text, and reads USI move text back into 16-bit
 * moves. Both directions work without a position, so parsing checks only the form of a move and
 * not whether it can be played.
 */
#include "types.hpp"

#include <ostream>

namespace engine {

namespace {

// Indexed by the piece value: the second row is the first one plus PIECE_WHITE.
constexpr std::string_view PIECE_TEXTS[PIECE_NB] = {
    ". ", "P ", "L ", "N ", "S ", "B ", "R ", "G ", "K ", "+P", "+L", "+N", "+S", "+B", "+R", "+G",
    "+.", "p ", "l ", "n ", "s ", "b ", "r ", "g ", "k ", "+p", "+l", "+n", "+s", "+b", "+r", "+g"};

// Kanji of the hand kinds PAWN..GOLD.
constexpr std::string_view HAND_NAMES[PIECE_RAW_NB] = {"", "歩", "香", "桂", "銀", "角", "飛", "金"};

}  // namespace

// SQ_77 is 60: 60 / 9 = 6 gives '7' and 60 % 9 = 6 gives 'g'. Off-board values such as SQ_NB give
// "--".
std::string square_text(Square s) {
  if (!is_ok(s)) return "--";
  return {static_cast<char>('1' + file_of(s)), static_cast<char>('a' + rank_of(s))};
}

std::string piece_text(Piece pc) {
  // The mask keeps the index inside the 32 texts.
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

std::string to_usi_string(uint32_t m) {
  // This must come first: MOVE_NONE would otherwise read as a move from 1a to 1a.
  if (is_special(m)) {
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
        return "";
    }
  }
  // A drop keeps its kind in the origin field, so it must be handled before from_sq is used.
  if (is_drop(m)) {
    std::string t(1, PIECE_LETTERS[move_dropped_piece(m) & 7]);
    return t + "*" + square_text(to_sq(m));
  }
  std::string t = square_text(from_sq(m)) + square_text(to_sq(m));
  if (is_promote(m)) t += '+';
  return t;
}

namespace {

// Leaves out untouched on failure.
bool parse_square(char file, char rank, Square& out) {
  if (file < '1' || file > '9' || rank < 'a' || rank > 'i') return false;
  out = make_square(static_cast<File>(file - '1'), static_cast<Rank>(rank - 'a'));
  return true;
}

}  // namespace

Move16 to_move16(std::string_view text) {
  Square from, to;
  if (text.size() == 4 && text[1] == '*') {
    const size_t kind = PIECE_LETTERS.find(text[0]);
    // Rejects the blank at index 0, the king at 8 and the lower-case letters from 17 on.
    if (kind == std::string_view::npos || kind < PAWN || kind > GOLD) return MOVE16_NONE;
    if (!parse_square(text[2], text[3], to)) return MOVE16_NONE;
    return make_move_drop(to, static_cast<Piece>(kind));
  }
  if (text.size() != 4 && !(text.size() == 5 && text[4] == '+')) return MOVE16_NONE;
  if (!parse_square(text[0], text[1], from) || !parse_square(text[2], text[3], to)) return MOVE16_NONE;
  return text.size() == 5 ? make_move_promote16(from, to) : make_move16(from, to);
}

}  // namespace engine
