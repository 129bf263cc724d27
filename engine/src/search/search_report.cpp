/*
 * Turns the worker's root moves into full-info lines and finds a ponder move to follow a best
 * move. output_pv lets pv_report_lines choose the lines and passes it a callback that writes each
 * PV, from the stored moves alone or by playing them on the root position. Functions that play
 * moves take them back before returning.
 */
#include "search/search_report.hpp"

#include <algorithm>

#include "search/nodes_searched.hpp"
#include "search/search_worker.hpp"
#include "search/time_manager.hpp"
#include "tt/transposition_table.hpp"
#include "usi/options.hpp"

namespace engine {
namespace {

// The table's move for the position when it is one this position can play.
Move legal_tt_move(const TranspositionTable& tt, const Position& pos) {
  const TTProbeResult probe = tt.probe(pos.key(), pos);
  if (!probe.found || probe.move == MOVE_NONE) return MOVE_NONE;
  // The special-move test comes first, and legal() is asked only about a move that
  // pseudo_legal_all() accepted.
  if (is_special(probe.move) || !pos.pseudo_legal_all(probe.move) || !pos.legal(probe.move)) return MOVE_NONE;
  return probe.move;
}

}  // namespace

std::string pv_text(const RootMove& rm) {
  std::string text;
  for (const Move m : rm.pv) {
    if (!text.empty()) text += ' ';
    text += to_usi_string(m);
  }
  return text;
}

std::string consideration_pv_text(const RootMove& rm, Position& pos, const TranspositionTable& tt) {
  // One record per played move, kept until the walk has taken them all back.
  std::vector<StateInfo> states(MAX_PLY);
  std::vector<Move> played;
  std::string text;
  const auto write = [&](std::string_view word) {
    if (!text.empty()) text += ' ';
    text += word;
  };

  Move m = rm.pv.empty() ? legal_tt_move(tt, pos) : rm.pv[0];
  while (m != MOVE_NONE) {
    write(to_usi_string(m));
    // A special move is written but not played, so the undo loop has nothing to take back for it.
    if (is_special(m)) break;
    pos.do_move(m, states[played.size()]);
    played.push_back(m);
    // states holds MAX_PLY records, so the walk stops before the next do_move would index past the
    // last one.
    if (played.size() >= static_cast<size_t>(MAX_PLY)) break;
    if (const RepetitionState r = pos.is_repetition(); r != REPETITION_NONE) {
      write(REPETITION_NAMES[r]);
      break;
    }
    // With a stored line of two moves, the second comes from rm.pv[1] and the third from the
    // table.
    m = played.size() < rm.pv.size() ? rm.pv[played.size()] : legal_tt_move(tt, pos);
  }
  for (auto it = played.rbegin(); it != played.rend(); ++it) pos.undo_move(*it);
  return text;
}

void output_pv(SearchWorker& worker, Depth depth) {
  const TimeManager& tm = *worker.time_manager;
  const uint64_t nodes = nodes_searched(*worker.threads);
  const uint64_t multipv = static_cast<uint64_t>((*worker.options)["MultiPV"].int_value());
  const auto text = [&](size_t i) {
    const RootMove& rm = worker.root_moves[i];
    return tm.consideration_mode ? consideration_pv_text(rm, worker.root_pos, *worker.tt) : pv_text(rm);
  };
  for (const PvReportLine& line : pv_report_lines(worker.root_moves, multipv, depth, worker.pv_idx, text)) {
    // At least 1 ms, since the nps division below uses it: 5000 nodes in 20 ms give 250000.
    const uint64_t time = static_cast<uint64_t>(std::max<int64_t>(tm.elapsed(), 1));
    InfoFull info;
    info.depth = line.depth;
    info.score = line.score;
    info.seldepth = line.seldepth;
    info.multipv = line.multipv;
    info.bound = line.bound;
    info.time_ms = time;
    info.nodes = nodes;
    info.nps = nodes * 1000 / time;
    info.pv = line.pv;
    info.hashfull = worker.tt->hashfull(0);
    (*worker.output.on_full_info)(info);
  }
}

bool ponder_from_tt(RootMove& rm, const TranspositionTable& tt, Position& pos, Move fallback) {
  const Move m = rm.pv[0];
  if (is_special(m)) return false;
  StateInfo st;
  pos.do_move(m, st);
  const TTProbeResult probe = tt.probe(pos.key(), pos);
  // The fallback counts only on a miss; a hit without a usable move adds nothing.
  const Move candidate = probe.found ? probe.move : fallback;
  if (candidate != MOVE_NONE && !is_special(candidate) && pos.pseudo_legal_all(candidate) && pos.legal(candidate))
    rm.pv.push_back(candidate);
  pos.undo_move(m);
  return rm.pv.size() >= 2;
}

}  // namespace engine
