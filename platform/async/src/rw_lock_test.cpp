#include "tavum_async/rw_lock.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tavum_async/runtime.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace rw_lock_test {

using namespace std::chrono_literals;
using testing::Trace;

// Holds a read or write guard until `release` fires, noting when it got it.
Task<void> hold(RwLock<int>& lock, bool write, std::string name, SignalReceiver release, Trace& trace) {
  if (write) {
    auto guard = co_await lock.write();
    trace.add(name + " in");
    co_await release.receive();
    trace.add(name + " out");
  } else {
    auto guard = co_await lock.read();
    trace.add(name + " in");
    co_await release.receive();
    trace.add(name + " out");
  }
}

TEST(RwLock, ReadersShare) {
  TestRuntime runtime;
  RwLock<int> lock(0);
  Trace trace;
  auto [first_done, first_release] = signal();
  auto [second_done, second_release] = signal();
  runtime.spawn(hold(lock, false, "r1", std::move(first_release), trace));
  runtime.spawn(hold(lock, false, "r2", std::move(second_release), trace));
  runtime.run_until_idle();
  EXPECT_EQ(trace.text(), "r1 in, r2 in");
  EXPECT_FALSE(lock.try_write().has_value());
  first_done.send();
  second_done.send();
  runtime.run_until_idle();
  EXPECT_TRUE(lock.try_write().has_value());
}

// A writer waiting behind a reader holds back the readers that come after it.
TEST(RwLock, AWaitingWriterIsNotStarvedByLaterReaders) {
  TestRuntime runtime;
  RwLock<int> lock(0);
  Trace trace;
  auto [r1_done, r1_release] = signal();
  auto [w_done, w_release] = signal();
  auto [r2_done, r2_release] = signal();
  runtime.spawn(hold(lock, false, "r1", std::move(r1_release), trace));
  runtime.run_until_idle();
  runtime.spawn(hold(lock, true, "w", std::move(w_release), trace));
  runtime.run_until_idle();
  runtime.spawn(hold(lock, false, "r2", std::move(r2_release), trace));
  runtime.run_until_idle();
  EXPECT_FALSE(lock.try_read().has_value());
  r1_done.send();
  runtime.run_until_idle();
  w_done.send();
  runtime.run_until_idle();
  r2_done.send();
  runtime.run_until_idle();
  EXPECT_EQ(trace.text(), "r1 in, r1 out, w in, w out, r2 in, r2 out");
}

// A run of readers queued together behind a writer is let in together.
TEST(RwLock, QueuedReadersEnterTogether) {
  TestRuntime runtime;
  RwLock<int> lock(0);
  Trace trace;
  auto [w_done, w_release] = signal();
  auto [r1_done, r1_release] = signal();
  auto [r2_done, r2_release] = signal();
  runtime.spawn(hold(lock, true, "w", std::move(w_release), trace));
  runtime.spawn(hold(lock, false, "r1", std::move(r1_release), trace));
  runtime.spawn(hold(lock, false, "r2", std::move(r2_release), trace));
  runtime.run_until_idle();
  w_done.send();
  runtime.run_until_idle();
  EXPECT_EQ(trace.text(), "w in, w out, r1 in, r2 in");
  r1_done.send();
  r2_done.send();
  runtime.run_until_idle();
}

// A writer that gives up its wait at its deadline lets in at once the readers it was holding back,
// not only when the reader in front of it leaves.
TEST(RwLock, AWriterThatGivesUpReleasesTheReadersBehindIt) {
  TestRuntime runtime;
  RwLock<int> lock(0);
  Trace trace;
  auto [r1_done, r1_release] = signal();
  auto [r2_done, r2_release] = signal();
  runtime.spawn(hold(lock, false, "r1", std::move(r1_release), trace));
  runtime.run_until_idle();
  runtime.spawn([](RwLock<int>& guarded, Deadline deadline, Trace& seen) -> Task<void> {
    auto guard = co_await with_deadline(guarded.write(), deadline);
    seen.add(guard ? "w in" : "w gave up");
  }(lock, runtime.clock().after(1s), trace));
  runtime.run_until_idle();
  runtime.spawn(hold(lock, false, "r2", std::move(r2_release), trace));
  runtime.run_until_idle();
  EXPECT_EQ(trace.text(), "r1 in") << "the second reader waits behind the writer";
  runtime.advance(1s);
  // The writer's task and the reader it let in wake together, in either order.
  const std::string at_deadline = trace.text();
  EXPECT_TRUE(at_deadline == "r1 in, w gave up, r2 in" || at_deadline == "r1 in, r2 in, w gave up") << at_deadline;
  r1_done.send();
  r2_done.send();
  runtime.run_until_idle();
  EXPECT_EQ(trace.text(), at_deadline + ", r1 out, r2 out");
}

TEST(RwLock, AGuardHeldAcrossAWaitKeepsOthersOut) {
  TestRuntime runtime;
  RwLock<std::string> lock("before");
  Trace trace;
  runtime.spawn([](RwLock<std::string>& guarded, const Clock& clock, Trace& seen) -> Task<void> {
    auto guard = co_await guarded.write();
    *guard = "during";
    co_await sleep_for(clock, 1s);
    *guard = "after";
    seen.add("writer done");
  }(lock, runtime.clock(), trace));
  runtime.spawn([](RwLock<std::string>& guarded, Trace& seen) -> Task<void> {
    auto guard = co_await guarded.read();
    seen.add("reader sees " + *guard);
  }(lock, trace));
  runtime.advance(999ms);
  EXPECT_EQ(trace.text(), "");
  runtime.advance(1ms);
  EXPECT_EQ(trace.text(), "writer done, reader sees after");
}

// Tasks on the worker threads increment under the write lock while others read: no update is
// lost and no reader sees a half-done one.
TEST(RwLock, WritersExcludeEachOtherAndReadersAcrossThreads) {
  Runtime runtime(RuntimeOptions{.workers = 4});
  struct Pair {
    int a = 0;
    int b = 0;
  };
  RwLock<Pair> lock(Pair{});
  std::atomic<bool> torn{false};
  std::vector<JoinHandle<void>> tasks;
  for (int t = 0; t < 8; ++t) {
    tasks.push_back(runtime.spawn([](RwLock<Pair>& guarded, std::atomic<bool>& broken, bool writer) -> Task<void> {
      for (int i = 0; i < 500; ++i) {
        if (writer) {
          auto guard = co_await guarded.write();
          ++guard->a;
          ++guard->b;
        } else {
          auto guard = co_await guarded.read();
          if (guard->a != guard->b) broken = true;
        }
      }
    }(lock, torn, t % 2 == 0)));
  }
  for (auto& task : tasks) EXPECT_TRUE(runtime.block_on(task.join()).has_value());
  EXPECT_FALSE(torn.load());
  EXPECT_EQ(lock.try_read().value()->a, 4 * 500);
}

}  // namespace rw_lock_test
}  // namespace
}  // namespace tavum::async
