/*
 * Runs the three forwarders on virtual time and compares the exact millisecond and payload of what
 * they emit. A scenario is a list of steps: `run_forwarder` moves the clock to each step, sends
 * its signal or switches the sink's failure, and lets the task run until it waits again. At the
 * end it closes the channel and expects the task to finish.
 */
#include "src/app/forwarding/forwarding.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "src/app/core/event_bus.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app {
namespace {
namespace forwarding_test {

using namespace std::chrono_literals;
using state::session::SessionUpdate;

// The events received, each with the virtual time it came at, in milliseconds from the start.
class TimedSink final : public EventSink {
 public:
  // The start is read at construction, so the sink has to be made before the clock is first
  // advanced.
  explicit TimedSink(const async::VirtualClock& clock) : clock_(clock), start_(clock.now()) {}
  std::expected<void, std::string> deliver(std::string_view, std::string_view payload) override {
    // A refused event leaves no entry, so a dropped emission shows up as a missing line in the
    // result.
    if (failing) return std::unexpected(std::string("the web view is gone"));
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_).count();
    events.push_back(std::to_string(at) + " " + std::string(payload));
    return {};
  }
  bool failing = false;
  std::vector<std::string> events;

 private:
  // Held by reference: the runtime that owns the clock must outlive deliveries to this sink.
  const async::VirtualClock& clock_;
  async::TimePoint start_;
};

struct Step {
  int at_ms;  // from the start; increasing
  char signal;  // 'S' session, 'R' review progress, 'x' a bare signal, 'f' sinks fail from here, 'o' ok again
};

constexpr const char* kExplorer = R"({"updates":["Explorer"]})";
constexpr const char* kProfiles = R"({"updates":["EngineProfiles"]})";
constexpr const char* kSession = R"({"updates":["Session"]})";
constexpr const char* kReview = R"({"updates":["ReviewProgress"]})";

std::string at(int ms, const char* payload) { return std::to_string(ms) + " " + payload; }

// Feeds the steps to a forwarder on virtual time and gives the events it emitted.
template <class Signal, class ToSignal, class Start>
std::vector<std::string> run_forwarder(const std::vector<Step>& steps, ToSignal to_signal, Start start) {
  async::TestRuntime runtime;
  auto sink = std::make_shared<TimedSink>(runtime.virtual_clock());
  AppHandle handle{nullptr, std::make_shared<EventBus>(), std::nullopt};
  handle.events->add_sink(sink);
  auto [sender, receiver] = async::unbounded_channel<Signal>();
  auto task = runtime.spawn(start(handle, runtime.clock(), std::move(receiver)));
  // Brings the forwarder to its first wait before a signal is sent.
  runtime.run_until_idle();
  int now = 0;
  for (const Step& step : steps) {
    // Moves by the difference to the previous step; two steps at the same time advance by zero.
    runtime.advance(std::chrono::milliseconds(step.at_ms - now));
    now = step.at_ms;
    if (step.signal == 'f') {
      sink->failing = true;
    } else if (step.signal == 'o') {
      sink->failing = false;
    } else {
      (void)sender.send(to_signal(step.signal));
    }
    // The forwarder must take the signal before time moves on, since it starts its quiet period
    // when it handles the signal.
    runtime.run_until_idle();
  }
  // Longer than both 50 ms quiet periods, so a pending announcement goes out first. The forwarders
  // return as soon as the channel closes, without announcing what is still pending.
  runtime.advance(1s);
  { auto closed = std::move(sender); }
  // The block above destroyed the only sender, so the pending receive yields an empty value and
  // the task returns.
  runtime.run_until_idle();
  EXPECT_TRUE(task.is_finished()) << "the forwarder ends once its channel is closed";
  return sink->events;
}

struct ForwardingCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> events;
};

TEST(Forwarding, SessionUpdatesWaitForQuietAndASessionSwallowsReviewProgress) {
  // The expected time is the last signal of a burst plus 50 ms: S at 0 and R at 10 give one
  // Session at 60, and R at 0, 20 and 40 give one ReviewProgress at 90. In the failing case the
  // signal at 1 is emitted at 51 and lost, because the sink recovers only at 60; the signal at 70
  // is a new one and arrives at 120.
  const ForwardingCase cases[] = {
      {"a session, then review progress", {{0, 'S'}, {10, 'R'}}, {at(60, kSession)}},
      {"review progress, then a session", {{0, 'R'}, {10, 'S'}}, {at(60, kSession)}},
      {"review progress alone, 20 ms apart", {{0, 'R'}, {20, 'R'}, {40, 'R'}}, {at(90, kReview)}},
      {"two sessions far apart", {{0, 'S'}, {100, 'S'}}, {at(50, kSession), at(150, kSession)}},
      {"review progress announced before a later session", {{0, 'R'}, {70, 'S'}},
       {at(50, kReview), at(120, kSession)}},
      {"a failed emission is dropped, the next signal emits again", {{0, 'f'}, {1, 'S'}, {60, 'o'}, {70, 'S'}},
       {at(120, kSession)}},
  };
  for (const ForwardingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto events = run_forwarder<SessionUpdate>(
        c.steps, [](char s) { return s == 'S' ? SessionUpdate::Session : SessionUpdate::ReviewProgress; },
        [](AppHandle h, const async::Clock& clock, async::Receiver<SessionUpdate> rx) {
          return forward_session_updates(std::move(h), clock, std::move(rx));
        });
    EXPECT_EQ(events, c.events);
  }
}

TEST(Forwarding, ExplorerSignalsAreMergedUntilTheyPause) {
  std::vector<Step> ten;
  // Signals at 0, 10, up to 90: each gap is shorter than the quiet period, so the single event
  // comes at 90 + 50 = 140. In the second case the pause after 30 is long enough, which gives 80
  // and then 250.
  for (int i = 0; i < 10; ++i) ten.push_back({i * 10, 'x'});
  const ForwardingCase cases[] = {
      {"ten signals 10 ms apart", ten, {at(140, kExplorer)}},
      {"two bursts", {{0, 'x'}, {30, 'x'}, {200, 'x'}}, {at(80, kExplorer), at(250, kExplorer)}},
  };
  for (const ForwardingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto events = run_forwarder<state::explorer::ExplorerChanged>(
        c.steps, [](char) { return state::explorer::ExplorerChanged{}; },
        [](AppHandle h, const async::Clock& clock, async::Receiver<state::explorer::ExplorerChanged> rx) {
          return forward_explorer_updates(std::move(h), clock, std::move(rx));
        });
    EXPECT_EQ(events, c.events);
  }
}

TEST(Forwarding, EngineProfileSignalsAreAnnouncedOneByOneAtOnce) {
  // Two signals at time 0 must give two events at time 0: this forwarder has no timer and merges
  // nothing, which is why the clock passed to the starter goes unused.
  auto events = run_forwarder<state::engine_profiles::ProfilesChanged>(
      {{0, 'x'}, {0, 'x'}, {5, 'x'}}, [](char) { return state::engine_profiles::ProfilesChanged{}; },
      [](AppHandle h, const async::Clock&, async::Receiver<state::engine_profiles::ProfilesChanged> rx) {
        return forward_engine_profile_updates(std::move(h), std::move(rx));
      });
  EXPECT_EQ(events, (std::vector<std::string>{at(0, kProfiles), at(0, kProfiles), at(5, kProfiles)}));
}

}  // namespace forwarding_test
}  // namespace
}  // namespace tavum::app
