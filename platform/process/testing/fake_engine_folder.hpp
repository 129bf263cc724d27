// A folder for one run of the scripted fake engine: a link named "engine" to the fake engine program
// and the script it plays. The folder is removed with the object.
//
//   FakeEngineFolder folder("expect usi\nsend id name Fake\nsend usiok\n");
//   launch(folder.engine());            // runs in folder.path(), reads its script there
//   folder.received();                  // every line the engine read
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_testing/temp_folder.hpp"

namespace tavum::process::testing {

class FakeEngineFolder {
 public:
  explicit FakeEngineFolder(std::string_view script, std::filesystem::path program = TAVUM_FAKE_ENGINE) {
    folder_.link("engine", program);
    folder_.file("script.txt", script);
  }

  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path engine() const { return folder_ / "engine"; }

  // The lines the engine has read so far.
  std::vector<std::string> received() const {
    std::vector<std::string> lines;
    std::ifstream file(folder_ / "received.txt");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  // The process id a "pidfile" or "fork-sleeper" command wrote, once the file is complete.
  std::optional<pid_t> pid_in(std::string_view name) const {
    std::ifstream file(folder_ / name);
    long pid = 0;
    if (!(file >> pid) || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
  }

 private:
  tavum::testing::TempFolder folder_{"fake-engine"};
};

// Waits until the process (any process, not only a child) has ended; false if it still runs after
// `bound`, which only keeps a broken test from hanging.
inline bool wait_for_exit_of(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return errno == ESRCH;
  pollfd entry{pidfd, POLLIN, 0};
  const int ready = ::poll(&entry, 1, static_cast<int>(bound.count()));
  ::close(pidfd);
  return ready == 1;
}

}  // namespace tavum::process::testing
