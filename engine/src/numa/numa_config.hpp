// Which CPUs the engine uses and how they are grouped into nodes: the unit on which search threads and
// their shared tables are placed. Built from the machine (NUMA nodes, or L3 cache domains with small
// neighbours merged) or from a "NumaPolicy" text such as "0-3,8:4-7", and written back in that form.
//
//   NumaConfig config = NumaConfig::from_system(topology, affinity, NumaGranularity::grouped_l3, true);
//   config.to_text();                          // "0-7"
//   config.assign_threads_to_nodes(5);         // {0, 1, 0, 1, 0} over two equal nodes
//   auto custom = NumaConfig::from_text("0:1", topology.online_cpus);
//   if (!custom) report(custom.error().reason);
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "numa/cpu_list.hpp"
#include "numa/system_topology.hpp"

namespace engine {

enum class NumaGranularity { numa_nodes, grouped_l3 };

// Restricts the calling thread to the given CPUs; false when the system refuses. Tests pass a recorder.
using CpuBinder = std::function<bool(const std::set<size_t>& cpus)>;
// The system's binder: sched_setaffinity of the calling thread.
bool bind_calling_thread_to_cpus(const std::set<size_t>& cpus);
// The CPUs the calling thread may run on now (sched_getaffinity).
std::set<size_t> calling_thread_cpus();

class NumaConfig {
 public:
  // Element i holds the CPUs of node i.
  std::vector<std::set<size_t>> nodes;
  std::map<size_t, size_t> node_by_cpu;
  size_t highest_cpu = 0;
  // Given as a CPU list or built ignoring the process affinity: the policy "auto" always binds it.
  bool custom_affinity = false;

  // False, changing nothing, when the CPU belongs to a node already; empty nodes are appended up to n.
  bool add_cpu_to_node(size_t node, size_t cpu);

  // A configuration with at least one node: when the sources give no usable node, one node of all
  // allowed online CPUs (or of all online CPUs, when none of them is allowed).
  static NumaConfig from_system(const SystemTopology& topology, const StartupAffinity& affinity,
                                NumaGranularity granularity, bool respect_affinity);
  // The policy "none": one node of CPUs 0 .. logical_processors - 1 (at least CPU 0).
  static NumaConfig single_node(size_t logical_processors);
  // Nodes separated by ":", each a CPU list ("0-3,8"); a node text without CPU takes no node index.
  // Refused, with the reason: a CPU that is not one of machine_cpus (when that set is not empty), a range
  // reaching beyond them, a CPU named twice, a text that is not a CPU number, and a text with no CPU.
  static std::expected<NumaConfig, CpuListError> from_text(std::string_view text,
                                                           const std::set<size_t>& machine_cpus);

  std::string to_text() const;
  size_t cpu_count(size_t node) const { return node < nodes.size() ? nodes[node].size() : 0; }

  // Whether binding T threads (T >= 2) to nodes pays off: several nodes, and either more threads than
  // half the largest node or at least four per node of a size close to the largest.
  bool binding_is_useful(size_t thread_count) const;
  // One node index per thread index: each thread goes to the node that it fills least, ties to the lower
  // index.
  std::vector<size_t> assign_threads_to_nodes(size_t thread_count) const;

  // Binds the calling thread to node n and returns n. A node that does not exist or has no CPU, or a
  // binding the system refuses, ends the process with exit code 1.
  size_t bind_current_thread(size_t node, const CpuBinder& binder = bind_calling_thread_to_cpus) const;
  // Runs the job on a temporary thread bound to node n, and returns when that thread has ended, so that
  // what the job allocates and first touches lies on the node's memory.
  void execute_on_node(size_t node, const std::function<void()>& job,
                       const CpuBinder& binder = bind_calling_thread_to_cpus) const;
};

// How the option "NumaPolicy" asks for threads to be placed.
enum class ThreadBinding {
  never,      // "none"
  if_useful,  // "auto": always for a custom affinity, otherwise when binding_is_useful (never one thread)
  always,     // "system", "hardware" and CPU lists
};

// A configuration with the binding rule of the policy that chose it.
struct NumaSetting {
  NumaConfig config;
  ThreadBinding binding = ThreadBinding::if_useful;
};

// The setting of a "NumaPolicy" value (compared exactly: "Auto" is a CPU list, and a wrong one):
// "auto", "system", "hardware", "none" (one node of all logical processors), or a CPU list checked
// against the machine's online CPUs.
std::expected<NumaSetting, CpuListError> numa_setting_for_policy(std::string_view policy,
                                                                 const SystemTopology& topology,
                                                                 const StartupAffinity& affinity);

bool threads_are_bound(const NumaSetting& setting, size_t thread_count);

}  // namespace engine
