// The search's "info" reports of its principal variations, and the ponder move taken from the
// transposition table when a best line holds only one move.
//
//   output_pv(worker, root_depth);                        // one line per MultiPV line, main thread
//   ponder_from_tt(rm, *worker.tt, worker.root_pos, tm.ponder_candidate);   // before "bestmove"
//
// pv_report_lines is the report's pure part: which lines, with what depth, score, bound and counters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "position.hpp"
#include "search/root_move.hpp"
#include "usi/output_lines.hpp"

namespace engine {

class SearchWorker;
class TranspositionTable;

// One reported line, owning its texts (InfoFull only views them).
struct PvReportLine {
  Depth depth = 0;
  Score score = ScoreCentipawns{0};
  int32_t seldepth = 0;
  size_t multipv = 1;
  std::string bound;
  std::string pv;
  bool operator==(const PvReportLine&) const = default;
};

// The lines of a report at depth `depth`: min(multipv, root moves) of them, leaving out at depth 1 the
// lines after the first not searched yet; `pv_text(i)` gives the PV text of root move i.
template <class PvText>
std::vector<PvReportLine> pv_report_lines(const std::vector<RootMove>& root_moves, uint64_t multipv, Depth depth,
                                          uint64_t pv_idx, PvText&& pv_text);

// The PV text of a root move: its moves in USI text separated by blanks.
std::string pv_text(const RootMove& rm);
// The PV text in consideration mode: the line played out on `pos` and lengthened from the table until
// a repetition (its state's name ends the line), a special move or a move the table does not give;
// `pos` is left as it was.
std::string consideration_pv_text(const RootMove& rm, Position& pos, const TranspositionTable& tt);

// Reports the worker's root moves at depth `depth` through its full-info handler.
void output_pv(SearchWorker& worker, Depth depth);

// Adds to a one-move line the table's move after it (else `fallback`) when that is legal there; the
// position is changed and restored. True when the line now has at least two moves.
bool ponder_from_tt(RootMove& rm, const TranspositionTable& tt, Position& pos, Move fallback);

// --- Implementation ---

template <class PvText>
std::vector<PvReportLine> pv_report_lines(const std::vector<RootMove>& root_moves, uint64_t multipv, Depth depth,
                                          uint64_t pv_idx, PvText&& pv_text) {
  std::vector<PvReportLine> lines;
  const uint64_t count = std::min<uint64_t>(multipv, root_moves.size());
  for (uint64_t i = 0; i < count; ++i) {
    const RootMove& rm = root_moves[i];
    const bool updated = rm.score != -VALUE_INFINITE;
    if (i > 0 && depth == 1 && !updated) continue;
    PvReportLine line;
    line.depth = updated ? depth : std::max(depth - 1, 1);
    Value v = updated ? rm.usi_score : rm.previous_score;
    if (v == -VALUE_INFINITE) v = 0;
    line.score = to_score(v);
    line.seldepth = rm.sel_depth;
    line.multipv = static_cast<size_t>(i + 1);
    if (i == pv_idx && updated) line.bound = rm.score_lowerbound ? "lowerbound" : rm.score_upperbound ? "upperbound" : "";
    line.pv = pv_text(static_cast<size_t>(i));
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace engine
