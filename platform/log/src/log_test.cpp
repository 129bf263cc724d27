#include "tavum_log/log.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "log_test_support.hpp"
#include "tavum_log/fatal.hpp"

namespace tavum::log {
namespace {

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

}  // namespace
}  // namespace tavum::log

template <>
struct fmt::formatter<tavum::log::Expensive> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(const tavum::log::Expensive&, Context& context) const {
    ++tavum::log::Expensive::formatted;
    return fmt::format_to(context.out(), "expensive");
  }
};

namespace tavum::log {
namespace {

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

}  // namespace
}  // namespace tavum::log
