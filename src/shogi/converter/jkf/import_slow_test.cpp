#include <gtest/gtest.h>

#include <string>

#include "src/shogi/converter/codec.hpp"
#include "src/shogi/converter/jkf/import.hpp"
#include "src/shogi/converter/kif.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::converter::jkf {
namespace {

// A payload of some 90 kB that would inflate to just over the cap is refused once the cap is
// passed, and the file opens as its visible text.
TEST(TavumDataSlow, PayloadInflatingBeyondTheCapIsIgnored) {
  kifu::Kifu kifu{BoardSfen()};
  (void)kifu.add_action(
      kifu.root_id(),
      ::shogi::Move::normal(*::shogi::Square::from_sfen("7g"), *::shogi::Square::from_sfen("7f"), false),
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

}  // namespace
}  // namespace tavum::shogi::converter::jkf
