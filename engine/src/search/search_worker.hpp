// The search thread's worker: what the thread pool builds on each search thread for the search. It holds
// the thread's own statistics tables and a pointer to its node's shared tables, and resets both after
// every thread rebuild. The tree search (iterative deepening, the root, the alpha-beta and quiescence
// searches) joins it with its own state and the search hooks.
//
//   threads.set_thread_count(numa, shared_state, count, make_search_worker);   // clear() on every thread
//   auto& worker = static_cast<SearchWorker&>(*threads[0].worker);
//   MovePicker picker(pos, tt_move, depth, worker.statistics.main_history, ...);
#pragma once

#include "memory/large_pages.hpp"
#include "search/history_tables.hpp"
#include "thread/search_worker_base.hpp"
#include "thread/shared_histories.hpp"

namespace engine {

class SearchWorker : public SearchWorkerBase {
 public:
  // The statistics stay as the zero-filled block gave them until clear().
  SearchWorker(const SearchSharedState& shared, const WorkerContext& place);

  // The start values of every own table and of this thread's slice of its node's shared tables. The pool
  // runs it on every thread at once; the node's threads write disjoint slices.
  void clear() override;

  // The node's tables; null only for a worker built without shared tables.
  SharedHistories* shared_histories;
  SearchStatistics statistics;
};

// The worker factory of the search: a SearchWorker in a large-page block of its own.
LargePagePtr<SearchWorkerBase> make_search_worker(const SearchSharedState& shared, const WorkerContext& context);

}  // namespace engine
