/*
 * Checks the time manager against a fake clock: the budgets that init computes, the rounding of
 * the end time, and the decisions of check_time. TimeRig supplies an engine with its options, a
 * seeded generator and a record of printed lines; CheckRig adds a pool of two workers whose node
 * counters are set by hand. Options have to be set before init, which reads them, and a test that
 * plants its own search_end or ponder state does so after init. Most expectations come from tables
 * of cases, each run on a fresh rig or time manager.
 */
#include "search/time_manager.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/mikazenta_engine.hpp"
#include "numa/numa_config.hpp"
#include "thread/thread_pool.hpp"

namespace engine {
namespace {
namespace time_manager_test {

// Far from 0, so that a clock reading mistaken for an elapsed time gives a visibly different
// result.
constexpr int64_t GO = 1'000'000;  // the clock at "go"

// The program's engine for its option table and the hooks that write the time manager's settings; the
// time manager reads a fake clock, a seeded generator and records its lines.
struct TimeRig {
  // The clock and the line sink capture this, so a rig has to stay at the address where it was
  // built.
  TimeRig() {
    engine.add_options();
    tm.environment.now = [this] {
      // elapsed() reads the clock once per real check, which lets the tests count real checks
      // through this number.
      ++clock_reads;
      return now;
    };
    tm.environment.random = &random;
    tm.environment.out = [this](std::string_view line) { lines.emplace_back(line); };
  }

  void set(std::string_view option, std::string_view value) { engine.get_options()[option] = value; }
  void init(const SearchLimits& limits, Color us, int32_t ply) {
    tm.init(limits, us, ply, engine.get_options());
  }

