// Test helpers for the thread pool: a worker that records where and how it was made and cleared, and a
// binder that records instead of binding.
#pragma once

#include <pthread.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "memory/large_pages.hpp"
#include "numa/numa_config.hpp"
#include "thread/search_worker_base.hpp"

namespace engine::testing {

// CPUs each thread was last bound to, by thread.
class BindingRecorder {
 public:
  // The binder holds a pointer to this recorder, so the recorder must outlive every copy of it.
  // The set is filed under the id of the calling thread, and a second call from that thread
  // replaces the first set. It reports success without touching the thread's real affinity.
  CpuBinder binder() {
    return [this](const std::set<size_t>& cpus) {
      const std::lock_guard lock(mutex_);
      ++calls_;
      bound_[std::this_thread::get_id()] = cpus;
      return true;
    };
  }
  std::set<size_t> cpus_of(std::thread::id thread) {
    const std::lock_guard lock(mutex_);
    const auto found = bound_.find(thread);
    // A thread that never called the binder yields an empty set instead of a failure.
    return found == bound_.end() ? std::set<size_t>{} : found->second;
  }
  int calls() {
    const std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::map<std::thread::id, std::set<size_t>> bound_;
  int calls_ = 0;
};

// Asks the running thread for its actual attributes, so it must be called on the thread being
// measured; 0 means they could not be read.
inline size_t own_stack_size() {
  pthread_attr_t attributes;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}

// Kept outside the workers, so the destroyed count can still be read once they are gone.
struct WorkerLog {
  std::atomic<int> made = 0;
  std::atomic<int> destroyed = 0;
};

class RecordingWorker : public SearchWorkerBase {
 public:
  // The initializers run on the constructing thread, so `made_on` and `stack_size` describe that
  // thread.
  RecordingWorker(const SearchSharedState& shared, const WorkerContext& place, WorkerLog& log)
      : SearchWorkerBase(shared, place),
        made_on(std::this_thread::get_id()),
        stack_size(own_stack_size()),
        log_(log) {
    ++log_.made;
  }
  ~RecordingWorker() override { ++log_.destroyed; }

  void clear() override {
    ++clear_count;
    cleared_on = std::this_thread::get_id();
  }

  std::thread::id made_on;
  size_t stack_size;
  int clear_count = 0;
  std::thread::id cleared_on;

 private:
  WorkerLog& log_;
};

// The log is captured by reference and must outlive the factory and its workers, whose destructors
// still write to it.
inline WorkerFactory recording_factory(WorkerLog& log) {
  return [&log](const SearchSharedState& shared, const WorkerContext& place) -> LargePagePtr<SearchWorkerBase> {
    return make_large_page<RecordingWorker>(shared, place, log);
  };
}

}  // namespace engine::testing
