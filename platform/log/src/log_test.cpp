#include "tavum_log/log.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "log_test_support.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_log/outside_text.hpp"
#include "log_file.hpp"

namespace tavum::log {
namespace {
namespace log_test {

TEST(Log, LevelNamesReadInEitherCase) {
  EXPECT_EQ(level_from_name("WARN"), Level::Warn);
  EXPECT_EQ(level_from_name("trace"), Level::Trace);
  EXPECT_EQ(level_from_name("verbose"), std::nullopt);
}

TEST(Log, CaptureSeesRecordsBelowTheLevelAndOnlyItsOwn) {
  set_level(Level::Error);
  ScopedLogCapture outer;
  warn("tavum_lib::test", "outer {}", 1);
  {
    ScopedLogCapture inner;
    debug("tavum_lib::test", "inner {}", 2);
    EXPECT_TRUE(inner.contains(Level::Debug, "inner 2"));
    EXPECT_FALSE(inner.contains(Level::Warn, "outer"));
  }
  ASSERT_EQ(outer.records().size(), 1u);
  EXPECT_EQ(outer.records()[0].target, "tavum_lib::test");
  EXPECT_TRUE(outer.contains(Level::Warn, "outer 1"));
  set_level(Level::Info);
}

TEST(Log, LevelLabelsAndFilterNumbers) {
  struct Row {
    Level level;
    std::string_view label;
    LevelFilter filter;
  };
  for (const Row& row : {Row{Level::Error, "ERROR", LevelFilter::Error}, Row{Level::Warn, "WARN", LevelFilter::Warn},
                         Row{Level::Info, "INFO", LevelFilter::Info}, Row{Level::Debug, "DEBUG", LevelFilter::Debug},
                         Row{Level::Trace, "TRACE", LevelFilter::Trace}}) {
    EXPECT_EQ(level_label(row.level), row.label);
    EXPECT_EQ(filter_of(row.level), row.filter);
  }
}

// The line of the file sink itself, with the time of a fixed clock: UTC date and time in brackets,
// the target, the level in capitals, a space and the message. No fraction of a second.
TEST_F(LogFacility, FileLinesHaveTheExactFormat) {
  const std::filesystem::path path = folder() / "golden.log";
  set_console(Console::None);
  set_time_source(&fixed_time);
  ASSERT_TRUE(open_log_file(path));
  info("tavum_lib", "RunEvent::Exit: shutting down active session");
  error("tavum_lib::shogi::usi", "[pid=42] stdout read error: {}", "broken pipe");
  flush();
  EXPECT_EQ(read_file(path),
            "[2026-12-01][09:05:07][tavum_lib][INFO] RunEvent::Exit: shutting down active session\n"
            "[2026-12-01][09:05:07][tavum_lib::shogi::usi][ERROR] [pid=42] stdout read error: broken pipe\n");
}

TEST_F(LogFacility, TheFileIsAppendedTo) {
  const std::filesystem::path path = folder() / "appended.log";
  { std::ofstream(path) << "earlier line\n"; }
  set_time_source(&fixed_time);
  ASSERT_TRUE(open_log_file(path));
  warn("tavum_lib", "later");
  flush();
  EXPECT_EQ(read_file(path), "earlier line\n[2026-12-01][09:05:07][tavum_lib][WARN] later\n");
}

TEST_F(LogFacility, RecordsOutsideTheLevelOrTheFilterAreDropped) {
  const std::filesystem::path path = folder() / "levels.log";
  set_time_source(&fixed_time);
  ASSERT_TRUE(open_log_file(path));
  set_max_level(LevelFilter::Warn);
  info("tavum_lib", "dropped by the level");
  warn("tavum_lib", "kept");
  set_record_filter([](Level, std::string_view target) { return target != "tavum_lib::noisy"; });
  warn("tavum_lib::noisy", "dropped by the filter");
  set_max_level(LevelFilter::Off);
  error("tavum_lib", "dropped: logging is off");
  flush();
  EXPECT_EQ(read_file(path), "[2026-12-01][09:05:07][tavum_lib][WARN] kept\n");
}

// An argument whose formatting is counted: a dropped record must never reach it.
struct Expensive {
  static inline int formatted = 0;
};

}  // namespace log_test
}  // namespace
}  // namespace tavum::log

