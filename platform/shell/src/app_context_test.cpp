/*
 * Pins down which version texts parse: three plain numbers do, while missing, extra or empty
 * parts, a prefix, a suffix, a leading space or a sign give no value.
 */
#include "tavum_shell/app_context.hpp"

#include <gtest/gtest.h>

namespace tavum::shell {
namespace {
namespace app_context_test {

TEST(ApplicationContext, VersionTextsParseOnlyWhenWellFormed) {
  EXPECT_EQ(parse_version("1.0.0"), (SemanticVersion{1, 0, 0}));
  EXPECT_EQ(parse_version("12.34.56"), (SemanticVersion{12, 34, 56}));
  for (std::string_view bad : {"", "1", "1.0", "1.0.0.0", "1.0.x", "v1.0.0", "1..0", "1.0.0-rc1", " 1.0.0", "-1.0.0"}) {
    EXPECT_FALSE(parse_version(bad).has_value()) << bad;
  }
}

}  // namespace app_context_test
}  // namespace
}  // namespace tavum::shell
