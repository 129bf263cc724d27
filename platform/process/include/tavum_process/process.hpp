// Child processes for engines: a program started with no shell and no arguments, in a working folder,
// with its standard input, output and error on pipes, in a process group of its own, and killed with
// the application.
//
//   auto spawned = tavum::process::spawn("/usr/games/gpsusi", "/usr/games");
//   if (!spawned) { /* spawned.error(): the step that failed and its errno */ }
//   write(spawned->stdin_pipe.get(), "usi\n", 4);
//   spawned->child.kill();            // SIGKILL to the whole group
//   spawned->child.wait();            // reaps; dropping the child does both
//
// Tests and benchmarks that start another program (the application itself, a checking tool) give
// its arguments and, where it must not see theirs, its whole environment:
//
//   auto served = tavum::process::spawn({.program = tavum, .arguments = {"--serve"},
//                                        .environment = std::vector<std::string>{"HOME=/tmp/x"}});
//   std::string output = tavum::process::read_to_end(served->stdout_pipe);
//
// How the application's death reaches its children: every fork happens on one long-lived launcher
// thread, and each child asks for SIGKILL when its parent thread ends (PR_SET_PDEATHSIG), so the
// signal comes when the application ends, however it ends; a child whose parent is already gone by
// then ends itself at once. A failed exec is reported to `spawn` through a close-on-exec status pipe,
// so `spawn` knows before it returns whether the program runs. SIGPIPE is ignored process-wide from
// the first spawn on, so writing to an engine that has exited fails with EPIPE instead of killing the
// application. A child is always reaped: by `wait`, by a `try_wait` that sees it ended, or when its
// handle is dropped.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_process/unique_fd.hpp"

namespace tavum::process {

// How a process ended: its exit code, or the signal that killed it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

class ChildProcess {
 public:
  ChildProcess(pid_t pid, UniqueFd pidfd);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills the process group and reaps the child when it has not been reaped yet.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Becomes readable once the process has ended (poll it, or hand it to an event loop).
  int pidfd() const { return pidfd_.get(); }
  bool reaped() const { return status_.has_value(); }

  // The exit status when the process has ended (reaping it), without waiting.
  std::optional<ExitStatus> try_wait();
  // Waits for the process to end and reaps it.
  ExitStatus wait();
  // SIGKILL to the child's process group; nothing once the child is reaped.
  void kill();

 private:
  void release();

  pid_t pid_ = -1;
  UniqueFd pidfd_;
  std::optional<ExitStatus> status_;
};

struct SpawnedProcess {
  ChildProcess child;
  UniqueFd stdin_pipe;   // write end, to the child's standard input
  UniqueFd stdout_pipe;  // read end, from the child's standard output
  UniqueFd stderr_pipe;  // read end, from the child's standard error
};

struct SpawnError {
  std::string_view step;  // "pipe2", "fork", "pidfd_open", "chdir", "execv"
  int error_number = 0;
  friend bool operator==(const SpawnError&, const SpawnError&) = default;
};

// What to start. The program is made absolute against the current folder first; argv is the program
// followed by `arguments`.
struct SpawnCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments = {};
  // The current folder when empty.
  std::filesystem::path working_directory = {};
  // "NAME=value" entries, the child's whole environment; the application's own when absent.
  std::optional<std::vector<std::string>> environment = std::nullopt;
};

// Starts the command. All descriptors returned are close-on-exec.
std::expected<SpawnedProcess, SpawnError> spawn(const SpawnCommand& command);

// An engine: `program` with no arguments and the application's environment, in `working_directory`.
std::expected<SpawnedProcess, SpawnError> spawn(const std::filesystem::path& program,
                                               const std::filesystem::path& working_directory);

// Everything `fd` gives up to its end (or its first error).
std::string read_to_end(const UniqueFd& fd);

// SIGKILL to the group of every child not yet reaped; for the application's exit.
void kill_all_children();

}  // namespace tavum::process
