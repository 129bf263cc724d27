// What the rules library's tests share.
#pragma once

#include "shogi/types.hpp"

namespace shogi::test_support {

inline constexpr const char* EVEN_GAME = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// The square of an SFEN name ("7g"); the tests name only squares that exist.
inline Square sq(const char* text) {
  return *Square::from_sfen(text);
}

}  // namespace shogi::test_support
