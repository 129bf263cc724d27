#include "search/time_manager.hpp"

#include <algorithm>
#include <chrono>

#include "search/nodes_searched.hpp"
#include "thread/thread_pool.hpp"
#include "usi/options.hpp"
#include "util/saturating.hpp"

namespace engine {
namespace {

// The checks of a search with a nodes limit come often enough to overshoot it by little.
int32_t calls_between_checks(const SearchLimits& limits) {
  if (limits.nodes == 0) return 512;
  return static_cast<int32_t>(std::min<uint64_t>(limits.nodes / 1024, 512));
}

// Searches bounded by something other than time never stop on the budget.
bool runs_without_budget(const SearchLimits& limits) {
  return limits.nodes != 0 || limits.perft != 0 || limits.infinite != 0 || limits.depth != 0 || limits.mate != 0 ||
         limits.movetime != 0;
}

// rtime + a random part below min(rtime * 10 / ply, rtime / 2). A bound that truncates to 0 or less
// (a tiny rtime, a very late ply, a negative rtime) leaves nothing to draw from and adds nothing.
int64_t random_think_time(int64_t rtime, int32_t game_ply, TimeRandom& random) {
  int64_t t = rtime;
  if (game_ply == 0) return t;
  const float by_ply = static_cast<float>(rtime) * 10.0f / static_cast<float>(game_ply);
  const float half = static_cast<float>(rtime) * 0.5f;
  const int64_t bound = saturating_from(std::min(by_ply, half));
  if (bound > 0) t = saturating_add(t, static_cast<int64_t>(random.next() % static_cast<uint64_t>(bound)));
  return t;
}

}  // namespace

int64_t steady_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t TimeManager::rounded(int64_t x) const {
  if (!round_up_to_full_second) return saturating_sub(std::max(x, minimum_thinking_time), network_delay);
  const int64_t full_second = saturating_add(x, 999) / 1000 * 1000;
  int64_t y = saturating_sub(std::max(full_second, minimum_thinking_time), network_delay);
  // Less the delay the end fell before x: the next full second then.
  if (y < x) y = saturating_add(y, 1000);
  return y;
}

void TimeManager::init(const SearchLimits& limits, Color us, int32_t game_ply, const OptionsMap& options) {
  const int64_t time = limits.time[us];
  const int64_t inc = limits.inc[us];
  const int64_t byoyomi = limits.byoyomi[us];

  start_time = limits.start_time;
  ponderhit_time = limits.start_time;
  search_end = 0;
  // Only the byoyomi rule below sets it; no earlier "go" leaves it behind.
  use_all_byoyomi = false;
  network_delay = options["NetworkDelay"].int_value();
  round_up_to_full_second = options["RoundUpToFullSecond"].int_value() != 0;
  remain_time = std::max<int64_t>(
      saturating_sub(saturating_add(saturating_add(time, inc), byoyomi), options["NetworkDelay2"].int_value()),
      round_up_to_full_second ? 100 : 1);
  minimum_thinking_time = options["MinimumThinkingTime"].int_value();
  const int64_t slow_mover = options["SlowMover"].int_value();

  const auto fixed_budget = [&](int64_t t) { minimum = optimum = maximum = t; };

  if (limits.rtime != 0) {
    const int64_t t = random_think_time(limits.rtime, game_ply, *environment.random);
    fixed_budget(t);
    remain_time = t;
  } else if (limits.movetime != 0) {
    fixed_budget(limits.movetime);
    remain_time = limits.movetime;
  } else {
    const bool sudden_death = inc == 0 && byoyomi == 0;
    const int64_t horizon = sudden_death ? 200 - std::min(game_ply, 40) : 180 - std::min(game_ply, 80);
    const int64_t moves_to_go = std::min<int64_t>(horizon, int64_t{max_moves_to_draw} - game_ply + 2);

    if (moves_to_go <= 1) {
      environment.out(MAX_MOVES_TO_DRAW_TOO_SMALL);
      // A fixed half second, but never beyond what the clock holds.
      fixed_budget(std::min<int64_t>(500, remain_time));
    } else if (moves_to_go <= 3) {
      fixed_budget(remain_time);
    } else {
      const int64_t half = moves_to_go / 2;
      minimum = std::max<int64_t>(minimum_thinking_time - network_delay, round_up_to_full_second ? 1000 : 1);
      const int64_t spare = std::max<int64_t>(
          0, saturating_sub(saturating_add(time, saturating_mul(saturating_add(inc, byoyomi), half)), 1000 * half + 1000));
      const int64_t planned = std::min(saturating_add(minimum, spare / half), remain_time);
      optimum = saturating_mul(planned, slow_mover) / 100;

      float factor = 5.0f;
      if (sudden_death) factor = std::clamp(static_cast<float>(time) * 1.6666667e-5f, 1.0f, 5.0f);
      int64_t longest = saturating_add(
          minimum, saturating_from(static_cast<double>(factor * static_cast<float>(spare) / static_cast<float>(half))));
      longest = std::min(longest, saturating_from(static_cast<double>(spare) * 0.3));
      maximum = std::min(longest, remain_time);

      if (options["USI_Ponder"].int_value() != 0 && options["Stochastic_Ponder"].int_value() == 0)
        optimum = saturating_add(optimum, optimum / 4);

      if (byoyomi != 0 && time < saturating_from(static_cast<double>(byoyomi) * 1.2)) {
        fixed_budget(saturating_add(time, byoyomi));
        use_all_byoyomi = true;
      }

      minimum = std::min(rounded(minimum), remain_time);
      optimum = std::min(optimum, remain_time);
      maximum = std::min(rounded(maximum), remain_time);
    }
  }

  last_pv_time = start_time;
  pv_interval_in_force = limits.infinite != 0 || consideration_mode ? 0 : pv_interval;
}

void TimeManager::check_time(const SearchLimits& limits, Depth completed_depth, ThreadPool& threads) {
  if (--calls_count > 0) return;
  calls_count = calls_between_checks(limits);

  const int64_t now_elapsed = elapsed();
  // A ponder search runs until "ponderhit" or "stop".
  if (ponder.load()) return;
  // The first iteration always completes, so that there is a move to play.
  if (completed_depth <= 0) return;

  const auto stop = [&] { stop_for_limit(threads.limit_reached, threads.stop); };
  if (limits.movetime != 0 && now_elapsed >= limits.movetime) return stop();
  if (limits.nodes != 0 && nodes_searched(threads) >= limits.nodes) return stop();
  if (search_end != 0) {
    if (now_elapsed >= search_end) stop();
    return;
  }
  if (runs_without_budget(limits)) return;
  if (now_elapsed > maximum || stop_on_ponderhit) round_up(now_elapsed);
}

int64_t TimeManager::round_up(int64_t elapsed_ms) {
  // Time spent pondering before "ponderhit": the opponent's, not ours.
  const int64_t pondered = ponderhit_time.load() - start_time;
  const int64_t own = elapsed_ms - pondered;
  const int64_t floor = use_all_byoyomi ? minimum : minimum - pondered;
  const int64_t target = std::max(floor, own);
  const int64_t t = std::min(rounded(target), remain_time);
  search_end = saturating_add(t, pondered);
  return t;
}

}  // namespace engine
