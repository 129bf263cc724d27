// The search manager the derived engine shares with its main search worker: the pondering state, the
// figures carried from one search to the next, and the search settings the option hooks write.
//
//   engine.time_manager.pondering.exchange(false);   // "ponderhit"
//   if (engine.time_manager.generate_all_legal_moves) ...
//
// The search builds the time allotment on these fields.
#pragma once

#include <atomic>
#include <cstdint>

#include "types.hpp"

namespace engine {

struct TimeManager {
  // Milliseconds from which the engine's own thinking time counts.
  int64_t ponderhit_time = 0;
  int32_t calls_count = 0;
  // While true the search does not report its best move.
  std::atomic<bool> pondering{false};
  double previous_time_reduction = 0.85;
  int32_t best_previous_score = 32001;
  int32_t best_previous_average_score = 32001;

  // Search settings, written by the option hooks; these start values equal the options' defaults,
  // because no hook runs when an option is registered.
  int32_t max_moves_to_draw = 100000;
  int64_t pv_interval = 300;  // ms
  bool consideration_mode = false;
  bool output_fail_lh_pv = true;
  bool generate_all_legal_moves = false;
  int32_t entering_king_rule = EKR_27_POINT;

  // The game ply of the previous search's root position.
  int32_t previous_root_ply = 0;
};

}  // namespace engine
