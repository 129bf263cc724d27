// The alpha-beta search of one node, in three kinds: the root (which chooses among the root moves and
// records every result in them), nodes on the principal variation and the others. A node first tries
// to end without searching its moves (draws, mate distance, the table, mates in one, static pruning),
// then walks its moves with pruning, extensions and reductions, and finally teaches the statistics
// tables and the transposition table what it found.
#include <algorithm>
#include <cstdlib>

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
#include "thread/thread_pool.hpp"
#include "tt/transposition_table.hpp"

namespace engine {
namespace {

bool is_promoting_board_move(Move m) {
  return is_promote(m) && !is_drop(m);
}

// The history a piece's move by the previous ply earns in the shared pawn table; pawns and promotions
// are left out, their follow-ups depend on more than the square.
void update_pawn_history(SharedHistories& shared, const StateInfo& st, Piece piece, Square sq, int32_t bonus) {
  PawnHistoryEntry& entry = shared.pawn_entry(st.pawn_key);
  entry.store(piece, sq, gravity(entry.load(piece, sq), bonus, PAWN_HISTORY_LIMIT));
}

}  // namespace

template <NodeType node_type>
Value SearchWorker::search(Position& pos, SearchStack* ss, Value alpha, Value beta, Depth depth,
                           bool cut_node) {
  constexpr bool pv_node = node_type != NON_PV;
  constexpr bool root_node = node_type == ROOT;
  const bool all_node = !pv_node && !cut_node;
  const TimeManager& tm = *time_manager;
  SharedHistories& shared = *shared_histories;
  SearchStatistics& s = statistics;
  const int32_t ply = ss->ply;

  if (eval_log_may_be_on())
    eval_log_context() = {alpha, beta, static_cast<int16_t>(depth), log_ply(ply),
                          pv_node ? EvalLogKind::PvSearch : EvalLogKind::NonPvSearch};
  if constexpr (!root_node)
    if (depth <= 0) return qsearch<pv_node ? PV : NON_PV>(pos, ss, alpha, beta);
  depth = std::min(depth, MAX_PLY - 1);

  PvLine child_pv;
  StateInfo child;
  SearchedMoves quiets_searched, captures_searched;

  const StateInfo& st = *pos.state();
  const Color us = pos.side_to_move;
  ss->in_check = bool(st.checkers);
  const bool prior_capture = st.captured != NO_PIECE;
  ss->move_count = 0;
  if constexpr (root_node)
    ss->follow_pv = true;
  else
    ss->follow_pv = (ss - 1)->follow_pv && static_cast<size_t>(ply - 1) < last_best_pv.size() &&
                    (ss - 1)->current_move == last_best_pv[static_cast<size_t>(ply - 1)];

  if (is_main_thread()) time_manager->check_time(limits, completed_depth, *threads);
  if (pv_node && sel_depth <= ply) sel_depth = ply + 1;

  if constexpr (!root_node) {
    const uint64_t node_count = nodes.load(std::memory_order_relaxed);
    if (const RepetitionState r = pos.is_repetition(); r != REPETITION_NONE) {
      if (r == REPETITION_DRAW) return draw_value(draw_values, us, node_count);
      return value_from_tt(draw_values[r][us], ply);
    }
    if (ply >= MAX_PLY || threads->stop.load(std::memory_order_relaxed) || pos.game_ply > tm.max_moves_to_draw)
      return draw_value(draw_values, us, node_count);

    // Mate-distance pruning: no line from here can be better than mating at once or worse than being
    // mated here, so a window outside those bounds is already decided.
    alpha = std::max(alpha, mated_in(ply));
    beta = std::min(beta, mate_in(ply + 1));
    if (alpha >= beta) return alpha;
  }

  const int32_t prior_reduction = (ss - 1)->reduction;
  (ss - 1)->reduction = 0;
  const Square prev_sq = previous_square(ss);
  ss->stat_score = 0;
  (ss + 2)->cutoff_count = 0;

  const Move excluded = ss->excluded_move;
  const Key key = st.key();
  const TTProbeResult tte = tt->probe(key, pos);
  ss->tt_hit = tte.found;
  const Move tt_move = root_node ? root_moves[pv_idx].pv[0] : tte.move;
  const Value tt_value = tte.found ? value_from_tt(tte.value, ply) : VALUE_NONE;
  const Depth tt_depth = tte.depth;
  const uint8_t tt_bound = tte.bound;
  if (excluded == MOVE_NONE) ss->tt_pv = pv_node || (tte.found && tte.is_pv);
  const bool tt_capture = tt_move != MOVE_NONE && is_capture(pos, tt_move);
  const uint8_t generation = tt->generation();

  // Table cut-off: an entry deep enough whose bound proves the result; shallow entries must also agree
  // with the node's expectation (cut or all), where a wrong guess costs the most.
  if (!pv_node && excluded == MOVE_NONE && tt_value != VALUE_NONE && tt_depth > depth - (tt_value <= beta ? 1 : 0) &&
      (tt_bound & (tt_value >= beta ? BOUND_LOWER : BOUND_UPPER)) && (depth > 5 || cut_node == (tt_value >= beta))) {
    if (tt_move != MOVE_NONE && tt_value >= beta) {
      if (!tt_capture) update_quiet_history(pos, ss, s, shared, tt_move, std::min(130 * depth - 71, 1043));
      if (prev_sq != NO_PREVIOUS_SQUARE && !prior_capture && (ss - 1)->move_count <= 4)
        update_continuation_history(ss - 1, pos.board[prev_sq], prev_sq, -2142);
    }
    return tt_value;
  }

  if constexpr (!root_node) {
    if (excluded == MOVE_NONE && !tte.found && !ss->in_check) {
      if (const Move mate = pos.mate1ply(); mate != MOVE_NONE) {
        tte.writer->save(key, value_to_tt(mate_in(ply + 1), ply), ss->tt_pv, BOUND_EXACT, no_move_store_depth(depth),
                         mate, VALUE_NONE, generation);
        return mate_in(ply + 1);
      }
    }
  }
  if ((pv_node || tt_move == MOVE_NONE) && pos.declaration_win() != MOVE_NONE) return mate_in(ply + 1);

  const int32_t corr = correction_value(pos, ss, shared);
  Value unadjusted_eval = VALUE_NONE;
  Value eval = VALUE_NONE;
  bool improving = false;
  if (ss->in_check) {
    ss->static_eval = (ss - 2)->static_eval;
  } else {
    if (excluded != MOVE_NONE) {
      unadjusted_eval = eval = ss->static_eval;
    } else {
      unadjusted_eval = evaluator->evaluate(pos);
      ss->static_eval = eval = corrected_static_eval(unadjusted_eval, corr);
      if (tte.found) {
        if (tt_value != VALUE_NONE && (tt_bound & (tt_value > eval ? BOUND_LOWER : BOUND_UPPER))) eval = tt_value;
      } else {
        tte.writer->save(key, VALUE_NONE, ss->tt_pv, BOUND_NONE, DEPTH_UNSEARCHED, MOVE_NONE, unadjusted_eval,
                         generation);
      }
    }
  }
  const Value se = ss->static_eval;
  const Value se1 = (ss - 1)->static_eval;

  if (!ss->in_check) {
    improving = se > (ss - 2)->static_eval;
    const bool opponent_worsening = se > -se1;

    const Move previous = (ss - 1)->current_move;
    if (is_real_move(previous) && !prior_capture && !(ss - 1)->in_check) {
      const int32_t b = std::clamp(-(se + se1), -214, 171) + 60;
      gravity_update(s.main_history[~us][move16_of(previous)], 10 * b, MAIN_HISTORY_LIMIT);
      if (!tte.found && !is_promoting_board_move(previous) && type_of(pos.board[prev_sq]) != PAWN)
        update_pawn_history(shared, st, pos.board[prev_sq], prev_sq, 12 * b);
    }

    // Hindsight: a parent that reduced this node a lot guessed wrong when the position turned out
    // worse for it, and right when both sides' evaluations say the position is quiet.
    if (prior_reduction >= 3 && se <= -se1) ++depth;
    if (prior_reduction >= 2 && depth >= 2 && se + se1 >= 174) --depth;

    // Razoring: so far below alpha that only the captures could save the node; the quiescence search
    // answers that.
    if (!pv_node && eval < alpha - 245 - 325 * depth * depth) return qsearch<NON_PV>(pos, ss, alpha, beta);

    // Reverse futility: so far above beta that the opponent's best reply at this depth cannot bring the
    // value back below it; never on a PV, and not when a quiet table move suggests a tactic.
    if (!ss->tt_pv && depth <= 14 && eval >= beta) {
      const int32_t mult = tte.found ? 114 : 91;
      const Value margin = mult * depth + std::abs(corr) / 180600 -
                             (2859 * improving + 333 * opponent_worsening) * mult / 1024;
      if (eval - margin >= beta && beta > VALUE_MATED_IN_MAX_PLY && (tt_move == MOVE_NONE || tt_capture) &&
          eval < VALUE_MATE_IN_MAX_PLY)
        return (eval + 2 * beta) / 3;
    }

    // Null move: if passing still keeps the value above beta after a much shallower search, a real move
    // will too (shogi has no zugzwang worth the risk outside the verification below).
    if (!pv_node && cut_node && se >= beta - 22 * depth + 399 - 75 * improving && excluded == MOVE_NONE &&
        beta > VALUE_MATED_IN_MAX_PLY && ply >= nmp_min_ply) {
      ss->current_move = MOVE_NULL;
      ss->continuation_history = &s.continuation_sentinel();
      ss->continuation_correction_history = &s.correction_sentinel();
      make_null_move(pos, child, *tt);
      const Depth null_depth = null_move_depth(depth);
      const Value null_value = -search<NON_PV>(pos, ss + 1, -beta, -beta + 1, null_depth, false);
      pos.undo_null_move();
      if (threads->stop.load(std::memory_order_relaxed)) return VALUE_ZERO;
      if (null_value >= beta && null_value < VALUE_MATE_IN_MAX_PLY) {
        if (nmp_min_ply != 0 || depth < 16) return null_value;
        // Deep nodes verify with a real search in which no null move is tried near the root of it.
        nmp_min_ply = null_verification_min_ply(ply, null_depth);
        const Value v = search<NON_PV>(pos, ss, beta - 1, beta, null_depth, false);
        nmp_min_ply = 0;
        if (v >= beta) return null_value;
      }
    }

    improving = improving || se >= beta;
    // Internal iterative reduction: a node expected to matter but without a table move is searched a
    // little shallower first; its table move then comes from this search.
    if ((pv_node || cut_node) && !ss->follow_pv && depth >= 6 && tt_move == MOVE_NONE && prior_reduction < 4)
      --depth;

    // ProbCut: a capture that beats beta by a margin in a shallow search almost surely beats beta in
    // the full one.
    const Value prob_cut_beta = (improving ? beta - 61 : beta) + 224;
    if (depth >= 3 && std::abs(beta) < VALUE_MATE_IN_MAX_PLY &&
        (tt_value == VALUE_NONE || tt_value >= prob_cut_beta)) {
      MovePicker picker =
          MovePicker::probcut(pos, tt_move, prob_cut_beta - se, s.capture_history, tm.generate_all_legal_moves);
      for (Move m = picker.next_move(); m != MOVE_NONE; m = picker.next_move()) {
        if (m == excluded || !pos.legal(m)) continue;
        const bool gives_check = pos.gives_check(m);
        const bool capture = is_capture(pos, m);
        add_node();
        make_move(pos, m, child, gives_check, *tt);
        ss->current_move = m;
        ss->continuation_history = &s.continuation_history[ss->in_check][capture][moved_after_piece(m)][to_sq(m)];
        ss->continuation_correction_history = &s.continuation_correction_history[moved_after_piece(m)][to_sq(m)];
        Value value = -qsearch<NON_PV>(pos, ss + 1, -prob_cut_beta, -prob_cut_beta + 1);
        if (value >= prob_cut_beta && depth >= 5)
          value = -search<NON_PV>(pos, ss + 1, -prob_cut_beta, -prob_cut_beta + 1, depth - 4,
                                  pv_node ? true : !cut_node);
        pos.undo_move(m);
        if (threads->stop.load(std::memory_order_relaxed)) return VALUE_ZERO;
        if (value >= prob_cut_beta) {
          tte.writer->save(key, value_to_tt(value, ply), ss->tt_pv, BOUND_LOWER, depth - 3, m, unadjusted_eval,
                           generation);
          if (!is_decisive(value)) return value - (prob_cut_beta - beta);
        }
      }
    }
  }

  // Small ProbCut: a stored lower bound well above beta from nearly this depth is trusted as it is.
  if ((tt_bound & BOUND_LOWER) && tt_depth >= depth - 4 && std::abs(beta) < VALUE_MATE_IN_MAX_PLY &&
      tt_value >= beta + 416 && std::abs(tt_value) < VALUE_MATE_IN_MAX_PLY)
    return beta + 416;

  // --- The move loop ---
  const PieceToHistory* continuation[6] = {(ss - 1)->continuation_history, (ss - 2)->continuation_history,
                                           (ss - 3)->continuation_history, (ss - 4)->continuation_history,
                                           (ss - 5)->continuation_history, (ss - 6)->continuation_history};
  PawnHistoryEntry& pawn_entry = shared.pawn_entry(st.pawn_key);
  MovePicker picker(pos, tt_move, depth, s.main_history, s.low_ply_history, s.capture_history, continuation,
                    pawn_entry, ply, tm.generate_all_legal_moves);

  Value best_value = -VALUE_INFINITE;
  Move best_move = MOVE_NONE;
  int32_t move_count = 0;
  const int32_t c = std::abs(corr);
  const int32_t margin_a = c / 210590 + (pv_node ? (tt_capture ? -208 : -26) : (tt_capture ? 4 : 186));
  const int32_t margin_b = c / 210590 + (pv_node ? (tt_capture ? -393 : -175) : (tt_capture ? -73 : 145));
  const int32_t corr_reduction = c / 25600;
  const Depth negative_extension = !pv_node && cut_node ? -2 : 0;

  for (Move m = picker.next_move(); m != MOVE_NONE; m = picker.next_move()) {
    if (m == excluded || !pos.legal(m)) continue;
    if constexpr (root_node)
      if (std::find(root_moves.begin() + static_cast<std::ptrdiff_t>(pv_idx), root_moves.end(), m) == root_moves.end())
        continue;

    ss->move_count = ++move_count;
    if constexpr (pv_node) (ss + 1)->pv = nullptr;
    const bool capture = is_capture(pos, m);
    const Piece piece = moved_after_piece(m);
    const Square to = to_sq(m);
    const bool gives_check = pos.gives_check(m);

    const int32_t r = s.reductions[static_cast<size_t>(move_count)] * s.reductions[static_cast<size_t>(depth)];
    int32_t reduction = r + (improving ? 0 : r * 164 / 512) - (beta - alpha) * 774 / root_delta +
                        (ss->tt_pv ? 2001 : 988);
    Depth new_depth = depth - 1;

    if (!root_node && best_value > VALUE_MATED_IN_MAX_PLY) {
      // Late-move pruning: after this many moves a quiet move is very unlikely to be the best one.
      if (move_count >= late_move_limit(depth, improving)) picker.skip_quiet_moves();
      Depth lmr_depth = new_depth - reduction / 1024;

      if (capture || gives_check) {
        const Piece captured = pos.board[to];
        const int32_t hist = s.capture_history[piece][to][type_of(captured)];
        // Futility of a capture: even winning the piece leaves the value short of alpha.
        if (!gives_check && lmr_depth < 7 &&
            se + 218 + 223 * lmr_depth + piece_value[captured] + hist * 131 / 1024 <= alpha)
          continue;
        // A capture or check that loses too much in the exchange; only once the node has something to
        // lose (alpha not negative).
        if (alpha >= 0 && !pos.see_ge(m, -std::max(0, 167 * depth + hist * 34 / 1024))) continue;
      } else if (!(pv_node && ss->follow_pv)) {
        int32_t h = (*continuation[0])[piece][to] + (*continuation[1])[piece][to] + pawn_entry.load(piece, to);
        // A quiet move whose follow-up histories are this bad has failed here again and again.
        if (h < -4097 * depth) continue;
        h += s.main_history[us][move16_of(m)] * 71 / 32;
        lmr_depth += h / 3220;
        // Futility of a quiet move: the static value plus a margin growing with depth stays below alpha.
        const Value futility = se + (best_move != MOVE_NONE ? 42 : 193) + (se > alpha ? 86 : 0) + 120 * lmr_depth;
        if (!ss->in_check && lmr_depth <= QUIET_FUTILITY_MAX_DEPTH && futility <= alpha) {
          if (best_value <= futility && best_value < VALUE_MATE_IN_MAX_PLY && futility < VALUE_MATE_IN_MAX_PLY)
            best_value = futility;
          continue;
        }
        // A quiet move that hangs material beyond what the remaining depth could win back.
        const Depth d = std::max(lmr_depth, 0);
        if (!pos.see_ge(m, -25 * d * d)) continue;
      }
    }

    Depth extension = 0;
    if (!root_node && m == tt_move && excluded == MOVE_NONE && depth >= 6 + ss->tt_pv && !is_decisive(tt_value) &&
        (tt_bound & BOUND_LOWER) && tt_depth >= depth - 3 && !follow_up_move_flags(m, ss, pos)) {
      const int32_t k = !pv_node && ss->tt_pv ? 1 : 0;
      const Value singular_beta = tt_value - (60 + 66 * k) * depth / 55;
      ss->excluded_move = m;
      const Value v = search<NON_PV>(pos, ss, singular_beta - 1, singular_beta, new_depth / 2, pv_node ? false : cut_node);
      ss->excluded_move = MOVE_NONE;
      if (threads->stop.load(std::memory_order_relaxed)) return VALUE_ZERO;
      if (v < singular_beta) {
        const int32_t deep = ply > root_depth ? 1 : 0;
        extension = 1 + (v < singular_beta + margin_a + 44 * deep + s.tt_move_history * 906 / 116517 ? 1 : 0) +
                    (v < singular_beta + margin_b + 45 * deep - 92 * ss->tt_pv ? 1 : 0);
        ++depth;
      } else if (!is_decisive(v) && v >= beta) {
        // Multi-cut: even without the table move the node fails high, so more than one move refutes it.
        gravity_update(s.tt_move_history, multi_cut_bonus(depth), TT_MOVE_HISTORY_LIMIT);
        return v;
      } else {
        extension = tt_value >= beta ? -3 : negative_extension;
      }
    }

    add_node();
    const uint64_t nodes_after_move = nodes.load(std::memory_order_relaxed);
    make_move(pos, m, child, gives_check, *tt);
    ss->current_move = m;
    ss->continuation_history = &s.continuation_history[ss->in_check][capture][piece][to];
    ss->continuation_correction_history = &s.continuation_correction_history[piece][to];

    if (ss->tt_pv) {
      if constexpr (!pv_node) {
        reduction -= tt_value > alpha ? 3724 : 2819;
        if (tt_depth >= depth) reduction -= cut_node ? 1894 : 935;
      } else {
        reduction -= tt_value > alpha ? 4697 : 3792;
        if (tt_depth >= depth) reduction -= 935;
      }
    }
    reduction -= 65 * move_count + corr_reduction;
    if (!pv_node && cut_node) reduction += tt_move == MOVE_NONE ? 4596 : 3611;
    reduction += tt_capture ? 1745 : 691;
    if (const int32_t n = (ss + 1)->cutoff_count; n >= 2) reduction += (n == 2 ? 251 : 1375) + (all_node ? 1042 : 0);
    if (m == tt_move) reduction -= 2239;
    const int32_t stat = capture ? piece_value[child.captured] * 863 / 128 + s.capture_history[piece][to][type_of(child.captured)]
                                 : 2 * s.main_history[us][move16_of(m)] + (*continuation[0])[piece][to] +
                                       (*continuation[1])[piece][to];
    ss->stat_score = stat;
    reduction -= stat * 428 / 4096;
    if (all_node) reduction += reduction * 273 / (256 * depth + 260);
    new_depth += extension;

    Value value = VALUE_ZERO;
    if (depth >= 2 && move_count > 1) {
      // Late-move reduction: a move this far down the order is searched shallower with a null window,
      // and again at full depth only when it surprises.
      const Depth d = std::max(1, std::min(new_depth - reduction / 1024, new_depth + 2)) + (pv_node ? 1 : 0);
      ss->reduction = new_depth - d;
      value = -search<NON_PV>(pos, ss + 1, -(alpha + 1), -alpha, d, true);
      ss->reduction = 0;
      if (value > alpha) {
        if (value > best_value + 48 && new_depth > d) ++new_depth;
        if (value < best_value + 9) --new_depth;
        if (new_depth > d)
          value = -search<NON_PV>(pos, ss + 1, -(alpha + 1), -alpha, new_depth, pv_node ? true : !cut_node);
        update_continuation_history(ss, piece, to, 1426);
      }
    } else if (!pv_node || move_count > 1) {
      const int32_t r2 = reduction + (tt_move == MOVE_NONE ? 1057 : 0);
      value = -search<NON_PV>(pos, ss + 1, -(alpha + 1), -alpha,
                              new_depth - (r2 >= 4629 ? 1 : 0) - (new_depth >= 3 && r2 >= 5773 ? 1 : 0),
                              pv_node ? true : !cut_node);
    }
    if (pv_node && (move_count == 1 || value > alpha)) {
      (ss + 1)->pv = &child_pv;
      child_pv.clear();
      if (m == tt_move && (tt_depth >= 2 || (tt_depth >= 1 && is_decisive(tt_value) && tt_value != VALUE_NONE)))
        new_depth = std::max(new_depth, 1);
      value = -search<PV>(pos, ss + 1, -beta, -alpha, new_depth, false);
    }

    pos.undo_move(m);
    if (threads->stop.load(std::memory_order_relaxed)) return VALUE_ZERO;

    if constexpr (root_node) {
      RootMove& rm = *std::find(root_moves.begin(), root_moves.end(), m);
      rm.effort += nodes.load(std::memory_order_relaxed) - nodes_after_move;
      rm.average_score = rm.average_score == -VALUE_INFINITE ? value : (value + rm.average_score) / 2;
      const int32_t squared = value * std::abs(value);
      rm.mean_squared_score = rm.mean_squared_score == -VALUE_INFINITE * VALUE_INFINITE
                                  ? squared
                                  : (squared + rm.mean_squared_score) / 2;
      if (move_count == 1 || value > alpha) {
        rm.score = rm.usi_score = value;
        rm.sel_depth = sel_depth;
        rm.score_lowerbound = rm.score_upperbound = false;
        if (value >= beta) {
          rm.score_lowerbound = true;
          rm.usi_score = beta;
        } else if (value <= alpha) {
          rm.score_upperbound = true;
          rm.usi_score = alpha;
        }
        update_pv(rm.pv, m, &child_pv);
        if (move_count > 1 && pv_idx == 0) best_move_changes.fetch_add(1);
      } else {
        rm.score = -VALUE_INFINITE;
      }
    }

    // Equal values replace the best move now and then near the leaves, by a bit of the node count, so
    // that threads that search alike still choose apart.
    const int32_t inc = value == best_value && ply + 2 >= root_depth &&
                                (nodes.load(std::memory_order_relaxed) & 14) == 0 &&
                                std::abs(best_value) < VALUE_MATE_IN_MAX_PLY - 1
                            ? 1
                            : 0;
    if (value + inc > best_value) {
      best_value = value;
      if (value + inc > alpha) {
        best_move = m;
        if constexpr (pv_node && !root_node) update_pv(*ss->pv, m, (ss + 1)->pv);
        if (value >= beta) {
          if (pv_node || extension < 2) ++ss->cutoff_count;
          break;
        }
        depth = depth_after_alpha_raise(depth, value);
        alpha = value;
      }
    }
    if (m != best_move && move_count <= 32) (capture ? captures_searched : quiets_searched).push_back(m);
  }

  if (best_value >= beta && !is_decisive(best_value) && !is_decisive(alpha))
    best_value = fail_high_value(best_value, beta, depth);

  if (move_count == 0) {
    best_value = excluded != MOVE_NONE ? alpha : mated_in(ply);
  } else if (best_move != MOVE_NONE) {
    update_stats_after_best_move(pos, ss, s, shared, best_move, prev_sq, quiets_searched, captures_searched, depth,
                                 tt_move);
    if (!pv_node)
      gravity_update(s.tt_move_history, best_move == tt_move ? 805 : -787, TT_MOVE_HISTORY_LIMIT);
  } else if (prev_sq != NO_PREVIOUS_SQUARE) {
    const Piece prev_piece = pos.board[prev_sq];
    if (!prior_capture) {
      // Every move failed low: the opponent's last move was a good one.
      int32_t b = std::min(59 * depth, 454) + ((ss - 1)->move_count >= 9 ? 169 : 0) +
                  (!ss->in_check && best_value <= se - 110 ? 145 : 0) +
                  (!(ss - 1)->in_check && best_value <= -se1 - 73 ? 154 : 0) + (ss - 1)->stat_score / -108 - 232;
      b = std::max(b, 0) * (std::min(135 * depth, 1480) - 80);
      update_continuation_history(ss - 1, prev_piece, prev_sq, b * 221 / 16384);
      const Move previous = (ss - 1)->current_move;
      gravity_update(s.main_history[~us][move16_of(previous)], std::clamp(b * 235 / 32768, -7183, 7183),
                     MAIN_HISTORY_LIMIT);
      if (!is_promoting_board_move(previous) && type_of(prev_piece) != PAWN)
        update_pawn_history(shared, st, prev_piece, prev_sq, std::clamp(b * 290 / 8192, -8192, 8192));
    } else {
      gravity_update(s.capture_history[prev_piece][prev_sq][type_of(st.captured)], 1018, CAPTURE_HISTORY_LIMIT);
    }
  }

  if (best_value <= alpha) ss->tt_pv = ss->tt_pv || (ss - 1)->tt_pv;

  if (excluded == MOVE_NONE && (!root_node || pv_idx == 0)) {
    const Bound bound = best_value >= beta                          ? BOUND_LOWER
                        : pv_node && best_move != MOVE_NONE ? BOUND_EXACT
                                                            : BOUND_UPPER;
    tte.writer->save(key, value_to_tt(best_value, ply), ss->tt_pv, bound,
                     move_count > 0 ? depth : no_move_store_depth(depth), best_move, unadjusted_eval, generation);
  }

  if (!ss->in_check && (best_move == MOVE_NONE || !is_capture(pos, best_move)) &&
      (best_move != MOVE_NONE ? best_value > se : best_value <= se)) {
    const int32_t x = (best_value - se) * depth * (best_move != MOVE_NONE ? 12 : 17);
    const int32_t bonus = std::clamp(x / 128, -256, 256) * 1069 / 1024;
    update_correction_history(pos, ss, shared, bonus);
  }
  return best_value;
}

template Value SearchWorker::search<ROOT>(Position&, SearchStack*, Value, Value, Depth, bool);
template Value SearchWorker::search<PV>(Position&, SearchStack*, Value, Value, Depth, bool);
template Value SearchWorker::search<NON_PV>(Position&, SearchStack*, Value, Value, Depth, bool);

}  // namespace engine
