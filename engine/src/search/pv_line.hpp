// A best line of the search: a fixed buffer of moves with its length, held by every root move and by
// the PV nodes of the search stack.
//
//   PvLine line;
//   line.push_back(m);                       // moves beyond MAX_PV_LENGTH are dropped
//   for (Move m : line) text += to_usi_string(m);
#pragma once

#include <cstddef>
#include <cstdint>

#include "types.hpp"

namespace engine {

inline constexpr size_t MAX_PV_LENGTH = 248;

struct PvLine {
  Move moves[MAX_PV_LENGTH];
  uint64_t length = 0;

  void clear() { length = 0; }
  void push_back(Move m) {
    if (length < MAX_PV_LENGTH) moves[length++] = m;
  }
  size_t size() const { return static_cast<size_t>(length); }
  bool empty() const { return length == 0; }
  Move operator[](size_t i) const { return moves[i]; }
  Move& operator[](size_t i) { return moves[i]; }
  const Move* begin() const { return moves; }
  const Move* end() const { return moves + length; }
};

}  // namespace engine
