// A KIF record in which every variation branches from the one written before it, one move further
// on: the deepest tree a KIF text of a given length can hold. For the slow import test and the
// import benchmark.
#pragma once

#include <cstddef>
#include <string>

namespace tavum::shogi::converter::testing {

// The kings step aside and back, so the line through the first move of every variation stays legal
// however long it is; each variation's second move (an edge pawn) is what the next one replaces.
// The main line is the first king step and a pawn move; variation k (from 1) starts at move k + 1.
inline std::string nested_variations_kif(std::size_t variations) {
  const char* const kKingWalk[] = {"４八玉(59)", "４二玉(51)", "５九玉(48)", "５一玉(42)"};
  const char* const kEdgePawn[] = {"９六歩(97)", "１四歩(13)"};  // Black's, White's
  const auto line = [&](std::size_t ply, bool king) {
    return std::to_string(ply) + " " + (king ? kKingWalk[(ply - 1) % 4] : kEdgePawn[(ply - 1) % 2]) + "\n";
  };
  std::string text = "手合割：平手\n手数----指手---------消費時間--\n";
  text += line(1, true) + line(2, false);
  for (std::size_t k = 1; k <= variations; ++k) {
    text += "\n変化：" + std::to_string(k + 1) + "手\n";
    text += line(k + 1, true) + line(k + 2, false);
  }
  return text;
}

}  // namespace tavum::shogi::converter::testing
