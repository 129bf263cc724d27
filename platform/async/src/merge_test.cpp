/*
 * Merges two channels and a ticker into one event queue on virtual time and checks what comes out.
 * The forwarders and the ticker are each given the queue's sender, two feeder tasks fill the
 * source channels, and one consumer task counts what arrives. The test thread drives all of them,
 * so the counters can be read between drives without a lock.
 */
#include "tavum_async/merge.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "tavum_async/runtime.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace merge_test {

using namespace std::chrono_literals;

struct Tick {};
using Event = std::variant<Tick, int, std::string>;

// Ticks, commands and lines in one queue: the queue sees every value of each source in its order,
// ticks on schedule, and closes once the sources are done and the ticker is stopped.
TEST(MergedQueue, CarriesEverySourceInOrder) {
  TestRuntime runtime;
  auto [events_tx, events] = bounded_channel<Event>(2);
  auto [commands_tx, commands] = bounded_channel<int>(4);
  auto [lines_tx, lines] = bounded_channel<std::string>(4);
  runtime.spawn(forward(std::move(commands), events_tx, [](int command) { return Event(command); }));
  runtime.spawn(forward(std::move(lines), events_tx, [](std::string line) { return Event(std::move(line)); }));
  // The ticker has no source whose end could stop it, so its handle is kept for the abort below.
  auto ticker = runtime.spawn(
      forward_ticks(Interval(runtime.clock(), 100ms), events_tx, [](TimePoint) { return Event(Tick{}); }));
  { auto gone = std::move(events_tx); }

  runtime.spawn([](Sender<int> to) -> Task<void> {
    for (int command = 0; command < 50; ++command) co_await to.send(command);
  }(std::move(commands_tx)));
  runtime.spawn([](Sender<std::string> to, const Clock& clock) -> Task<void> {
    for (int line = 0; line < 50; ++line) {
      co_await to.send(fmt::format("info depth {}", line));
      co_await sleep_for(clock, 10ms);
    }
  }(std::move(lines_tx), runtime.clock()));

  int next_command = 0;
  int next_line = 0;
  int ticks = 0;
  bool in_order = true;
  runtime.spawn([](Receiver<Event>& from, int& command_count, int& line_count, int& tick_count, bool& ordered) -> Task<void> {
    while (auto event = co_await from.receive()) {
      if (std::holds_alternative<Tick>(*event)) ++tick_count;
      // The counter is also the expected value: the third command must be 2, and the comparison
      // leaves 3. After a mismatch the && stops further counting too.
      if (auto* command = std::get_if<int>(&*event)) ordered = ordered && *command == command_count++;
      if (auto* line = std::get_if<std::string>(&*event)) ordered = ordered && *line == fmt::format("info depth {}", line_count++);
    }
  }(events, next_command, next_line, ticks, in_order));

  runtime.advance(1s);
  EXPECT_EQ(next_command, 50);
  EXPECT_EQ(next_line, 50);
  EXPECT_EQ(ticks, 11);  // at 0, 100, ..., 1000 ms
  EXPECT_TRUE(in_order);
  ticker.abort();
  runtime.run_until_idle();
  EXPECT_TRUE(events.is_closed());
}

}  // namespace merge_test
}  // namespace
}  // namespace tavum::async
