/*
 * Sums the workers' own counters with relaxed loads; a thread that has no worker adds nothing.
 */
#include "search/nodes_searched.hpp"

#include "thread/thread_pool.hpp"

namespace engine {

uint64_t nodes_searched(const ThreadPool& threads) {
  uint64_t sum = 0;
  for (size_t i = 0; i < threads.size(); ++i) {
    const SearchThread& thread = threads[i];
    if (thread.worker) sum += thread.worker->nodes.load(std::memory_order_relaxed);
  }
  return sum;
}

}  // namespace engine
