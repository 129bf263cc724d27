// A table of constants with external linkage: defined once, with `constexpr`, in the file that builds
// it, and declared `extern const` in its header, so the compiler fills it at build time (no start-up
// step, no order among start-up steps) and only that one file pays for the computation.
//
//   // header:                                 // the one source file:
//   extern const ConstTable<Bitboard, 82> T;    constexpr ConstTable<Bitboard, 82> T = build_t();
//   Bitboard b = T[sq];                         // indexed like the array it holds
#pragma once

#include <cstddef>

namespace engine {

template <class T, std::size_t N>
struct ConstTable {
  T entries[N];

  // An int index: squares, colours and piece codes are small enumerations that convert to it silently.
  constexpr const T& operator[](int i) const { return entries[i]; }
  constexpr T& operator[](int i) { return entries[i]; }
  constexpr const T* begin() const { return entries; }
  constexpr const T* end() const { return entries + N; }
  static constexpr std::size_t size() { return N; }
};

}  // namespace engine
