/*
 * Checks that a NativeThread runs its body on a different thread with at least the promised stack,
 * and that its destructor waits for the body.
 */
#include "util/native_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pool_test_support.hpp"

namespace engine {
namespace {
namespace native_thread_test {

TEST(NativeThread, RunsItsBodyOnAnotherThreadWithAnEightMebibyteStack) {
  size_t stack = 0;
  std::thread::id body_thread;
  NativeThread thread([&] {
    stack = testing::own_stack_size();
    body_thread = std::this_thread::get_id();
  });
  // The body writes both locals without a lock, so they may be read only after this join.
  thread.join();
  EXPECT_GE(stack, NativeThread::stack_size);
  EXPECT_EQ(NativeThread::stack_size, 8u * 1024 * 1024);
  EXPECT_NE(body_thread, std::this_thread::get_id());
}

TEST(NativeThread, TheDestructorJoins) {
  std::atomic<bool> done = false;
  {
    NativeThread thread([&] {
      // The pause would let a destructor that did not wait reach the check with done still false.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

}  // namespace native_thread_test
}  // namespace
}  // namespace engine
