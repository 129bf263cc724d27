// The program's window icon: 32 × 32 pixels of 8-bit RGBA (4,096 bytes), a rounded square of the
// program's green filling the field, drawn once when the program is compiled.
//
//   const auto& pixels = default_window_icon();  // row by row, R G B A per pixel
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavum::shell {

inline constexpr int kWindowIconSide = 32;
using WindowIconPixels = std::array<std::uint8_t, static_cast<std::size_t>(kWindowIconSide) * kWindowIconSide * 4>;

const WindowIconPixels& default_window_icon();

}  // namespace tavum::shell
