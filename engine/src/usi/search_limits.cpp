/*
 * Builds the limits of a search from the words after "go". The clock and the option defaults are
 * set first, then one pass over the stream lets keywords overwrite them. Malformed input is not
 * reported to the caller: the reading stops and the limits gathered so far are returned.
 */
#include "usi/search_limits.hpp"

#include <chrono>
#include <istream>
#include <limits>
#include <sstream>

#include "usi/options.hpp"

namespace engine {
namespace {

template <class T>
void read_number(std::istream& words, T& field) {
  // The failed stream also ends the caller's loop, so "btime abc wtime 1000" leaves both times 0.
  // The explicit 0 matters for a number that overflows, where the stream would store the type's
  // limit.
  if (!(words >> field)) field = 0;
}

}  // namespace

SearchLimits parse_limits(const OptionsMap& options, std::istream& words) {
  SearchLimits limits;
  limits.start_time = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  // The count check comes first because operator[] ends the process for an unregistered name.
  if (options.count("DepthLimit") == 1) limits.depth = static_cast<int32_t>(options["DepthLimit"].int_value());
  if (options.count("NodesLimit") == 1) limits.nodes = static_cast<uint64_t>(options["NodesLimit"].int_value());

  std::string word;
  while (words >> word) {
    if (word == "searchmoves") {
      // Takes every remaining word as a move, so keywords after "searchmoves" have no effect.
      while (words >> word)
        limits.searchmoves.push_back(word);
    } else if (word == "btime") {
      read_number(words, limits.time[BLACK]);
    } else if (word == "wtime") {
      read_number(words, limits.time[WHITE]);
    } else if (word == "binc") {
      read_number(words, limits.inc[BLACK]);
    } else if (word == "winc") {
      read_number(words, limits.inc[WHITE]);
    } else if (word == "byoyomi") {
      read_number(words, limits.byoyomi[BLACK]);
      limits.byoyomi[WHITE] = limits.byoyomi[BLACK];
    } else if (word == "rtime") {
      read_number(words, limits.rtime);
    } else if (word == "movetime") {
      read_number(words, limits.movetime);
    } else if (word == "mate") {
      std::string value;
      words >> value;
      if (value.empty() || value == "infinite") {
        limits.mate = std::numeric_limits<int32_t>::max();
      } else {
        // Read like every other number: a word without one gives 0 and ends the reading.
        std::istringstream number(value);
        // The number has its own stream, so a failure leaves `words` readable; without the break,
        // "mate x btime 1000" would go on to set the time.
        if (!(number >> limits.mate)) {
          limits.mate = 0;
          break;
        }
      }
    } else if (word == "infinite") {
      limits.infinite = 1;
    } else if (word == "ponder") {
      limits.ponder = true;
    } else if (word == "depth") {
      read_number(words, limits.depth);
    } else if (word == "nodes") {
      read_number(words, limits.nodes);
    } else if (word == "perft") {
      read_number(words, limits.perft);
    }
  }
  return limits;
}

}  // namespace engine
