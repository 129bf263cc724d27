// Move generators of the engine's board core.
//
// Every generator writes pseudo-legal 32-bit moves into the caller's buffer,
// starting at `list`, and returns the slot one past the last move written.
// The order of the moves is fixed (pieces by group, squares ascending) and the
// search and the perft counts depend on it. The `_all` variants add the
// unpromoted moves the default variants leave out (pawn into the zone, lance
// onto the second-last rank, bishop and rook where they could promote).
//
//   MoveList moves;  // or any buffer of MOVE_BUFFER_SIZE moves
//   Move* end = generate_legal(position, moves.begin());
#pragma once

#include "bitboard.hpp"
#include "position.hpp"
#include "types.hpp"

namespace engine {

Move* generate_captures(const Position& position, Move* list);
Move* generate_captures_all(const Position& position, Move* list);
Move* generate_quiets(const Position& position, Move* list);
Move* generate_quiets_all(const Position& position, Move* list);
Move* generate_captures_plus_pawn_promotions(const Position& position, Move* list);
Move* generate_captures_plus_pawn_promotions_all(const Position& position, Move* list);
Move* generate_quiets_minus_pawn_promotions(const Position& position, Move* list);
Move* generate_quiets_minus_pawn_promotions_all(const Position& position, Move* list);

// Drops of colour Us onto `target` (the caller passes empty squares only).
template <Color Us>
Move* generate_drops(const Position& position, Move* list, Bitboard target);

// Evasions need the side to move in check; non-evasions need it not in check.
template <Color Us>
Move* generate_evasions(const Position& position, Move* list);
template <Color Us>
Move* generate_evasions_all(const Position& position, Move* list);
template <Color Us>
Move* generate_non_evasions(const Position& position, Move* list);
template <Color Us>
Move* generate_non_evasions_all(const Position& position, Move* list);

// Exactly the legal moves of the side to move, unpromoted ones included.
Move* generate_legal(const Position& position, Move* list);

}  // namespace engine
