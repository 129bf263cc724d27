// The limits of one "go" command, from the front end to the engine and its search.
//
//   std::istringstream words("btime 60000 wtime 50000 byoyomi 10000");
//   SearchLimits limits = parse_limits(options, words);  // the words after "go"
//   if (limits.perft != 0) ...                           // a perft count, not a search
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "types.hpp"

namespace engine {

class OptionsMap;

struct SearchLimits {
  std::vector<std::string> searchmoves;  // the only root moves to consider; empty: all
  int64_t time[COLOR_NB] = {0, 0};        // ms left, by colour
  int64_t inc[COLOR_NB] = {0, 0};         // ms per move, by colour
  int64_t movetime = 0;                   // ms
  int64_t start_time = 0;                 // steady clock, ms, taken when parsing begins
  Depth depth = 0;                        // plies; 0: none
  int32_t mate = 0;                       // 0: none; INT32_MAX without a value or "infinite"
  int32_t perft = 0;                      // plies of a perft count instead of a search
  int32_t infinite = 0;                   // 1: no time limit
  uint64_t nodes = 0;                     // 0: none
  bool ponder = false;
  int64_t byoyomi[COLOR_NB] = {0, 0};  // ms, by colour
  int64_t rtime = 0;                   // ms, lengthened by a random amount
};

// Reads the words after "go"; the depth and node limits start from the options "DepthLimit" and
// "NodesLimit". A word that is no keyword is skipped; a malformed number leaves 0 and ends the reading.
SearchLimits parse_limits(const OptionsMap& options, std::istream& words);

}  // namespace engine