template <>
struct fmt::formatter<tavum::log::log_test::Expensive> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(const tavum::log::log_test::Expensive&, Context& context) const {
    ++tavum::log::log_test::Expensive::formatted;
    return fmt::format_to(context.out(), "expensive");
  }
};

namespace tavum::log {
namespace {
namespace log_test {

TEST_F(LogFacility, ADisabledRecordIsNeverFormatted) {
  set_console(Console::None);
  Expensive::formatted = 0;
  set_max_level(LevelFilter::Info);
  debug("tavum_lib", "{}", Expensive{});
  set_max_level(LevelFilter::Trace);
  set_record_filter([](Level level, std::string_view) { return level != Level::Trace; });
  trace("tavum_lib", "{}", Expensive{});
  EXPECT_EQ(Expensive::formatted, 0);
  debug("tavum_lib", "{}", Expensive{});
  EXPECT_EQ(Expensive::formatted, 1);
}

// A broken invariant reaches the log file at Error and standard error once, whatever the console and
// the filters; then the process aborts.
TEST_F(LogFacility, FatalLogsAtErrorReachesStandardErrorAndAborts) {
  struct Row {
    Console console;
    LevelFilter max_level;
    bool in_file;
  };
  int index = 0;
  for (const Row& row : {Row{Console::StandardError, LevelFilter::Info, true}, Row{Console::None, LevelFilter::Info, true},
                         Row{Console::StandardOutput, LevelFilter::Error, true}, Row{Console::None, LevelFilter::Off, false}}) {
    SCOPED_TRACE(index);
    const std::filesystem::path path = folder() / fmt::format("fatal_{}.log", index++);
    EXPECT_DEATH(
        {
          set_console(row.console);
          set_max_level(row.max_level);
          if (!open_log_file(path)) std::_Exit(2);
          fatal("tavum_lib::test", "node {} is not in the record", 7);
        },
        "node 7 is not in the record");
    const std::string logged = read_file(path);
    EXPECT_EQ(logged.find("[tavum_lib::test][ERROR] node 7 is not in the record") != std::string::npos, row.in_file)
        << logged;
  }
}

}  // namespace log_test
}  // namespace
}  // namespace tavum::log

