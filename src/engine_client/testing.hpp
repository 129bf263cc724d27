// Test support for the engine client: a runtime to run the client's tasks on, and waits for the
// events the client causes outside (a process ending, a log record appearing), each bounded only so
// that a broken run fails instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/process/testing/fake_engine_folder.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::usi::testing {

using process::testing::FakeEngineFolder;
using process::testing::wait_for_exit_of;

// A fake engine answers at once; this long only keeps a broken run from hanging.
inline constexpr std::chrono::seconds kPatient{20};

// Runs a task of the client to its end on `runtime` from the test's thread; a task that does not
// end within `bound` ends the test run instead of hanging it.
template <class T>
T run(async::Runtime& runtime, async::Task<T> task, async::Duration bound = 3 * kPatient) {
  auto result = runtime.block_on(std::move(task), runtime.clock().after(bound));
  if (!result) {
    ADD_FAILURE() << "the task did not finish";
    std::abort();
  }
  return std::move(*result);
}

// Waits until a record at `level` containing `fragment` has been logged.
inline bool wait_for_log(const log::ScopedLogCapture& capture, log::Level level, std::string_view fragment) {
  const auto give_up = std::chrono::steady_clock::now() + kPatient;
  while (!capture.contains(level, fragment)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Whether a child of this process has ended without being reaped.
inline bool has_zombie_child() {
  siginfo_t info{};
  if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;  // no child at all
  return info.si_pid != 0;
}

}  // namespace tavum::shogi::usi::testing
