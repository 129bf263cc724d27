/*
 * Checks how node configurations are built from text and from a system's topology, how they are
 * written back, and how threads are spread over them. config_of supplies ready configurations from
 * text, topology_of builds a topology in memory, and the FakeSysfs tests read one through
 * read_system_topology. Many expectations compare to_text, so a change in how runs are written
 * shows up across these tests. No thread is bound here; only the decision to bind is checked.
 */
#include "numa/numa_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_sysfs.hpp"
#include "util/process.hpp"

namespace engine {
namespace {
namespace numa_config_test {

using testing::FakeSysfs;

// Both ends are included.
std::set<size_t> cpu_range(size_t first, size_t last) {
  std::set<size_t> cpus;
  for (size_t cpu = first; cpu <= last; ++cpu) cpus.insert(cpu);
  return cpus;
}

// The CPUs that config_of accepts; a table text naming CPU 64 or above would fail there.
const std::set<size_t> machine64 = cpu_range(0, 63);

NumaConfig config_of(std::string_view text) {
  auto config = NumaConfig::from_text(text, machine64);
  // The message is evaluated only when the check fails, so error() is not called on a result that
  // holds a value.
  EXPECT_TRUE(config.has_value()) << text << ": " << config.error().reason;
  // After a failed check the caller goes on with an empty configuration, so the failure is
  // reported without dereferencing a missing value.
  return config.value_or(NumaConfig{});
}

TEST(NumaConfig, AddCpuToNode) {
  NumaConfig config;
  // Starting with node 2 forces nodes 0 and 1 to be appended empty.
  EXPECT_TRUE(config.add_cpu_to_node(2, 5));
  EXPECT_EQ(config.nodes.size(), 3u);
  EXPECT_TRUE(config.nodes[0].empty());
  EXPECT_TRUE(config.add_cpu_to_node(0, 1));
  EXPECT_FALSE(config.add_cpu_to_node(1, 5));  // a CPU belongs to one node
  // The refused call must leave CPU 5 where it was, in nodes as well as in node_by_cpu.
  EXPECT_EQ(config.nodes[2], std::set<size_t>{5});
  EXPECT_EQ(config.node_by_cpu, (std::map<size_t, size_t>{{1, 0}, {5, 2}}));
  EXPECT_EQ(config.highest_cpu, 5u);
}

TEST(NumaConfig, FromTextAndBack) {
  // Empty node texts take no index, so ":0-1::2" has two nodes. In "5-3:4" the backward range
  // names no CPU, which makes 4 node 0. "1-2-3,4:5" shows that from_text skips pieces of three
  // numbers instead of refusing them.
  const struct {
    std::string_view text;
    std::vector<std::set<size_t>> nodes;
    std::string written;
  } cases[] = {
      {"0-3,8:4-7", {{0, 1, 2, 3, 8}, {4, 5, 6, 7}}, "0-3,8:4-7"},
      {":0-1::2", {{0, 1}, {2}}, "0-1:2"},
      {"0-1::2", {{0, 1}, {2}}, "0-1:2"},
      {"0:1", {{0}, {1}}, "0:1"},
      {"3,1,2", {{1, 2, 3}}, "1-3"},
      {"5-3:4", {{4}}, "4"},
      {"1-2-3,4:5", {{4}, {5}}, "4:5"},
      {"0-63", {cpu_range(0, 63)}, "0-63"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const NumaConfig config = config_of(c.text);
    EXPECT_EQ(config.nodes, c.nodes);
    EXPECT_EQ(config.to_text(), c.written);
    EXPECT_TRUE(config.custom_affinity);
    size_t highest = 0;
    // rbegin of a set is its largest CPU; this relies on the table having no empty node.
    for (const auto& cpus : c.nodes) highest = std::max(highest, *cpus.rbegin());
    EXPECT_EQ(config.highest_cpu, highest);
  }
}

TEST(NumaConfig, RefusesMistypedTexts) {
  const std::set<size_t> machine = cpu_range(0, 7);
  // A repeat is refused within a node and across nodes. Texts that parse but name no CPU, such as
  // ":::" and "5-3", are refused only at the end. "0;1" contains no separator the parser knows, so
  // it is taken as one number and fails.
  const struct {
    std::string_view text;
    std::string reason;
  } cases[] = {
      {"0,0", "CPU 0 is listed twice"},
      {"0-3:2", "CPU 2 is listed twice"},
      {"", "no CPU is listed"},
      {":::", "no CPU is listed"},
      {"5-3", "no CPU is listed"},
      {"8", "CPU 8 is not a processor of this machine (this machine has 0-7)"},
      {"0:1:64", "CPU 64 is not a processor of this machine (this machine has 0-7)"},
      {"0-99999999999999",
       "the range 0-99999999999999 goes beyond the processors of this machine (this machine has 0-7)"},
      {"Auto", "'Auto' is not a CPU number"},
      {"0;1", "'0;1' is not a CPU number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto config = NumaConfig::from_text(c.text, machine);
    ASSERT_FALSE(config.has_value());
    EXPECT_EQ(config.error().reason, c.reason);
  }
}

TEST(NumaConfig, SingleNode) {
  EXPECT_EQ(NumaConfig::single_node(8).to_text(), "0-7");
  EXPECT_EQ(NumaConfig::single_node(1).to_text(), "0");
  // Zero processors still give CPU 0, so the configuration has a usable node.
  EXPECT_EQ(NumaConfig::single_node(0).to_text(), "0");
  EXPECT_FALSE(NumaConfig::single_node(8).custom_affinity);
  EXPECT_EQ(NumaConfig::single_node(8).highest_cpu, 7u);
}

TEST(NumaConfig, AssignsThreadsToTheLeastFilledNode) {
  // With "0-3:4-5" the first thread compares 1/4 with 1/2 and takes node 0, the second finds 2/4
  // equal to 1/2 and stays with the lower index, and the third compares 3/4 with 1/2 and takes
  // node 1.
  const struct {
    std::string_view nodes;
    size_t threads;
    std::vector<size_t> assignment;
  } cases[] = {
      {"0-7:8-15", 5, {0, 1, 0, 1, 0}},
      {"0-3:4-5", 3, {0, 0, 1}},
      {"0-7", 3, {0, 0, 0}},
      {"0-7:8-15", 0, {}},
      {"0:1-3", 4, {1, 1, 0, 1}},
      {"0-1:2-3:4-5", 4, {0, 1, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    EXPECT_EQ(config_of(c.nodes).assign_threads_to_nodes(c.threads), c.assignment);
  }
}

TEST(NumaConfig, BindingIsUseful) {
  // The rows sit on both sides of the two thresholds. With "0-9:10-15", 4 threads are not above 10
  // / 2, and since both nodes count, 8 would be needed; if the smaller node did not count, 4 would
  // be enough and the result would flip.
  const struct {
    std::string_view nodes;
    size_t threads;
    bool useful;
  } cases[] = {
      {"0-7:8-15", 2, false},
      {"0-7:8-15", 4, false},
      {"0-7:8-15", 5, true},  // more than half of the largest node
      {"0-9:10-15", 4, false},  // 6 / 10 is above 0.6 in double precision: both nodes count
      {"0-9:10-15", 6, true},
      {"0-31:32-33", 4, true},  // four threads per node of the one node that is not small
      {"0-31:32-33", 3, false},
      {"0-15", 16, false},  // a single node is never worth binding
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.nodes) + " with " + std::to_string(c.threads));
    EXPECT_EQ(config_of(c.nodes).binding_is_useful(c.threads), c.useful);
  }
  // Without nodes the largest size is 0, and the function has to return before taking its
  // reciprocal.
  EXPECT_FALSE(NumaConfig{}.binding_is_useful(4));
}

// One NUMA node per entry of `numa`, and an L3 domain per entry of `l3` (the fake sysfs reader's tests
// show that a tree of such files reads as this value).
SystemTopology topology_of(std::vector<std::string> numa, std::vector<std::string> l3, std::string online) {
  const auto cpus = [](const std::string& text) {
    const auto list = parse_cpu_list(text, CpuListRules{});
    return std::set<size_t>(list->begin(), list->end());
  };
  SystemTopology topology;
  topology.online_cpus = cpus(online);
  // Nodes are numbered by position, so gaps in the numbering cannot be expressed here;
  // FromSystemByNumaNodes covers them.
  for (size_t node = 0; node < numa.size(); ++node) topology.numa_nodes[node] = cpus(numa[node]);
  for (const auto& domain : l3) topology.l3_domains.push_back(cpus(domain));
  return topology;
}

TEST(NumaConfig, FromSystemGroupsL3Domains) {
  // Domains merge up to exactly 32 CPUs: 24 and 8 join, and the next 8 would make 40 and stays
  // apart. The limit applies to merging only, so a single domain of 64 CPUs is kept whole. In the
  // row with L3 "0-7" for node "0-15", CPUs 8-15 have no domain, which discards the L3 grouping.
  const struct {
    std::vector<std::string> numa, l3;
    std::string online, text;
  } cases[] = {
      {{"0-31"}, {"0-7", "8-15", "16-23", "24-31"}, "0-31", "0-31"},
      {{"0-63"}, {"0-15", "16-31", "32-47", "48-63"}, "0-63", "0-31:32-63"},
      {{"0-39"}, {"0-23", "24-31", "32-39"}, "0-39", "0-31:32-39"},
      {{"0-63"}, {"0-63"}, "0-63", "0-63"},
      // Domains never merge across NUMA nodes.
      {{"0-7", "8-15"}, {"0-7", "8-15"}, "0-15", "0-7:8-15"},
      {{"0-15", "16-31"}, {"0-7", "8-15", "16-23", "24-31"}, "0-31", "0-15:16-31"},
      // No cache information, or caches that do not cover the nodes' CPUs: the NUMA nodes.
      {{"0-7", "8-15"}, {}, "0-15", "0-7:8-15"},
      {{"0-15"}, {"0-7"}, "0-15", "0-15"},
      // Nothing about nodes: every online CPU in one node.
      {{}, {}, "0-5", "0-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SystemTopology topology = topology_of(c.numa, c.l3, c.online);
    const NumaConfig config = NumaConfig::from_system(topology, {}, NumaGranularity::grouped_l3, true);
    EXPECT_EQ(config.to_text(), c.text);
    EXPECT_FALSE(config.custom_affinity);
  }
}

TEST(NumaConfig, FromSystemByNumaNodes) {
  FakeSysfs sysfs;
  sysfs.online("0-15").node(0, "0-7").node(3, "").node(5, "8-15").l3("0-3").l3("4-7").l3("8-15");
  const SystemTopology topology = read_system_topology(sysfs.root());
  const NumaConfig config = NumaConfig::from_system(topology, {}, NumaGranularity::numa_nodes, true);
  EXPECT_EQ(config.to_text(), "0-7:8-15");  // node numbers with gaps and empty nodes renumbered
  // CPU 9 comes from system node 5, so the map must carry the new number 1 as well.
  EXPECT_EQ(config.node_by_cpu.at(9), 1u);
}

TEST(NumaConfig, FromSystemRespectsTheStartupAffinity) {
  FakeSysfs sysfs;
  sysfs.online("0-15").node(0, "0-7").node(1, "8-15").l3("0-3").l3("4-7").l3("8-15");
  const SystemTopology topology = read_system_topology(sysfs.root());
  // With {0, 1, 9} allowed, the domain 4-7 has no CPU left and is skipped, and the other two still
  // cover the allowed CPUs. With {20, 21} the NUMA step falls back to one node of all online CPUs;
  // the L3 step then finds no allowed CPU in any domain and leaves that node as it is.
  const struct {
    std::optional<std::set<size_t>> allowed;
    bool respect;
    std::string text;
  } cases[] = {
      {std::nullopt, true, "0-7:8-15"},
      {std::set<size_t>{0, 1, 9}, true, "0-1:9"},
      {std::set<size_t>{8, 9, 10}, true, "8-10"},  // node 0 has no allowed CPU and disappears
      {std::set<size_t>{0, 1, 9}, false, "0-7:8-15"},
      {std::set<size_t>{20, 21}, true, "0-15"},  // nothing allowed that the machine has: all of it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const NumaConfig config =
        NumaConfig::from_system(topology, StartupAffinity{c.allowed}, NumaGranularity::grouped_l3, c.respect);
    EXPECT_EQ(config.to_text(), c.text);
    EXPECT_EQ(config.custom_affinity, !c.respect);
  }
}

TEST(NumaConfig, SettingForPolicy) {
  FakeSysfs sysfs;
  // There are no L3 entries, so the grouped_l3 setting used by the policies falls back to the NUMA
  // nodes.
  sysfs.online("0-15").node(0, "0-7").node(1, "8-15");
  const SystemTopology topology = read_system_topology(sysfs.root());
  // Allows half of each node, so that policies which respect the affinity give a different text
  // from "hardware".
  const StartupAffinity affinity{std::set<size_t>{0, 1, 2, 3, 8, 9, 10, 11}};
  // The "none" row is computed at run time because that policy uses the processor count of the
  // machine running the test, not the fake topology.
  const struct {
    std::string_view policy;
    std::string text;
    ThreadBinding binding;
    bool custom;
  } cases[] = {
      {"auto", "0-3:8-11", ThreadBinding::if_useful, false},
      {"system", "0-3:8-11", ThreadBinding::always, false},
      {"hardware", "0-7:8-15", ThreadBinding::always, true},
      {"none", NumaConfig::single_node(logical_processor_count()).to_text(), ThreadBinding::never,
       false},
      {"0:1", "0:1", ThreadBinding::always, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    const auto setting = numa_setting_for_policy(c.policy, topology, affinity);
    ASSERT_TRUE(setting.has_value());
    EXPECT_EQ(setting->config.to_text(), c.text);
    EXPECT_EQ(setting->binding, c.binding);
    EXPECT_EQ(setting->config.custom_affinity, c.custom);
  }
  // In order: a keyword in the wrong case, a CPU just above the highest, a range beyond it, no
  // CPU, and a repeated CPU.
  for (const std::string_view wrong : {"Auto", "16", "0-100", "", "0,0"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(numa_setting_for_policy(wrong, topology, affinity).has_value());
  }
}

TEST(NumaConfig, WhenThreadsAreBound) {
  const NumaConfig two_nodes = config_of("0-7:8-15");
  NumaConfig from_system = two_nodes;
  // config_of marks its result as custom; clearing the flag gives the same nodes as if they came
  // from the system, which is what if_useful has to tell apart.
  from_system.custom_affinity = false;
  // Both nodes have 8 CPUs, so under if_useful 2 threads are too few (not above 4, and below 4 *
  // 2), while 5 pass the first test.
  const struct {
    NumaSetting setting;
    size_t threads;
    bool bound;
  } cases[] = {
      {{from_system, ThreadBinding::never}, 16, false},
      {{from_system, ThreadBinding::always}, 1, true},
      {{from_system, ThreadBinding::if_useful}, 1, false},
      {{from_system, ThreadBinding::if_useful}, 2, false},
      {{from_system, ThreadBinding::if_useful}, 5, true},
      {{two_nodes, ThreadBinding::if_useful}, 1, true},  // a custom affinity is always bound
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threads);
    EXPECT_EQ(threads_are_bound(c.setting, c.threads), c.bound);
  }
}

TEST(NumaConfig, NodeCpuCounts) {
  const NumaConfig config = config_of("0-3,8:4-5");
  EXPECT_EQ(config.cpu_count(0), 5u);
  EXPECT_EQ(config.cpu_count(1), 2u);
  // A node index past the end counts 0 CPUs instead of reading outside the vector.
  EXPECT_EQ(config.cpu_count(2), 0u);
}

}  // namespace numa_config_test
}  // namespace
}  // namespace engine
