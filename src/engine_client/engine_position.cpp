/*
 * Finds the side to move from the words of a position text alone, without setting up a board or
 * checking the moves.
 */
#include "src/engine_client/engine_position.hpp"

#include <cstddef>
#include <vector>

#include "src/record/core/rules.hpp"
#include "tavum_text/white_space.hpp"

namespace tavum::shogi::usi {

rules::Color turn_of(std::string_view position_text) {
  const std::vector<std::string_view> words = tavum::text::split_words(position_text);
  std::size_t at = 0;
  if (at < words.size() && words[at] == "sfen") ++at;
  bool white = false;
  if (at < words.size() && words[at] == "startpos") {
    ++at;
  } else {
    // board, side, hand, move number
    white = at + 1 < words.size() && words[at + 1] == "w";
    // May step past the end of a short text, hence the bounds check before "moves" is read.
    at += 4;
  }
  if (at < words.size() && words[at] == "moves") {
    const std::size_t moves = words.size() - at - 1;
    // Only an odd count changes the side.
    if (moves % 2 == 1) white = !white;
  }
  return white ? rules::Color::White : rules::Color::Black;
}

}  // namespace tavum::shogi::usi
