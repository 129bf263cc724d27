// What the thread pool knows of a search worker: where it sits (thread index, place within its node),
// the shared state it was built with, its node counter, and four hooks that the search overrides. The
// pool never looks further; the search's worker derives from this base.
//
//   class Worker : public SearchWorkerBase {
//     void clear() override;              // all threads at once, after every rebuild
//     void start_searching() override;    // the search itself
//   };
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "memory/large_pages.hpp"

namespace engine {

class OptionsMap;
class ThreadPool;
class TranspositionTable;
class SharedHistories;

struct WorkerContext {
  size_t thread_index = 0;
  size_t index_in_node = 0;
  size_t node_thread_count = 1;
  size_t numa_node = 0;
  bool operator==(const WorkerContext&) const = default;
};

// What every worker is built with. The map holds one entry per node in use; the pool fills it.
struct SearchSharedState {
  OptionsMap* options = nullptr;
  ThreadPool* threads = nullptr;
  TranspositionTable* tt = nullptr;
  std::map<size_t, SharedHistories>* shared_histories = nullptr;
};

class alignas(64) SearchWorkerBase {
 public:
  SearchWorkerBase(const SearchSharedState& shared, const WorkerContext& place)
      : context(place), options(shared.options), threads(shared.threads), tt(shared.tt) {}
  SearchWorkerBase(const SearchWorkerBase&) = delete;
  SearchWorkerBase& operator=(const SearchWorkerBase&) = delete;
  virtual ~SearchWorkerBase() = default;

  // Run by every thread at once after the threads were rebuilt: reset own tables and this worker's slice
  // of its node's shared tables.
  virtual void clear() {}
  virtual void start_searching() {}
  // Last step of the copy into the worker at each "go".
  virtual void prepare() {}
  virtual void after_resize() {}

  // Positions visited in the current search. Only the owner increments it (a relaxed load and store, no
  // locked increment); other threads read it for the totals.
  std::atomic<uint64_t> nodes = 0;
  WorkerContext context;
  OptionsMap* options;
  ThreadPool* threads;
  TranspositionTable* tt;
};

using WorkerFactory =
    std::function<LargePagePtr<SearchWorkerBase>(const SearchSharedState& shared, const WorkerContext& context)>;

// The factory of the common engine: a bare worker whose hooks do nothing.
LargePagePtr<SearchWorkerBase> make_base_worker(const SearchSharedState& shared, const WorkerContext& context);

}  // namespace engine
