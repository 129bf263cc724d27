#include "util/keep_alive.hpp"

#include <iostream>
#include <mutex>
#include <system_error>

#include "util/process.hpp"

namespace engine {
namespace {

constexpr int POLL_MS = 100;
constexpr int POLLS_PER_LINE = 50;  // about every 5 seconds

// The running keep-alive thread; guarded by active_lock, which also serialises the stopping, so that the
// owner's scope end and a fatal path on another thread never both join it.
std::mutex active_lock;
KeepAliveThread* active = nullptr;

}  // namespace

KeepAliveThread::KeepAliveThread() {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    std::cerr << "thread constructor failed: " << e.what() << std::endl;
    exit_now(1);
  }
  {
    const std::lock_guard lock(active_lock);
    active = this;
  }
  while (!started_.load()) sleep_ms(POLL_MS);
}

KeepAliveThread::~KeepAliveThread() {
  const std::lock_guard lock(active_lock);
  stop_locked();
}

void KeepAliveThread::stop_locked() {
  if (active == this) active = nullptr;
  done_.store(true);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void KeepAliveThread::stop_active() {
  const std::lock_guard lock(active_lock);
  if (active != nullptr) active->stop_locked();
}

bool KeepAliveThread::running() {
  const std::lock_guard lock(active_lock);
  return active != nullptr;
}

void KeepAliveThread::run() {
  started_.store(true);
  int polls = 0;
  while (!done_.load()) {
    sleep_ms(POLL_MS);
    if (done_.load()) break;
    if (++polls == POLLS_PER_LINE) {
      const std::lock_guard lock(output_lock);
      std::cout << std::endl;
      polls = 0;
    }
  }
}

}  // namespace engine
