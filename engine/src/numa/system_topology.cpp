/*
 * Reads sysfs text files into sets of CPU numbers. The online list is settled first and handed to
 * the node and L3 readers, which intersect their own lists with it, so an offline CPU reaches
 * neither result. Helpers answer nullopt for a missing or malformed file, and the readers then
 * skip that entry instead of failing. The startup affinity is measured against the same online
 * set, so the topology must be read before it.
 */
#include "numa/system_topology.hpp"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "numa/cpu_list.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

std::optional<std::set<size_t>> read_cpu_list_file(const fs::path& file) {
  const auto line = read_first_line(file);
  if (!line) return std::nullopt;
  const auto cpus = parse_cpu_list(*line, CpuListRules{});
  if (!cpus) return std::nullopt;
  return std::set<size_t>(cpus->begin(), cpus->end());
}

// "node12" -> 12; anything else (such as "possible" or "online") is not a node folder.
std::optional<size_t> numbered_entry(const std::string& name, std::string_view prefix) {
  // A name equal to the prefix, such as "node", has no digits and is refused.
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  size_t number = 0;
  const char* const end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
  // Both tests are needed: "node1x" parses as 1 but stops before the end, and a number too large
  // for size_t sets the error.
  if (error != std::errc{} || stop != end) return std::nullopt;
  return number;
}

std::set<size_t> online_only(const std::set<size_t>& cpus, const std::set<size_t>& online) {
  std::set<size_t> result;
  // set_intersection needs sorted input, which std::set iteration gives.
  std::ranges::set_intersection(cpus, online, std::inserter(result, result.end()));
  return result;
}

std::map<size_t, std::set<size_t>> read_numa_nodes(const fs::path& node_root, const std::set<size_t>& online) {
  std::map<size_t, std::set<size_t>> nodes;
  // With an error code, opening a missing folder yields an empty loop instead of an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(node_root, error)) {
    const auto number = numbered_entry(entry.path().filename().string(), "node");
    if (!number) continue;
    // An unreadable list drops the node, while a node whose CPUs are all offline stays with an
    // empty set.
    if (const auto cpus = read_cpu_list_file(entry.path() / "cpulist"))
      nodes[*number] = online_only(*cpus, online);
  }
  return nodes;
}

std::vector<std::set<size_t>> read_l3_domains(const fs::path& cpu_root, const std::set<size_t>& online) {
  std::vector<std::set<size_t>> domains;
  for (const size_t cpu : online) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cpu_root / ("cpu" + std::to_string(cpu)) / "cache", error)) {
      if (!numbered_entry(entry.path().filename().string(), "index")) continue;
      // A missing level file gives nullopt, which also differs from "3".
      if (read_first_line(entry.path() / "level") != "3") continue;
      const auto shared = read_cpu_list_file(entry.path() / "shared_cpu_list");
      if (!shared) continue;
      const std::set<size_t> domain = online_only(*shared, online);
      // CPUs sharing a cache report the same list, so "0-3" is met four times and kept once. Empty
      // sets must stay out because the sort below dereferences begin().
      if (!domain.empty() && std::ranges::find(domains, domain) == domains.end()) domains.push_back(domain);
    }
  }
  std::ranges::sort(domains, [](const auto& a, const auto& b) { return *a.begin() < *b.begin(); });
  return domains;
}

std::set<size_t> first_cpus(size_t count) {
  std::set<size_t> cpus;
  for (size_t cpu = 0; cpu < count; ++cpu) cpus.insert(cpu);
  return cpus;
}

}  // namespace

SystemTopology read_system_topology(const fs::path& root) {
  const fs::path system = root / "sys/devices/system";
  SystemTopology topology;
  auto online = read_cpu_list_file(system / "cpu/online");
  // hardware_concurrency() may return 0, so the fallback keeps at least CPU 0.
  topology.online_cpus = online && !online->empty()
                             ? *online
                             : first_cpus(std::max<size_t>(1, std::thread::hardware_concurrency()));
  topology.numa_nodes = read_numa_nodes(system / "node", topology.online_cpus);
  topology.l3_domains = read_l3_domains(system / "cpu", topology.online_cpus);
  return topology;
}

StartupAffinity read_startup_affinity(const SystemTopology& topology) {
  const size_t highest = topology.online_cpus.empty() ? 0 : *topology.online_cpus.rbegin();
  // The kernel rejects a mask smaller than its own, so the size never drops below CPU_SETSIZE and
  // grows when the highest online CPU lies beyond it.
  const size_t cpu_count = std::max<size_t>(highest + 1, CPU_SETSIZE);
  cpu_set_t* const mask = CPU_ALLOC(cpu_count);
  if (mask == nullptr) return {};
  const size_t mask_size = CPU_ALLOC_SIZE(cpu_count);
  CPU_ZERO_S(mask_size, mask);
  StartupAffinity affinity;
  if (sched_getaffinity(0, mask_size, mask) == 0) {
    std::set<size_t> allowed;
    for (size_t cpu = 0; cpu < cpu_count; ++cpu)
      if (CPU_ISSET_S(cpu, mask_size, mask)) allowed.insert(cpu);
    // With CPUs 0-3 online, an allowed set of 0-1 is reported, while 0-7 covers them all and
    // leaves cpus absent.
    if (!std::ranges::includes(allowed, topology.online_cpus)) affinity.cpus = std::move(allowed);
  }
  CPU_FREE(mask);
  return affinity;
}

}  // namespace engine
