// One search thread: an 8 MiB-stack native thread that sleeps on its condition variable until a job is
// installed, runs it, and sleeps again. It owns the worker that the pool's factory built on it.
//
//   SearchThread thread(index, index_in_node, node_thread_count);
//   thread.run_job([&] { thread.worker->clear(); });   // returns at once
//   thread.wait_idle();                                  // until the job has returned
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "memory/large_pages.hpp"
#include "util/native_thread.hpp"
#include "thread/search_worker_base.hpp"

namespace engine {

class SearchThread {
 public:
  using Job = std::function<void()>;

  // Returns once the thread has reached its idle loop.
  SearchThread(size_t index, size_t index_in_node, size_t node_thread_count);
  SearchThread(const SearchThread&) = delete;
  SearchThread& operator=(const SearchThread&) = delete;
  // Waits until the thread is idle, tells it to leave its loop (it runs no further job), joins it, then
  // destroys the worker.
  virtual ~SearchThread();

  // Waits until the thread is idle, installs the job and wakes the thread; does not wait for the job.
  void run_job(Job job);
  void wait_idle();
  // Whether a job is installed or running.
  bool busy();

  size_t index() const { return index_; }
  size_t index_in_node() const { return index_in_node_; }
  size_t node_thread_count() const { return node_thread_count_; }

  // Written by jobs on this thread, or by others while it is idle (the job hand-over orders them).
  LargePagePtr<SearchWorkerBase> worker;
  size_t numa_node = 0;

 private:
  void idle_loop();

  std::mutex mutex_;
  std::condition_variable cv_;
  Job job_;
  size_t index_;
  size_t index_in_node_;
  size_t node_thread_count_;
  bool exit_ = false;
  bool searching_ = true;  // until the loop starts, so that a first run_job waits for it
  NativeThread native_thread_;  // last: it starts once everything it reads exists
};

}  // namespace engine
