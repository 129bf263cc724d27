/*
 * Plays short scripts against the channels and compares what happened with an expected text. Each
 * scenario gets a TestRuntime and a Trace, spawns tasks or calls the channel directly, and records
 * the visible steps; the trace must then equal the expected text, so the order of events is
 * checked along with their outcome. Scenarios end a sender, receiver or publisher at a chosen
 * point by moving it into a short-lived local. Two further tests run on worker threads, where the
 * interleaving is not fixed, and check per-sender order and totals instead.
 */
#include "tavum_async/channel.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <thread>

#include "tavum_async/latest.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace channel_test {

using namespace std::chrono_literals;
using testing::Trace;

// Ends only when `receive` yields nothing, so the channel must be closed or lose its last sender
// for the task to finish. The receiver is borrowed and has to outlive the task.
Task<void> receive_all(Receiver<int>& receiver, Trace& trace) {
  while (auto value = co_await receiver.receive()) trace.add(fmt::format("got {}", *value));
  trace.add("closed");
}

// Holds a sender of its own, which keeps the channel open until the last value is sent or refused.
// A refusal does not end the loop: later values are still tried, and each leaves its own entry.
Task<void> send_all(Sender<int> sender, std::vector<int> values, Trace& trace) {
  for (int value : values) {
    auto sent = co_await sender.send(value);
    // The error of a plain `send` is the refused value itself, so the trace shows that it came
    // back.
    trace.add(sent ? fmt::format("sent {}", value) : fmt::format("refused {}", sent.error()));
  }
}

struct Scenario {
  std::string name;
  std::function<void(TestRuntime&, Trace&)> play;
  // The trace entries in the order they must occur, joined by a comma and a space.
  std::string expected;
};

std::vector<Scenario> channel_scenarios() {
  return {
      {"a bounded send waits while the channel is full and goes on once a value is taken",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = bounded_channel<int>(2);
         runtime.spawn(send_all(sender, {1, 2, 3}, trace));
         // Runs the sender until it can go no further: 1 and 2 fill the two places and the send of
         // 3 waits, so "receiving" is recorded before "sent 3".
         runtime.run_until_idle();
         trace.add("receiving");
         auto first = receiver.try_receive();
         trace.add(fmt::format("got {}", *first));
         runtime.run_until_idle();
       },
       "sent 1, sent 2, receiving, got 1, sent 3"},
      {"the receiver takes what is queued after every sender is gone, then sees the closure",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = bounded_channel<int>(4);
         sender.try_send(1);
         {
           // A second sender shows that the channel closes with the last one, not the first. Both
           // are gone before `receive_all` starts, yet 1 and 2 must still come out ahead of the
           // closure.
           Sender<int> copy = sender;
           copy.try_send(2);
         }
         { Sender<int> gone = std::move(sender); }
         testing::run(runtime, receive_all(receiver, trace));
       },
       "got 1, got 2, closed"},
      {"a receiver that waits is woken with the closure when the last sender goes",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = bounded_channel<int>(1);
         runtime.spawn(receive_all(receiver, trace));
         // Lets the task reach its wait on the empty channel first; otherwise it would find the
         // channel already closed and the wake-up would go untested.
         runtime.run_until_idle();
         trace.add("dropping");
         { Sender<int> gone = std::move(sender); }
         runtime.run_until_idle();
       },
       "dropping, closed"},
      {"once the receiver is gone, a waiting send and later sends fail and hand the value back",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = bounded_channel<int>(1);
         // Moved to the heap so that `reset` can destroy the receiver in the middle of the
         // scenario, while the send of 2 is waiting for the single place that 1 occupies.
         auto owned = std::make_unique<Receiver<int>>(std::move(receiver));
         runtime.spawn(send_all(sender, {1, 2, 3}, trace));
         runtime.run_until_idle();
         trace.add("dropping");
         owned.reset();
         runtime.run_until_idle();
       },
       "sent 1, dropping, refused 2, refused 3"},
      {"close refuses new sends and keeps the queued values for the receiver",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = bounded_channel<int>(4);
         sender.try_send(1);
         receiver.close();
         trace.add(sender.try_send(2) ? "sent 2" : "refused 2");
         // The sender is still alive here, so the "closed" at the end of the trace comes from
         // `close` and not from the last sender leaving.
         testing::run(runtime, receive_all(receiver, trace));
       },
       "refused 2, got 1, closed"},
      {"an unbounded send never waits",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = unbounded_channel<int>();
         // Called from plain code with nothing to await; all 1000 values are queued before any
         // receiver runs.
         for (int value = 1; value <= 1000; ++value) sender.send(value);
         trace.add(fmt::format("queued {}", receiver.size()));
         { auto gone = std::move(sender); }
         int count = 0;
         testing::run(runtime, [](Receiver<int>& from, int& seen) -> Task<void> {
           while (co_await from.receive()) ++seen;
         }(receiver, count));
         trace.add(fmt::format("received {}", count));
       },
       "queued 1000, received 1000"},
      {"a receive with a deadline yields the value before it and the time-out after it",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = bounded_channel<int>(1);
         // The lambda captures nothing and gets what it needs as parameters. A coroutine keeps its
         // parameters in its frame, but captures stay in the closure object, which is gone once
         // this statement ends, while the task runs on.
         runtime.spawn([](Receiver<int>& from, Trace& seen, const Clock& clock) -> Task<void> {
           for (int pass = 0; pass < 3; ++pass) {
             // Each pass sets a new deadline from the current time. The first starts at 0s and
             // gets 7 at 10s; the second then waits until 40s, so nothing happens by 39s and the
             // last second brings the time-out; the third sees the closure.
             auto value = co_await from.receive_until(clock.after(30s));
             seen.add(value ? fmt::format("got {}", *value)
                            : value.error() == RecvError::TimedOut ? "timed out" : "closed");
           }
         }(receiver, trace, runtime.clock()));
         runtime.advance(10s);
         sender.try_send(7);
         // The task has to take 7 and start its second wait while the clock still stands at 10s.
         // Were that wait to start at 39s, its deadline would be 69s and the time-out would be
         // missing from the trace.
         runtime.advance(29s);
         trace.add("29s later");
         runtime.advance(1s);
         { auto gone = std::move(sender); }
         runtime.run_until_idle();
       },
       "got 7, 29s later, timed out, closed"},
      {"a send with a deadline on a full channel gives the value back at the deadline",
       [](TestRuntime& runtime, Trace& trace) {
         auto [sender, receiver] = bounded_channel<int>(1);
         sender.try_send(1);
         runtime.spawn([](Sender<int> to, Trace& seen, const Clock& clock) -> Task<void> {
           // Unlike the error of `send`, this one carries a reason beside the value, since the
           // send can fail by time-out as well as by closure.
           auto sent = co_await to.send_until(2, clock.after(5s));
           seen.add(sent ? "sent 2" : fmt::format("{} {}", sent.error().reason == SendError::TimedOut ? "timed out" : "closed", sent.error().value));
         }(sender, trace, runtime.clock()));
         runtime.advance(5s);
         // Only the 1 is queued: the send that timed out must not leave its 2 behind.
         trace.add(fmt::format("queued {}", receiver.size()));
       },
       "timed out 2, queued 1"},
  };
}

