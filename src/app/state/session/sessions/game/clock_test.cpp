// The game clock on a virtual clock, one scenario per kind of time control: what each side has
// left during and after its turns, when it runs out of time, what the interface is shown and the
// time part of an engine's "go".
#include "src/app/state/session/sessions/game/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "src/record/core/usi_protocol.hpp"
#include "usi/command.hpp"

namespace tavum::app::state::session::sessions::game {
namespace {
namespace clock_test {

using namespace std::chrono_literals;
using tavum::shogi::kifu::TimeControl;
using tavum::shogi::usi::Byoyomi;
using tavum::shogi::usi::FischerClock;

// Both sides get the same main time. An absent byoyomi or increment stays absent, which GameClock
// treats differently from a present zero.
TimeControl control(std::uint64_t main_ms, std::optional<std::uint64_t> byoyomi_ms,
                    std::optional<std::uint64_t> increment_ms = std::nullopt) {
  TimeControl tc{DurationMS(main_ms), DurationMS(main_ms), std::nullopt, std::nullopt};
  if (byoyomi_ms) tc.byoyomi_ms = DurationMS(*byoyomi_ms);
  if (increment_ms) tc.increment_ms = DurationMS(*increment_ms);
  return tc;
}

// The clock under test with the virtual time it reads.
struct ClockRig {
  explicit ClockRig(std::optional<TimeControl> tc) : clock(std::move(tc), time) {}
  // Time moves only through this call, so the scenarios can hit a limit to the millisecond without
  // sleeping.
  void pass(ClockDuration duration) { time.advance_to(time.now() + duration); }

