// The quiescence search: below the main search's horizon, captures (and, in check, evasions) are played
// out until the position is quiet enough for the static evaluation to stand.
#include <algorithm>

#include "material.hpp"
#include "nnue/eval_log.hpp"
#include "nnue/nnue_evaluate.hpp"
#include "search/draw_values.hpp"
#include "search/history_updates.hpp"
#include "search/move_picker.hpp"
#include "search/node_rules.hpp"
#include "search/search_node_support.hpp"
#include "search/search_values.hpp"
#include "search/search_worker.hpp"
#include "search/time_manager.hpp"
#include "tt/transposition_table.hpp"

namespace engine {

template <NodeType node_type>
Value SearchWorker::qsearch(Position& pos, SearchStack* ss, Value alpha, Value beta) {
  static_assert(node_type == PV || node_type == NON_PV);
  constexpr bool pv_node = node_type == PV;
  const TimeManager& tm = *time_manager;
  const int32_t ply = ss->ply;

  if (eval_log_may_be_on())
    eval_log_context() = {alpha, beta, 0, log_ply(ply),
                          pv_node ? EvalLogKind::PvQuiescence : EvalLogKind::NonPvQuiescence};

  PvLine child_pv;
  if constexpr (pv_node) {
    (ss + 1)->pv = &child_pv;
    ss->pv->clear();
  }

  const StateInfo& st = *pos.state();
  const Color us = pos.side_to_move;
  ss->in_check = bool(st.checkers);
  if constexpr (pv_node) sel_depth = std::max(sel_depth, ply + 1);

  const uint64_t node_count = nodes.load(std::memory_order_relaxed);
  if (const RepetitionState r = pos.is_repetition(); r != REPETITION_NONE) {
    if (r == REPETITION_DRAW) return draw_value(draw_values, us, node_count);
    return value_from_tt(draw_values[r][us], ply);
  }
  if (ply >= MAX_PLY || pos.game_ply > tm.max_moves_to_draw) return draw_value(draw_values, us, node_count);

  const Key key = st.key();
  const TTProbeResult tte = tt->probe(key, pos);
  ss->tt_hit = tte.found;
  const Value tt_value = tte.found ? value_from_tt(tte.value, ply) : VALUE_NONE;
  const bool pv_hit = tte.found && tte.is_pv;

  // A stored result at least as deep as this node (every quiescence node has depth 0) with the right
  // bound is what this node would find again.
  if (!pv_node && tt_value != VALUE_NONE && tte.depth >= 0 &&
      (tte.bound & (tt_value >= beta ? BOUND_LOWER : BOUND_UPPER)))
    return tt_value;

  Value raw_eval = VALUE_NONE;
  Value best_value = -VALUE_INFINITE;
  Value futility_base = -VALUE_INFINITE;
  if (!ss->in_check) {
    if (!tte.found) {
      if (const Move mate = pos.mate1ply(); mate != MOVE_NONE) {
        store_mate_in_one(*tte.writer, key, mate, ss->tt_pv, tt->generation());
        return mate_in(ply + 1);
      }
      raw_eval = evaluator->evaluate(pos);
    } else {
      raw_eval = pv_node || tte.eval == VALUE_NONE ? evaluator->evaluate(pos) : tte.eval;
    }
    ss->static_eval = best_value = corrected_static_eval(raw_eval, correction_value(pos, ss, *shared_histories));
    if (tte.found && std::abs(tt_value) < VALUE_MATE_IN_MAX_PLY &&
        (tte.bound & (tt_value > best_value ? BOUND_LOWER : BOUND_UPPER)))
      best_value = tt_value;

    // Standing pat: the side to move need not capture, so its static value is a lower bound.
    if (best_value >= beta) {
      const Value value = halfway_to_beta(best_value, beta);
      if (!tte.found)
        tte.writer->save(key, value_to_tt(value, ply), false, BOUND_LOWER, DEPTH_UNSEARCHED, MOVE_NONE, raw_eval,
                         tt->generation());
      return value;
    }
    alpha = std::max(alpha, best_value);
    futility_base = ss->static_eval + 328;
  }

  const PieceToHistory* continuation[1] = {(ss - 1)->continuation_history};
  MovePicker picker(pos, tte.move, 0, statistics.main_history, statistics.low_ply_history,
                    statistics.capture_history, continuation, shared_histories->pawn_entry(st.pawn_key), ply,
                    tm.generate_all_legal_moves);
  const Square prev_sq = previous_square(ss);

  StateInfo child;
  Move best_move = MOVE_NONE;
  int32_t move_count = 0;
  for (Move m = picker.next_move(); m != MOVE_NONE; m = picker.next_move()) {
    if (!pos.legal(m)) continue;
    const bool gives_check = pos.gives_check(m);
    const bool capture = is_capture(pos, m);
    ++move_count;

    if (best_value > VALUE_MATED_IN_MAX_PLY) {
      // Futility: a capture that cannot lift the static value plus its prize above alpha is not worth
      // searching; checks and recaptures on the last move's square are exempt, they change the position.
      if (!gives_check && to_sq(m) != prev_sq && futility_base > VALUE_MATED_IN_MAX_PLY) {
        if (move_count > 2) continue;
        const Value futility_value = futility_base + piece_value[pos.board[to_sq(m)]];
        if (futility_value <= alpha) {
          best_value = std::max(best_value, futility_value);
          continue;
        }
        if (!pos.see_ge(m, alpha - futility_base)) {
          best_value = std::max(best_value, std::min(alpha, futility_base));
          continue;
        }
      }
      // Once the side is safe from mate only captures can change the standing value.
      if (!capture) continue;
      // A capture that loses material in the exchange cannot raise a value that already stands.
      if (!pos.see_ge(m, -73)) continue;
    }

    add_node();
    make_move(pos, m, child, gives_check, *tt);
    ss->current_move = m;
    ss->continuation_history = &statistics.continuation_history[ss->in_check][capture][moved_after_piece(m)][to_sq(m)];
    ss->continuation_correction_history = &statistics.continuation_correction_history[moved_after_piece(m)][to_sq(m)];
    const Value value = -qsearch<node_type>(pos, ss + 1, -beta, -alpha);
    pos.undo_move(m);

    if (value > best_value) {
      best_value = value;
      if (value > alpha) {
        best_move = m;
        if constexpr (pv_node) update_pv(*ss->pv, m, (ss + 1)->pv);
        if (value >= beta) break;
        alpha = value;
      }
    }
  }

  if (ss->in_check && move_count == 0) return mated_in(ply);
  if (!is_decisive(best_value) && best_value > beta) best_value = halfway_to_beta(best_value, beta);

  tte.writer->save(key, value_to_tt(best_value, ply), pv_hit, best_value >= beta ? BOUND_LOWER : BOUND_UPPER, 0,
                   best_move, raw_eval, tt->generation());
  return best_value;
}

template Value SearchWorker::qsearch<PV>(Position&, SearchStack*, Value, Value);
template Value SearchWorker::qsearch<NON_PV>(Position&, SearchStack*, Value, Value);

}  // namespace engine
