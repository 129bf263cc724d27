/*
 * Checks races between channel receives, deadlines and lock waits: one branch wins, and a wait
 * that loses or is abandoned takes nothing with it. Most tests drive a TestRuntime, where time
 * passes only when advance moves the virtual clock or a blocking run jumps to the next timed wake,
 * so the traces can name exact milliseconds. The stress test uses real worker threads instead,
 * with a producer, a noise source and a consumer meeting over small channels. Coroutine lambdas
 * get their state as parameters and capture nothing, since a coroutine does not keep its closure
 * object alive.
 */
#include "tavum_async/select.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "tavum_async/channel.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/rw_lock.hpp"
#include "tavum_async/timer.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace select_test {

using namespace std::chrono_literals;
using testing::Trace;

TEST(Select, AValueInALosingBranchStaysQueued) {
  TestRuntime runtime;
  auto [first_tx, first_rx] = bounded_channel<int>(1);
  auto [second_tx, second_rx] = bounded_channel<int>(1);
  first_tx.try_send(1);
  second_tx.try_send(2);
  // Both channels hold a value before the wait begins, so either branch may win and the checks
  // below have to follow event.index().
  auto event = testing::run(runtime, select(when_received(first_rx), when_received(second_rx)));
  // Whichever won, the other value is still there to be taken.
  auto& loser = event.index() == 0 ? second_rx : first_rx;
  EXPECT_EQ(*loser.try_receive(), event.index() == 0 ? 2 : 1);
  EXPECT_EQ(*(event.index() == 0 ? std::get<0>(event) : std::get<1>(event)), event.index() == 0 ? 1 : 2);
}

TEST(Select, ReadyBranchesAreTakenInRandomOrder) {
  TestRuntime runtime;
  auto [first_tx, first_rx] = unbounded_channel<int>();
  auto [second_tx, second_rx] = unbounded_channel<int>();
  int wins[2] = {0, 0};
  // Each pass starts with exactly one value in each channel: the select takes the winner's and the
  // line after it drains the loser's, so no backlog builds up on one side.
  for (int pass = 0; pass < 400; ++pass) {
    first_tx.send(pass);
    second_tx.send(pass);
    auto event = testing::run(runtime, select(when_received(first_rx), when_received(second_rx)));
    ++wins[event.index()];
    (event.index() == 0 ? second_rx : first_rx).try_receive();
  }
  // A fair choice gives about 200 wins each with a standard deviation of 10, so 100 is far outside
  // chance, while a fixed priority would give 400 and 0.
  EXPECT_GT(wins[0], 100);
  EXPECT_GT(wins[1], 100);
}

TEST(Select, ABranchLeftOutNeverWins) {
  TestRuntime runtime;
  auto [sender, receiver] = unbounded_channel<int>();
  sender.send(1);
  auto event = testing::run(runtime, select(only_if(false, when_received(receiver)),
                                            when_reached(runtime.clock().after(1s))));
  // A branch that is left out keeps its position, so the deadline is still index 1. The value
  // queued on the receiver would have won at once had its branch taken part.
  EXPECT_EQ(event.index(), 1U);
  EXPECT_EQ(receiver.size(), 1U);
}

// A task whose select always finds a branch ready (here a closed channel) takes it without
// suspending, but only for a bounded run: then it suspends anyway, and the other task of the same
// thread gets its turn.
TEST(Select, ABranchAlwaysReadyStillLetsTheOtherTasksRun) {
  TestRuntime runtime;
  auto [sender, receiver] = unbounded_channel<int>();
  { auto closed = std::move(sender); }
  // Ends the loop if the other task is never scheduled, so that the fault shows as a failed
  // assertion and not as a hang.
  constexpr int kBound = 10'000;
  int iterations = 0;
  std::optional<int> iterations_when_other_ran;
  runtime.spawn([](Receiver<int>& closed, int& count, const std::optional<int>& other_ran) -> Task<void> {
    while (!other_ran && count < kBound) {
      co_await select(when_received(closed));
      ++count;
    }
  }(receiver, iterations, iterations_when_other_ran));
  runtime.spawn([](const int& count, std::optional<int>& other_ran) -> Task<void> {
    other_ran = count;
    co_return;
  }(iterations, iterations_when_other_ran));
  runtime.run_until_idle();
  ASSERT_TRUE(iterations_when_other_ran.has_value()) << "the ready loop never let the other task run";
  // The run of immediate wins is 64 long: the other task runs before the 65th iteration ends.
  EXPECT_LE(*iterations_when_other_ran, 65);
}

TEST(Select, LeavingEveryBranchOutIsAPanic) {
  TestRuntime runtime;
  auto [sender, receiver] = unbounded_channel<int>();
  ::testing::internal::CaptureStderr();
  // Calls block_on directly because testing::run would record the panic as a test failure.
  auto outcome = runtime.block_on(select(only_if(false, when_received(receiver))));
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.error(), BlockOnError::Panicked);
  EXPECT_NE(reported.find("select: every branch is left out"), std::string::npos) << reported;
}

