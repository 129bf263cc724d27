/*
 * Checks that waiting for a ranked lock while holding a later-ranked one panics with a text naming
 * both locks. The first test exercises the pure comparison in `lock_order_violation`; the others,
 * built only where the checks are on, take real RwLocks inside tasks. They cover how the record of
 * held locks behaves on release, between tasks, through deadlines and across threads, and how a
 * breach ends a task.
 */
#include "tavum_async/lock_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tavum_async/channel.hpp"
#include "tavum_async/rw_lock.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace lock_order_test {

using namespace std::chrono_literals;

// The number decides the order and the name appears in the message. Locks must be taken with
// rising numbers: session, then file, then explorer.
constexpr LockRank kFirst{1, "session"};
constexpr LockRank kSecond{2, "file"};
constexpr LockRank kThird{3, "explorer"};

TEST(LockOrder, ABreachNamesTheLockTakenAndTheLatestHeld) {
  const struct {
    const char* name;
    std::vector<LockRank> held;
    LockRank taking;
    std::optional<std::string> breach;
  } cases[] = {
      {"nothing held", {}, kFirst, std::nullopt},
      {"in order", {kFirst, kSecond}, kThird, std::nullopt},
      {"the same rank again", {kSecond}, kSecond, std::nullopt},
      {"a gap in the order", {kFirst}, kThird, std::nullopt},
      {"unranked held locks are left out", {LockRank{}}, kFirst, std::nullopt},
      {"an unranked lock is never a breach", {kThird}, LockRank{}, std::nullopt},
      {"one step back", {kSecond}, kFirst, "lock order: session is taken while file is held, which comes after it"},
      {"the latest held is named", {kFirst, kThird, kSecond}, kFirst,
       "lock order: session is taken while explorer is held, which comes after it"},
      {"between two held", {kFirst, kThird}, kSecond,
       "lock order: file is taken while explorer is held, which comes after it"},
  };
  // The `held` lists need not be sorted: with 1, 3, 2 held and 1 being taken, both 3 and 2 come
  // later, and the message names explorer because 3 is the highest.
  for (const auto& c : cases) EXPECT_EQ(lock_order_violation(c.held, c.taking), c.breach) << c.name;
}

#if TAVUM_LOCK_ORDER_CHECKS

// The three locks of the tests, ranked as their names say.
struct Locks {
  RwLock<int> first{0, kFirst};
  RwLock<int> second{0, kSecond};
  RwLock<int> third{0, kThird};
  // Gets no rank, so it can be taken at any point and never makes another lock a breach.
  RwLock<int> unranked{0};
};

// Takes the locks in the order given (each held to the end), and gives the breach's text, if any.
Task<std::string> take_in_turn(Locks& locks, std::vector<int> order) {
  // Lives outside the `try`, so every guard stays held until the coroutine returns, and a later
  // lock is checked against all the earlier ones.
  std::vector<WriteGuard<int>> held;
  held.reserve(order.size());
  try {
    for (int which : order) {
      // Any number other than 1, 2 or 3 picks the unranked lock; the cases use 0 for it.
      RwLock<int>& lock = which == 1 ? locks.first : which == 2 ? locks.second : which == 3 ? locks.third : locks.unranked;
      WriteGuard<int> guard = co_await lock.write();
      held.push_back(std::move(guard));
    }
  } catch (const Panic& breach) {
    co_return breach.message();
  }
  co_return std::string();
}

TEST(LockOrder, ATaskThatWaitsForAnEarlierLockPanics) {
  const struct {
    std::vector<int> order;
    std::string breach;
  } cases[] = {
      {{1, 2, 3}, ""},
      {{1, 3}, ""},
      {{0, 3}, ""},
      {{2, 1}, "lock order: session is taken while file is held, which comes after it"},
      {{1, 3, 2}, "lock order: file is taken while explorer is held, which comes after it"},
      {{3, 0, 1}, "lock order: session is taken while explorer is held, which comes after it"},
  };
  for (const auto& c : cases) {
    // A fresh runtime and fresh locks for each case keep one breach from affecting the next.
    TestRuntime runtime;
    Locks locks;
    EXPECT_EQ(testing::run(runtime, take_in_turn(locks, c.order)), c.breach) << ::testing::PrintToString(c.order);
  }
}

TEST(LockOrder, AReleasedLockNoLongerCounts) {
  TestRuntime runtime;
  Locks locks;
  auto task = [](Locks& all) -> Task<void> {
    { auto file = co_await all.second.write(); }
    // Legal only because the write guard on file ended with its block: if its rank 2 were still
    // recorded, taking session with rank 1 would panic. Session and then file is the proper order
    // again.
    auto session = co_await all.first.read();
    auto file = co_await all.second.read();
  };
  EXPECT_TRUE(runtime.block_on(task(locks)).has_value());
}

