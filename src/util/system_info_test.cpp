#include "src/util/system_info.hpp"

#include <gtest/gtest.h>

#include <sched.h>

namespace tavum::util {
namespace {
namespace system_info_test {

// The machine's own answers: at least one processor, no more than the process may use, and some
// memory; the values derived from them are tested against fixed machines elsewhere.
TEST(HostSystemInfo, CountsTheProcessorsOfTheAffinityMaskAndTheMemory) {
  const SystemInfo& host = host_system_info();
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(host.logical_processors(), static_cast<unsigned>(CPU_COUNT(&set)));
  EXPECT_GT(host.physical_memory_bytes(), 0u);
}

}  // namespace system_info_test
}  // namespace
}  // namespace tavum::util
