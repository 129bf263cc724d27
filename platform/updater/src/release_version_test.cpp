/*
 * Checks parsing, ranking and the newer-than question with two tables of version pairs. The first
 * table sends both texts through the parser and compares the results in both directions, or
 * expects that a pair does not parse. The second asks is_newer_version directly, with texts that
 * are no version on either side.
 */
#include "tavum_updater/release_version.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace tavum::updater {
namespace {
namespace release_version_test {

// An expected order is exactly -1, 0 or 1, so compare_release_versions has to return these values
// and not just the right sign. The pair of numbers around 18446744073709551615 marks the edge of
// 64 bits: the first parses, one more does not.
TEST(ReleaseVersion, RanksByPrecedence) {
  // a, b, the order of a against b (none: one of them is no version)
  const std::vector<std::tuple<std::string, std::string, std::optional<int>>> cases{
      {"1.2.3", "1.2.3", 0},
      {"v1.2.3", "1.2.3", 0},
      {"1.2.3+build.5", "1.2.3", 0},
      {"1.2.4", "1.2.3", 1},
      {"1.3.0", "1.2.9", 1},
      {"2.0.0", "1.99.99", 1},
      {"1.10.0", "1.9.0", 1},
      {"1.2.3-beta.1", "1.2.3", -1},
      {"1.2.3-alpha", "1.2.3-beta", -1},
      {"1.2.3-beta.2", "1.2.3-beta.11", -1},
      {"1.2.3-beta", "1.2.3-beta.1", -1},
      {"1.2.3-1", "1.2.3-alpha", -1},
      {"18446744073709551615.0.0", "1.0.0", 1},
      {"1.2", "1.2.0", std::nullopt},
      {"1.2.3.4", "1.2.3", std::nullopt},
      {"01.2.3", "1.2.3", std::nullopt},
      {"1.2.3-01", "1.2.3", std::nullopt},
      {"1.2.3-", "1.2.3", std::nullopt},
      {"1.2.3-a..b", "1.2.3", std::nullopt},
      {"1.2.3+", "1.2.3", std::nullopt},
      {"18446744073709551616.0.0", "1.0.0", std::nullopt},
      {" 1.2.3", "1.2.3", std::nullopt},
      {"", "1.2.3", std::nullopt},
      {"latest", "1.0.0", std::nullopt},
  };
  for (const auto& [a, b, expected] : cases) {
    auto left = parse_release_version(a);
    auto right = parse_release_version(b);
    // In the rows without an order it is the left text that is malformed; the right one is a plain
    // version, so the refusal can only come from the left.
    if (!expected) {
      EXPECT_FALSE(left && right) << a << " against " << b;
      continue;
    }
    ASSERT_TRUE(left && right) << a << " against " << b;
    EXPECT_EQ(compare_release_versions(*left, *right), *expected) << a << " against " << b;
    // Swapping the sides must flip the sign, which catches a rule applied to one side only; 0
    // stays 0.
    EXPECT_EQ(compare_release_versions(*right, *left), -*expected) << b << " against " << a;
  }
}

// Equal versions and unreadable ones both give false, so a caller cannot tell them apart from this
// answer alone.
TEST(ReleaseVersion, OnlyAStrictlyNewerVersionIsNewer) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases{
      {"1.0.1", "1.0.0", true},       {"1.0.0", "1.0.0", false},     {"0.9.9", "1.0.0", false},
      {"1.0.0-rc.1", "1.0.0", false}, {"1.0.0", "1.0.0-rc.1", true}, {"garbage", "1.0.0", false},
      {"1.0.1", "garbage", false},
  };
  for (const auto& [offered, current, newer] : cases) {
    EXPECT_EQ(is_newer_version(offered, current), newer) << offered << " over " << current;
  }
}

}  // namespace release_version_test
}  // namespace
}  // namespace tavum::updater
