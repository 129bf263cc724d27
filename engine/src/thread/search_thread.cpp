/*
 * Runs jobs one at a time on a thread that sleeps in between. Callers set searching_ to hand over
 * work, and the loop clears it when idle. One mutex guards the flag and one condition variable
 * signals both changes.
 */
#include "thread/search_thread.hpp"

namespace engine {

SearchThread::SearchThread(size_t index, size_t index_in_node, size_t node_thread_count)
    : index_(index),
      index_in_node_(index_in_node),
      node_thread_count_(node_thread_count),
      native_thread_([this] { idle_loop(); }) {
  wait_idle();
}

SearchThread::~SearchThread() {
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !searching_; });
    exit_ = true;
    // The loop sleeps until searching_ is true and only then reads exit_, so both must be set or
    // join would hang.
    searching_ = true;
  }
  cv_.notify_all();
  native_thread_.join();
}

void SearchThread::run_job(Job job) {
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !searching_; });
    job_ = std::move(job);
    searching_ = true;
  }
  cv_.notify_all();
}

void SearchThread::wait_idle() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return !searching_; });
}

bool SearchThread::busy() {
  const std::lock_guard lock(mutex_);
  return searching_;
}

void SearchThread::idle_loop() {
  while (true) {
    std::unique_lock lock(mutex_);
    searching_ = false;
    // Both sides wait on the one variable (the thread for work, callers for idleness): wake them all.
    cv_.notify_all();
    cv_.wait(lock, [&] { return searching_; });
    if (exit_) return;
    Job job = std::move(job_);
    job_ = nullptr;
    // The job runs unlocked so that busy() can answer meanwhile; searching_ stays true until the
    // next pass.
    lock.unlock();
    if (job) job();
  }
}

}  // namespace engine
