// Legal-move enumeration by trial and the perft count built on it: the regression signature of the
// rules position (from the even-game start: 30, 900, 25470, 719731, 19861490 at depths 1 to 5).
//
//   auto position = shogi::Position::from_sfen(even_game_sfen);
//   std::uint64_t leaves = shogi::perft(*position, 3);   // 25470
#pragma once

#include <cstdint>
#include <vector>

#include "shogi/moves.hpp"
#include "shogi/position.hpp"

namespace shogi {

// Every move the side to move may play: board moves by ascending from and to square, each without and
// then with promotion, then drops by kind (Rook first) and ascending square. The position is left as it
// was found.
std::vector<Move> legal_moves(Position& position);

// The number of move sequences of `depth` legal moves from the position; 1 at depth 0.
std::uint64_t perft(Position& position, unsigned depth);

}  // namespace shogi