  // Must be declared before the game clock, which is constructed with a reference to it and keeps
  // its address. For the same reason a rig should not be copied or moved: the copy's clock would
  // still read the old rig's time.
  async::VirtualClock time;
  GameClock clock;
};

// Renders the clock as the text of a "go" command, so a scenario checks the units and field names
// along with the values. The side selects whose byoyomi is sent; both main times are always
// included.
std::string go_text(const GameClock& clock, Color side) {
  using tavum::shogi::usi::SearchMode;
  using tavum::shogi::usi::SearchClock;
  using tavum::shogi::usi::TimeLimit;
  // The dereference requires a time control, so the scenario without one checks search_clock
  // directly.
  const auto limit = TimeLimit<SearchClock>::finite(*clock.search_clock(side));
  return *usi_protocol::command_text(
      usi_protocol::UsiCommand::go(tavum::shogi::usi::go_params(SearchMode::normal(limit))));
}

struct ClockScenario {
  const char* name;
  std::optional<TimeControl> time_control;
  // Each step both drives the clock and checks it, as most expectations hold only at one instant.
  std::function<void(ClockRig&)> play;
};

TEST(GameClock, Scenarios) {
  TimeControl unlimited_black = control(60'000, 10'000);
  unlimited_black.black_unlimited = true;
  TimeControl unlimited_with_increment = control(60'000, std::nullopt, 5'000);
  unlimited_with_increment.white_unlimited = true;

  const ClockScenario scenarios[] = {
      {"byoyomi only: in byoyomi at once, out of time at 31 s, 30 s again next turn", control(0, 30'000),
       [](ClockRig& rig) {
         // No main time exists, so the byoyomi counts down from the first instant.
         rig.clock.start_turn(Color::Black);
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 30s}));
         EXPECT_TRUE(rig.clock.snapshot().black_in_byoyomi);
         rig.pass(12s);
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 18s}));
         rig.pass(18s);
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 0s}));
         // The turn is now 12 s + 18 s + 0.999 s = 30.999 s long. The reading has been zero for
         // almost a second, but the extra second of the limit is not over.
         rig.pass(999ms);
         EXPECT_FALSE(rig.clock.is_time_up(Color::Black));
         rig.pass(1ms);
         EXPECT_TRUE(rig.clock.is_time_up(Color::Black));
         EXPECT_FALSE(rig.clock.is_time_up(Color::White));  // not running
         // This control has no increment, so passing true grants nothing. The overrun leaves main
         // time at zero and does not carry into the next turn.
         rig.clock.stop_turn(true);
         rig.clock.start_turn(Color::Black);
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 30s}));
         EXPECT_EQ(rig.clock.total(Color::Black), DurationMS(30'000));
         EXPECT_EQ(go_text(rig.clock, Color::Black), "go btime 0 wtime 0 byoyomi 30000");
       }},
      {"10 min + 30 s: a 10:12 move leaves main 0, a total of 30 s, in byoyomi", control(600'000, 30'000),
       [](ClockRig& rig) {
         // No turn has started yet, so both sides show their full starting times.
         EXPECT_EQ(go_text(rig.clock, Color::Black), "go btime 600000 wtime 600000 byoyomi 30000");
         rig.clock.start_turn(Color::Black);
         rig.pass(599s);
         EXPECT_FALSE(rig.clock.snapshot().black_in_byoyomi);
         // The turn reaches 612 s, which is 12 s past the 600 s of main time and leaves 18 s of
         // the byoyomi.
         rig.pass(13s);
         EXPECT_TRUE(rig.clock.snapshot().black_in_byoyomi);
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 18s}));
         EXPECT_EQ(rig.clock.stop_turn(true), 10min + 12s);
         // Once the turn is charged, the reading shows the full byoyomi that the next turn will
         // have.
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 30s}));
         EXPECT_EQ(rig.clock.total(Color::Black), DurationMS(30'000));
         rig.clock.start_turn(Color::White);
         const ClockSnapshot shown = rig.clock.snapshot();
         EXPECT_TRUE(shown.black_in_byoyomi);  // main time gone, not on turn
         EXPECT_FALSE(shown.white_in_byoyomi);
         EXPECT_EQ(shown.running_for, Color::White);
         // Black's overrun was charged when the turn stopped, hence btime 0. White has only just
         // started and has lost nothing.
         EXPECT_EQ(go_text(rig.clock, Color::White), "go btime 0 wtime 600000 byoyomi 30000");
       }},
      {"increment 10 min + 10 s", control(600'000, std::nullopt, 10'000),
       [](ClockRig& rig) {
         // The first move's increment is already included: 600 s + 10 s. The engine is sent 600 s,
         // because it adds the increment itself.
         EXPECT_EQ(rig.clock.snapshot().black_main_remaining, DurationMS(610'000));
         EXPECT_EQ(rig.clock.search_clock(Color::Black),
                   tavum::shogi::usi::SearchClock(FischerClock{600s, 600s, 10s, 10s}));
         EXPECT_EQ(go_text(rig.clock, Color::Black), "go btime 600000 wtime 600000 binc 10000 winc 10000");
         rig.clock.start_turn(Color::Black);
         rig.pass(15s);
         rig.clock.stop_turn(true);
         // 610 s less the 15 s turn plus the 10 s increment.
         EXPECT_EQ(rig.clock.remaining(Color::Black).main, 605s);
         rig.clock.start_turn(Color::White);
         rig.pass(20min);
         rig.clock.stop_turn(true);
         // The 20 minute turn exceeds White's 610 s. The charge stops at zero before the increment
         // is added, so the overrun does not eat into the 10 s.
         EXPECT_EQ(rig.clock.remaining(Color::White).main, 10s);
         EXPECT_FALSE(rig.clock.snapshot().white_in_byoyomi);  // no byoyomi in this control
       }},
      {"an unlimited side is never charged, never out of time, never in byoyomi", unlimited_black,
       [](ClockRig& rig) {
         rig.clock.start_turn(Color::Black);
         rig.pass(30s);
         // remaining() does not look at the unlimited flag, so it shows 60 s less 30 s.
         EXPECT_EQ(rig.clock.remaining(Color::Black).main, 30s);  // the display still counts down
         // Far beyond the 71 s at which a limited side with these times would be out of time.
         rig.pass(1h);
         EXPECT_FALSE(rig.clock.is_time_up(Color::Black));
         EXPECT_FALSE(rig.clock.snapshot().black_in_byoyomi);
         rig.clock.stop_turn(true);
         // Stopping skipped the charge, so the reading returns to the full 60 s.
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{60s, 10s}));
       }},
      {"an unlimited side gets no increment", unlimited_with_increment,
       [](ClockRig& rig) {
         // The starting time includes the 5 s increment even for an unlimited side; only the grant
         // at the end of a turn is withheld.
         EXPECT_EQ(rig.clock.remaining(Color::White).main, 65s);
         rig.clock.start_turn(Color::White);
         rig.pass(2s);
         rig.clock.stop_turn(true);
         // Charging the turn would have given 63 s, and granting the increment as well 68 s.
         EXPECT_EQ(rig.clock.remaining(Color::White).main, 65s);
       }},
      {"out of time one second after main time and byoyomi, not before", control(5'000, 10'000),
       [](ClockRig& rig) {
         rig.clock.start_turn(Color::White);
         // Main time and byoyomi end at 15 s, so half a second later the reading is clamped at
         // zero while the limit of 16 s is still ahead.
         rig.pass(15'500ms);
         EXPECT_EQ(rig.clock.remaining(Color::White), (ClockReading{0s, 0s}));
         rig.pass(499ms);
         EXPECT_FALSE(rig.clock.is_time_up(Color::White));
         rig.pass(1ms);
         EXPECT_TRUE(rig.clock.is_time_up(Color::White));
       }},
      {"freezing keeps the byoyomi left; a second freeze changes nothing", control(1'000, 10'000),
       [](ClockRig& rig) {
         rig.clock.start_turn(Color::Black);
         rig.pass(4s);
         EXPECT_EQ(rig.clock.freeze(), 4s);
         rig.pass(1min);
         // The minute that passed after freezing has no effect. The 4 s turn used the 1 s of main
         // time and 3 s of byoyomi.
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 7s}));
         // Only the side that was running is frozen; White's reading is computed as usual.
         EXPECT_EQ(rig.clock.remaining(Color::White), (ClockReading{1s, 10s}));
         // No turn is running any more, so there is no time to report and the stored reading is
         // not replaced.
         EXPECT_EQ(rig.clock.freeze(), 0s);
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 7s}));
         EXPECT_EQ(rig.clock.running(), std::nullopt);
         rig.clock.start_turn(Color::Black);  // a new turn leaves the frozen reading
         // The main time stays charged at zero, while the byoyomi is full again.
         EXPECT_EQ(rig.clock.remaining(Color::Black), (ClockReading{0s, 10s}));
       }},
      {"no time control: zeros, nobody out of time, no go clock", std::nullopt,
       [](ClockRig& rig) {
         rig.clock.start_turn(Color::White);
         rig.pass(3h);
         EXPECT_EQ(rig.clock.remaining(Color::White), (ClockReading{}));
         EXPECT_FALSE(rig.clock.is_time_up(Color::White));
         EXPECT_EQ(rig.clock.search_clock(Color::White), std::nullopt);
         const ClockSnapshot shown = rig.clock.snapshot();
         // The running side is tracked even without a time control, so only the times and byoyomi
         // flags are blank.
         EXPECT_EQ(shown, (ClockSnapshot{{}, {}, {}, {}, Color::White, false, false}));
         // The turn's length is still measured, although nothing is charged.
         EXPECT_EQ(rig.clock.stop_turn(true), 3h);
       }},
      {"a turn of 1.999999 ms is recorded as 1 ms", control(600'000, 0),
       [](ClockRig& rig) {
         rig.clock.start_turn(Color::Black);
         // One nanosecond short of 2 ms, to show that the conversion rounds down.
         rig.pass(1'999'999ns);
         EXPECT_EQ(to_duration_ms(rig.clock.stop_turn(true)), DurationMS(1));
         // The charge uses the unrounded time: 600,000 ms less 1.999999 ms is 599,998.000001 ms,
         // which rounds down to 599,998. The recorded turn and the total therefore add up to one
         // millisecond less than the start.
         EXPECT_EQ(rig.clock.total(Color::Black), DurationMS(599'998));
         // A byoyomi of zero is still a byoyomi in the "go" form.
         EXPECT_EQ(go_text(rig.clock, Color::White), "go btime 599998 wtime 600000 byoyomi 0");
       }},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // A fresh rig for each scenario, so neither virtual time nor charged time carries over.
    ClockRig rig(scenario.time_control);
    scenario.play(rig);
  }
}

TEST(GameClock, RestoringMainTimes) {
  ClockRig rig(control(600'000, 30'000));
  // restore reads only the two remaining times; the third value has no influence on the result.
  rig.clock.restore({DurationMS(95'000), DurationMS(20'000), DurationMS(1)});
  // A recorded total holds the full byoyomi.
  EXPECT_EQ(rig.clock.remaining(Color::Black).main, 65s);
  // White's 20 s is less than the 30 s byoyomi, so the main time stops at zero instead of going
  // negative.
  EXPECT_EQ(rig.clock.remaining(Color::White).main, 0s);
  // White's total is missing, so Black's 95 s is ignored too and both sides return to their
  // starting 600 s.
  rig.clock.restore({DurationMS(95'000), std::nullopt, std::nullopt});
  EXPECT_EQ(rig.clock.remaining(Color::White).main, 600s);
  EXPECT_EQ(rig.clock.remaining(Color::Black).main, 600s);
}

}  // namespace clock_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
