/*
 * Rebuilds the set of search threads from nothing and waits on them. A rebuild has a fixed order:
 * the old threads end, the shared tables are emptied, threads are assigned to nodes, each node's
 * tables are allocated, the workers are built one after another, and finally they clear themselves
 * in parallel. Later steps rely on earlier ones, since the per-node counts size the tables and are
 * also passed to the workers.
 */
#include "thread/thread_pool.hpp"

#include <algorithm>
#include <iostream>
#include <map>

#include "util/process.hpp"
#include "thread/shared_histories.hpp"

namespace engine {
namespace {

[[noreturn]] void out_of_memory(std::string_view what) {
  fatal_refusal("Failed to allocate memory for " + std::string(what) + ".");
}

}  // namespace

ThreadPool::~ThreadPool() {
  wait_for_search_finished();
  destroy_threads();
}

// Popping from the back ends the main thread last; each SearchThread destructor waits for its own
// job and joins.
void ThreadPool::destroy_threads() {
  while (!threads_.empty()) threads_.pop_back();
  bound_node_.clear();
}

void ThreadPool::wait_for_search_finished() {
  if (!threads_.empty()) threads_.front()->wait_idle();
}

void ThreadPool::wait_for_helpers_idle() {
  for (size_t i = 1; i < threads_.size(); ++i) threads_[i]->wait_idle();
}

std::vector<size_t> ThreadPool::thread_counts_by_node() const {
  std::vector<size_t> counts;
  for (const size_t node : bound_node_) {
    if (counts.size() <= node) counts.resize(node + 1, 0);
    ++counts[node];
  }
  return counts;
}

std::vector<std::pair<size_t, size_t>> ThreadPool::thread_counts_by_numa_node(const NumaConfig& config) const {
  const std::vector<size_t> counts = thread_counts_by_node();
  std::vector<std::pair<size_t, size_t>> pairs;
  if (counts.empty()) return pairs;
  // Nodes past the last bound one count 0 threads: counts {1, 1} on three nodes give the third
  // pair a 0.
  for (size_t node = 0; node < std::max(counts.size(), config.nodes.size()); ++node)
    pairs.emplace_back(node < counts.size() ? counts[node] : 0, config.cpu_count(node));
  return pairs;
}

void ThreadPool::set_thread_count(const NumaSetting& numa, const SearchSharedState& shared, size_t requested,
                                  const WorkerFactory& factory) {
  wait_for_search_finished();
  destroy_threads();
  // Emptied only after the old threads are gone, since their workers may use these tables until
  // then.
  if (shared.shared_histories != nullptr) shared.shared_histories->clear();
  if (requested == 0) return;

  const bool bound = threads_are_bound(numa, requested);
  if (bound) bound_node_ = numa.config.assign_threads_to_nodes(requested);
  const auto node_of = [&](size_t thread) { return bound ? bound_node_[thread] : 0; };

  // Must be complete before any table or worker is made; the assignment 0, 1, 0, 1, 0 gives node 0
  // three threads and node 1 two.
  std::map<size_t, size_t> threads_per_node;
  for (size_t thread = 0; thread < requested; ++thread) ++threads_per_node[node_of(thread)];

  for (const auto& [node, count] : threads_per_node) {
    if (shared.shared_histories == nullptr) break;
    SharedHistories& histories = (*shared.shared_histories)[node];
    const auto allocate = [&] {
      if (!histories.allocate(count)) out_of_memory("the search histories");
    };
    if (bound)
      numa.config.execute_on_node(node, allocate, binder_);
    else
      allocate();
  }

  std::map<size_t, size_t> placed_on_node;
  for (size_t thread = 0; thread < requested; ++thread) {
    const size_t node = node_of(thread);
    const auto create = [&] {
      // The post-increment hands out places from 0 on each node: with nodes 0, 1, 0 the third
      // thread gets place 1.
      create_thread(numa, shared, factory, bound, node, placed_on_node[node]++, threads_per_node[node]);
    };
    if (bound)
      numa.config.execute_on_node(node, create, binder_);
    else
      create();
  }

  // All jobs are started before the first wait, so the clears overlap; waiting inside this loop
  // would run them one by one.
  for (auto& thread : threads_) thread->run_job([&worker = *thread->worker] { worker.clear(); });
  for (auto& thread : threads_) thread->wait_idle();
  wait_for_search_finished();
}

void ThreadPool::create_thread(const NumaSetting& numa, const SearchSharedState& shared,
                               const WorkerFactory& factory, bool bound, size_t node, size_t index_in_node,
                               size_t node_thread_count) {
  auto thread = std::make_unique<SearchThread>(threads_.size(), index_in_node, node_thread_count);
  // The worker is made on its own thread, already bound, so that its memory lies on its node.
  thread->run_job([&, &created = *thread] {
    if (bound) numa.config.bind_current_thread(node, binder_);
    created.numa_node = node;
    created.worker = factory(shared, WorkerContext{created.index(), index_in_node, node_thread_count, node});
    if (!created.worker) out_of_memory("a search worker");
  });
  // The job holds this call's parameters by reference, so the call must not return before the job
  // has ended.
  thread->wait_idle();
  threads_.push_back(std::move(thread));
}

}  // namespace engine
