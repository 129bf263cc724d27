/*
 * Builds the grouping of CPUs into nodes and decides from it where threads go.
 * numa_setting_for_policy picks the source: the system's topology, one plain node, or a CPU list
 * given as text. from_system first groups by NUMA node and then, if asked, replaces that by L3
 * domains when they cover exactly the same CPUs. All sources add CPUs through add_cpu_to_node,
 * which keeps nodes, node_by_cpu and highest_cpu in step. threads_are_bound and
 * assign_threads_to_nodes then work on the finished configuration.
 */
#include "numa/numa_config.hpp"

#include <algorithm>
#include <cfloat>
#include <optional>

#include "util/process.hpp"

namespace engine {
namespace {

// No set at all means no limit, whereas an empty set allows no CPU.
bool is_allowed(const std::optional<std::set<size_t>>& allowed, size_t cpu) {
  return !allowed || allowed->contains(cpu);
}

// Renumbers the nodes 0, 1, ... in order, dropping the empty ones.
NumaConfig without_empty_nodes(const NumaConfig& config) {
  // Rebuilt from scratch so that node_by_cpu gets the new numbers too: nodes 0 and 5 become 0 and
  // 1.
  NumaConfig compact;
  size_t next = 0;
  for (const auto& cpus : config.nodes) {
    if (cpus.empty()) continue;
    for (const size_t cpu : cpus) compact.add_cpu_to_node(next, cpu);
    ++next;
  }
  return compact;
}

NumaConfig one_node_of(const std::set<size_t>& cpus) {
  NumaConfig config;
  for (const size_t cpu : cpus) config.add_cpu_to_node(0, cpu);
  return config;
}

NumaConfig from_numa_nodes(const SystemTopology& topology, const std::optional<std::set<size_t>>& allowed) {
  NumaConfig config;
  for (const auto& [node, cpus] : topology.numa_nodes)
    for (const size_t cpu : cpus)
      if (is_allowed(allowed, cpu)) config.add_cpu_to_node(node, cpu);
  // Gaps in the system's node numbers and nodes without an allowed CPU both leave empty entries,
  // because add_cpu_to_node resizes up to the node number it is given.
  config = without_empty_nodes(config);
  if (!config.nodes.empty()) return config;
  // No NUMA information (a kernel without NUMA, a container without sysfs): the allowed CPUs are one node.
  std::set<size_t> usable;
  for (const size_t cpu : topology.online_cpus)
    if (is_allowed(allowed, cpu)) usable.insert(cpu);
  // If the affinity shares no CPU with the online ones, it is dropped, so that the node is not
  // left empty.
  return one_node_of(usable.empty() ? topology.online_cpus : usable);
}

// Merges neighbouring domains of one base node while two of them together hold at most 32 CPUs. Within a
// pass a domain that has just moved into place is compared only in the next pass.
void merge_small_neighbours(std::vector<std::set<size_t>>& domains) {
  constexpr size_t merged_limit = 32;
  bool merged = true;
  while (domains.size() >= 2 && merged) {
    merged = false;
    // Four domains of 8 CPUs become 16 and 16 in the first pass and 32 in the second. With 24, 8
    // and 8 the first pass gives 32 and 8, and the next stops there because 40 is above the limit.
    for (size_t j = 1; j < domains.size(); ++j) {
      if (domains[j - 1].size() + domains[j].size() > merged_limit) continue;
      domains[j - 1].insert(domains[j].begin(), domains[j].end());
      domains.erase(domains.begin() + static_cast<std::ptrdiff_t>(j));
      merged = true;
    }
  }
}

// L3 domains grouped by the NUMA node of their smallest CPU; nullopt when they do not describe the
// same CPUs as the NUMA nodes (no domain, a CPU outside every node, CPUs without a domain).
std::optional<NumaConfig> from_l3_domains(const SystemTopology& topology, const NumaConfig& base,
                                          const std::optional<std::set<size_t>>& allowed) {
  // Keyed by base node, so domains of different nodes never meet in the merge, and the new nodes
  // follow the order of the base nodes.
  std::map<size_t, std::vector<std::set<size_t>>> domains_by_node;
  std::set<size_t> covered;
  for (const auto& domain : topology.l3_domains) {
    std::set<size_t> cpus;
    for (const size_t cpu : domain)
      if (is_allowed(allowed, cpu)) cpus.insert(cpu);
    if (cpus.empty()) continue;
    // The smallest allowed CPU decides for the whole domain; a domain that spans two base nodes is
    // not split.
    const auto node = base.node_by_cpu.find(*cpus.begin());
    if (node == base.node_by_cpu.end()) return std::nullopt;
    // Must come before the next line, which moves cpus away.
    covered.insert(cpus.begin(), cpus.end());
    domains_by_node[node->second].push_back(std::move(cpus));
  }
  std::set<size_t> base_cpus;
  for (const auto& [cpu, node] : base.node_by_cpu) base_cpus.insert(cpu);
  // The comparison works both ways: a base CPU without a domain and a domain CPU outside the base
  // nodes both reject the L3 grouping.
  if (domains_by_node.empty() || covered != base_cpus) return std::nullopt;

  NumaConfig config;
  size_t next = 0;
  for (auto& [node, domains] : domains_by_node) {
    merge_small_neighbours(domains);
    for (const auto& domain : domains) {
      for (const size_t cpu : domain)
        if (!config.add_cpu_to_node(next, cpu)) return std::nullopt;  // overlapping caches
      ++next;
    }
  }
  return config;
}

}  // namespace

bool NumaConfig::add_cpu_to_node(size_t node, size_t cpu) {
  // Tested before anything is changed, and across all nodes, so a CPU can never be in two of them.
  // Callers use the false result to detect duplicates.
  if (node_by_cpu.contains(cpu)) return false;
  if (nodes.size() <= node) nodes.resize(node + 1);
  nodes[node].insert(cpu);
  node_by_cpu[cpu] = node;
  highest_cpu = std::max(highest_cpu, cpu);
  return true;
}

NumaConfig NumaConfig::from_system(const SystemTopology& topology, const StartupAffinity& affinity,
                                   NumaGranularity granularity, bool respect_affinity) {
  const std::optional<std::set<size_t>> allowed = respect_affinity ? affinity.allowed_cpus() : std::nullopt;
  NumaConfig config = from_numa_nodes(topology, allowed);
  if (granularity == NumaGranularity::grouped_l3)
    if (auto grouped = from_l3_domains(topology, config, allowed)) config = std::move(*grouped);
  // Set last, because the L3 grouping replaces the whole configuration, this flag included.
  config.custom_affinity = !respect_affinity;
  return config;
}

NumaConfig NumaConfig::single_node(size_t logical_processors) {
  NumaConfig config;
  for (size_t cpu = 0; cpu < std::max<size_t>(1, logical_processors); ++cpu) config.add_cpu_to_node(0, cpu);
  return config;
}

std::expected<NumaConfig, CpuListError> NumaConfig::from_text(std::string_view text,
                                                              const std::set<size_t>& machine_cpus) {
  const CpuListRules rules{.skip_multi_dash_pieces = true, .machine_cpus = machine_cpus};
  NumaConfig config;
  size_t next = 0;
  while (true) {
    const size_t end = text.find(':');
    // For the last node end is npos, and substr then takes the rest of the text.
    const auto cpus = parse_cpu_list(text.substr(0, end), rules);
    if (!cpus) return std::unexpected(cpus.error());
    // Finds a repeat within one node ("0,0") as well as between nodes ("0-3:2").
    for (const size_t cpu : *cpus)
      if (!config.add_cpu_to_node(next, cpu))
        return std::unexpected(CpuListError{"CPU " + std::to_string(cpu) + " is listed twice"});
    if (!cpus->empty()) ++next;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (config.nodes.empty()) return std::unexpected(CpuListError{"no CPU is listed"});
  config.custom_affinity = true;
  return config;
}

std::string NumaConfig::to_text() const {
  std::string text;
  for (size_t node = 0; node < nodes.size(); ++node) {
    // An empty node leaves nothing between its colons, and from_text would drop it and move the
    // later nodes down.
    if (node != 0) text += ':';
    text += cpu_runs_text(nodes[node]);
  }
  return text;
}

bool NumaConfig::binding_is_useful(size_t thread_count) const {
  size_t largest = 0;
  for (const auto& cpus : nodes) largest = std::max(largest, cpus.size());
  if (largest == 0 || nodes.size() < 2) return false;
  // Multiplying by the reciprocal is not the same as dividing: 6 * (1.0 / 10) comes out just above
  // 0.6 and counts, while 6.0 / 10 would equal the constant 0.6 and not count.
  const double reciprocal = 1.0 / static_cast<double>(largest);
  size_t not_small = 0;
  for (const auto& cpus : nodes)
    if (static_cast<double>(cpus.size()) * reciprocal > 0.6) ++not_small;
  // For two nodes of 8 CPUs this needs 5 threads (5 > 4). For nodes of 32 and 2 only the first
  // counts as not small, so 4 threads are enough.
  return thread_count > largest / 2 || thread_count >= 4 * not_small;
}

std::vector<size_t> NumaConfig::assign_threads_to_nodes(size_t thread_count) const {
  // Also covers a configuration without nodes, where index 0 names no existing node.
  if (nodes.size() <= 1) return std::vector<size_t>(thread_count, 0);
  std::vector<size_t> assigned(nodes.size(), 0);
  std::vector<size_t> node_of_thread;
  node_of_thread.reserve(thread_count);
  for (size_t thread = 0; thread < thread_count; ++thread) {
    size_t best = 0;
    float best_fill = FLT_MAX;
    for (size_t node = 0; node < nodes.size(); ++node) {
      if (nodes[node].empty()) continue;
      // The fill the node would have with this thread added. For nodes of 1 and 3 CPUs, the first
      // two threads see 1 against 1/3 and 2/3 and go to node 1; the third sees 1 against 3/3, and
      // the strict comparison below gives the tie to node 0.
      const float fill = static_cast<float>(assigned[node] + 1) / static_cast<float>(nodes[node].size());
      if (fill < best_fill) {
        best = node;
        best_fill = fill;
      }
    }
    node_of_thread.push_back(best);
    ++assigned[best];
  }
  return node_of_thread;
}

std::expected<NumaSetting, CpuListError> numa_setting_for_policy(std::string_view policy,
                                                                 const SystemTopology& topology,
                                                                 const StartupAffinity& affinity) {
  const auto system = [&](bool respect_affinity) {
    return NumaConfig::from_system(topology, affinity, NumaGranularity::grouped_l3, respect_affinity);
  };
  // "auto" and "system" share one configuration and differ only in the binding rule; "hardware"
  // ignores the affinity, which also marks its configuration as custom.
  if (policy == "auto") return NumaSetting{system(true), ThreadBinding::if_useful};
  if (policy == "system") return NumaSetting{system(true), ThreadBinding::always};
  if (policy == "hardware") return NumaSetting{system(false), ThreadBinding::always};
  if (policy == "none")
    return NumaSetting{NumaConfig::single_node(logical_processor_count()), ThreadBinding::never};
  // Any other text is taken as a CPU list. If the topology has no online CPUs, the empty set means
  // no machine limit.
  auto custom = NumaConfig::from_text(policy, topology.online_cpus);
  if (!custom) return std::unexpected(custom.error());
  return NumaSetting{std::move(*custom), ThreadBinding::always};
}

bool threads_are_bound(const NumaSetting& setting, size_t thread_count) {
  switch (setting.binding) {
    case ThreadBinding::never:
      return false;
    case ThreadBinding::always:
      return true;
    case ThreadBinding::if_useful:
      if (setting.config.custom_affinity) return true;
      // The test for one thread is needed here: with two nodes of one CPU each,
      // binding_is_useful(1) is true, since 1 > 1 / 2 in integer division.
      return thread_count > 1 && setting.config.binding_is_useful(thread_count);
  }
  return false;
}

}  // namespace engine
