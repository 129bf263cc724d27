// A KIF record of any length for tests and benchmarks: both kings step aside and back, over and over,
// so that every move is legal however long the record grows.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>

namespace tavum::shogi::converter::testing {

inline std::string shuffle_kif(std::size_t moves) {
  static constexpr const char* kCycle[] = {"４八玉(59)", "４二玉(51)", "５九玉(48)", "５一玉(42)"};
  std::string text = "手合割：平手\n先手：A\n後手：B\n手数----指手---------消費時間--\n";
  text.reserve(text.size() + moves * 32);
  for (std::size_t ply = 1; ply <= moves; ++ply) {
    text += fmt::format("{:>4} {}   ( 0:01/00:00:01)\n", ply, kCycle[(ply - 1) % 4]);
  }
  return text;
}

}  // namespace tavum::shogi::converter::testing
