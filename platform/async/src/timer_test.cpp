#include "tavum_async/timer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tavum_async/channel.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/select.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace timer_test {

using namespace std::chrono_literals;
using testing::Trace;

long long ms_since(TimePoint start, TimePoint time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time - start).count();
}

// The task takes the first tick, is busy for 350 ms, then takes ticks again: the three it missed
// come at once, each with the time it was due, and the next one on schedule.
TEST(Interval, MissedTicksAreDeliveredLateNeverSkipped) {
  TestRuntime runtime;
  Trace trace;
  const TimePoint start = runtime.clock().now();
  runtime.spawn([](const Clock& clock, Trace& seen, TimePoint origin) -> Task<void> {
    Interval ticks(clock, 100ms);
    TimePoint due = co_await ticks.tick();
    seen.add(fmt::format("tick {} at {}", ms_since(origin, due), ms_since(origin, clock.now())));
    co_await sleep_for(clock, 350ms);
    for (int i = 0; i < 4; ++i) {
      due = co_await ticks.tick();
      seen.add(fmt::format("tick {} at {}", ms_since(origin, due), ms_since(origin, clock.now())));
    }
  }(runtime.clock(), trace, start));
  runtime.advance(1s);
  EXPECT_EQ(trace.text(), "tick 0 at 0, tick 100 at 350, tick 200 at 350, tick 300 at 350, tick 400 at 400");
}

// A tick that loses a select is not used up: it is the next one the interval yields.
TEST(Interval, ATickThatLosesASelectIsKept) {
  TestRuntime runtime;
  auto [sender, receiver] = unbounded_channel<int>();
  Interval ticks(runtime.clock(), 100ms);
  sender.send(1);
  auto event = testing::run(runtime, select(when_received(receiver), only_if(false, when_ticked(ticks))));
  EXPECT_EQ(event.index(), 0U);
  const TimePoint first = ticks.next_due();
  EXPECT_EQ(testing::run(runtime, ticks.tick()), first);
}

TEST(Interval, AZeroPeriodIsAPanic) {
  VirtualClock clock;
  EXPECT_THROW(Interval(clock, 0ms), Panic);
}

TEST(Clock, AfterSaturatesInsteadOfOverflowing) {
  VirtualClock clock;
  EXPECT_TRUE(clock.after(Duration::max()).is_never());
  EXPECT_EQ(clock.after(-5s).time(), clock.now());
  EXPECT_EQ(clock.after(30s).time(), clock.now() + 30s);
}

TEST(Sleep, WakesAtTheDeadlineOfVirtualTime) {
  TestRuntime runtime;
  Trace trace;
  const TimePoint start = runtime.clock().now();
  runtime.spawn([](const Clock& clock, Trace& seen, TimePoint origin) -> Task<void> {
    co_await sleep_until(clock.after(500ms));
    seen.add(fmt::format("woke at {}", ms_since(origin, clock.now())));
  }(runtime.clock(), trace, start));
  runtime.advance(499ms);
  trace.add("499");
  runtime.advance(1ms);
  EXPECT_EQ(trace.text(), "499, woke at 500");
}

// On the machine's clock: sleeps wake in the order of their deadlines.
TEST(Sleep, SteadyClockWakesInDeadlineOrder) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  auto [sender, receiver] = unbounded_channel<int>();
  for (int order : {3, 1, 2}) {
    runtime.spawn([](UnboundedSender<int> to, const Clock& clock, int rank) -> Task<void> {
      co_await sleep_for(clock, std::chrono::milliseconds(rank * 20));
      to.send(rank);
    }(sender, runtime.clock(), order));
  }
  { auto gone = std::move(sender); }
  auto order = runtime.block_on([](Receiver<int>& from) -> Task<std::vector<int>> {
    std::vector<int> seen;
    while (auto rank = co_await from.receive()) seen.push_back(*rank);
    co_return seen;
  }(receiver));
  EXPECT_EQ(*order, (std::vector<int>{1, 2, 3}));
}

}  // namespace timer_test
}  // namespace
}  // namespace tavum::async
