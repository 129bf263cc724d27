/*
 * Checks that a job run on its own thread gets the requested stack and hands back its result, and
 * that a panic and a failed thread creation come back as different errors.
 */
#include "tavum_async/stack_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>
#include <stdexcept>

namespace tavum::async {
namespace {
namespace stack_thread_test {

constexpr std::size_t kEightMiB = 8 * 1024 * 1024;

TEST(OwnThread, RunsTheJobOnAStackOfTheGivenSize) {
  auto stack = run_on_own_thread(kEightMiB, [] {
    pthread_attr_t attributes;
    // Asks the running thread for its own attributes, so the size is that of the stack it really
    // has.
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
  });
  ASSERT_TRUE(stack.has_value());
  EXPECT_EQ(*stack, kEightMiB);
}

TEST(OwnThread, APanicOfTheJobIsReportedAndReturned) {
  ::testing::internal::CaptureStderr();
  auto outcome = run_on_own_thread(kEightMiB, []() -> int { throw std::runtime_error("context failed"); });
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.error(), ThreadFailure::Panicked);
  EXPECT_NE(reported.find("panicked: context failed\n"), std::string::npos) << reported;
}

TEST(OwnThread, AStackThatCannotBeHadIsReported) {
  bool ran = false;
  // Half of the largest size_t is more than the address space can hold, so creation fails and the
  // job must not run at all.
  auto outcome = run_on_own_thread(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; });
  EXPECT_EQ(outcome.error(), ThreadFailure::CannotCreate);
  EXPECT_FALSE(ran);
}

}  // namespace stack_thread_test
}  // namespace
}  // namespace tavum::async
