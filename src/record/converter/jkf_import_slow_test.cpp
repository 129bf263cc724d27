#include <gtest/gtest.h>

#include <string>

#include "kifu_convert/kif_reader.hpp"
#include "src/record/converter/codec.hpp"
#include "src/record/converter/jkf_import.hpp"
#include "src/record/converter/kif.hpp"
#include "src/record/converter/testing/nested_variations.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::converter::jkf {
namespace {
namespace jkf_import_slow_test {

// A payload of some 90 kB that would inflate to just over the cap is refused once the cap is
// passed, and the file opens as its visible text.
TEST(TavumDataSlow, PayloadInflatingBeyondTheCapIsIgnored) {
  kifu::Kifu kifu{BoardSfen()};
  (void)kifu.add_action(
      kifu.root_id(),
      rules::Move::normal(*rules::Square::from_sfen("7g"), *rules::Square::from_sfen("7f"), false),
      kifu::KifuTime{});
  auto record = kifu_to_jkf(kifu);
  ASSERT_TRUE(record.has_value());
  const std::string bomb = *deflate_raw(std::string(kMaxInflatedBytes + 1, ' '));
  EXPECT_LT(bomb.size(), 100'000U);
  record->header["tavum-data"] = "1;" + base64_encode(bomb);
  tavum::log::ScopedLogCapture capture;
  auto back = jkf_to_kifu(std::move(*record));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(
      capture.contains(tavum::log::Level::Warn,
                       "tavum-data ignored: DataDeserializationFailed { message: \"Failed to decompress "
                       "data: inflated data exceeds 67108864 bytes\" } (metadata will be lost)"));
  EXPECT_EQ(back->mainline_ids().size(), 2U);
  EXPECT_NE(back->mainline_ids()[1], kifu.mainline_ids()[1]);
}

// Every variation branches from the one before it, 200,000 deep: the import walks the tree once
// (the benchmark kif_import_bench times it).
TEST(KifImportSlow, TwoHundredThousandNestedVariations) {
  constexpr std::size_t kVariations = 200'000;
  auto record = kifu_convert::read_kif_text(testing::nested_variations_kif(kVariations));
  ASSERT_TRUE(record.has_value()) << record.error().debug();
  auto kifu = jkf_to_kifu(std::move(*record));
  ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
  EXPECT_EQ(kifu->nodes().size(), 2 * kVariations + 3);
  // Down the first move of every variation: each node there has its line's move and the variation.
  const kifu::KifuNode* node = kifu->node(kifu->node(kifu->root_id())->children.front());
  std::size_t depth = 0;
  while (node->children.size() == 2) {
    node = kifu->node(node->children[1]);
    ++depth;
  }
  EXPECT_EQ(depth, kVariations);
  EXPECT_EQ(node->ply, kVariations + 2);  // the root stands at move 1, its first move at 2
  ASSERT_EQ(node->children.size(), 1U);
  EXPECT_TRUE(kifu->position_at(node->children.front()).has_value());
}

}  // namespace jkf_import_slow_test
}  // namespace
}  // namespace tavum::shogi::converter::jkf
