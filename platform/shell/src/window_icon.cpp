/*
 * Draws a green rounded square as four bytes per pixel, row by row, and hands out one constant
 * copy. The drawing runs at compile time, so callers share a reference that stays valid. Colour is
 * the same in every pixel; only the alpha byte shapes the icon.
 */
#include "tavum_shell/window_icon.hpp"

namespace tavum::shell {
namespace {

// 翠, the green of the program's name.
constexpr std::uint8_t kRed = 0x2e;
constexpr std::uint8_t kGreen = 0x7d;
constexpr std::uint8_t kBlue = 0x5f;
constexpr double kRadius = 7.0;
// Each pixel's cover is counted on a 4 × 4 grid inside it, so the rounded corners are smooth.
constexpr int kSamples = 4;

constexpr bool inside_rounded_square(double x, double y) {
  const double side = kWindowIconSide;
  // The nearest point of the inner square, kRadius in from each side. At side 32, (0.125, 0.125)
  // is 6.875 off both ways: 94.5 exceeds 49, so it is outside.
  const double nearest_x = x < kRadius ? kRadius : (x > side - kRadius ? side - kRadius : x);
  const double nearest_y = y < kRadius ? kRadius : (y > side - kRadius ? side - kRadius : y);
  const double dx = x - nearest_x;
  const double dy = y - nearest_y;
  return dx * dx + dy * dy <= kRadius * kRadius;
}

constexpr WindowIconPixels draw_icon() {
  WindowIconPixels pixels{};
  for (int row = 0; row < kWindowIconSide; ++row) {
    for (int column = 0; column < kWindowIconSide; ++column) {
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = column + (sx + 0.5) / kSamples;
          const double y = row + (sy + 0.5) / kSamples;
          if (inside_rounded_square(x, y)) ++covered;
        }
      }
      const auto at = static_cast<std::size_t>((row * kWindowIconSide + column) * 4);
      pixels[at] = kRed;
      pixels[at + 1] = kGreen;
      pixels[at + 2] = kBlue;
      // Multiplied before dividing, as integers: 8 of 16 samples give 127, all 16 give 255.
      pixels[at + 3] = static_cast<std::uint8_t>(covered * 255 / (kSamples * kSamples));
    }
  }
  return pixels;
}

constexpr WindowIconPixels kIcon = draw_icon();

}  // namespace

const WindowIconPixels& default_window_icon() { return kIcon; }

}  // namespace tavum::shell
