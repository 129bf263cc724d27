#include <gtest/gtest.h>

#include "src/record/converter/import.hpp"
#include "src/record/converter/testing/shuffle_kif.hpp"

namespace tavum::shogi::converter {
namespace {
namespace import_slow_test {

// Nothing on the way from text to record recurses per move: a record this long would exhaust the
// stack.
TEST(RecordImportSlow, AHundredThousandPliesImportAndReplay) {
  constexpr std::size_t kPlies = 100'000;
  auto kifu = import_kifu(testing::shuffle_kif(kPlies), KifuFormat::Kif);
  ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
  EXPECT_EQ(kifu->mainline_length(), kPlies);
  EXPECT_TRUE(kifu->position_at(kifu->mainline_ids().back()).has_value());
}

}  // namespace import_slow_test
}  // namespace
}  // namespace tavum::shogi::converter
