// The engine's search threads. Every rebuild destroys all threads and creates the requested number
// again, placed on NUMA nodes when the setting binds them: each node's shared tables and each thread's
// worker are allocated and first touched by a thread already running on that node. Thread 0 is the
// main thread, whose worker drives the search. All operations run on the engine's control thread.
//
//   ThreadPool pool;
//   pool.set_thread_count(numa_setting, shared_state, 3, make_base_worker);
//   pool.stop = true;                      // asks a running search to end
//   pool.wait_for_search_finished();
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "numa/numa_config.hpp"
#include "thread/search_thread.hpp"
#include "thread/search_worker_base.hpp"

namespace engine {

class ThreadPool {
 public:
  // `binder` places threads on their node's CPUs; tests record instead of binding.
  explicit ThreadPool(CpuBinder binder = bind_calling_thread_to_cpus) : binder_(std::move(binder)) {}
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Waits for the main thread, then destroys the threads from the last to the first.
  ~ThreadPool();

  // Rebuilds every thread and the shared-history map of `shared`, when it has one (one entry per node in
  // use, sized for the node's thread count), then lets every worker clear itself, all at once. Whether threads are bound
  // follows the setting's policy (threads_are_bound). A table or worker for which there is no memory ends
  // the process with a message on standard error and exit code 1.
  void set_thread_count(const NumaSetting& numa, const SearchSharedState& shared, size_t requested,
                        const WorkerFactory& factory);

  size_t size() const { return threads_.size(); }
  bool empty() const { return threads_.empty(); }
  SearchThread& operator[](size_t index) { return *threads_[index]; }
  const SearchThread& operator[](size_t index) const { return *threads_[index]; }
  SearchThread* main_thread() { return threads_.empty() ? nullptr : threads_.front().get(); }

  // Waits until the main thread is idle (at once when there are no threads).
  void wait_for_search_finished();
  // Whether the main thread is running a job (a search, until its bestmove).
  bool searching() const { return !threads_.empty() && threads_.front()->busy(); }
  // Waits until every thread but the main one is idle.
  void wait_for_helpers_idle();

  // One node index per thread when threads are bound; empty otherwise.
  const std::vector<size_t>& bound_nodes() const { return bound_node_; }
  // Threads per node index 0 .. the largest bound node; empty when threads are not bound.
  std::vector<size_t> thread_counts_by_node() const;
  // Pairs (threads bound to node i, CPUs of node i) for every node of the configuration, the nodes
  // without threads too; empty when the threads are not bound.
  std::vector<std::pair<size_t, size_t>> thread_counts_by_numa_node(const NumaConfig& config) const;

  // Asks every worker to stop as soon as it polls; stored sequentially consistent.
  std::atomic<bool> stop = false;
  // Set with stop by a search that a time or node limit ended.
  std::atomic<bool> limit_reached = false;

 private:
  void destroy_threads();
  void create_thread(const NumaSetting& numa, const SearchSharedState& shared, const WorkerFactory& factory,
                     bool bound, size_t node, size_t index_in_node, size_t node_thread_count);

  CpuBinder binder_;
  std::vector<std::unique_ptr<SearchThread>> threads_;
  std::vector<size_t> bound_node_;
};

}  // namespace engine
