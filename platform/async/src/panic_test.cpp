/*
 * Checks the texts made from panics and other exceptions, where a report goes, and the terminate
 * hook. The hook is tried in a death test, since it ends the process.
 */
#include "tavum_async/panic.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "tavum_log/log.hpp"

namespace tavum::async {
namespace {
namespace panic_test {

TEST(Panic, AssertionTextsAreTheConditionAfterAssertionFailed) {
  try {
    assert_that(false, "self.is_searching()");
    FAIL();
  } catch (const Panic& failure) {
    EXPECT_STREQ(failure.what(), "assertion failed: self.is_searching()");
  }
  EXPECT_NO_THROW(assert_that(true, "self.is_searching()"));
}

TEST(Panic, DescriptionsNameWhereAPanicHappened) {
  const auto where = std::source_location::current();
  const std::string description = describe_panic(std::make_exception_ptr(Panic("broken", where)));
  EXPECT_EQ(description, fmt::format("panicked at {}:{}: broken", where.file_name(), where.line()));
  EXPECT_EQ(describe_panic(std::make_exception_ptr(std::runtime_error("boom"))), "panicked: boom");
  // An int is no std::exception, so it falls to the last handler.
  EXPECT_EQ(describe_panic(std::make_exception_ptr(42)), "panicked: an exception of unknown type");
}

TEST(Panic, ReportIsNotLoggedWhileLoggingIsOff) {
  log::ScopedLogCapture capture;
  const log::LevelFilter before = log::max_level();
  log::set_max_level(log::LevelFilter::Off);
  ::testing::internal::CaptureStderr();
  report_panic("panicked: quietly");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "panicked: quietly\n");
  // The level is shared by the whole process, so the old one is put back for later tests.
  log::set_max_level(before);
  EXPECT_TRUE(capture.records().empty());
}

TEST(PanicDeathTest, AnExceptionLeavingAPlainThreadIsReportedBeforeTheProcessEnds) {
  // This style runs the test again in a fresh process instead of only forking, which suits a
  // statement that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        install_panic_hook();
        std::thread([] { throw std::runtime_error("thread gave up"); }).join();
      },
      "panicked: thread gave up");
}

}  // namespace panic_test
}  // namespace
}  // namespace tavum::async
