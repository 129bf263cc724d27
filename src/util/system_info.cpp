/*
 * Asks the kernel anew at each call, through one stateless object built on first use, and turns a
 * failed call into a fallback value instead of an error.
 */
#include "src/util/system_info.hpp"

#include <sched.h>
#include <sys/sysinfo.h>

namespace tavum::util {

namespace {

class HostSystemInfo final : public SystemInfo {
 public:
  unsigned logical_processors() const override {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
  }

  std::uint64_t physical_memory_bytes() const override {
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return 0;
    // totalram counts units of mem_unit bytes, so it takes both to get bytes.
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
  }
};

}  // namespace

const SystemInfo& host_system_info() {
  static const HostSystemInfo host;
  return host;
}

}  // namespace tavum::util