std::vector<Scenario> latest_and_oneshot_scenarios() {
  return {
      {"publishing replaces the value a subscriber has not taken yet",
       [](TestRuntime& runtime, Trace& trace) {
         auto [publisher, subscriber] = latest_channel<int>();
         publisher.publish(1);
         publisher.publish(2);
         publisher.publish(3);
         // 1 and 2 were replaced before anyone looked, so 3 is the first value seen. Taking it
         // also clears `has_changed` until the next publication.
         trace.add(fmt::format("next {}", *testing::run(runtime, subscriber.next())));
         trace.add(subscriber.has_changed() ? "changed" : "unchanged");
         publisher.publish(4);
         trace.add(fmt::format("next {}", *testing::run(runtime, subscriber.next())));
       },
       "next 3, unchanged, next 4"},
      {"a subscriber sees the last value published before the publisher went away, then the closure",
       [](TestRuntime& runtime, Trace& trace) {
         auto [publisher, subscriber] = latest_channel<int>();
         runtime.spawn([](Subscriber<int> from, Trace& seen) -> Task<void> {
           while (auto value = co_await from.next()) seen.add(fmt::format("next {}", *value));
           seen.add("closed");
         }(subscriber, trace));
         runtime.run_until_idle();
         publisher.publish(1);
         runtime.run_until_idle();
         // The task does not run between these two calls, so 3 replaces 2. The publisher then
         // leaves at once, and 3 must still arrive before the closure.
         publisher.publish(2);
         publisher.publish(3);
         { auto gone = std::move(publisher); }
         runtime.run_until_idle();
       },
       "next 1, next 3, closed"},
      {"each subscriber keeps its own place; publishing without subscribers fails",
       [](TestRuntime& runtime, Trace& trace) {
         auto [publisher, first] = latest_channel<int>();
         publisher.publish(1);
         // Copied while 1 is still untaken, so the copy has yet to see it too; `first` taking the
         // value must not use it up for `second`.
         auto second = std::make_unique<Subscriber<int>>(first);
         trace.add(fmt::format("first {}", *testing::run(runtime, first.next())));
         trace.add(fmt::format("second {}", *testing::run(runtime, second->next())));
         { auto gone = std::move(first); }
         second.reset();
         // Both subscribers are gone by now, which is what makes `publish` report failure.
         trace.add(publisher.publish(2) ? "published" : "nobody listens");
       },
       "first 1, second 1, nobody listens"},
      {"a one-shot delivers the value sent before or while the receiver waits",
       [](TestRuntime& runtime, Trace& trace) {
         auto [early_tx, early_rx] = oneshot<std::string>();
         early_tx.send("early");
         trace.add(*testing::run(runtime, early_rx.receive()));
         auto [late_tx, late_rx] = oneshot<std::string>();
         runtime.spawn([](OneShotReceiver<std::string> from, Trace& seen) -> Task<void> {
           seen.add(co_await from.receive() ? "late" : "closed");
         }(std::move(late_rx), trace));
         // Parks the receiver before the send, the opposite order to the early case above.
         runtime.run_until_idle();
         late_tx.send("late");
         runtime.run_until_idle();
       },
       "early, late"},
      {"a signal closed unsent is told apart from a fired one",
       [](TestRuntime& runtime, Trace& trace) {
         auto [fired_tx, fired_rx] = signal();
         fired_tx.send();
         trace.add(testing::run(runtime, fired_rx.receive()) ? "fired" : "closed unsent");
         auto [unsent_tx, unsent_rx] = signal();
         runtime.spawn([](SignalReceiver from, Trace& seen) -> Task<void> {
           // `receive` gives a false result when the sender went away without firing, and waiting
           // for it ends either way.
           seen.add(co_await from.receive() ? "fired" : "closed unsent");
         }(std::move(unsent_rx), trace));
         runtime.run_until_idle();
         { auto gone = std::move(unsent_tx); }
         runtime.run_until_idle();
       },
       "fired, closed unsent"},
      {"a one-shot send fails once the receiver is gone",
       [](TestRuntime&, Trace& trace) {
         auto [sender, receiver] = oneshot<int>();
         { auto gone = std::move(receiver); }
         trace.add(sender.send(1) ? "sent" : "refused");
       },
       "refused"},
  };
}

