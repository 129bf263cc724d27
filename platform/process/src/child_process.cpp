#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

#include "live_children.hpp"
#include "tavum_process/process.hpp"

namespace tavum::process {
namespace internal {

LiveChildren& live_children() {
  static LiveChildren* children = new LiveChildren();
  return *children;
}

}  // namespace internal

namespace {

ExitStatus exit_status_of(int status) {
  if (WIFEXITED(status)) return ExitStatus{WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) return ExitStatus{std::nullopt, WTERMSIG(status)};
  return ExitStatus{};
}

// Waits (or only looks, with `no_hang`) for the child to end without reaping it. True once it ended,
// and also when it is no longer ours to wait for.
bool has_ended(pid_t pid, bool no_hang) {
  siginfo_t info{};
  int result = 0;
  do {
    result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (no_hang ? WNOHANG : 0));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return true;  // ECHILD: someone else reaped it
  return info.si_pid != 0;
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {
  auto& live = internal::live_children();
  std::lock_guard lock(live.mutex);
  live.pids.insert(pid_);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::move(other.pidfd_)), status_(std::move(other.status_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::move(other.pidfd_);
    status_ = std::move(other.status_);
  }
  return *this;
}

ChildProcess::~ChildProcess() { release(); }

void ChildProcess::release() {
  if (pid_ <= 0 || status_) return;
  kill();
  wait();
}

std::optional<ExitStatus> ChildProcess::try_wait() {
  if (status_ || pid_ <= 0) return status_;
  if (!has_ended(pid_, true)) return std::nullopt;
  return wait();
}

ExitStatus ChildProcess::wait() {
  if (status_ || pid_ <= 0) return status_.value_or(ExitStatus{});
  has_ended(pid_, false);
  auto& live = internal::live_children();
  std::lock_guard lock(live.mutex);
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = ::waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  status_ = reaped == pid_ ? exit_status_of(status) : ExitStatus{};
  live.pids.erase(pid_);
  return *status_;
}

void ChildProcess::kill() {
  if (status_ || pid_ <= 0) return;
  // The group takes along whatever the engine started itself; the child alone if the group is gone.
  if (::kill(-pid_, SIGKILL) != 0) ::kill(pid_, SIGKILL);
}

void kill_all_children() {
  auto& live = internal::live_children();
  std::lock_guard lock(live.mutex);
  for (pid_t pid : live.pids) ::kill(-pid, SIGKILL);
}

}  // namespace tavum::process
