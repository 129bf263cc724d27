// The engine's lines about processors and thread placement, as the option hooks and the speedtest
// report print them.
//
//   numa_config_information(config);          // "Available processors: 0-7"
//   thread_binding_information(pool, config); // "Using 8 threads with NUMA node thread binding: 4/16:4/16"
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "numa/numa_config.hpp"
#include "thread/thread_pool.hpp"

namespace engine {

// Pairs (threads bound to node i, CPUs of node i) for every node of the configuration; empty when the
// threads are not bound.
std::vector<std::pair<size_t, size_t>> thread_counts_by_numa_node(const ThreadPool& pool, const NumaConfig& config);
// The pairs as "threads/CPUs" joined by ":" ("4/16:3/16"); empty when the threads are not bound.
std::string thread_binding_text(const ThreadPool& pool, const NumaConfig& config);
// "Using 1 thread", "Using 3 threads", with " with NUMA node thread binding: " and the binding text when
// the threads are bound.
std::string thread_binding_information(const ThreadPool& pool, const NumaConfig& config);
std::string numa_config_information(const NumaConfig& config);

}  // namespace engine
