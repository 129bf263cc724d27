/*
 * Runs real child processes to check how they are started, fed, read, killed and reaped. Most
 * tests write a script for the fake engine into a folder, spawn the engine there, and compare its
 * pipes and exit status with what the script dictates. The tests share the process's working
 * folder, environment and set of live children, so they can't overlap within one process, and a
 * child left behind by one would disturb another.
 */
#include "tavum_process/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fake_engine_folder.hpp"

namespace tavum::process {
namespace {
namespace process_test {

using testing::FakeEngineFolder;
using testing::wait_for_exit_of;

// A partial write counts as a failure; the assertion ends only this helper, and the calling test
// goes on.
void write_text(const UniqueFd& fd, std::string_view text) {
  ASSERT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Reads one byte at a time so that nothing after the line feed is taken from the pipe and a later
// read_to_end still gets it. End of file or an error also ends the line, so an empty result can
// mean either.
std::string read_line(const UniqueFd& fd) {
  std::string line;
  char c = 0;
  while (::read(fd.get(), &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// Whether `pid` is a child of this process that nobody has reaped.
bool is_unreaped_child(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves an ended child reapable, and WNOHANG makes a running one succeed too; only a
  // process that is no longer our child gives -1.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(SpawnTest, RunsTheProgramOnItsPipesInItsFolder) {
  FakeEngineFolder folder("describe\nexpect hello\nsend world\nstderr oops\nexit 7\n");
  auto spawned = spawn(folder.engine(), folder.path());
  ASSERT_TRUE(spawned.has_value()) << spawned.error().step << " " << spawned.error().error_number;
  // No arguments: argv[0] is the program's absolute path, and the program runs in its folder.
  EXPECT_EQ(read_line(spawned->stdout_pipe),
            "argc=1 argv0=" + folder.engine().string() + " cwd=" + folder.path().string());
  write_text(spawned->stdin_pipe, "hello\n");
  // This returns only when the last write end closes: spawn has already closed the parent's copy,
  // so the engine's exit ends the stream.
  EXPECT_EQ(read_to_end(spawned->stdout_pipe), "world\n");
  EXPECT_EQ(read_to_end(spawned->stderr_pipe), "oops\n");
  EXPECT_EQ(spawned->child.wait(), (ExitStatus{7, std::nullopt}));
  EXPECT_TRUE(spawned->child.reaped());
  EXPECT_EQ(folder.received(), (std::vector<std::string>{"hello"}));
}

// A test or benchmark starts another program with its arguments, and with an environment of its own
// or the application's.
TEST(SpawnTest, ArgumentsAndEnvironmentReachTheProgram) {
  ASSERT_EQ(::setenv("TAVUM_SPAWN_INHERITED", "inherited", 1), 0);
  // An absent environment passes on the application's own, while an empty vector yields an
  // environment with no entries. The shell prints "-" for a variable that is unset, so the third
  // case gives "two words|-|-".
  const struct {
    std::optional<std::vector<std::string>> environment;
    std::string_view output;
  } cases[] = {
      {std::nullopt, "two words|inherited|-"},
      {std::vector<std::string>{"TAVUM_SPAWN_OWN=own"}, "two words|-|own"},
      {std::vector<std::string>{}, "two words|-|-"},
  };
  for (const auto& c : cases) {
    // After -c and the script, "sh" becomes $0 and "two words" becomes $1, which shows that the
    // space doesn't split the argument.
    auto spawned = spawn({.program = "/bin/sh",
                          .arguments = {"-c", R"(printf '%s|%s|%s' "$1" "${TAVUM_SPAWN_INHERITED:--}" "${TAVUM_SPAWN_OWN:--}")",
                                        "sh", "two words"},
                          .environment = c.environment});
    ASSERT_TRUE(spawned.has_value()) << spawned.error().step;
    EXPECT_EQ(read_to_end(spawned->stdout_pipe), c.output);
    EXPECT_EQ(spawned->child.wait(), (ExitStatus{0, std::nullopt}));
  }
  ::unsetenv("TAVUM_SPAWN_INHERITED");
}

TEST(SpawnTest, RelativeProgramPathIsMadeAbsoluteBeforeTheFolderChanges) {
  FakeEngineFolder folder("describe\n");
  const auto previous = std::filesystem::current_path();
  // From the parent folder the program is "<folder name>/engine"; resolved after the child's
  // chdir, that would look for a second folder of that name inside the first. The old folder is
  // restored before the assertions, so a failure can't leave later tests elsewhere.
  std::filesystem::current_path(folder.path().parent_path());
  auto spawned = spawn(folder.path().filename() / "engine", folder.path());
  std::filesystem::current_path(previous);
  ASSERT_TRUE(spawned.has_value());
  EXPECT_EQ(read_line(spawned->stdout_pipe),
            "argc=1 argv0=" + folder.engine().string() + " cwd=" + folder.path().string());
}

TEST(SpawnTest, ExecFailuresAreReportedBeforeSpawnReturns) {
  FakeEngineFolder folder("");
  const auto not_executable = folder.path() / "script.txt";
  struct Case {
    std::filesystem::path program;
    std::filesystem::path folder;
    SpawnError error;
  };
  // The child changes folder before it execs, so the last case reports "chdir" although its
  // program is runnable.
  const Case cases[] = {
      {folder.path(), folder.path(), {"execv", EACCES}},
      {folder.path() / "missing", folder.path(), {"execv", ENOENT}},
      {not_executable, folder.path(), {"execv", EACCES}},
      {folder.engine(), folder.path() / "missing", {"chdir", ENOENT}},
  };
  for (const Case& c : cases) {
    auto spawned = spawn(c.program, c.folder);
    ASSERT_FALSE(spawned.has_value()) << c.program;
    EXPECT_EQ(spawned.error(), c.error) << c.program;
  }
  // The failed children were reaped: none is left waiting.
  siginfo_t info{};
  // With P_ALL this fails with ECHILD only when the process has no children at all, running or
  // ended.
  EXPECT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(SpawnTest, NoDescriptorOfTheApplicationLeaksIntoTheChild) {
  UniqueFd inheritable(::open("/dev/null", O_RDONLY));  // deliberately without O_CLOEXEC
  ASSERT_TRUE(inheritable);
  FakeEngineFolder folder("fds\n");
  auto spawned = spawn(folder.engine(), folder.path());
  ASSERT_TRUE(spawned.has_value());
  EXPECT_EQ(read_line(spawned->stdout_pipe), "fds=0,1,2");
}

TEST(SpawnTest, WritingToAnEndedChildFailsInsteadOfKillingTheApplication) {
  FakeEngineFolder folder("exit 0\n");
  auto spawned = spawn(folder.engine(), folder.path());
  ASSERT_TRUE(spawned.has_value());
  // Once the child is reaped, no read end of its input pipe is left; before that, the write could
  // still succeed into the pipe's buffer.
  spawned->child.wait();
  errno = 0;
  EXPECT_EQ(::write(spawned->stdin_pipe.get(), "usi\n", 4), -1);
  EXPECT_EQ(errno, EPIPE);
}

TEST(ChildProcessTest, KillEndsTheWholeGroupAndDroppingReaps) {
  // The sleeper is forked before "started" is sent, so reading that line proves it exists. It
  // inherits the engine's process group but not its parent-death signal, so the group kill is what
  // must reach it.
  FakeEngineFolder folder("fork-sleeper sleeper\nsend started\nhang\n");
  pid_t pid = 0;
  {
    auto spawned = spawn(folder.engine(), folder.path());
    ASSERT_TRUE(spawned.has_value());
    pid = spawned->child.pid();
    ASSERT_EQ(read_line(spawned->stdout_pipe), "started");
    EXPECT_EQ(spawned->child.try_wait(), std::nullopt);
    EXPECT_TRUE(is_unreaped_child(pid));
  }  // dropped while running
  EXPECT_FALSE(is_unreaped_child(pid));
  const auto sleeper = folder.pid_in("sleeper");
  ASSERT_TRUE(sleeper.has_value());
  EXPECT_TRUE(wait_for_exit_of(*sleeper)) << "the engine's own child survived";
}

TEST(ChildProcessTest, TryWaitReapsAnEndedChild) {
  FakeEngineFolder folder("exit 3\n");
  auto spawned = spawn(folder.engine(), folder.path());
  ASSERT_TRUE(spawned.has_value());
  // try_wait only looks, so calling it straight after spawn could find the engine still running;
  // the poll allows it 20 seconds to end.
  pollfd entry{spawned->child.pidfd(), POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 20'000), 1);  // the pidfd tells when the process has ended
  EXPECT_EQ(spawned->child.try_wait(), (ExitStatus{3, std::nullopt}));
  EXPECT_FALSE(is_unreaped_child(spawned->child.pid()));
  spawned->child.kill();  // nothing to kill any more; never a signal to a reused process id
  EXPECT_EQ(spawned->child.wait(), (ExitStatus{3, std::nullopt}));
}

TEST(ChildProcessTest, KilledChildReportsTheSignal) {
  FakeEngineFolder folder("hang\n");
  auto spawned = spawn(folder.engine(), folder.path());
  ASSERT_TRUE(spawned.has_value());
  // The group already exists here, because the child creates it before exec and spawn returns only
  // after exec.
  spawned->child.kill();
  EXPECT_EQ(spawned->child.wait(), (ExitStatus{std::nullopt, SIGKILL}));
}

TEST(ChildProcessTest, KillAllChildrenEndsEveryLiveChild) {
  FakeEngineFolder first("hang\n");
  FakeEngineFolder second("hang\n");
  auto a = spawn(first.engine(), first.path());
  auto b = spawn(second.engine(), second.path());
  ASSERT_TRUE(a.has_value() && b.has_value());
  // This sends signals without reaping, so both handles can still collect their status.
  kill_all_children();
  EXPECT_EQ(a->child.wait().signal, SIGKILL);
  EXPECT_EQ(b->child.wait().signal, SIGKILL);
}

TEST(ChildProcessTest, ChildDiesWithItsKilledParent) {
  FakeEngineFolder folder("send alive\nhang\n");
  // The helper spawns the engine and prints its process id.
  auto helper = spawn({.program = TAVUM_SPAWN_PARENT, .arguments = {folder.engine().string(), folder.path().string()}});
  ASSERT_TRUE(helper.has_value()) << helper.error().step;
  const std::string pid_text = read_line(helper->stdout_pipe);
  ASSERT_FALSE(pid_text.empty());
  const auto engine = static_cast<pid_t>(std::stol(pid_text));

  // SIGKILL gives the helper no chance to run exit handlers, and its group doesn't include an
  // engine that spawn put in a group of its own. That leaves the parent-death signal to end the
  // engine.
  helper->child.kill();
  EXPECT_EQ(helper->child.wait().signal, std::optional<int>(SIGKILL));
  EXPECT_TRUE(wait_for_exit_of(engine)) << "the engine outlived its parent";
}

}  // namespace process_test
}  // namespace
}  // namespace tavum::process
