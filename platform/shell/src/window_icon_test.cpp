#include "tavum_shell/window_icon.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace tavum::shell {
namespace {
namespace window_icon_test {

std::uint8_t alpha_at(int x, int y) {
  return default_window_icon()[static_cast<std::size_t>((y * kWindowIconSide + x) * 4 + 3)];
}

TEST(WindowIcon, ARoundedSquareFillingTheField) {
  EXPECT_EQ(default_window_icon().size(), 4096u);
  // The corners are rounded away, the sides reach the edge, the middle is solid.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}}) EXPECT_EQ(alpha_at(x, y), 0);
  for (auto [x, y] : {std::pair{16, 0}, std::pair{0, 16}, std::pair{31, 16}, std::pair{16, 31}, std::pair{16, 16}}) {
    EXPECT_EQ(alpha_at(x, y), 255);
  }
  // The curve is smoothed: some pixel of a corner is partly covered.
  bool partly = false;
  for (int x = 0; x < 7; ++x) partly = partly || (alpha_at(x, 1) > 0 && alpha_at(x, 1) < 255);
  EXPECT_TRUE(partly);
  // Symmetric about both middle lines.
  for (int y = 0; y < kWindowIconSide; ++y) {
    for (int x = 0; x < kWindowIconSide; ++x) {
      EXPECT_EQ(alpha_at(x, y), alpha_at(kWindowIconSide - 1 - x, y));
      EXPECT_EQ(alpha_at(x, y), alpha_at(x, kWindowIconSide - 1 - y));
    }
  }
}

}  // namespace window_icon_test
}  // namespace
}  // namespace tavum::shell
