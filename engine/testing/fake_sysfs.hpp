// Test helper: a sysfs tree in a fresh temporary folder, for read_system_topology(root).
//
//   FakeSysfs sysfs;
//   sysfs.online("0-7").node(0, "0-3").node(1, "4-7").l3(0, "0-3").l3(4, "4-7");
//   SystemTopology topology = read_system_topology(sysfs.root());
#pragma once

#include <filesystem>
#include <string>

#include "numa/cpu_list.hpp"
#include "temp_folder.hpp"

namespace engine::testing {

class FakeSysfs {
 public:
  const std::filesystem::path& root() const { return folder_.path(); }

  FakeSysfs& online(const std::string& cpus) { return write("cpu/online", cpus); }
  FakeSysfs& node(size_t number, const std::string& cpus) {
    return write("node/node" + std::to_string(number) + "/cpulist", cpus);
  }
  // Gives every CPU of the list an L3 cache entry shared by the whole list (cache index 3) and an L2
  // entry of its own (index 2), which the reader must pass over.
  FakeSysfs& l3(const std::string& cpus) {
    const auto members = parse_cpu_list(cpus, CpuListRules{});
    for (const size_t cpu : members.value()) {
      const std::string cache = "cpu/cpu" + std::to_string(cpu) + "/cache/";
      write(cache + "index2/level", "2").write(cache + "index2/shared_cpu_list", std::to_string(cpu));
      write(cache + "index3/level", "3").write(cache + "index3/shared_cpu_list", cpus);
    }
    return *this;
  }
  FakeSysfs& write(const std::string& relative, const std::string& line) {
    folder_.write(std::filesystem::path("sys/devices/system") / relative, line + "\n");
    return *this;
  }

 private:
  TempFolder folder_;
};

}  // namespace engine::testing
