/*
 * Checks the window size rules with tables of inputs and expected results, without opening a
 * window. Each loop passes a row to one function and compares the whole optional, so a missing
 * size and a wrong size both fail. The failing row's input is printed with the message.
 */
#include "tavum_shell/window_size.hpp"

#include <gtest/gtest.h>

namespace tavum::shell {
namespace {
namespace window_size_test {

TEST(RestoredWindowSize, StoredSizesAreClampedToTheMonitorInLogicalPixels) {
  // In logical pixels this is 1920 / 1.25 = 1536 by 1080 / 1.25 = 864.
  const Monitor full_hd_125{1920, 1080, 1.25};
  struct Case {
    std::optional<double> width;
    std::optional<double> height;
    std::optional<Monitor> monitor;
    std::optional<LogicalSize> restored;
  };
  // The third row exceeds only the width, so the height of 700 has to stay. Without a monitor
  // nothing is clamped.
  const Case cases[] = {
      {2400, 1600, full_hd_125, LogicalSize{1536, 864}},
      {1000, 700, full_hd_125, LogicalSize{1000, 700}},
      {2400, 700, full_hd_125, LogicalSize{1536, 700}},
      {2400, 1600, std::nullopt, LogicalSize{2400, 1600}},
      {1000, 700, Monitor{3840, 2160, 2.0}, LogicalSize{1000, 700}},
      {5000, 5000, Monitor{3840, 2160, 2.0}, LogicalSize{1920, 1080}},
      {1000, std::nullopt, full_hd_125, std::nullopt},
      {std::nullopt, 700, full_hd_125, std::nullopt},
      {0, 700, full_hd_125, std::nullopt},
      {1000, -1, full_hd_125, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // -99 only marks a missing value in the message.
    EXPECT_EQ(restored_window_size(c.width, c.height, c.monitor), c.restored)
        << c.width.value_or(-99) << " x " << c.height.value_or(-99);
  }
}

TEST(FirstWindowSize, FourFifthsOfTheWorkAreaButNeverBelowTheMinimum) {
  const LogicalSize minimum{889, 609};
  struct Case {
    std::optional<Monitor> work_area;
    std::optional<LogicalSize> size;
  };
  // Second row: 2560 / 1.25 × 0.8 = 1638.4, floored to 1638. For 1024 × 768 only the width is
  // raised to the minimum, as the height of 614 is already above 609.
  const Case cases[] = {
      {Monitor{1920, 1040, 1}, LogicalSize{1536, 832}},
      {Monitor{2560, 1400, 1.25}, LogicalSize{1638, 896}},
      {Monitor{3840, 2100, 2}, LogicalSize{1536, 840}},
      // A small screen: the minimum wins over four fifths.
      {Monitor{1024, 768, 1}, LogicalSize{889, 614}},
      {Monitor{1024, 600, 1}, LogicalSize{889, 609}},
      {std::nullopt, std::nullopt},
      {Monitor{1920, 1080, 0}, std::nullopt},
      {Monitor{0, 0, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_window_size(c.work_area, minimum), c.size)
        << (c.work_area ? c.work_area->physical_width : -1) << "x" << (c.work_area ? c.work_area->physical_height : -1);
  }
}

TEST(SizeToStore, MaximisedZeroAndUnchangedSizesAreNotSaved) {
  struct Case {
    WindowReading window;
    std::optional<double> stored_width;
    std::optional<double> stored_height;
    std::optional<LogicalSize> saved;
  };
  // The first row divides by scale 2: 1800 × 1300 becomes 900 × 650. With only a width stored, the
  // size is saved even though that width matches.
  const Case cases[] = {
      {{false, 2.0, 1800, 1300}, std::nullopt, std::nullopt, LogicalSize{900, 650}},
      {{false, 1.0, 1000, 700}, 889, 609, LogicalSize{1000, 700}},
      {{false, 1.0, 1000, 700}, 1000, 700, std::nullopt},
      {{false, 1.0, 1000, 700}, 1000, std::nullopt, LogicalSize{1000, 700}},
      {{true, 1.0, 1920, 1080}, 1000, 700, std::nullopt},
      {{false, 1.0, 0, 700}, 1000, 700, std::nullopt},
      {{false, 1.0, 1000, 0}, std::nullopt, std::nullopt, std::nullopt},
      {{false, 0.0, 1000, 700}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(size_to_store(c.window, c.stored_width, c.stored_height), c.saved)
        << c.window.maximized << " " << c.window.physical_width << "x" << c.window.physical_height;
  }
}

}  // namespace window_size_test
}  // namespace
}  // namespace tavum::shell
