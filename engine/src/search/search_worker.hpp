// The search thread's worker: what the thread pool builds on each search thread for the search. It holds
// the thread's own statistics tables and a pointer to its node's shared tables, and resets both after
// every thread rebuild; at every "go" it receives the root (limits, root moves, root position) and runs
// the search on it: iterative deepening over the root search, the alpha-beta and quiescence searches,
// and on the main thread the move decision with its reports and "bestmove".
//
//   threads.set_thread_count(numa, shared_state, count, make_search_worker);   // clear() on every thread
//   auto& worker = static_cast<SearchWorker&>(*threads[0].worker);
//   worker.limits = limits; worker.root_moves = moves; worker.set_root(sfen, setup_record); worker.prepare();
//   threads[0].run_job([&] { worker.start_searching(); });                       // ends with "bestmove"
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "book/book_answer.hpp"
#include "memory/large_pages.hpp"
#include "misc/output_line.hpp"
#include "position.hpp"
#include "search/draw_values.hpp"
#include "search/history_tables.hpp"
#include "search/root_move.hpp"
#include "search/search_stack.hpp"
#include "thread/search_worker_base.hpp"
#include "thread/shared_histories.hpp"
#include "usi/output_lines.hpp"
#include "usi/search_limits.hpp"

namespace engine {

class Evaluator;


struct TimeManager;

// The node kinds of the search: the root, nodes on the principal variation (open window) and the rest
// (null window).
enum NodeType { NON_PV, PV, ROOT };

// What the main thread reaches outside the search: the engine's handlers, read when a line is printed
// (the ponderhit restart swaps the bestmove handler while a search runs), the sink of the mate search's
// answer, and the book, asked at every "go" before any search (empty: no book).
struct SearchOutput {
  const OnFullInfo* on_full_info = nullptr;
  const OnBestmove* on_bestmove = nullptr;
  LineSink out = write_line;
  std::function<std::optional<BookAnswer>(Position& root)> book;
};

class SearchWorker : public SearchWorkerBase {
 public:
  // The statistics stay as the zero-filled block gave them until clear().
  SearchWorker(const SearchSharedState& shared, const WorkerContext& place);

  // The start values of every own table and of this thread's slice of its node's shared tables. The pool
  // runs it on every thread at once; the node's threads write disjoint slices.
  void clear() override;
  // Every thread's part of one "go": the main thread decides, reports and prints "bestmove"; the others
  // only search.
  void start_searching() override;
  // The last step of the copy of the root into the worker, before any thread searches.
  void prepare() override;

  // The root position from its SFEN, its record a copy of `setup`, the current record of the position
  // set up, so that the repetition test reaches back into the game.
  void set_root(std::string_view sfen, const StateInfo& setup);

  // Depth 1, 2, ... over the root moves; true on the main thread when its last report already shows the
  // final best line.
  bool iterative_deepening();
  // One aspiration pass at the root (ROOT), or a node below it.
  template <NodeType node_type>
  Value search(Position& pos, SearchStack* ss, Value alpha, Value beta, Depth depth, bool cut_node);
  // Captures (evasions in check) until the position is quiet; node_type is PV or NON_PV.
  template <NodeType node_type>
  Value qsearch(Position& pos, SearchStack* ss, Value alpha, Value beta);

  bool is_main_thread() const { return context.thread_index == 0; }
  void add_node() { nodes.store(nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

  // The node's tables; null only for a worker built without shared tables.
  SharedHistories* shared_histories;
  SearchStatistics statistics;

  // --- Given by the engine ---
  TimeManager* time_manager = nullptr;
  // The engine's evaluation: its network and parameters.
  const Evaluator* evaluator = nullptr;
  SearchOutput output;

  // --- The root of the current "go", copied in before every search ---
  SearchLimits limits;
  std::vector<RootMove> root_moves;
  Position root_pos;
  StateInfo root_state{};
  // What a repeated position scores; prepare() sets the draw row from the DrawValue option of the root's
  // side to move.
  DrawValueTable draw_values = initial_draw_values();

  // --- Iterative deepening ---
  Depth root_depth = 0;
  Depth completed_depth = 0;
  int32_t sel_depth = 0;
  uint64_t pv_idx = 0;
  uint64_t pv_last = 0;
  Value root_delta = 0;
  std::atomic<uint64_t> best_move_changes = 0;
  // The best line of the last completed iteration, which marks the nodes on it (follow_pv).
  PvLine last_best_pv;
  // Below this ply a null-move verification search is running and no null move is tried; 0 for none.
  int32_t nmp_min_ply = 0;
};

// The worker factory of the search: a SearchWorker in a large-page block of its own, without a time
// manager or an evaluation (the engine's factory adds them).
LargePagePtr<SearchWorkerBase> make_search_worker(const SearchSharedState& shared, const WorkerContext& context);

}  // namespace engine
