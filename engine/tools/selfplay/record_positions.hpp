// Start positions for self-play taken from game records: the positions a CSA record's main line
// passes through, written as the "startpos moves ..." lines `tavum-selfplay play --positions` reads.
// Records serve as starting points only; nothing of their moves or results goes into the data.
//
//   std::vector<std::string> lines = record_positions(csa_text, 10);  // after ply 10, 20, ...
//
// Only records from the even start are read ("PI" alone, the P1-P9 rows of the even start with empty
// hands, or no position at all); their moves are replayed on the board core and the record stops at
// the first move that does not read or is not legal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::training {

// The lines "startpos moves m1 ... mk" for k = every, 2 every, ... up to the last legal move of the
// record's main line; empty when the record does not start from the even position.
std::vector<std::string> record_positions(std::string_view csa_text, int every);

}  // namespace engine::training
