/*
 * Checks the log form of an engine identifier against fixed bytes, and a generated one against the
 * version 4 pattern.
 */
#include "src/engine_client/engine_instance_id.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace tavum::shogi::usi {
namespace {
namespace engine_instance_id_test {

TEST(EngineInstanceIdTest, LogFormNamesARandomVersion4Uuid) {
  const EngineInstanceId fixed(util::UuidBytes{0x1b, 0x4e, 0x28, 0xba, 0x2f, 0xa1, 0x41, 0xd2, 0x88, 0x3f, 0x00, 0x16,
                                               0xd3, 0xcc, 0xa4, 0x27});
  EXPECT_EQ(fixed.log_form(), "EngineInstanceId(1b4e28ba-2fa1-41d2-883f-0016d3cca427)");

  const EngineInstanceId first = EngineInstanceId::generate();
  const EngineInstanceId second = EngineInstanceId::generate();
  // Guards against a generator that returns a constant value.
  EXPECT_NE(first, second);
  // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the variant
  // bits.
  const std::regex version4("EngineInstanceId\\([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\)");
  EXPECT_TRUE(std::regex_match(first.log_form(), version4)) << first.log_form();
}

}  // namespace engine_instance_id_test
}  // namespace
}  // namespace tavum::shogi::usi
