// The logging facility: every log record has a level, a target (the source module that wrote it,
// such as "tavum_lib::shogi::kifu") and an English message. Records go to the console and, once
// `open_log_file` is called, to the log file, one line each:
//
//   [2026-12-01][09:05:07][tavum_lib::shogi::kifu][WARN] Kifu::from_json: ply mismatch at node 3
//
// with the date and time in UTC.
//
//   tavum::log::warn("tavum_lib::shogi::kifu", "Kifu::from_json: ply mismatch at node {}", id);
//
// A record is formatted only when it will be written: its level must be within the maximum level
// and the record filter (if one is installed) must let it pass. Tests can see what was logged with
// a `ScopedLogCapture`. The start-up configuration of the application is in startup.hpp.
#pragma once

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavum::log {

enum class Level { Error, Warn, Info, Debug, Trace };

// The most detailed level let through, numbered as the application's settings number them.
enum class LevelFilter : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "error", "warn", "info", "debug", "trace" in either case; absent for anything else.
std::optional<Level> level_from_name(std::string_view name);
std::string_view level_name(Level level);
// The level as log lines show it: "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_label(Level level);
LevelFilter filter_of(Level level);

// Records more detailed than the maximum level are dropped. The default is Info.
void set_max_level(LevelFilter filter);
LevelFilter max_level();
void set_level(Level level);

// A second stage after the maximum level, asked for every record before it is formatted.
using RecordFilter = bool (*)(Level level, std::string_view target);
// Installs `filter` (nullptr: none).
void set_record_filter(RecordFilter filter);

bool enabled(Level level, std::string_view target);

enum class Console { StandardOutput, StandardError, None };
// Where console lines go; standard error by default.
void set_console(Console console);
// The least severe level the console shows (all by default); the log file still gets every record.
// Kept across `set_console`.
void set_console_level(Level least);
// Adds the log file (appended to, created with its folder when missing), in place of a previous
// one. Returns false and keeps logging to the console alone when the file cannot be opened.
bool open_log_file(const std::filesystem::path& path);
void close_log_file();
void flush();

// Where the time of each line comes from; nullptr: the system clock.
using TimeSource = std::chrono::system_clock::time_point (*)();
void set_time_source(TimeSource source);

void write(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Error, target)) write(Level::Error, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Warn, target)) write(Level::Warn, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Info, target)) write(Level::Info, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Debug, target)) write(Level::Debug, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Trace, target)) write(Level::Trace, target, fmt::format(format, std::forward<Args>(args)...));
}

struct Record {
  Level level;
  std::string target;
  std::string message;
};

// While alive, every record written (at any level, whatever the maximum level and the filter say)
// is also kept here. Captures nest; the innermost one alive receives the records.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  std::vector<Record> records() const;
  // Whether any record at `level` has a message containing `fragment`.
  bool contains(Level level, std::string_view fragment) const;

 private:
  ScopedLogCapture* previous_;
};

}  // namespace tavum::log
