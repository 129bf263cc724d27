// The start of a search at "go": the root moves, the root copied into every search worker, and the
// main search thread started.
#include <algorithm>
#include <limits>

#include "engine/mikazenta_engine.hpp"
#include "movegen.hpp"
#include "search/search_worker.hpp"

namespace engine {
namespace {

// A mate request is answered within its number of milliseconds; without a number it searches until
// "stop", so that "go mate" never runs unbounded without a way to end it.
SearchLimits with_mate_time(SearchLimits limits) {
  if (limits.mate == std::numeric_limits<int32_t>::max())
    limits.infinite = 1;
  else if (limits.mate != 0)
    limits.movetime = limits.mate;
  return limits;
}

// The legal moves the search plays: without the unpromoted moves that never gain anything.
Move* generate_ordinary_legal(const Position& pos, Move* list) {
  Move* const end =
      pos.in_check() ? generate<GenKind::EVASIONS>(pos, list) : generate<GenKind::NON_EVASIONS>(pos, list);
  return std::remove_if(list, end, [&](Move m) { return !pos.legal(m); });
}

}  // namespace

void MikazentaEngine::go(const SearchLimits& given) {
  const SearchLimits limits = with_mate_time(given);
  if (threads.empty()) {
    // A "go" before the first "isready": build what isready builds, keeping the position.
    evaluator.load_eval_file(options["EvalDir"].text());
    resize_threads();
  }
  threads.wait_for_search_finished();
  threads.limit_reached.exchange(false);
  threads.stop.exchange(false);

  MoveList candidates;
  candidates.last = option_is_on(options, "GenerateAllLegalMoves")
                        ? generate<GenKind::LEGAL>(pos, candidates.moves)
                        : generate_ordinary_legal(pos, candidates.moves);
  std::vector<RootMove> root_moves;
  for (const std::string& text : limits.searchmoves) {
    const Move m = pos.to_move(text);
    if (std::find(candidates.begin(), candidates.end(), m) != candidates.end()) root_moves.emplace_back(m);
  }
  if (root_moves.empty())
    for (const Move m : candidates) root_moves.emplace_back(m);

  if (states) search_states = std::move(states);
  const std::string root_sfen = sfen();
  const StateInfo& setup = search_states->back();
  for (size_t i = 0; i < threads.size(); ++i) {
    auto& worker = static_cast<SearchWorker&>(*threads[i].worker);
    threads[i].run_job([&] {
      worker.limits = limits;
      worker.root_moves = root_moves;
      worker.set_root(root_sfen, setup);
      worker.nodes = 0;
      worker.prepare();
    });
  }
  for (size_t i = 0; i < threads.size(); ++i) threads[i].wait_idle();
  auto& main_worker = static_cast<SearchWorker&>(*threads[0].worker);
  threads[0].run_job([&main_worker] { main_worker.start_searching(); });
}

}  // namespace engine
