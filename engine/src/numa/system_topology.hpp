// What Linux tells about the machine's processors: the online CPUs, the NUMA nodes with their CPUs and
// the last-level (L3) cache domains, read from sysfs under a root folder that tests replace with a fake
// tree; and the processor affinity the process started with.
//
//   SystemTopology topology = read_system_topology();        // from "/"
//   SystemTopology fake = read_system_topology(temp_dir);    // temp_dir/sys/devices/system/...
//   StartupAffinity affinity = read_startup_affinity(topology);
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace engine {

struct SystemTopology {
  std::set<size_t> online_cpus;
  // NUMA node number -> its online CPUs. Numbers may have gaps; memory-only nodes have no CPU.
  std::map<size_t, std::set<size_t>> numa_nodes;
  // Each distinct L3 cache with the online CPUs sharing it, in order of their smallest CPU.
  std::vector<std::set<size_t>> l3_domains;
};

// Reads <root>/sys/devices/system/cpu/online, node/node<N>/cpulist and cpu/cpu<C>/cache/index<I>/{level,
// shared_cpu_list}. Missing or unreadable files are not errors: without the online list the CPUs are
// 0 .. hardware concurrency - 1, without node folders there is no NUMA node, without cache folders no
// L3 domain.
SystemTopology read_system_topology(const std::filesystem::path& root = "/");

// The processors the process may run on when the engine starts.
struct StartupAffinity {
  // Absent: no restriction (the affinity covers every online CPU, or it could not be read).
  std::optional<std::set<size_t>> cpus;

  const std::optional<std::set<size_t>>& allowed_cpus() const { return cpus; }
};

// The calling thread's affinity (sched_getaffinity), absent when it allows every online CPU.
StartupAffinity read_startup_affinity(const SystemTopology& topology);

}  // namespace engine
