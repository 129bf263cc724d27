/*
 * Supplies the default worker factory, which constructs the base class itself in large-page
 * memory.
 */
#include "thread/search_worker_base.hpp"

namespace engine {

LargePagePtr<SearchWorkerBase> make_base_worker(const SearchSharedState& shared, const WorkerContext& context) {
  return make_large_page<SearchWorkerBase>(shared, context);
}

}  // namespace engine
