// The binding half of NumaConfig: it needs threads and the system's affinity calls, the rest is plain data.
#include <sched.h>

#include <algorithm>

#include "util/process.hpp"
#include "numa/numa_config.hpp"
#include "util/native_thread.hpp"

namespace engine {
namespace {

// A CPU mask of the system's dynamic size, wide enough for the highest CPU asked for.
class CpuMask {
 public:
  explicit CpuMask(size_t highest_cpu)
      : count_(std::max<size_t>(highest_cpu + 1, CPU_SETSIZE)), mask_(CPU_ALLOC(count_)), size_(CPU_ALLOC_SIZE(count_)) {
    if (mask_ != nullptr) CPU_ZERO_S(size_, mask_);
  }
  CpuMask(const CpuMask&) = delete;
  CpuMask& operator=(const CpuMask&) = delete;
  ~CpuMask() {
    if (mask_ != nullptr) CPU_FREE(mask_);
  }

  bool valid() const { return mask_ != nullptr; }
  size_t count() const { return count_; }
  void set(size_t cpu) { CPU_SET_S(cpu, size_, mask_); }
  bool is_set(size_t cpu) const { return CPU_ISSET_S(cpu, size_, mask_); }
  cpu_set_t* get() { return mask_; }
  size_t size() const { return size_; }

 private:
  size_t count_;
  cpu_set_t* mask_;
  size_t size_;
};

}  // namespace

bool bind_calling_thread_to_cpus(const std::set<size_t>& cpus) {
  if (cpus.empty()) return false;
  CpuMask mask(*cpus.rbegin());
  if (!mask.valid()) return false;
  for (const size_t cpu : cpus) mask.set(cpu);
  return sched_setaffinity(0, mask.size(), mask.get()) == 0;
}

std::set<size_t> calling_thread_cpus() {
  CpuMask mask(0);
  std::set<size_t> cpus;
  if (!mask.valid() || sched_getaffinity(0, mask.size(), mask.get()) != 0) return cpus;
  for (size_t cpu = 0; cpu < mask.count(); ++cpu)
    if (mask.is_set(cpu)) cpus.insert(cpu);
  return cpus;
}

size_t NumaConfig::bind_current_thread(size_t node, const CpuBinder& binder) const {
  if (node >= nodes.size() || nodes[node].empty() || !binder(nodes[node])) exit_now(1);
  // Let the scheduler move the thread onto its node before it touches memory.
  sched_yield();
  return node;
}

void NumaConfig::execute_on_node(size_t node, const std::function<void()>& job, const CpuBinder& binder) const {
  NativeThread thread([&] {
    bind_current_thread(node, binder);
    job();
  });
  thread.join();
}

}  // namespace engine
