/*
 * Turns the pool's thread counts and the processor configuration into display texts, where an
 * empty pair list leads to an empty binding text and a shorter line.
 */
#include "thread/binding_texts.hpp"

namespace engine {

std::vector<std::pair<size_t, size_t>> thread_counts_by_numa_node(const ThreadPool& pool, const NumaConfig& config) {
  const std::vector<size_t> counts = pool.thread_counts_by_node();
  std::vector<std::pair<size_t, size_t>> pairs;
  // Without this return, the second loop would list every node with 0 threads for an unbound pool.
  if (counts.empty()) return pairs;
  for (size_t node = 0; node < counts.size(); ++node) pairs.emplace_back(counts[node], config.cpu_count(node));
  // Nodes beyond the pool's counts still appear: two threads on nodes of 16, 16 and 2 CPUs give
  // "1/16:1/16:0/2".
  for (size_t node = counts.size(); node < config.nodes.size(); ++node) pairs.emplace_back(0, config.cpu_count(node));
  return pairs;
}

std::string thread_binding_text(const ThreadPool& pool, const NumaConfig& config) {
  std::string text;
  for (const auto& [threads, cpus] : thread_counts_by_numa_node(pool, config)) {
    if (!text.empty()) text += ':';
    text += std::to_string(threads) + '/' + std::to_string(cpus);
  }
  return text;
}

std::string thread_binding_information(const ThreadPool& pool, const NumaConfig& config) {
  std::string text = "Using " + std::to_string(pool.size()) + (pool.size() > 1 ? " threads" : " thread");
  if (const std::string binding = thread_binding_text(pool, config); !binding.empty())
    text += " with NUMA node thread binding: " + binding;
  return text;
}

std::string numa_config_information(const NumaConfig& config) {
  return "Available processors: " + config.to_text();
}

}  // namespace engine
