/*
 * Builds the search thread's worker, links it to its NUMA node's shared tables, and resets its own
 * tables together with its slice of the shared ones.
 */
#include "search/search_worker.hpp"

#include <map>

namespace engine {
namespace {

// A null map and a node without an entry both give null, which clear() tests before touching the
// shared slice.
SharedHistories* node_tables(const SearchSharedState& shared, size_t numa_node) {
  if (shared.shared_histories == nullptr) return nullptr;
  const auto found = shared.shared_histories->find(numa_node);
  return found == shared.shared_histories->end() ? nullptr : &found->second;
}

}  // namespace

SearchWorker::SearchWorker(const SearchSharedState& shared, const WorkerContext& place)
    : SearchWorkerBase(shared, place), shared_histories(node_tables(shared, place.numa_node)) {}

void SearchWorker::clear() {
  clear_statistics(statistics);
  if (shared_histories != nullptr)
    clear_shared_slice(*shared_histories, context.index_in_node, context.node_thread_count);
}

LargePagePtr<SearchWorkerBase> make_search_worker(const SearchSharedState& shared, const WorkerContext& context) {
  return make_large_page<SearchWorker>(shared, context);
}

}  // namespace engine