// What one task holds says nothing about another: here the first task holds the later lock while
// the second takes the earlier one.
TEST(LockOrder, EachTaskHasItsOwnRecord) {
  TestRuntime runtime;
  Locks locks;
  auto [release_tx, release_rx] = signal();
  auto holder = [](Locks& all, SignalReceiver release) -> Task<void> {
    auto explorer = co_await all.third.read();
    co_await release.receive();
  };
  auto held = runtime.spawn(holder(locks, std::move(release_rx)));
  // Makes sure that the holder has explorer and is waiting for the signal before the other task
  // starts; without this the two might never overlap.
  runtime.run_until_idle();
  auto other = [](Locks& all) -> Task<void> { auto session = co_await all.first.read(); };
  EXPECT_TRUE(runtime.block_on(other(locks)).has_value());
  // The holder keeps its guard until this signal arrives, so the join below depends on it.
  release_tx.send();
  EXPECT_TRUE(runtime.block_on(held.join()).has_value());
}

// The work of `with_deadline` is part of its task: a guard it takes counts there, and it sees what
// the task holds.
TEST(LockOrder, TheWorkOfADeadlineBelongsToItsTask) {
  TestRuntime runtime;
  Locks locks;
  auto taken_inside = [](Locks& all, const Clock& clock) -> Task<std::string> {
    // The guard is taken by the deadline's work but kept by the task after that work has ended.
    // Its rank must therefore be in the task's own record for the next lock to be refused.
    auto explorer = co_await with_deadline(all.third.write(), clock.after(1s));
    try {
      auto session = co_await all.first.read();
    } catch (const Panic& breach) {
      co_return breach.message();
    }
    co_return std::string();
  };
  EXPECT_EQ(testing::run(runtime, taken_inside(locks, runtime.clock())),
            "lock order: session is taken while explorer is held, which comes after it");
  auto held_outside = [](Locks& all, const Clock& clock) -> Task<std::string> {
    auto explorer = co_await all.third.write();
    try {
      // The reverse case: explorer is held by the task, and the breach occurs inside the work. The
      // panic has to pass through `with_deadline` to reach this handler.
      auto session = co_await with_deadline(all.first.read(), clock.after(1s));
    } catch (const Panic& breach) {
      co_return breach.message();
    }
    co_return std::string();
  };
  EXPECT_EQ(testing::run(runtime, held_outside(locks, runtime.clock())),
            "lock order: session is taken while explorer is held, which comes after it");
}

// A task moves between worker threads at its waits; its record moves with it.
TEST(LockOrder, TheRecordFollowsATaskAcrossThreads) {
  Runtime runtime(RuntimeOptions{.workers = 4});
  Locks locks;
  auto task = [](Locks& all, const Clock& clock) -> Task<std::string> {
    auto file = co_await all.second.write();
    // Twenty short sleeps give the task many chances to resume on another of the four workers
    // while it holds file.
    for (int wait = 0; wait < 20; ++wait) co_await sleep_for(clock, 1ms);
    try {
      auto session = co_await all.first.read();
    } catch (const Panic& breach) {
      co_return breach.message();
    }
    co_return std::string();
  };
  // The limit of 60s turns a hang into a failed assertion; the sleeps themselves need only a small
  // part of it.
  auto outcome = runtime.block_on(task(locks, runtime.clock()), runtime.clock().after(60s));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, "lock order: session is taken while file is held, which comes after it");
}

// A breach that nobody catches ends the task as a panic.
TEST(LockOrder, AnUncaughtBreachEndsTheTask) {
  TestRuntime runtime;
  Locks locks;
  auto task = [](Locks& all) -> Task<void> {
    auto file = co_await all.second.write();
    auto session = co_await all.first.write();
  };
  // The task has no handler, so the panic travels out of it and `block_on` reports it as an error
  // instead of a value.
  EXPECT_EQ(runtime.block_on(task(locks)).error(), BlockOnError::Panicked);
}

// Taking a lock without waiting cannot break the order and is not counted.
TEST(LockOrder, TryLocksAreNotChecked) {
  TestRuntime runtime;
  Locks locks;
  auto task = [](Locks& all) -> Task<void> {
    auto explorer = all.third.try_write();
    auto session = all.first.try_read();
    // The decisive step: file has rank 2 and explorer, rank 3, is still held, so this would panic
    // if the guard from `try_write` were counted. Taking session after explorer above likewise
    // shows that `try_read` is not checked.
    auto file = co_await all.second.write();
  };
  EXPECT_TRUE(runtime.block_on(task(locks)).has_value());
}

#endif

}  // namespace lock_order_test
}  // namespace
}  // namespace tavum::async
