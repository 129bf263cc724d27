// Runs the TavumEngine program as a child process for the tests: a temporary program folder holding the
// program (hard-linked, or copied where a link is not possible) and whatever files a test puts there,
// the input lines written to its standard input, and its standard output, standard error and exit code
// collected under a time-out.
//
//   EngineFolder folder;                                   // <temporary folder>/TavumEngine
//   folder.write("startup_info.txt", "hello\n");
//   EngineRun run = folder.run("usi\nquit\n");
//   EXPECT_EQ(run.exit_code, 0);
//   EXPECT_THAT(run.out, HasSubstr("usiok"));
//
// The program under test is the build's TavumEngine (TAVUM_ENGINE_PROGRAM); the folder holds the build's
// material network as eval/nn.bin (TAVUM_TEST_NETWORK), and runs keep their network private unless
// RunOptions::shared_network asks for the shared section.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_folder.hpp"

#ifndef TAVUM_ENGINE_PROGRAM
#error "the engine process tests need TAVUM_ENGINE_PROGRAM, the path of the built program"
#endif
#ifndef TAVUM_TEST_NETWORK
#error "the engine process tests need TAVUM_TEST_NETWORK, the path of the tests' (material) network"
#endif

namespace engine::testing {

struct EngineRun {
  std::string out;
  std::string err;
  int exit_code = -1;  // 128 + the signal when a signal ended it
  bool timed_out = false;
};

struct RunOptions {
  std::filesystem::path working_directory;  // empty: the program folder
  std::vector<std::string> arguments;       // after argument 0
  // Only ends a hung run: sanitizer builds on a loaded two-core machine need well over 20 s for some runs.
  std::chrono::milliseconds time_out{90000};
  // The path the program is started by (argument 0); empty: the program's full path.
  std::string argument0;
  // Whether the network may go into the shared section (the tests' runs keep theirs private by default,
  // so runs in parallel never meet in one section).
  bool shared_network = false;
  // Further variables of the program's environment.
  std::vector<std::pair<std::string, std::string>> environment;
};

// The options of a run in another working directory.
inline RunOptions working_in(const std::filesystem::path& folder) {
  RunOptions options;
  options.working_directory = folder;
  return options;
}


// A started child with the parent's ends of its three standard streams.
struct ChildProcess {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

// Starts `program` with the run's arguments, folder and environment.
inline ChildProcess start_child(const std::filesystem::path& program, const RunOptions& options) {
  // A child that ends before reading all its input must not take the test down with a SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  const std::string argument0 = options.argument0.empty() ? program.string() : options.argument0;
  std::vector<std::string> args{argument0};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string path = program.string();
  const std::string cwd = options.working_directory.empty() ? program.parent_path().string()
                                                            : options.working_directory.string();

  // The environment is made before the fork: between fork and exec a child of a threaded test may only
  // make async-signal-safe calls.
  std::vector<std::string> environment;
  const auto overridden = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "TAVUM_ENGINE_NO_SHARED_NETWORK") return true;
    for (const auto& [n, v] : options.environment)
      if (n == name) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!overridden(*e)) environment.emplace_back(*e);
  if (!options.shared_network) environment.emplace_back("TAVUM_ENGINE_NO_SHARED_NETWORK=1");
  for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  return {pid, in_pipe[1], out_pipe[0], err_pipe[0]};
}

