// What the machine offers the program, behind an interface so that the values derived from it (the
// built-in engine's default threads and hash) can be tested for any machine:
//
//   const util::SystemInfo& machine = util::host_system_info();
//   unsigned cores = machine.logical_processors();       // 1 when it cannot be told
//   std::uint64_t bytes = machine.physical_memory_bytes();  // 0 when it cannot be told
#pragma once

#include <cstdint>

namespace tavum::util {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The logical processors this process may run on; 1 when the system does not say.
  virtual unsigned logical_processors() const = 0;
  // The total physical memory in bytes; 0 when the system does not say.
  virtual std::uint64_t physical_memory_bytes() const = 0;
};

// The machine the program runs on: the processors of its affinity mask (a program confined to some
// cores sees only those) and the memory the kernel reports. Lives as long as the program.
const SystemInfo& host_system_info();

}  // namespace tavum::util
