// The engine's one time manager, shared by the derived engine and its main search worker. It turns the
// limits of one "go" and the time options into a thinking budget (minimum, optimum, maximum and the hard
// ceiling remain_time), decides while the search runs when the main thread stops every search thread,
// and carries the main thread's search state from one move to the next and the search settings that the
// option hooks write.
//
//   tm.init(limits, pos.side_to_move, pos.game_ply, options);  // main thread, first step of a "go"
//   tm.check_time(limits, completed_depth, threads);             // main thread, every node
//   if (tm.search_end == 0 && elapsed > tm.optimum) tm.round_up(elapsed);   // between iterations
//   tm.ponder.exchange(false);                                   // "ponderhit", on the USI thread
//
// All times are signed milliseconds of a monotonic clock; "elapsed" is now - start_time. The clock, the
// random generator of "rtime" and the sink of the error line are the process's own unless a test
// replaces them (environment).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "misc/output_line.hpp"
#include "search/time_random.hpp"
#include "types.hpp"
#include "usi/search_limits.hpp"

namespace engine {

class OptionsMap;
class ThreadPool;

// The monotonic clock in whole milliseconds.
int64_t steady_now_ms();

// What the time manager reads from and writes to outside the search.
struct TimeEnvironment {
  std::function<int64_t()> now = steady_now_ms;
  TimeRandom* random = &time_random;
  LineSink out = write_line;
};

inline constexpr std::string_view MAX_MOVES_TO_DRAW_TOO_SMALL = "info string Error! : MaxMovesToDraw is too small.";

struct TimeManager {
  // --- The budget of the current "go" (init) ---
  // Elapsed time at which the search stops; 0 while not fixed. Fixed at most once per search.
  int64_t search_end = 0;
  // The main time left is below 1.2 byoyomi periods: the whole byoyomi is the budget and the minimum
  // counts from the clock start, not from "go".
  bool use_all_byoyomi = false;
  int64_t start_time = 0;
  // When the engine's own clock started: start_time at "go", the moment of "ponderhit" after a ponder
  // search. Written by the USI thread before it clears `ponder`.
  std::atomic<int64_t> ponderhit_time = 0;
  int64_t minimum = 0;
  int64_t optimum = 0;
  int64_t maximum = 0;
  int64_t minimum_thinking_time = 0;
  int64_t network_delay = 0;
  // The ceiling of every budget and every end time.
  int64_t remain_time = 0;
  bool round_up_to_full_second = false;
  // Countdown to the next real check; carries over between searches, 0 at "isready".
  int32_t calls_count = 0;
  // The current search is a ponder search: time never stops it.
  std::atomic<bool> ponder = false;

  // --- The main thread's search state, carried from move to move (the search's own) ---
  Value iter_value[4] = {0, 0, 0, 0};
  double previous_time_reduction = 0.85;
  Value best_previous_score = 32001;
  Value best_previous_average_score = 32001;
  // Stop as soon as the ponder search turns into a real one.
  bool stop_on_ponderhit = false;
  std::atomic<bool> increase_depth = true;

  // --- Search settings, written by the option hooks; these start values equal the options'
  // defaults, because no hook runs when an option is registered ---
  int32_t max_moves_to_draw = 100000;  // MaxMovesToDraw, 0 stored as 100000
  int64_t pv_interval = 300;           // ms
  bool consideration_mode = false;
  bool output_fail_lh_pv = true;
  bool generate_all_legal_moves = false;
  int32_t entering_king_rule = EKR_27_POINT;

  // --- Reports and the next search ---
  int64_t last_pv_time = 0;
  // 0 for an infinite "go" or in consideration mode, else pv_interval.
  int64_t pv_interval_in_force = 0;
  // The second move of the last iteration's best line.
  Move ponder_candidate = MOVE_NONE;
  // The game ply of the last search's root.
  int32_t root_game_ply = 0;

  TimeEnvironment environment;

  // The budget of one "go" for the side to move `us` at the root's game ply. Cannot fail; a move horizon
  // of one move or less prints MAX_MOVES_TO_DRAW_TOO_SMALL and thinks at most 500 ms.
  void init(const SearchLimits& limits, Color us, int32_t game_ply, const OptionsMap& options);

  // Called by the main thread at every node. One decrement on the fast path; every calls_count-th call
  // reads the clock and the threads' node counters and may fix search_end or stop the search (the
  // pool's limit_reached, then its stop).
  void check_time(const SearchLimits& limits, Depth completed_depth, ThreadPool& threads);

  // Fixes search_end at a rounded moment no earlier than the minimum and no later than remain_time after
  // the clock start, and returns the thinking time on the engine's own clock (since ponderhit_time).
  int64_t round_up(int64_t elapsed);

  // x rounded as the end of a search: to the end of the full second, less the network delay and raised
  // to the minimum thinking time, when round_up_to_full_second is set.
  int64_t rounded(int64_t x) const;

  int64_t elapsed() const { return environment.now() - start_time; }
};

// Sets the pool's limit_reached and then its stop, each by an atomic exchange, so that a thread that
// sees stop can tell a limit from a "stop" command.
template <class Flag>
void stop_for_limit(Flag& limit_reached, Flag& stop) {
  limit_reached.exchange(true);
  stop.exchange(true);
}

}  // namespace engine
