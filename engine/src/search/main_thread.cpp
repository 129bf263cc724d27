// What every search thread does with one "go", and the main thread's move decision: no legal move,
// a declaration win or a book move without a search, otherwise the search on every thread, the wait for
// "ponderhit" or "stop", the vote between the threads, the final report and "bestmove" (or, for a mate
// request, the mate answer).
#include <chrono>
#include <thread>

#include "search/draw_values.hpp"
#include "search/move_decision.hpp"
#include "search/search_report.hpp"
#include "search/search_worker.hpp"
#include "search/time_manager.hpp"
#include "thread/thread_pool.hpp"
#include "tt/transposition_table.hpp"
#include "usi/options.hpp"

namespace engine {
namespace {

SearchWorker& worker_of(ThreadPool& threads, size_t i) {
  return static_cast<SearchWorker&>(*threads[i].worker);
}

// A move decided without a search, with its ponder move and its report's score.
struct Decision {
  Move best = MOVE_NONE;
  Move ponder = MOVE_NONE;
  Score score = ScoreCentipawns{0};
};

std::string move_text(Move best, Move ponder) {
  return ponder == MOVE_NONE ? to_usi_string(best) : to_usi_string(best) + " " + to_usi_string(ponder);
}

}  // namespace

void SearchWorker::set_root(std::string_view sfen, const StateInfo& setup) {
  // The text is the engine's own and always reads.
  (void)root_pos.set(sfen, &root_state);
  root_state = setup;
}

void SearchWorker::prepare() {
  TimeManager& tm = *time_manager;
  if (is_main_thread()) {
    tm.stop_on_ponderhit = false;
    tm.ponder.exchange(limits.ponder);
    tm.increase_depth.exchange(true);
  }
  nmp_min_ply = 0;
  best_move_changes.exchange(0);
  root_depth = completed_depth = 0;
  root_pos.entering_king_rule = tm.entering_king_rule;
  root_pos.update_entering_point();
  const Color us = root_pos.side_to_move;
  const DrawValues draw =
      draw_values_for((*options)[us == BLACK ? "DrawValueBlack" : "DrawValueWhite"].int_value());
  draw_values[REPETITION_DRAW][us] = draw.side_to_move;
  draw_values[REPETITION_DRAW][~us] = draw.opponent;
  if (is_main_thread()) {
    const Move declared = root_pos.declaration_win();
    if (declared != MOVE_NONE && std::find(root_moves.begin(), root_moves.end(), declared) == root_moves.end())
      root_moves.emplace_back(declared);
  }
}

void SearchWorker::start_searching() {
  last_best_pv.clear();
  if (!is_main_thread()) {
    iterative_deepening();
    return;
  }

  TimeManager& tm = *time_manager;
  const Color us = root_pos.side_to_move;
  tm.init(limits, us, root_pos.game_ply, *options);
  tt->new_search();

  tm.ponder_candidate = MOVE_NONE;

  std::optional<Decision> decision;
  if (root_moves.empty()) {
    root_moves.emplace_back(MOVE_NONE);
    decision = Decision{MOVE_RESIGN, MOVE_NONE, ScoreMate{-1}};
  } else if (const Move declared = root_pos.declaration_win(); declared != MOVE_NONE) {
    decision = Decision{declared, MOVE_NONE, ScoreMate{1}};
  } else if (limits.mate == 0 && output.book && (*options)["USI_OwnBook"].int_value() != 0) {
    // A mate request wants a proof, not a book move.
    if (const std::optional<BookAnswer> book = output.book(root_pos))
      decision = Decision{book->best, book->ponder, ScoreCentipawns{book->value}};
  }

  bool pv_reported = false;
  if (!decision) {
    for (size_t i = 1; i < threads->size(); ++i)
      (*threads)[i].run_job([&worker = worker_of(*threads, i)] { worker.start_searching(); });
    pv_reported = iterative_deepening();
  }

  // A ponder search holds its answer until "ponderhit" has made it a real search that ended, or "stop";
  // an infinite one until "stop".
  while (!threads->stop.load() && (tm.ponder.load() || limits.infinite != 0))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  threads->stop.exchange(true);
  for (size_t i = 1; i < threads->size(); ++i) (*threads)[i].wait_idle();

  SearchWorker* chosen = this;
  if (!decision && (*options)["MultiPV"].int_value() == 1 && limits.depth == 0 && limits.mate == 0 &&
      root_moves[0].pv[0] != MOVE_NONE) {
    std::vector<ThreadResult> results;
    for (size_t i = 0; i < threads->size(); ++i) {
      const SearchWorker& w = worker_of(*threads, i);
      const RootMove& rm = w.root_moves[0];
      results.push_back({rm.score, w.completed_depth, rm.pv[0], rm.pv.size()});
    }
    chosen = &worker_of(*threads, vote_for_thread(results));
  }
  RootMove& best = chosen->root_moves[0];

  tm.best_previous_score = best.score;
  tm.best_previous_average_score = best.average_score;
  tm.root_game_ply = root_pos.game_ply;

  if (decision) {
    const std::string pv = move_text(decision->best, decision->ponder);
    const int64_t elapsed = std::max<int64_t>(tm.elapsed(), 1);
    InfoFull info;
    info.score = decision->score;
    info.time_ms = static_cast<size_t>(elapsed);
    info.pv = pv;
    info.hashfull = tt->hashfull(0);
    (*output.on_full_info)(info);
  } else {
    const bool ponder_added = best.pv.size() == 1 && ponder_from_tt(best, *tt, root_pos, tm.ponder_candidate);
    if (!(chosen == this && pv_reported && !ponder_added)) output_pv(*chosen, chosen->completed_depth);
  }

  if (limits.mate != 0) {
    // The answer to a mate request: the mating line when the search proved one.
    const bool mates = decision ? decision->best == MOVE_WIN : best.score >= VALUE_MATE_IN_MAX_PLY;
    output.out(mates ? "checkmate " + (decision ? to_usi_string(decision->best) : pv_text(best))
                     : std::string("checkmate nomate"));
    return;
  }

  std::string best_text;
  std::string ponder_text;
  if (resigns(best.score, (*options)["ResignValue"].int_value())) {
    best_text = "resign";
  } else if (decision) {
    best_text = to_usi_string(decision->best);
    if (decision->ponder != MOVE_NONE) ponder_text = to_usi_string(decision->ponder);
  } else {
    best_text = to_usi_string(best.pv[0]);
    if (best.pv.size() >= 2 || ponder_from_tt(best, *tt, root_pos, tm.ponder_candidate))
      ponder_text = to_usi_string(best.pv[1]);
  }
  (*output.on_bestmove)(best_text, ponder_text);
}

}  // namespace engine
