/*
 * Checks the sysfs reader against fake trees, and the affinity reader against the real machine.
 * The fake-tree tests write a few files, read them back through read_system_topology and compare
 * whole sets. The affinity tests cannot fix the machine they run on, so they compare with
 * calling_thread_cpus() or restrict a thread first.
 */
#include "numa/system_topology.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "fake_sysfs.hpp"
#include "numa/numa_config.hpp"
#include "util/native_thread.hpp"

namespace engine {
namespace {
namespace system_topology_test {

using testing::FakeSysfs;

TEST(SystemTopology, ReadsOnlineCpusNodesAndL3Domains) {
  FakeSysfs sysfs;
  // Node numbers skip 1 and node 3 has no CPU; the map must keep the gap and the empty node.
  sysfs.online("0-7").node(0, "0-3").node(2, "4-7").node(3, "").l3("0-3").l3("4-5").l3("6-7");
  sysfs.write("node/possible", "0-3").write("node/online", "0,2-3");  // not node folders
  const SystemTopology topology = read_system_topology(sysfs.root());
  EXPECT_EQ(topology.online_cpus, (std::set<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  const std::map<size_t, std::set<size_t>> nodes{{0, {0, 1, 2, 3}}, {2, {4, 5, 6, 7}}, {3, {}}};
  EXPECT_EQ(topology.numa_nodes, nodes);
  const std::vector<std::set<size_t>> domains{{0, 1, 2, 3}, {4, 5}, {6, 7}};
  EXPECT_EQ(topology.l3_domains, domains);
}

TEST(SystemTopology, LeavesOutOfflineCpus) {
  FakeSysfs sysfs;
  // CPU 3 is in the node and cache lists but not online, so it must vanish from both.
  sysfs.online("0-2,4-5").node(0, "0-5").l3("0-5");
  const SystemTopology topology = read_system_topology(sysfs.root());
  const std::set<size_t> online{0, 1, 2, 4, 5};
  EXPECT_EQ(topology.online_cpus, online);
  EXPECT_EQ(topology.numa_nodes.at(0), online);
  ASSERT_EQ(topology.l3_domains.size(), 1u);
  EXPECT_EQ(topology.l3_domains[0], online);
}

TEST(SystemTopology, MissingFilesAreNoError) {
  FakeSysfs sysfs;
  const SystemTopology topology = read_system_topology(sysfs.root());
  const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(topology.online_cpus.size(), hardware);
  EXPECT_EQ(*topology.online_cpus.begin(), 0u);
  EXPECT_TRUE(topology.numa_nodes.empty());
  EXPECT_TRUE(topology.l3_domains.empty());
}

TEST(SystemTopology, UnreadableListsAreSkipped) {
  FakeSysfs sysfs;
  // Node 1 has a list that does not parse, and the cache folder gets a level without a
  // shared_cpu_list.
  sysfs.online("0-3").node(0, "0-1").node(1, "garbage").write("cpu/cpu0/cache/index3/level", "3");
  const SystemTopology topology = read_system_topology(sysfs.root());
  EXPECT_EQ(topology.numa_nodes.size(), 1u);
  EXPECT_TRUE(topology.l3_domains.empty());
}

TEST(StartupAffinity, IsAbsentOnlyWhenEveryOnlineCpuIsAllowed) {
  const SystemTopology topology = read_system_topology();
  const StartupAffinity affinity = read_startup_affinity(topology);
  const std::set<size_t> current = calling_thread_cpus();
  // Either branch may run, depending on how the test process was started.
  if (affinity.allowed_cpus()) {
    EXPECT_EQ(*affinity.allowed_cpus(), current);
  } else {
    EXPECT_TRUE(std::ranges::includes(current, topology.online_cpus));
  }
}

TEST(StartupAffinity, ReportsARestrictedAffinity) {
  const SystemTopology topology = read_system_topology();
  const std::set<size_t> current = calling_thread_cpus();
  // With a single online CPU, binding to it would still cover every online CPU and the affinity
  // would be absent.
  if (topology.online_cpus.size() < 2 || current.empty()) GTEST_SKIP() << "needs two CPUs";
  const size_t only = *current.rbegin();
  StartupAffinity restricted;
  // On a thread of its own, so that the test process keeps its affinity.
  NativeThread([&] {
    // A failed ASSERT leaves just this lambda; restricted then stays absent and the check after
    // join() fails too.
    ASSERT_TRUE(bind_calling_thread_to_cpus({only}));
    restricted = read_startup_affinity(topology);
  }).join();
  ASSERT_TRUE(restricted.allowed_cpus().has_value());
  EXPECT_EQ(*restricted.allowed_cpus(), std::set<size_t>{only});
}

}  // namespace system_topology_test
}  // namespace
}  // namespace engine
