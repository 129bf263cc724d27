#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/close_range.h>

#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tavum_process/process.hpp"

namespace tavum::process {
namespace {

// What a child reports through the status pipe when it cannot run the program.
struct ChildFailure {
  int step = 0;  // index into kChildSteps
  int error_number = 0;
};
constexpr std::string_view kChildSteps[] = {"dup", "chdir", "execv"};
enum ChildStep : int { kDup = 0, kChdir = 1, kExecv = 2 };

// Everything the child needs, prepared before the fork: after it, the child may only make
// async-signal-safe calls, so nothing is allocated there.
struct ChildSetup {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const char* working_directory = nullptr;
  pid_t parent = 0;
  int stdin_read = -1;
  int stdout_write = -1;
  int stderr_write = -1;
  int status_write = -1;
};

[[noreturn]] void fail_in_child(const ChildSetup& setup, ChildStep step) {
  const ChildFailure failure{step, errno};
  // Nobody can be told if this write fails; the exit code is all that is left.
  [[maybe_unused]] const ssize_t written = ::write(setup.status_write, &failure, sizeof failure);
  ::_exit(127);
}

[[noreturn]] void run_child(const ChildSetup& setup) {
  // A group of its own, so that killing the engine kills whatever it started too.
  ::setpgid(0, 0);
  // The signal comes when the launcher thread ends, which is when the application ends. A parent
  // that died before this call would never send it: then the child ends at once.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != setup.parent) ::_exit(127);
  // Ignored signals and the signal mask survive exec; the engine gets the defaults.
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, nullptr);
  // Copies above 2 first, so that a pipe end that happens to be 0, 1 or 2 is not overwritten early.
  const int in = ::fcntl(setup.stdin_read, F_DUPFD_CLOEXEC, 3);
  const int out = ::fcntl(setup.stdout_write, F_DUPFD_CLOEXEC, 3);
  const int err = ::fcntl(setup.stderr_write, F_DUPFD_CLOEXEC, 3);
  if (in < 0 || out < 0 || err < 0) fail_in_child(setup, kDup);
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) fail_in_child(setup, kDup);
  // Descriptors some library opened without close-on-exec must not leak into the engine.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (setup.working_directory[0] != '\0' && ::chdir(setup.working_directory) != 0) fail_in_child(setup, kChdir);
  ::execve(setup.program, setup.argv, setup.envp);
  fail_in_child(setup, kExecv);
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

std::expected<Pipe, SpawnError> make_pipe() {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(SpawnError{"pipe2", errno});
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

struct SpawnRequest {
  std::string program;
  std::vector<std::string> arguments;
  std::string working_directory;
  std::optional<std::vector<std::string>> environment;
};

// The pointers execve takes, into `texts`, ending with the null pointer.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

using SpawnResult = std::expected<SpawnedProcess, SpawnError>;

SpawnResult spawn_now(SpawnRequest& request) {
  auto input = make_pipe();
  if (!input) return std::unexpected(input.error());
  auto output = make_pipe();
  if (!output) return std::unexpected(output.error());
  auto error = make_pipe();
  if (!error) return std::unexpected(error.error());
  auto status = make_pipe();
  if (!status) return std::unexpected(status.error());

  std::vector<std::string> argument_texts{request.program};
  argument_texts.insert(argument_texts.end(), request.arguments.begin(), request.arguments.end());
  const std::vector<char*> argv = pointers_to(argument_texts);
  std::vector<char*> own_environment;
  if (request.environment) own_environment = pointers_to(*request.environment);
  const ChildSetup setup{request.program.c_str(),
                         argv.data(),
                         request.environment ? own_environment.data() : environ,
                         request.working_directory.c_str(),
                         ::getpid(),
                         input->read.get(),
                         output->write.get(),
                         error->write.get(),
                         status->write.get()};
  const pid_t pid = ::fork();
  if (pid < 0) return std::unexpected(SpawnError{"fork", errno});
  if (pid == 0) run_child(setup);

  input->read.reset();
  output->write.reset();
  error->write.reset();
  status->write.reset();
  // The status pipe closes on a successful exec, so end of file here means the program runs.
  ChildFailure failure;
  ssize_t got = 0;
  do {
    got = ::read(status->read.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got != 0) {
    int ignored = 0;
    while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof failure)) return std::unexpected(SpawnError{"execv", EIO});
    return std::unexpected(SpawnError{kChildSteps[failure.step], failure.error_number});
  }
  UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!pidfd) {
    const int error_number = errno;
    ChildProcess doomed(pid, UniqueFd());  // killed and reaped at the end of this scope
    return std::unexpected(SpawnError{"pidfd_open", error_number});
  }
  return SpawnedProcess{ChildProcess(pid, std::move(pidfd)), std::move(input->write), std::move(output->read),
                        std::move(error->read)};
}

// The one thread every fork happens on. It lives as long as the application, because each child's
// death signal is tied to the thread that forked it.
class Launcher {
 public:
  SpawnResult spawn(SpawnRequest request) {
    Job job{std::move(request), {}};
    auto result = job.promise.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(&job);
    }
    wake_.notify_one();
    return result.get();
  }

  static Launcher& instance() {
    // Never destroyed: the thread must outlive every static destructor that could still spawn.
    static Launcher* launcher = new Launcher();
    return *launcher;
  }

 private:
  struct Job {
    SpawnRequest request;
    std::promise<SpawnResult> promise;
  };

  Launcher() {
    // Writing to an engine that has gone must fail with EPIPE, not end the application.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    // At a normal exit the death signal reaches every child, but not what a child started itself:
    // its whole group is killed too.
    std::atexit(kill_all_children);
    std::thread([this] { run(); }).detach();
  }

  [[noreturn]] void run() {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !jobs_.empty(); });
        job = jobs_.front();
        jobs_.pop_front();
      }
      job->promise.set_value(spawn_now(job->request));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;
};

}  // namespace

std::expected<SpawnedProcess, SpawnError> spawn(const SpawnCommand& command) {
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(command.program, ignored);
  if (absolute.empty()) absolute = command.program;
  return Launcher::instance().spawn(
      SpawnRequest{absolute.native(), command.arguments, command.working_directory.native(), command.environment});
}

std::expected<SpawnedProcess, SpawnError> spawn(const std::filesystem::path& program,
                                               const std::filesystem::path& working_directory) {
  return spawn(SpawnCommand{.program = program, .working_directory = working_directory});
}

std::string read_to_end(const UniqueFd& fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace tavum::process
