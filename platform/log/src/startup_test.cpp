/*
 * Tests the start-up of logging from end to end: records go through the real facility into a
 * scratch folder, and the file and the captured standard streams are compared with exact lines.
 * The fixture's fixed clock makes those lines predictable. The settings under test belong to the
 * whole process, so tests rely on the fixture's TearDown to put them back, and restore by hand
 * what it does not cover. The last test needs no facility, as it only computes paths.
 */
#include "tavum_log/startup.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "log_test_support.hpp"

namespace tavum::log {
namespace {
namespace startup_test {

// Builds the expected line for the fixed clock. Its 250 milliseconds do not appear, because the
// log writes whole seconds.
std::string line(std::string_view target, std::string_view level, std::string_view message) {
  return fmt::format("[2026-12-01][09:05:07][{}][{}] {}\n", target, level, message);
}

TEST_F(LogFacility, StartUpWritesTheSameLineToStandardOutputAndTavumLog) {
  ::testing::internal::CaptureStdout();
  // The "logs" folder does not exist yet, so this also has the set-up create it. The file name is
  // left to the default of LogSetup.
  const LogStart start = configure_logging({.log_folder = folder() / "logs", .clock = &fixed_time});
  info("tavum_lib", "RunEvent::Exit: session shut down");
  flush();
  // The capture ends before the assertions, so a failing ASSERT cannot return from the test with
  // standard output still diverted.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(start.file, folder() / "logs" / "Tavum.log");
  EXPECT_EQ(read_file(*start.file), line("tavum_lib", "INFO", "RunEvent::Exit: session shut down"));
  EXPECT_EQ(printed, line("tavum_lib", "INFO", "RunEvent::Exit: session shut down"));
}

// A quiet console: the file keeps every record and standard output shows only errors, unless the
// file cannot be opened, when standard output is all there is.
TEST_F(LogFacility, AQuietConsoleShowsErrorsWhileTheFileKeepsTheRest) {
  struct Case {
    std::filesystem::path folder;
    bool file_opens;
  };
  // A plain file named "logs" takes the folder's place, so no log can be opened beneath it.
  std::filesystem::create_directories(folder() / "blocked");
  { std::ofstream(folder() / "blocked" / "logs") << "a file where the folder should be"; }
  for (const Case& row : {Case{folder() / "logs", true}, Case{folder() / "blocked" / "logs", false}}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both rows ask for a quiet console, but the level is applied only after the file opens. In
    // the blocked row the console stays at Trace and prints both records.
    const LogStart start = configure_logging({.log_folder = row.folder, .clock = &fixed_time, .console_level = Level::Error});
    info("tavum_lib", "the browser shell listens");
    error("tavum_lib", "the browser shell did not start");
    flush();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    const std::string both = line("tavum_lib", "INFO", "the browser shell listens") +
                             line("tavum_lib", "ERROR", "the browser shell did not start");
    // An ASSERT, since the branch below reads through start.file and must not do so when it is
    // empty.
    ASSERT_EQ(start.file.has_value(), row.file_opens) << row.folder;
    if (row.file_opens) {
      EXPECT_EQ(read_file(*start.file), both);
      EXPECT_EQ(printed, line("tavum_lib", "ERROR", "the browser shell did not start"));
    } else {
      EXPECT_EQ(printed, both);
    }
    close_log_file();
  }
  // TearDown does not set the console level, so the change made here is undone by hand for the
  // tests that follow.
  set_console_level(Level::Trace);
}

// At start a log file up to the limit is kept and appended to; beyond it, it becomes the one old
// file and a new one is begun.
TEST_F(LogFacility, AnOversizedLogFileIsBegunAnewAtStart) {
  struct Case {
    std::uintmax_t size;
    bool replaced;
  };
  // The two sizes sit on either side of the default limit: exactly 5,000,000 bytes is kept, one
  // byte more is replaced.
  for (const Case& row : {Case{5'000'000, false}, Case{5'000'001, true}}) {
    const std::filesystem::path path = folder() / "Tavum.log";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << std::string(static_cast<std::size_t>(row.size), 'x');
    }
    set_console(Console::None);
    const LogStart start = configure_logging({.log_folder = folder(), .clock = &fixed_time});
    // The set-up has just switched the console to standard output, so it is silenced again before
    // anything is logged.
    set_console(Console::None);
    warn("tavum_lib", "started");
    flush();
    EXPECT_EQ(start.replaced_oversized_file, row.replaced) << row.size;
    // The line is 48 bytes long, so the kept file ends at 5,000,048 bytes and the new one at 48.
    // The kept file takes the line because append, too, turns only a file that is past the limit.
    const std::uintmax_t expected = (row.replaced ? 0 : row.size) + line("tavum_lib", "WARN", "started").size();
    EXPECT_EQ(std::filesystem::file_size(path), expected) << row.size;
    EXPECT_EQ(start.old_file.has_value(), row.replaced) << row.size;
    if (start.old_file) {
      EXPECT_EQ(*start.old_file, folder() / "Tavum.old.log");
      EXPECT_EQ(std::filesystem::file_size(*start.old_file), row.size);
    }
    close_log_file();
    std::filesystem::remove(folder() / "Tavum.old.log");
  }
}

// Which records pass for each value of APP_LOG_LEVEL: the application's own by their level, the
// window library's only at Error.
TEST_F(LogFacility, LevelTable) {
  struct Row {
    unsigned app_log_level;
    const char* passing;  // E W I D T for the application's records, then | and the window library's
  };
  const Row rows[] = {
      {0, "|"}, {1, "E|E"}, {2, "EW|E"}, {3, "EWI|E"}, {4, "EWID|E"}, {5, "EWIDT|E"},
  };
  const std::pair<Level, char> levels[] = {
      {Level::Error, 'E'}, {Level::Warn, 'W'}, {Level::Info, 'I'}, {Level::Debug, 'D'}, {Level::Trace, 'T'}};
  for (const Row& row : rows) {
    // Stored directly rather than through apply_app_log_level, as only log_level_filter is under
    // test and it reads nothing else.
    APP_LOG_LEVEL.store(row.app_log_level);
    std::string passing;
    for (auto [level, letter] : levels) {
      // With 2 stored, Error (1) and Warn (2) pass and Info (3) does not, which gives "EW"; the
      // second loop adds only "E", so the row reads "EW|E".
      if (log_level_filter(level, "tavum_lib::shogi::usi")) passing += letter;
    }
    passing += '|';
    for (auto [level, letter] : levels) {
      if (log_level_filter(level, "glib::Gtk")) passing += letter;
    }
    EXPECT_EQ(passing, row.passing) << "APP_LOG_LEVEL " << row.app_log_level;
  }
}

// Both have to move together: a record must pass the facility's maximum as well as the filter that
// reads APP_LOG_LEVEL, so the stricter one wins.
TEST_F(LogFacility, ApplyingTheLevelSetsBothFilters) {
  apply_app_log_level(LevelFilter::Debug);
  EXPECT_EQ(APP_LOG_LEVEL.load(), 4U);
  EXPECT_EQ(max_level(), LevelFilter::Debug);
}

// With the setting at Warn an Info record reaches neither output; after the change to Trace, Trace
// records appear at once.
TEST_F(LogFacility, TheLevelSettingTakesEffectAtOnce) {
  ::testing::internal::CaptureStdout();
  const LogStart start = configure_logging({.log_folder = folder(), .clock = &fixed_time});
  // The log stays open across both changes; the level is looked at for each record, so nothing has
  // to be set up again.
  apply_app_log_level(LevelFilter::Warn);
  info("tavum_lib", "hidden");
  apply_app_log_level(LevelFilter::Trace);
  trace("tavum_lib", "shown");
  flush();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, line("tavum_lib", "TRACE", "shown"));
  EXPECT_EQ(read_file(*start.file), line("tavum_lib", "TRACE", "shown"));
}

// GLib's records, structured or classic, arrive under the window library's targets, at Error only.
TEST_F(LogFacility, WindowLibraryRecordsPassAtErrorOnly) {
  set_console(Console::None);
  const LogStart start = configure_logging({.log_folder = folder(), .clock = &fixed_time});
  set_console(Console::None);
  // The most open setting, so whatever is dropped below is dropped for its target and not for the
  // level chosen.
  apply_app_log_level(LevelFilter::Trace);
  route_glib_logs();
  g_log("Gtk", G_LOG_LEVEL_WARNING, "a warning of the toolkit");
  g_log("WebKit", G_LOG_LEVEL_MESSAGE, "a message of the web view");
  // A critical record arrives as Error, with its format arguments filled in and its domain as the
  // end of the target: "Gtk" becomes "glib::Gtk".
  g_log("Gtk", G_LOG_LEVEL_CRITICAL, "assertion '%s' failed", "GTK_IS_WIDGET (widget)");
  g_log_structured("WebKit", G_LOG_LEVEL_CRITICAL, "MESSAGE", "the web process crashed");
  flush();
  EXPECT_EQ(read_file(*start.file), line("glib::Gtk", "ERROR", "assertion 'GTK_IS_WIDGET (widget)' failed") +
                                        line("glib::WebKit", "ERROR", "the web process crashed"));
}

// The log may name files and folders of the user: nobody else may read it.
TEST_F(LogFacility, TheLogFolderAndFileAreTheUsersAlone) {
  set_console(Console::None);
  // Neither "data" nor "logs" exists, so parent and log folder are both created. Only the
  // innermost is made with mode 0700, and only that one is checked.
  const LogStart start = configure_logging({.log_folder = folder() / "data" / "logs", .clock = &fixed_time});
  set_console(Console::None);
  ASSERT_TRUE(start.file.has_value()) << start.failure;
  info("tavum_lib", "started");
  namespace fs = std::filesystem;
  // The mask leaves just the read, write and execute bits of owner, group and others, so special
  // bits such as set-group-ID cannot upset the comparison.
  EXPECT_EQ(fs::status(folder() / "data" / "logs").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(*start.file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFacility, ALogFileThatCannotBeOpenedIsReportedOnStandardError) {
  { std::ofstream(folder() / "logs") << "a file where the folder should be\n"; }
  ::testing::internal::CaptureStderr();
  // The set-up still returns normally: the reason is found in start.failure, and the same text is
  // printed to standard error.
  const LogStart start = configure_logging({.log_folder = folder() / "logs", .clock = &fixed_time});
  const std::string said = ::testing::internal::GetCapturedStderr();
  set_console(Console::None);
  EXPECT_FALSE(start.file.has_value());
  EXPECT_FALSE(start.failure.empty());
  EXPECT_NE(said.find("the log file cannot be opened"), std::string::npos) << said;
  EXPECT_NE(said.find(start.failure), std::string::npos) << said;
}

TEST(LogFolder, FollowsTheDataHomeOfTheUser) {
  struct Row {
    const char* xdg_data_home;
    const char* home;
    std::optional<std::filesystem::path> expected;
  };
  // An empty XDG_DATA_HOME counts as relative, so it gives the same result as an unset one. With
  // no home folder either, there is no path at all.
  const Row rows[] = {
      {"/data", "/home/u", "/data/app.id/logs"},
      {nullptr, "/home/u", "/home/u/.local/share/app.id/logs"},
      {"", "/home/u", "/home/u/.local/share/app.id/logs"},
      {"relative/data", "/home/u", "/home/u/.local/share/app.id/logs"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(log_folder_for("app.id", row.xdg_data_home, row.home), row.expected)
        << (row.xdg_data_home ? row.xdg_data_home : "(unset)");
    // The settings live in the folder that holds the logs.
    EXPECT_EQ(data_folder_for("app.id", row.xdg_data_home, row.home),
              row.expected ? std::optional(row.expected->parent_path()) : std::nullopt);
  }
}

}  // namespace startup_test
}  // namespace
}  // namespace tavum::log
