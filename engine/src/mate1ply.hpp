// Mate in one ply without a move list: contact checks and knight checks are tried on the unchanged
// position, each with bitboard tests of escapes, protection and captures.
//
//   Move mate = pos.mate1ply();  // MOVE_NONE when none is found; the side to move must not be in check
#pragma once

#include "bitboard.hpp"
#include "types.hpp"

namespace engine {

// Kinds of the check-candidate table; 6-9 are unused and stay empty.
enum CheckCandidateKind : uint8_t {
  CAND_PAWN = 0,
  CAND_PAWN_PROMOTE = 1,
  CAND_LANCE = 2,
  CAND_KNIGHT = 3,
  CAND_SILVER = 4,
  CAND_GOLD = 5,
  CAND_STEP_PIECES = 10,  // pawn, promoting pawn, knight, silver and gold together
  CHECK_CANDIDATE_KIND_NB = 11,
};

// [king square][kind][attacker colour]: the origins from which a piece of that kind can move to check a
// king of the other colour on that square (a superset; the king square itself never included). Built at
// compile time with the other board tables (board_tables.cpp).
extern const ConstTable<Bitboard[CHECK_CANDIDATE_KIND_NB][COLOR_NB], SQ_NB_PLUS1> CHECK_CANDIDATE_BB;

// True when `from` is pinned and moving to `to` leaves its line through `king`.
bool leaves_pin_line(Square from, Square to, Square king, const Bitboard& pinned);

}  // namespace engine