// The trailing debounce of the update forwarders, on virtual time: signals less than 50 ms apart
// postpone the emission until 50 ms after the last one.
Task<void> debounce(Receiver<int>& signals, const Clock& clock, Trace& trace, TimePoint start) {
  bool pending = false;
  while (true) {
    // The deadline is built anew on each pass, so a signal that arrives while one is pending
    // restarts the 50 ms. With nothing pending the timer is left out and only a signal can wake
    // the task.
    auto event = co_await select(when_received(signals), only_if(pending, when_reached(clock.after(50ms))));
    if (event.index() == 0) {
      // An empty value means the channel is closed. The loop then ends without emitting, even if a
      // signal was pending.
      if (!std::get<0>(event)) break;
      pending = true;
    } else {
      pending = false;
      trace.add(fmt::format("emit at {}ms", std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count()));
    }
  }
}

TEST(Select, DebounceEmitsOnce50msAfterTheLastOfABurst) {
  TestRuntime runtime;
  Trace trace;
  auto [sender, receiver] = unbounded_channel<int>();
  const TimePoint start = runtime.clock().now();
  runtime.spawn(debounce(receiver, runtime.clock(), trace, start));
  for (int signal = 0; signal < 10; ++signal) {
    sender.send(signal);
    runtime.advance(10ms);
  }
  runtime.advance(200ms);
  sender.send(0);
  runtime.advance(49ms);
  trace.add("49ms after one more");
  runtime.advance(1ms);
  // The burst sends at 0, 10, up to 90 ms, so the emission is due at 90 + 50 = 140. The clock
  // stands at 100 + 200 = 300 when the extra signal goes out, which puts the second emission at
  // 350 and the marker at 349.
  EXPECT_EQ(trace.text(), "emit at 140ms, 49ms after one more, emit at 350ms");
}

// Counts what a consumer receives while every wait races the channel against a short deadline, on
// the worker threads. A value is either taken by the winning receive or left queued for the next
// one: the count always matches what was sent, in order.
struct LossCount {
  int received = 0;
  int timed_out = 0;
  bool in_order = true;
};

// Runs until the values channel closes. With whole_wait set, the receive is a piece of work of its
// own that with_deadline abandons when it is late; otherwise it is one select branch beside the
// noise and the deadline. The two modes cancel a receive in different ways.
Task<LossCount> receive_racing_deadlines(Receiver<int>& values, Receiver<int>& noise, const Clock& clock, bool whole_wait) {
  LossCount count;
  bool noise_open = true;
  while (true) {
    std::optional<int> value;
    if (whole_wait) {
      // The deadline runs through 0 to 6 microseconds as values arrive: after 9 values it is 9 % 7
      // = 2. A timeout leaves the count alone, so the next try has the same length.
      auto bounded = co_await with_deadline(values.receive(), clock.after(std::chrono::microseconds(count.received % 7)));
      if (!bounded) {
        ++count.timed_out;
        continue;
      }
      // Two layers of optional: the outer one is empty when the deadline won, the inner one when
      // the channel is closed.
      value = *bounded;
      if (!value) break;
    } else {
      auto event = co_await select(when_received(values), only_if(noise_open, when_received(noise)),
                                   when_reached(clock.after(std::chrono::microseconds(count.received % 5))));
      if (event.index() == 1) {
        // A closed channel is always ready, so its branch is left out from then on; otherwise it
        // would keep winning passes without bringing anything.
        noise_open = std::get<1>(event).has_value();
        continue;
      }
      if (event.index() == 2) {
        ++count.timed_out;
        continue;
      }
      value = std::get<0>(event);
      if (!value) break;
    }
    // The producer sends 0, 1, 2 and so on, so the next value must equal the number received so
    // far. A lost, repeated or swapped value breaks the match.
    if (*value != count.received) count.in_order = false;
    ++count.received;
  }
  co_return count;
}

// Owns the sender, so the channel closes when the task ends, and that is what stops the consumer's
// loop.
Task<void> produce(Sender<int> sender, int count) {
  for (int value = 0; value < count; ++value) co_await sender.send(value);
}

Task<void> make_noise(Sender<int> sender, const Clock& clock) {
  for (int value = 0; value < 200; ++value) {
    co_await sender.send(value);
    co_await sleep_for(clock, std::chrono::microseconds(3));
  }
}

