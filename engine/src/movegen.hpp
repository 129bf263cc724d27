// Move generators of the engine's board core.
//
// generate<Kind> writes the pseudo-legal 32-bit moves of one kind for the side to move into the
// caller's buffer, starting at `list`, and returns the slot one past the last move written (LEGAL:
// exactly the legal moves). The order of the moves is fixed (pieces by group, squares ascending) and
// the search and the perft counts depend on it. The `_ALL` kinds add the unpromoted moves the others
// leave out (pawn into the zone, lance onto the second-last rank, bishop and rook where they could
// promote).
//
//   MoveList moves;  // or any buffer of MOVE_BUFFER_SIZE moves
//   Move* end = generate<GenKind::LEGAL>(position, moves.begin());
#pragma once

#include <cstdint>

#include "bitboard.hpp"
#include "position.hpp"
#include "types.hpp"

namespace engine {

enum class GenKind : uint8_t {
  // Moves onto an enemy piece.
  CAPTURES,
  CAPTURES_ALL,
  // Moves onto an empty square, and drops.
  QUIETS,
  QUIETS_ALL,
  // The captures and the pawn moves into the zone (the quiet pawn promotions): a quiescence search
  // that looks at those divides the moves this way.
  CAPTURES_PLUS_PAWN_PROMOTIONS,
  CAPTURES_PLUS_PAWN_PROMOTIONS_ALL,
  QUIETS_MINUS_PAWN_PROMOTIONS,
  QUIETS_MINUS_PAWN_PROMOTIONS_ALL,
  // Needs the side to move in check: king moves, and with a single checker its capture and the
  // interpositions.
  EVASIONS,
  EVASIONS_ALL,
  // Needs the side to move not in check: captures and quiets together.
  NON_EVASIONS,
  NON_EVASIONS_ALL,
  // Exactly the legal moves, unpromoted ones included.
  LEGAL,
};

template <GenKind Kind>
Move* generate(const Position& position, Move* list);

// Drops of colour Us onto `target` (the caller passes empty squares only): a part of the quiet and
// evasion lists, for the checks of its rank groups.
template <Color Us>
Move* generate_drops(const Position& position, Move* list, Bitboard target);

}  // namespace engine