namespace tavum::log {
namespace {
namespace log_test {

// A record that came from outside stays one line, shows its control characters as escapes and its
// broken UTF-8 as U+FFFD; the capture still sees what was sent.
TEST_F(LogFacility, OutsideTextCannotForgeALineOrDriveTheTerminal) {
  struct Row {
    std::string_view sent;
    std::string_view logged;
  };
  const Row rows[] = {
      {"one\n[2026-12-01][09:05:07][tavum_lib][ERROR] forged", "one\\n[2026-12-01][09:05:07][tavum_lib][ERROR] forged"},
      {"back\rover", "back\\rover"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"tab\tdel\x7f", "tab\\tdel\\x7f"},
      {"c1 \xc2\x9b" "31m", "c1 \\u{9b}31m"},
      {"bad \xff\xfe utf-8 \xe3\x81", "bad \xEF\xBF\xBD\xEF\xBF\xBD utf-8 \xEF\xBF\xBD"},
      {"plain 盤翠 \\n stays", "plain 盤翠 \\n stays"},
  };
  const std::filesystem::path path = folder() / "outside.log";
  set_console(Console::None);
  set_time_source(&fixed_time);
  ASSERT_TRUE(open_log_file(path));
  std::string expected;
  ScopedLogCapture capture;
  for (const Row& row : rows) {
    warn("tavum_ui", "[console] {}", row.sent);
    expected += fmt::format("[2026-12-01][09:05:07][tavum_ui][WARN] [console] {}\n", row.logged);
  }
  flush();
  EXPECT_EQ(read_file(path), expected);
  EXPECT_EQ(capture.records().front().message, fmt::format("[console] {}", rows[0].sent));
}

TEST(OutsideText, ACutKeepsWholeCharactersAndWholeEscapes) {
  struct Row {
    std::string_view text;
    std::size_t limit;
    std::string_view expected;
  };
  const Row rows[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef…"},
      {"ab盤翠", 4, "ab…"},
      {"ab\ncd", 3, "ab…"},
      {"ab\ncd", 4, "ab\\n…"},
  };
  for (const Row& row : rows) EXPECT_EQ(outside_text(row.text, row.limit), row.expected) << row.text;
}

// A child forked while another thread holds the log's lock (here one that sets the console's level
// over and over, as the flusher takes the lock every second) can log at once: the fork never copies
// the lock as held. Each child writes a line and ends; one that hangs on the lock is killed at the
// deadline and counted. The other thread allocates nothing, so no child meets a lock of the
// allocator's instead (which the sanitizers' runtime does not hand over at a fork).
TEST_F(LogFacility, AChildForkedWhileAnotherThreadHoldsTheLogCanLog) {
  set_console(Console::None);
  ASSERT_TRUE(open_log_file(folder() / "forks.log"));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    while (!done.load()) set_console_level(Level::Trace);
  });
  int hung = 0;
  for (int child = 0; child < 200; ++child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      info("tavum_lib", "child {}", child);
      std::_Exit(0);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ++hung;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  done = true;
  writer.join();
  EXPECT_EQ(hung, 0);
}

// Only errors and warnings used to be flushed: an Info line must be on disk without a flush and
// without an orderly exit.
TEST_F(LogFacility, AnInfoLineIsOnDiskBeforeAnAbruptExit) {
  const std::filesystem::path path = folder() / "abrupt.log";
  EXPECT_EXIT(
      {
        set_console(Console::None);
        if (!open_log_file(path)) std::_Exit(2);
        info("tavum_lib", "serving at 127.0.0.1:41234");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_NE(read_file(path).find("[INFO] serving at 127.0.0.1:41234"), std::string::npos);
}

// Lines written close together are not flushed one by one; the last of them still reaches the disk
// within a second, with nothing else written after it. The flusher runs on real time, so this waits
// for the line; the bound only ends a hung run, since a loaded machine may run the flusher late.
TEST_F(LogFacility, TheTailOfABurstReachesTheDiskWithinASecond) {
  const std::filesystem::path path = folder() / "burst.log";
  set_console(Console::None);
  ASSERT_TRUE(open_log_file(path));
  for (int i = 0; i < 50; ++i) info("tavum_lib", "burst {}", i);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (read_file(path).find("burst 49") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(read_file(path).find("burst 49"), std::string::npos);
}

// The limit holds while the program runs: the file never passes it, and what was there before the
// last turn is the one old file.
TEST_F(LogFacility, TheLogFileTurnsIntoTheOldFileAtItsLimit) {
  const std::filesystem::path path = folder() / "Tavum.log";
  set_console(Console::None);
  set_time_source(&fixed_time);
  ASSERT_TRUE(open_log_file_limited(path, 200).has_value());
  const std::string one = "[2026-12-01][09:05:07][tavum_lib][INFO] record 0\n";  // 49 bytes
  for (int i = 0; i < 13; ++i) {
    info("tavum_lib", "record {}", i);
    flush();
    EXPECT_LE(std::filesystem::file_size(path), 200u + one.size()) << i;
  }
  // The fifth line takes a file past 200 bytes: 0-4, 5-9 (the old file), then 10-12.
  const std::string old = read_file(old_log_path(path));
  EXPECT_EQ(old.size(), 5 * one.size());
  EXPECT_EQ(old.substr(0, one.size()), "[2026-12-01][09:05:07][tavum_lib][INFO] record 5\n");
  EXPECT_EQ(read_file(path), "[2026-12-01][09:05:07][tavum_lib][INFO] record 10\n"
                             "[2026-12-01][09:05:07][tavum_lib][INFO] record 11\n"
                             "[2026-12-01][09:05:07][tavum_lib][INFO] record 12\n");
}

}  // namespace log_test
}  // namespace
}  // namespace tavum::log