  MikazentaEngine engine;
  // Refers into engine and is therefore declared after it, since members are initialized in
  // declaration order.
  TimeManager& tm = engine.time_manager;
  TimeRandom random{1};
  int64_t now = GO;
  int clock_reads = 0;
  std::vector<std::string> lines;
};

// Time and increment are set for one side and byoyomi for both, so a budget taken from the other
// side's clock would not match the expected numbers.
SearchLimits limits_with(Color us, int64_t time, int64_t inc, int64_t byoyomi) {
  SearchLimits limits;
  limits.start_time = GO;
  limits.time[us] = time;
  limits.inc[us] = inc;
  limits.byoyomi[BLACK] = limits.byoyomi[WHITE] = byoyomi;
  return limits;
}

struct Budget {
  int64_t minimum, optimum, maximum, remain_time;
  bool use_all_byoyomi;
  bool operator==(const Budget&) const = default;
};

// Lets a failed comparison print the budgets as numbers, in the same order as the expected values
// in the case table.
std::ostream& operator<<(std::ostream& os, const Budget& b) {
  return os << "{" << b.minimum << ", " << b.optimum << ", " << b.maximum << ", " << b.remain_time << ", "
            << b.use_all_byoyomi << "}";
}

// The options are applied in list order before init; expected holds minimum, optimum, maximum,
// remain_time and use_all_byoyomi.
struct BudgetCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> options;
  Color us;
  int32_t ply;
  int64_t time, inc, byoyomi, movetime, rtime;
  Budget expected;
  bool error_line;
};

TEST(TimeManager, BudgetsOfEveryTimeControl) {
  // Sudden death with 600000 ms at ply 1: 199 moves to go give half = 99, and spare is 600000 -
  // 99000 - 1000 = 500000. The minimum is 2000 - 120 = 1880 and the optimum 1880 + 500000 / 99 =
  // 6930. The maximum is 1880 + 5 * 500000 / 99 = 27132, which rounds up to 28000 less the delay
  // of 120, so 27880. Without the rounding to full seconds it is 27132 - 120 = 27012.
  const std::vector<BudgetCase> cases = {
      // byoyomi 10000 with no main time: 10000 for all three, then the rounding and the ceiling.
      {"byoyomi only", {}, BLACK, 1, 0, 0, 10000, 0, 0, {8880, 8880, 8880, 8880, true}, false},
      {"sudden death", {}, BLACK, 1, 600000, 0, 0, 0, 0, {1880, 6930, 27880, 598880, false}, false},
      {"the same for White", {}, WHITE, 1, 600000, 0, 0, 0, 0, {1880, 6930, 27880, 598880, false}, false},
      {"main time and byoyomi at ply 60", {}, BLACK, 60, 600000, 0, 10000, 0, 0,
       {1880, 20863, 96880, 608880, false}, false},
      {"increment at ply 100", {}, BLACK, 100, 180000, 2000, 0, 0, 0, {1880, 6460, 24880, 180880, false}, false},
      {"two moves to go", {{"MaxMovesToDraw", "150"}}, BLACK, 150, 600000, 0, 0, 0, 0,
       {598880, 598880, 598880, 598880, false}, false},
      {"one move to go", {{"MaxMovesToDraw", "150"}}, BLACK, 151, 600000, 0, 0, 0, 0, {500, 500, 500, 598880, false},
       true},
      {"no move to go", {{"MaxMovesToDraw", "150"}}, BLACK, 152, 600000, 0, 0, 0, 0, {500, 500, 500, 598880, false},
       true},
      // The clock holds less than half a second: the budget stays within it.
      {"no move to go at the time floor", {{"MaxMovesToDraw", "150"}}, BLACK, 152, 300, 0, 0, 0, 0,
       {100, 100, 100, 100, false}, true},
      {"no move to go, floor 1", {{"MaxMovesToDraw", "150"}, {"RoundUpToFullSecond", "false"}}, BLACK, 152, 300, 0, 0,
       0, 0, {1, 1, 1, 1, false}, true},
      // Nothing reorders an optimum above the maximum.
      {"five moves to go", {{"MaxMovesToDraw", "153"}}, BLACK, 150, 600000, 0, 0, 0, 0,
       {1880, 300380, 179880, 598880, false}, false},
      {"USI_Ponder", {{"USI_Ponder", "true"}}, BLACK, 1, 600000, 0, 0, 0, 0, {1880, 8662, 27880, 598880, false},
       false},
      {"USI_Ponder with Stochastic_Ponder", {{"USI_Ponder", "true"}, {"Stochastic_Ponder", "true"}}, BLACK, 1,
       600000, 0, 0, 0, 0, {1880, 6930, 27880, 598880, false}, false},
      {"USI_Ponder under the byoyomi rule", {{"USI_Ponder", "true"}}, BLACK, 1, 0, 0, 10000, 0, 0,
       {8880, 8880, 8880, 8880, true}, false},
      {"RoundUpToFullSecond off", {{"RoundUpToFullSecond", "false"}}, BLACK, 1, 600000, 0, 0, 0, 0,
       {1880, 6930, 27012, 598880, false}, false},
      {"RoundUpToFullSecond off, empty clock", {{"RoundUpToFullSecond", "false"}}, BLACK, 1, 500, 0, 0, 0, 0,
       {1, 1, 1, 1, false}, false},
      {"empty clock", {}, BLACK, 1, 500, 0, 0, 0, 0, {100, 100, 100, 100, false}, false},
      {"SlowMover 50", {{"SlowMover", "50"}}, BLACK, 1, 600000, 0, 0, 0, 0, {1880, 3465, 27880, 598880, false}, false},
      {"movetime", {}, BLACK, 1, 600000, 0, 0, 3000, 0, {3000, 3000, 3000, 3000, false}, false},
      // rtime 1000 at ply 10: the bound is min(1000, 500); the generator seeded with 1 draws
      // 5180492295206395165 first, 165 modulo 500.
      {"rtime", {}, BLACK, 10, 600000, 0, 0, 0, 1000, {1165, 1165, 1165, 1165, false}, false},
      {"rtime at ply 0", {}, BLACK, 0, 600000, 0, 0, 0, 1000, {1000, 1000, 1000, 1000, false}, false},
      {"rtime 1 at ply 3: zero bound", {}, BLACK, 3, 600000, 0, 0, 0, 1, {1, 1, 1, 1, false}, false},
      {"rtime 100 at ply 2000: zero bound", {}, BLACK, 2000, 600000, 0, 0, 0, 100, {100, 100, 100, 100, false},
       false},
      {"rtime wins over movetime", {}, BLACK, 0, 600000, 0, 0, 3000, 700, {700, 700, 700, 700, false}, false},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    TimeRig fresh;  // options at their defaults, a generator seeded with 1
    // Before init, because init reads the option table and the settings that the hooks have
    // written.
    for (const auto& [name, value] : c.options) fresh.set(name, value);
    SearchLimits limits = limits_with(c.us, c.time, c.inc, c.byoyomi);
    limits.movetime = c.movetime;
    limits.rtime = c.rtime;
    fresh.init(limits, c.us, c.ply);
    const TimeManager& t = fresh.tm;
    EXPECT_EQ((Budget{t.minimum, t.optimum, t.maximum, t.remain_time, t.use_all_byoyomi}), c.expected);
    // The sink must have received the error line exactly once, or nothing at all.
    EXPECT_EQ(fresh.lines, c.error_line ? std::vector<std::string>{std::string(MAX_MOVES_TO_DRAW_TOO_SMALL)}
                                        : std::vector<std::string>{});
    EXPECT_EQ(t.start_time, GO);
    // Until a "ponderhit" moves it, the engine's own clock starts together with "go".
    EXPECT_EQ(t.ponderhit_time.load(), GO);
    EXPECT_EQ(t.search_end, 0);
  }
}

// Times at the top (and the bottom) of the 64-bit range saturate: the budget stays within the clock,
// positive, and the round-up at the end of a search lands no earlier than the minimum.
TEST(TimeManager, TimesNearTheLimitSaturate) {
  constexpr int64_t MOST = std::numeric_limits<int64_t>::max();
  constexpr int64_t LEAST = std::numeric_limits<int64_t>::min();
  struct Case {
    std::string name;
    int64_t time, inc, byoyomi, rtime;
    int32_t ply;
  };
  // Each case drives a different sum or product of init to the edge of the range; the last one
  // makes the clock hugely negative, where the floor of remain_time (100 or 1) has to keep the
  // budget positive.
  const std::vector<Case> cases = {
      {"byoyomi", 0, 0, MOST, 0, 1},           {"main time", MOST, 0, 0, 0, 1},
      {"increment", 1000, MOST, 0, 0, 60},     {"everything", MOST, MOST, MOST, 0, 100},
      {"rtime", 0, 0, 0, MOST, 1},             {"a clock far below zero", LEAST, LEAST, 0, 0, 1},
  };
  for (const Case& c : cases) {
    for (const std::string_view round_up : {"true", "false"}) {
      SCOPED_TRACE(c.name + " / RoundUpToFullSecond " + std::string(round_up));
      TimeRig rig;
      rig.set("RoundUpToFullSecond", round_up);
      // Multiplies the planned time by ten, and USI_Ponder below adds another quarter, so the
      // optimum also meets the saturating arithmetic before it is capped by remain_time.
      rig.set("SlowMover", "1000");
      rig.set("USI_Ponder", "true");
      SearchLimits limits = limits_with(BLACK, c.time, c.inc, c.byoyomi);
      limits.rtime = c.rtime;
      rig.init(limits, BLACK, c.ply);
      const TimeManager& t = rig.tm;
      EXPECT_GT(t.minimum, 0);
      EXPECT_GT(t.remain_time, 0);
      EXPECT_LE(t.minimum, t.remain_time);
      EXPECT_LE(t.maximum, t.remain_time);
      EXPECT_GT(t.optimum, 0);
      rig.now = GO + 5000;
      const int64_t thought = rig.tm.round_up(5000);
      EXPECT_GT(thought, 0);
      EXPECT_LE(thought, t.remain_time);
      // Without pondering the offset added to the returned time is 0, so the fixed end equals it
      // here.
      EXPECT_GE(rig.tm.search_end, thought);
    }
  }
}

// Compares the generator's state rather than the resulting time, since a draw would advance the
// state whatever value it gave. For rtime 1 at ply 3 the bound is min(3.33, 0.5), which truncates
// to 0.
TEST(TimeManager, ZeroRandomBoundDrawsNothing) {
  TimeRig rig;
  SearchLimits limits = limits_with(BLACK, 0, 0, 0);
  limits.rtime = 1;
  const uint64_t before = rig.random.state();
  rig.init(limits, BLACK, 3);
  EXPECT_EQ(rig.random.state(), before);
  limits.rtime = -50;  // a negative rtime has no range either
  rig.init(limits, BLACK, 3);
  EXPECT_EQ(rig.random.state(), before);
  // With nothing to draw from, rtime becomes the budget unchanged, even when it is negative.
  EXPECT_EQ(rig.tm.maximum, -50);
}

TEST(TimeManager, InitStartsTheReportsAndForgetsTheLastSearchsEnd) {
  TimeRig rig;
  // Leftovers of an earlier search: a search_end that survived would stop the new search at 1234
  // ms, and a surviving use_all_byoyomi would change the floor in round_up.
  rig.tm.search_end = 1234;
  rig.tm.use_all_byoyomi = true;
  rig.tm.ponderhit_time = 5;
  rig.init(limits_with(BLACK, 600000, 0, 0), BLACK, 1);
  EXPECT_EQ(rig.tm.search_end, 0);
  EXPECT_FALSE(rig.tm.use_all_byoyomi);
  EXPECT_EQ(rig.tm.last_pv_time, GO);
  EXPECT_EQ(rig.tm.pv_interval_in_force, 300);
  // The default delay of 120 and minimum of 2000 also underlie the other expected values, such as
  // 1880 = 2000 - 120.
  EXPECT_EQ(rig.tm.network_delay, 120);
  EXPECT_EQ(rig.tm.minimum_thinking_time, 2000);
  EXPECT_TRUE(rig.tm.round_up_to_full_second);

  SearchLimits infinite = limits_with(BLACK, 600000, 0, 0);
  infinite.infinite = 1;
  rig.init(infinite, BLACK, 1);
  EXPECT_EQ(rig.tm.pv_interval_in_force, 0);

  // The new interval takes effect with the next init, which copies it to pv_interval_in_force.
  rig.set("PvInterval", "1000");
  rig.init(limits_with(BLACK, 600000, 0, 0), BLACK, 1);
  EXPECT_EQ(rig.tm.pv_interval_in_force, 1000);
  // Consideration mode wins over the interval of 1000 that is still set.
  rig.set("ConsiderationMode", "true");
  rig.init(limits_with(BLACK, 600000, 0, 0), BLACK, 1);
  EXPECT_EQ(rig.tm.pv_interval_in_force, 0);
}

// A one-legal-move search caps its total time at 502 ms, and iterative deepening then fixes the end
// through round_up, which never ends before the rounded minimum.
TEST(TimeManager, OneLegalMoveEndsOnTheRoundedMinimum) {
  TimeRig rig;
  rig.init(limits_with(BLACK, 600000, 0, 0), BLACK, 1);
  // The floor of 1880 replaces 503; it rounds up to 2000, and less the delay of 120 it is 1880
  // again.
  EXPECT_EQ(rig.tm.round_up(503), 1880);
  EXPECT_EQ(rig.tm.search_end, 1880);

  // With a minimum of 100, no delay and no rounding to seconds, the floor lies below 503 and the
  // elapsed time itself becomes the end.
  TimeRig off;
  off.set("RoundUpToFullSecond", "false");
  off.set("MinimumThinkingTime", "100");
  off.set("NetworkDelay", "0");
  off.init(limits_with(BLACK, 600000, 0, 0), BLACK, 1);
  EXPECT_EQ(off.tm.minimum, 100);
  EXPECT_EQ(off.tm.round_up(503), 503);
}

// The fields from minimum to use_all_byoyomi go straight into a time manager without init. elapsed
// counts from start_time and includes the pondering, returned counts from "ponderhit", and
// search_end is returned plus pondered.
struct RoundUpCase {
  std::string name;
  bool full_second;
  int64_t minimum, remain_time, pondered;
  bool use_all_byoyomi;
  int64_t elapsed;
  int64_t returned, search_end;
};

TEST(TimeManager, RoundUp) {
  constexpr int64_t LARGE = 1'000'000;
  // For 2950 the full second is 3000, but 3000 - 120 = 2880 lies before 2950, so one second is
  // added: 3880. After 5000 ms of pondering with a minimum of 4000, the floor is 4000 - 5000 =
  // -1000 and the 1000 ms of own time decide: 1880. When the whole byoyomi is used the floor stays
  // 4000; 3880 would fall before it, so the result is 4880 and the end 9880.
  const std::vector<RoundUpCase> cases = {
      {"to the end of the second", true, 1000, LARGE, 0, false, 2300, 2880, 2880},
      {"past the end less the delay", true, 1000, LARGE, 0, false, 2950, 3880, 3880},
      {"an exact second", true, 1000, LARGE, 0, false, 3000, 3880, 3880},
      {"raised to the minimum thinking time", true, 1000, LARGE, 0, false, 500, 1880, 1880},
      {"the minimum before the elapsed time", true, 2500, LARGE, 0, false, 500, 2880, 2880},
      {"without rounding", false, 1000, LARGE, 0, false, 2300, 2180, 2180},
      {"without rounding, below the floor", false, 1000, LARGE, 0, false, 500, 1880, 1880},
      {"capped", true, 1000, 1500, 0, false, 2300, 1500, 1500},
      {"capped past the second", true, 1000, 1500, 0, false, 2950, 1500, 1500},
      {"capped at the floor", true, 1000, 1500, 0, false, 500, 1500, 1500},
      {"capped without rounding", false, 1000, 1500, 0, false, 2300, 1500, 1500},
      // 5000 ms of pondering, 1000 ms since "ponderhit": the engine's own clock started at ponderhit.
      {"after pondering", true, 1000, LARGE, 5000, false, 6000, 1880, 6880},
      {"after pondering, all byoyomi", true, 1000, LARGE, 5000, true, 6000, 1880, 6880},
      {"after pondering, all byoyomi, minimum 4000", true, 4000, LARGE, 5000, true, 6000, 4880, 9880},
      {"after pondering, minimum 4000", true, 4000, LARGE, 5000, false, 6000, 1880, 6880},
      {"after pondering, capped", true, 1000, 1500, 5000, false, 9000, 1500, 6500},
  };
  for (const RoundUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    TimeManager tm;
    // Not 0, because round_up may use start_time just as the offset to ponderhit_time; an absolute
    // time in the result would show.
    tm.start_time = 100;
    tm.ponderhit_time = 100 + c.pondered;
    tm.minimum = c.minimum;
    tm.minimum_thinking_time = 2000;
    tm.network_delay = 120;
    tm.remain_time = c.remain_time;
    tm.round_up_to_full_second = c.full_second;
    tm.use_all_byoyomi = c.use_all_byoyomi;
    EXPECT_EQ(tm.round_up(c.elapsed), c.returned);
    EXPECT_EQ(tm.search_end, c.search_end);
  }
}

// --- check_time ------------------------------------------------------------------------------------

// A flag that records the order of its exchanges.
struct RecordingFlag {
  std::string name;
  std::vector<std::string>* log;
  bool value = false;
  // stop_for_limit is a template that needs nothing but exchange from its flags, so this type can
  // take the place of the pool's atomics.
  bool exchange(bool v) {
    log->push_back(name);
    return std::exchange(value, v);
  }
};

// The final values of the flags say nothing about their order, so both write their names to one
// shared log.
TEST(TimeManager, ALimitSetsLimitReachedBeforeStop) {
  std::vector<std::string> log;
  RecordingFlag limit_reached{"limit_reached", &log};
  RecordingFlag stop{"stop", &log};
  stop_for_limit(limit_reached, stop);
  EXPECT_EQ(log, (std::vector<std::string>{"limit_reached", "stop"}));
  EXPECT_TRUE(limit_reached.value);
  EXPECT_TRUE(stop.value);
}

// Two search threads whose node counters the test sets.
struct CheckRig : TimeRig {
  // Base workers are enough here: check_time needs the pool's two stop flags and the workers' node
  // counters, and no search runs.
  CheckRig() {
    const NumaSetting unbound{NumaConfig::from_text("0-7", {}).value(), ThreadBinding::never};
    pool.set_thread_count(unbound, {nullptr, &pool, nullptr, nullptr}, 2, make_base_worker);
  }
  void set_nodes(uint64_t first, uint64_t second) {
    pool[0].worker->nodes = first;
    pool[1].worker->nodes = second;
  }
  // One real check at `elapsed` (the countdown is run down first).
  void check_at(int64_t elapsed, const SearchLimits& limits, int32_t completed_depth = 1) {
    now = GO + elapsed;
    // The decrement in check_time turns 0 into -1, which is not above 0, so the next call does a
    // real check whatever an earlier one left in the countdown.
    tm.calls_count = 0;
    tm.check_time(limits, completed_depth, pool);
  }
  // Both flags are required: stop without limit_reached would be a "stop" command rather than a
  // limit.
  bool stopped() const { return pool.stop && pool.limit_reached; }