// Starts `program` with `input` on its standard input (closed after the last byte, which the engine reads
// as the end of input) and waits for it to end or for the time-out, after which it is killed.
inline EngineRun run_process(const std::filesystem::path& program, std::string_view input, const RunOptions& options) {
  const ChildProcess child = start_child(program, options);
  const pid_t pid = child.pid;
  // The engine may answer before it has read everything; write in steps between the reads.
  fcntl(child.in, F_SETFL, O_NONBLOCK);

  EngineRun run;
  const auto deadline = std::chrono::steady_clock::now() + options.time_out;
  std::string_view pending = input;
  int in_fd = child.in;
  if (pending.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = child.out, err_fd = child.err;
  while (out_fd >= 0 || err_fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    nfds_t count = 0;
    if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
    if (poll(fds, count, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t n = ::write(in_fd, pending.data(), pending.size());
        if (n > 0) pending.remove_prefix(static_cast<size_t>(n));
        if (n < 0 && errno != EAGAIN && errno != EINTR) pending = {};
        if (pending.empty()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (fds[i].fd == out_fd ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return run;
}

// A temporary folder that holds a hard link to (or a copy of) the engine program; removed with the object.
class EngineFolder : public TempFolder {
 public:
  // `network` as eval/nn.bin: the tests' material network unless a test names another.
  explicit EngineFolder(const std::filesystem::path& network = TAVUM_TEST_NETWORK) {
    link_or_copy(TAVUM_ENGINE_PROGRAM, program());
    std::filesystem::create_directories(path() / "eval");
    link_or_copy(network, path() / "eval" / "nn.bin");
  }

  std::filesystem::path program() const { return path() / "TavumEngine"; }

  EngineRun run(std::string_view input, const RunOptions& options = {}) const {
    return run_process(program(), input, options);
  }

  // What every "isready" prints about the book while the folder holds none: the default book file is
  // read, found missing, and tried again at the next "isready".
  std::string missing_book() const {
    const std::string file = (path() / "book" / "standard_book.db").string();
    return "info string read book file : " + file + "\ninfo string Error! : can't read file : " + file + "\n";
  }

 private:
  static void link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code linked;
    std::filesystem::create_hard_link(from, to, linked);
    if (linked) std::filesystem::copy_file(from, to);
  }
};

// A program run driven line by line, for the commands whose effect depends on when they arrive ("stop"
// during "go infinite", "ponderhit" during "go ponder"). The child is killed if the session ends first.
//
//   EngineSession session(folder.program());
//   session.send("go infinite");
//   EXPECT_TRUE(session.wait_for("info depth", 5s));
//   EXPECT_FALSE(session.wait_for("bestmove", 200ms));
//   session.send("stop");
//   EXPECT_TRUE(session.wait_for("bestmove", 5s));
//   EXPECT_EQ(session.finish(5s), 0);
class EngineSession {
 public:
  explicit EngineSession(const std::filesystem::path& program, const RunOptions& options = {})
      : child_(start_child(program, options)) {}
  ~EngineSession() {
    if (child_.pid > 0) {
      kill(child_.pid, SIGKILL);
      waitpid(child_.pid, nullptr, 0);
    }
    for (const int fd : {child_.in, child_.out, child_.err})
      if (fd >= 0) close(fd);
  }
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  void send(std::string_view line) {
    const std::string text = std::string(line) + "\n";
    std::string_view left = text;
    while (!left.empty() && child_.in >= 0) {
      const ssize_t n = ::write(child_.in, left.data(), left.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      left.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Reads standard output until `text` appears after the end of the last text found, or the time-out.
  bool wait_for(std::string_view text, std::chrono::milliseconds time_out) {
    const auto deadline = std::chrono::steady_clock::now() + time_out;
    for (;;) {
      const size_t at = out_.find(text, searched_from_);
      if (at != std::string::npos) {
        searched_from_ = at + text.size();
        return true;
      }
      if (!read_some(deadline)) return false;
    }
  }

  // Closes the input (the engine reads the end of input as "quit") and waits for the end; the exit code,
  // or -1 when the program did not end in time (it is killed then).
  int finish(std::chrono::milliseconds time_out) {
    if (child_.in >= 0) close(child_.in);
    child_.in = -1;
    const auto deadline = std::chrono::steady_clock::now() + time_out;
    while (read_some(deadline)) {
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    int status = 0;
    waitpid(child_.pid, &status, 0);
    child_.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }

  // Later waits look only at the output after this point, which is returned.
  size_t mark() { return searched_from_ = out_.size(); }

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Waits for output until the deadline; false at the deadline or when both streams have ended.
  bool read_some(std::chrono::steady_clock::time_point deadline) {
    if (child_.out < 0 && child_.err < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2];
    nfds_t count = 0;
    if (child_.out >= 0) fds[count++] = {child_.out, POLLIN, 0};
    if (child_.err >= 0) fds[count++] = {child_.err, POLLIN, 0};
    const int ready = poll(fds, count, static_cast<int>(left.count()));
    if (ready == 0) return false;
    if (ready < 0) return errno == EINTR;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      const bool is_out = fds[i].fd == child_.out;
      if (n > 0) {
        (is_out ? out_ : err_).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        (is_out ? child_.out : child_.err) = -1;
      }
    }
    return true;
  }

  ChildProcess child_;
  std::string out_;
  std::string err_;
  size_t searched_from_ = 0;
};

// The output without the empty lines that keep a long "isready" alive (one every 5 s; a slow build or a
// busy machine can take that long to hash and share 192 MB).
inline std::string without_keep_alive(std::string out) {
  for (size_t at; (at = out.find("\n\n")) != std::string::npos;) out.erase(at, 1);
  if (out.starts_with('\n')) out.erase(0, 1);
  return out;
}

}  // namespace engine::testing
