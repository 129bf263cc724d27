/*
 * Checks how tasks end and what their handles and callers get: a result, Cancelled, Panicked or a
 * time-out. Cases with a TestRuntime run every task on the test thread and move virtual time by
 * hand, which fixes what has happened at each check. The others use two real workers, for joining,
 * blocking work, feeding from a plain thread and destruction.
 */
#include "tavum_async/runtime.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "tavum_async/channel.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_async/timer.hpp"
#include "tavum_log/log.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace runtime_test {

using namespace std::chrono_literals;
using testing::Trace;

Task<int> add(int a, int b) { co_return a + b; }

TEST(Runtime, JoinYieldsTheResultOfTheTask) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  auto handle = runtime.spawn(add(2, 3));
  auto joined = runtime.block_on(handle.join());
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(**joined, 5);
  // The finished flag is set before a joiner is woken, so it must be visible once join has
  // returned.
  EXPECT_TRUE(handle.is_finished());
}

TEST(Runtime, AnAbortedTaskEndsAtItsWaitAndReportsCancelled) {
  TestRuntime runtime;
  auto [sender, receiver] = bounded_channel<int>(1);
  auto handle = runtime.spawn([](Receiver<int> from) -> Task<void> { co_await from.receive(); }(std::move(receiver)));
  // Brings the task to its receive, so that the abort meets it waiting there and not before its
  // first step.
  runtime.run_until_idle();
  EXPECT_FALSE(handle.is_finished());
  handle.abort();
  runtime.run_until_idle();
  auto joined = testing::run(runtime, handle.join());
  EXPECT_EQ(joined.error(), JoinError::Cancelled);
  // The aborted task released its receiver.
  EXPECT_TRUE(sender.is_closed());
}

TEST(Runtime, ADroppedHandleLeavesTheTaskRunning) {
  TestRuntime runtime;
  Trace trace;
  auto [sender, receiver] = bounded_channel<int>(1);
  { runtime.spawn([](Receiver<int> from, Trace& seen) -> Task<void> {
      seen.add(fmt::format("got {}", *co_await from.receive()));
    }(std::move(receiver), trace)); }
  // The handle is already gone and the task has not run a single step; the value must still reach
  // it.
  sender.try_send(4);
  runtime.run_until_idle();
  EXPECT_EQ(trace.text(), "got 4");
}

// One task panics; the task beside it keeps receiving, and the panic is reported on standard error
// and in the log.
TEST(Runtime, APanicEndsOnlyThePanickingTask) {
  TestRuntime runtime;
  log::ScopedLogCapture capture;
  auto [sender, receiver] = unbounded_channel<int>();
  Trace trace;
  auto survivor = runtime.spawn([](Receiver<int> from, Trace& seen) -> Task<void> {
    while (auto value = co_await from.receive()) seen.add(fmt::format("got {}", *value));
  }(std::move(receiver), trace));
  auto panicking = runtime.spawn([](const Clock& clock) -> Task<int> {
    co_await sleep_for(clock, 1s);
    assert_that(false, "!self.is_searching()");
    co_return 1;
  }(runtime.clock()));
  sender.send(1);
  ::testing::internal::CaptureStderr();
  // The sleep is due at exactly 1 s, which advance includes, so the panic falls inside the capture
  // of standard error.
  runtime.advance(1s);
  const std::string reported = ::testing::internal::GetCapturedStderr();
  // The first value was received before the panic; this one shows that the survivor still runs
  // after it.
  sender.send(2);
  runtime.run_until_idle();

  EXPECT_EQ(testing::run(runtime, panicking.join()).error(), JoinError::Panicked);
  EXPECT_FALSE(survivor.is_finished());
  EXPECT_EQ(trace.text(), "got 1, got 2");
  EXPECT_NE(reported.find("panicked at "), std::string::npos) << reported;
  EXPECT_NE(reported.find("runtime_test.cpp:"), std::string::npos) << reported;
  EXPECT_NE(reported.find(": assertion failed: !self.is_searching()\n"), std::string::npos) << reported;
  auto records = capture.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "tavum_lib");
  // The report is the description and a newline; without the newline it is the text the log
  // carries after its prefix.
  const std::string description = reported.substr(0, reported.find('\n'));
  EXPECT_EQ(records[0].message, "panic: " + description);
}

TEST(Runtime, BlockingWorkRunsOffTheWorkersAndRethrows) {
  Runtime runtime(RuntimeOptions{.workers = 2, .blocking_threads = 2});
  auto result = runtime.block_on([](Runtime& on) -> Task<std::pair<bool, std::string>> {
    // Taken inside the task, so this is a worker's id and not that of the test thread.
    const auto caller = std::this_thread::get_id();
    const auto worker = co_await on.run_blocking([] { return std::this_thread::get_id(); });
    std::string failure;
    try {
      // What the job throws on the blocking thread comes out of this co_await, with its type kept.
      co_await on.run_blocking([]() -> int { throw std::runtime_error("disk gone"); });
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    co_return std::pair{worker != caller, failure};
  }(runtime));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->first);
  EXPECT_EQ(result->second, "disk gone");
}

TEST(Runtime, BlockOnGivesUpAtTheDeadline) {
  TestRuntime runtime;
  auto [sender, receiver] = bounded_channel<int>(1);
  bool unwound = false;
  // The destructor sets the flag when the coroutine's frame goes, which tells a body that was
  // ended from one left waiting.
  struct Flag {
    bool* set;
    ~Flag() { *set = true; }
  };
  // Nothing else is pending, so virtual time jumps to the 5 s deadline without any real waiting.
  auto outcome = runtime.block_on(
      [](Receiver<int>& from, bool& flag) -> Task<int> {
        Flag local{&flag};
        co_return *co_await from.receive();
      }(receiver, unwound),
      runtime.clock().after(5s));
  EXPECT_EQ(outcome.error(), BlockOnError::TimedOut);
  EXPECT_TRUE(unwound);
  sender.try_send(1);
  // The abandoned receive must have left no waiter behind that would take this value; the receiver
  // itself was only lent to it.
  EXPECT_EQ(runtime.block_on(receiver.receive(), runtime.clock().after(5s)).value(), 1);
}

TEST(Runtime, BlockOnFromAPlainThreadOfAThreadedRuntime) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  auto [sender, receiver] = bounded_channel<int>(1);
  std::thread feeder([to = std::move(sender)]() mutable {
    to.try_send(9);
  });
  // The value may be sent before or after this wait begins, and either order must give 9. The hour
  // is real time here and only bounds a hang.
  EXPECT_EQ(runtime.block_on(receiver.receive(), runtime.clock().after(1h)).value(), 9);
  feeder.join();
}

TEST(Runtime, DestroyingTheRuntimeAbortsLiveTasks) {
  bool unwound = false;
  auto [sender, receiver] = bounded_channel<int>(1);
  {
    Runtime runtime(RuntimeOptions{.workers = 2});
    runtime.spawn([](Receiver<int> from, bool& flag) -> Task<void> {
      struct Flag {
        bool* set;
        ~Flag() { *set = true; }
      } local{&flag};
      co_await from.receive();
    }(std::move(receiver), unwound));
  }
  // The runtime's destructor has joined the workers, so this plain bool can be read without a
  // lock.
  EXPECT_TRUE(unwound);
  EXPECT_TRUE(sender.is_closed());
}

}  // namespace runtime_test
}  // namespace
}  // namespace tavum::async