  ThreadPool pool;
};

// search_end is planted before the check and search_end_after expected behind it; they differ when
// the check itself fixes the end.
struct CheckCase {
  std::string name;
  SearchLimits limits;
  int32_t completed_depth;
  bool ponder;
  int64_t search_end;  // fixed beforehand, 0 for none
  uint64_t nodes;
  int64_t elapsed;
  bool stops;
  int64_t search_end_after;
};

SearchLimits sudden_death() {
  return limits_with(BLACK, 600000, 0, 0);  // minimum 1880, optimum 6930, maximum 27880
}
SearchLimits with_movetime(int64_t ms) {
  SearchLimits l = sudden_death();
  l.movetime = ms;
  return l;
}
SearchLimits with_nodes(uint64_t n) {
  SearchLimits l = sudden_death();
  l.nodes = n;
  return l;
}
// Takes a pointer to member, so one helper serves limits whose fields have different types; the
// clock stays that of sudden_death.
template <class Field, class Value>
SearchLimits with(Field SearchLimits::*field, Value value) {
  SearchLimits l = sudden_death();
  l.*field = value;
  return l;
}

// The order of the tests inside check_time decides these cases: pondering and an unfinished first
// iteration come before every limit, then movetime and nodes, then a fixed end, and last the
// budget. An elapsed time of 10'000'000 lies far past the maximum of 27880, so a depth, mate,
// perft or infinite search that keeps search_end at 0 shows that the budget was not applied.
TEST(CheckTime, StopsAndEnds) {
  const std::vector<CheckCase> cases = {
      {"within the maximum", sudden_death(), 1, false, 0, 0, 27880, false, 0},
      // Past the maximum the end is fixed on the next second less the delay, not at once.
      {"past the maximum", sudden_death(), 1, false, 0, 0, 27881, false, 28880},
      {"ponder search", sudden_death(), 1, true, 0, 0, 10'000'000, false, 0},
      {"ponder search past a fixed end", sudden_death(), 1, true, 5000, 0, 10'000'000, false, 5000},
      {"first iteration not complete", with_movetime(3000), 0, false, 0, 0, 10'000'000, false, 0},
      {"first iteration not complete, past the end", sudden_death(), 0, false, 5000, 0, 10'000'000, false, 5000},
      {"before movetime", with_movetime(3000), 1, false, 0, 0, 2999, false, 0},
      {"at movetime", with_movetime(3000), 1, false, 0, 0, 3000, true, 0},
      {"below the nodes limit", with_nodes(10000), 1, false, 0, 9999, 10'000'000, false, 0},
      {"at the nodes limit", with_nodes(10000), 1, false, 0, 10000, 0, true, 0},
      {"nodes over the limit", with_nodes(10000), 1, false, 0, 20000, 0, true, 0},
      {"before a fixed end", sudden_death(), 1, false, 4000, 0, 3999, false, 4000},
      {"at a fixed end", sudden_death(), 1, false, 4000, 0, 4000, true, 4000},
      {"a fixed end before the maximum", sudden_death(), 1, false, 40000, 0, 39999, false, 40000},
      {"infinite", with(&SearchLimits::infinite, 1), 1, false, 0, 0, 10'000'000, false, 0},
      {"depth limit", with(&SearchLimits::depth, 10), 1, false, 0, 0, 10'000'000, false, 0},
      {"mate search", with(&SearchLimits::mate, 7), 1, false, 0, 0, 10'000'000, false, 0},
      {"perft", with(&SearchLimits::perft, 3), 1, false, 0, 0, 10'000'000, false, 0},
      {"nodes limit not reached", with_nodes(1'000'000), 1, false, 0, 5, 10'000'000, false, 0},
      {"movetime not reached", with_movetime(20'000'000), 1, false, 0, 0, 10'000'000, false, 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheckRig t;
    // Has to come before the next lines, because init resets search_end to 0.
    t.init(c.limits, BLACK, 1);
    t.tm.ponder = c.ponder;
    t.tm.search_end = c.search_end;
    // Splits the count over both workers, 9999 into 4999 and 5000, so neither thread reaches the
    // limit of 10000 alone and the sum over the pool has to be compared.
    t.set_nodes(c.nodes / 2, c.nodes - c.nodes / 2);
    t.check_at(c.elapsed, c.limits, c.completed_depth);
    EXPECT_EQ(t.pool.stop.load(), c.stops);
    EXPECT_EQ(t.pool.limit_reached.load(), c.stops);
    EXPECT_EQ(t.tm.search_end, c.search_end_after);
  }
}

// At 30000 the maximum is exceeded and the end is fixed: 30000 - 120 falls before 30000, so it
// becomes 30880. Later checks compare with that end alone and do not round again, so 30879 still
// runs and 30880 stops.
TEST(CheckTime, FixedEndThenStop) {
  CheckRig rig;
  const SearchLimits limits = sudden_death();
  rig.init(limits, BLACK, 1);
  rig.check_at(30000, limits);
  EXPECT_EQ(rig.tm.search_end, 30880);
  rig.check_at(30879, limits);
  EXPECT_FALSE(rig.pool.stop);
  rig.check_at(30880, limits);
  EXPECT_TRUE(rig.stopped());
}

// "go rtime": the random budget is the ceiling; rtime 1 at ply 3 and rtime 100 at ply 2000 stop right
// after the first iteration once their time has passed.
TEST(CheckTime, RandomTimeStopsAfterAboutItsTime) {
  for (const auto& [rtime, ply] : {std::pair<int64_t, int32_t>{1, 3}, {100, 2000}}) {
    SCOPED_TRACE(rtime);
    CheckRig t;
    SearchLimits limits = sudden_death();
    limits.rtime = rtime;
    t.init(limits, BLACK, ply);
    // One millisecond past the budget fixes the end, capped by remain_time at rtime itself. That
    // check does not stop the search although the end has already passed; the next real check
    // does.
    t.check_at(rtime + 1, limits);
    EXPECT_EQ(t.tm.search_end, rtime);
    EXPECT_FALSE(t.pool.stop);
    t.check_at(rtime + 2, limits);
    EXPECT_TRUE(t.stopped());
  }
}

// A stop request has no effect while ponder is set, since check_time returns before looking at it.
// After "ponderhit" it makes the first real check fix the end, long before the maximum of 27880.
TEST(CheckTime, StopOnPonderhit) {
  CheckRig rig;
  const SearchLimits limits = sudden_death();
  rig.init(limits, BLACK, 1);
  rig.tm.ponder = true;
  rig.check_at(100'000, limits);
  EXPECT_EQ(rig.tm.search_end, 0);
  // Iterative deepening would have stopped; then "ponderhit" after 5000 ms of pondering.
  rig.tm.stop_on_ponderhit = true;
  rig.check_at(4000, limits);
  EXPECT_EQ(rig.tm.search_end, 0);
  // Written before ponder is cleared, as on the USI thread: a check that saw ponder false with the
  // old time would count the pondering as the engine's own time.
  rig.tm.ponderhit_time = GO + 5000;
  rig.tm.ponder = false;
  rig.check_at(6000, limits);
  // The minimum counts from ponderhit: 1000 ms of own time round to 1880 on the engine's clock.
  EXPECT_EQ(rig.tm.search_end, 6880);
  EXPECT_FALSE(rig.pool.stop);
  rig.check_at(6880, limits);
  EXPECT_TRUE(rig.stopped());
}

TEST(CheckTime, PonderhitWithoutStopRequestRunsToTheMaximum) {
  CheckRig rig;
  const SearchLimits limits = sudden_death();
  rig.init(limits, BLACK, 1);
  rig.tm.ponder = true;
  rig.tm.ponderhit_time = GO + 5000;
  rig.tm.ponder = false;
  // The maximum is compared with the time since "go", pondering included, so 5000 ms of pondering
  // do not move this threshold.
  rig.check_at(27880, limits);
  EXPECT_EQ(rig.tm.search_end, 0);
  // The own time is 27881 - 5000 = 22881. Its full second less the delay, 22880, falls before it,
  // so the thinking time becomes 23880.
  rig.check_at(27881, limits);
  EXPECT_EQ(rig.tm.search_end, 28880);  // a full second after ponderhit, less the delay: 5000 + 23880
}

// How many calls pass between two real checks: each real check reads the clock once.
TEST(CheckTime, CallsBetweenChecks) {
  // The interval is nodes / 1024, capped at 512: 100'000 gives 97 and 524'288 exactly 512. Limits
  // of 1023 and 1 give 0, which makes every call a real check, and 0 means no nodes limit.
  const struct {
    uint64_t nodes;
    int calls;
  } cases[] = {{0, 512}, {100'000'000, 512}, {524'288, 512}, {100'000, 97}, {2048, 2}, {1023, 1}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    CheckRig t;
    SearchLimits limits = sudden_death();
    limits.nodes = c.nodes;
    t.init(limits, BLACK, 1);
    t.tm.calls_count = 0;
    t.clock_reads = 0;
    // With the countdown at 0 the first call is a real check, and the next two follow after
    // c.calls calls each. A fourth would come at call 3 * c.calls + 1, just after the loop ends.
    for (int i = 0; i < 3 * c.calls; ++i) t.tm.check_time(limits, 1, t.pool);
    EXPECT_EQ(t.clock_reads, 3);
  }
}

// A countdown of 3 goes to 2 and 1 without a clock read and reaches 0 on the third call, which
// does the real check and starts the next countdown at 512.
TEST(CheckTime, TheCountdownCarriesOver) {
  CheckRig rig;
  const SearchLimits limits = sudden_death();
  rig.init(limits, BLACK, 1);
  rig.tm.calls_count = 3;
  rig.tm.check_time(limits, 1, rig.pool);
  rig.tm.check_time(limits, 1, rig.pool);
  EXPECT_EQ(rig.clock_reads, 0);
  rig.tm.check_time(limits, 1, rig.pool);
  EXPECT_EQ(rig.clock_reads, 1);
  EXPECT_EQ(rig.tm.calls_count, 512);
}

}  // namespace time_manager_test
}  // namespace
}  // namespace engine