class ChannelSemantics : public ::testing::TestWithParam<Scenario> {};

TEST_P(ChannelSemantics, Plays) {
  TestRuntime runtime;
  Trace trace;
  // Has to come before the comparison, as the trace is empty until the scenario has played.
  GetParam().play(runtime, trace);
  EXPECT_EQ(trace.text(), GetParam().expected) << GetParam().name;
}

// Builds a test name from letters and digits only, because GoogleTest rejects spaces and
// punctuation in parameter names. The index keeps names apart when shortened texts agree: the last
// one-shot scenario becomes "5_aoneshotsendfailsoncethereceiverisgone".
std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) {
  std::string name;
  for (char c : info.param.name) {
    // The cast matters because `isalnum` is undefined for negative values, which a plain `char`
    // can hold.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    if (name.size() == 48) break;
  }
  return fmt::format("{}_{}", info.index, name);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelSemantics, ::testing::ValuesIn(channel_scenarios()), scenario_name);
INSTANTIATE_TEST_SUITE_P(LatestAndOneShot, ChannelSemantics, ::testing::ValuesIn(latest_and_oneshot_scenarios()),
                         scenario_name);

// Many producers on the worker threads through a small bounded channel: every value arrives once,
// and the values of one producer arrive in the order it sent them.
TEST(ChannelAcrossThreads, EveryValueArrivesOnceInEachSendersOrder) {
  // 6 producers with 2000 values each push 12000 values through 4 places, so senders have to wait
  // for room again and again.
  constexpr int kProducers = 6;
  constexpr int kValues = 2000;
  Runtime runtime(RuntimeOptions{.workers = 4});
  auto [sender, receiver] = bounded_channel<std::pair<int, int>>(4);
  for (int producer = 0; producer < kProducers; ++producer) {
    runtime.spawn([](Sender<std::pair<int, int>> to, int id) -> Task<void> {
      for (int value = 0; value < kValues; ++value) co_await to.send({id, value});
    }(sender, producer));
  }
  { auto gone = std::move(sender); }
  auto next_expected = runtime.block_on([](Receiver<std::pair<int, int>>& from) -> Task<std::vector<int>> {
    // Holds, for each producer, the number its next value must have.
    std::vector<int> next(kProducers, 0);
    while (auto value = co_await from.receive()) {
      auto [id, number] = *value;
      // A lost, repeated or reordered value shows up as a number other than the expected one. The
      // empty vector returned then can never equal the six counts compared below.
      if (number != next[static_cast<std::size_t>(id)]) co_return std::vector<int>{};
      ++next[static_cast<std::size_t>(id)];
    }
    co_return next;
  }(receiver));
  ASSERT_TRUE(next_expected.has_value());
  // Every counter must have reached 2000, which also catches values missing at the end of a
  // producer's run.
  EXPECT_EQ(*next_expected, std::vector<int>(kProducers, kValues));
}

// Plain threads may send into an unbounded channel while a task receives.
TEST(ChannelAcrossThreads, PlainThreadsSendIntoAnUnboundedChannel) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  auto [sender, receiver] = unbounded_channel<int>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread owns a copy of the sender, released when the thread is done. With the original
    // dropped below, the channel closes after the last thread, and that ends the counting loop.
    threads.emplace_back([to = sender] mutable {
      for (int value = 0; value < 1000; ++value) to.send(value);
    });
  }
  { auto gone = std::move(sender); }
  auto count = runtime.block_on([](Receiver<int>& from) -> Task<int> {
    int seen = 0;
    while (co_await from.receive()) ++seen;
    co_return seen;
  }(receiver));
  // Joined before the vector goes away, since destroying a joinable `std::thread` terminates the
  // program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(count, 4000);
}

}  // namespace channel_test
}  // namespace
}  // namespace tavum::async
