#include "tavum_log/log.hpp"

#include <gtest/gtest.h>

namespace tavum::log {
namespace {

TEST(Log, LevelNamesReadInEitherCase) {
  EXPECT_EQ(level_from_name("WARN"), Level::Warn);
  EXPECT_EQ(level_from_name("trace"), Level::Trace);
  EXPECT_EQ(level_from_name("verbose"), std::nullopt);
}

TEST(Log, CaptureSeesRecordsBelowTheLevelAndOnlyItsOwn) {
  set_level(Level::Error);
  ScopedLogCapture outer;
  warn("tavum_lib::test", "outer {}", 1);
  {
    ScopedLogCapture inner;
    debug("tavum_lib::test", "inner {}", 2);
    EXPECT_TRUE(inner.contains(Level::Debug, "inner 2"));
    EXPECT_FALSE(inner.contains(Level::Warn, "outer"));
  }
  ASSERT_EQ(outer.records().size(), 1u);
  EXPECT_EQ(outer.records()[0].target, "tavum_lib::test");
  EXPECT_TRUE(outer.contains(Level::Warn, "outer 1"));
  set_level(Level::Info);
}

}  // namespace
}  // namespace tavum::log