TEST(SelectStress, NoValueIsLostWhenWaitsAreCancelled) {
  constexpr int kRuns = 60;
  constexpr int kValues = 300;
  Runtime runtime(RuntimeOptions{.workers = 4});
  int timed_out = 0;
  for (bool whole_wait : {false, true}) {
    for (int run = 0; run < kRuns; ++run) {
      // Capacities cycle through 1, 2 and 3, small enough that the producer often has to wait for
      // room while receives are being cancelled.
      auto [sender, receiver] = bounded_channel<int>(static_cast<std::size_t>(1 + run % 3));
      auto [noise_tx, noise_rx] = bounded_channel<int>(2);
      runtime.spawn(produce(std::move(sender), kValues));
      runtime.spawn(make_noise(std::move(noise_tx), runtime.clock()));
      auto count = runtime.block_on(receive_racing_deadlines(receiver, noise_rx, runtime.clock(), whole_wait));
      ASSERT_TRUE(count.has_value());
      ASSERT_EQ(count->received, kValues) << "run " << run << (whole_wait ? " with_deadline" : " select");
      ASSERT_TRUE(count->in_order) << "run " << run;
      timed_out += count->timed_out;
    }
  }
  // The race was really run: deadlines did win against the receive.
  EXPECT_GT(timed_out, 0);
}

TEST(WithDeadline, WorkThatFinishesInTimeGivesItsResult) {
  TestRuntime runtime;
  auto [sender, receiver] = bounded_channel<int>(1);
  sender.try_send(5);
  auto result = testing::run(runtime, with_deadline(receiver.receive(), runtime.clock().after(1s)));
  ASSERT_TRUE(result.has_value());
  // The first dereference passes the deadline's layer, the second the channel's.
  EXPECT_EQ(**result, 5);
}

TEST(WithDeadline, AnExpiredDeadlineTakesNothingFromTheChannel) {
  TestRuntime runtime;
  auto [sender, receiver] = bounded_channel<int>(1);
  sender.try_send(5);
  // The deadline is already due when the wait begins, so either side may win. In both cases the 5
  // must turn up once, in the result or still in the channel.
  auto result = testing::run(runtime, with_deadline(receiver.receive(), runtime.clock().after(0s)));
  if (result) {
    EXPECT_EQ(**result, 5);  // the work got there first: then it counts as done
  } else {
    EXPECT_EQ(*receiver.try_receive(), 5);
  }
}

// Sets the flag when the coroutine frame holding it is destroyed, which shows that abandoned work
// was unwound. The flag must outlive that frame.
struct DestroyedFlag {
  bool* destroyed;
  ~DestroyedFlag() { *destroyed = true; }
};

TEST(WithDeadline, AbandonedWorkUnwindsAndLeavesTheLockQueue) {
  TestRuntime runtime;
  RwLock<int> lock(0);
  // This read guard is held to the end of the test, so the writer cannot get in and its wait can
  // end only by the deadline.
  auto reader = lock.try_read();
  bool destroyed = false;
  auto writer = [](RwLock<int>& guarded, bool& flag) -> Task<int> {
    DestroyedFlag local{&flag};
    auto guard = co_await guarded.write();
    co_return *guard;
  };
  Trace trace;
  runtime.spawn([](Task<int> work, const Clock& clock, Trace& seen, bool& flag) -> Task<void> {
    auto result = co_await with_deadline(std::move(work), clock.after(5s));
    seen.add(result ? "written" : "timed out");
    // Read as soon as with_deadline returns, so the trace shows that the work was gone before the
    // waiting task went on.
    seen.add(flag ? "work unwound" : "work still alive");
  }(writer(lock, destroyed), runtime.clock(), trace, destroyed));
  runtime.advance(5s);
  // The writer gave up its place: a new reader is let in beside the one holding the lock.
  EXPECT_TRUE(lock.try_read().has_value());
  EXPECT_EQ(trace.text(), "timed out, work unwound");
}

TEST(WithDeadline, AbortingTheWaitingTaskAbandonsTheWorkToo) {
  TestRuntime runtime;
  auto [sender, receiver] = bounded_channel<int>(1);
  bool destroyed = false;
  auto handle = runtime.spawn([](Receiver<int>& from, bool& flag, const Clock& clock) -> Task<void> {
    auto work = [](Receiver<int>& source, bool& gone) -> Task<std::optional<int>> {
      DestroyedFlag local{&gone};
      co_return co_await source.receive();
    };
    co_await with_deadline(work(from, flag), clock.after(1h));
  }(receiver, destroyed, runtime.clock()));
  // Lets the work reach its suspended receive first, so that the abort has a wait to cancel.
  // Virtual time stands still here, so the one-hour deadline plays no part.
  runtime.run_until_idle();
  handle.abort();
  runtime.run_until_idle();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(handle.is_finished());
  // A receive still registered with the channel could swallow this value, so getting it back shows
  // that the abandoned one left.
  sender.try_send(1);
  EXPECT_EQ(*receiver.try_receive(), 1);
}

}  // namespace select_test
}  // namespace
}  // namespace tavum::async
