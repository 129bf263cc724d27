// The logging facility: every log record has a level, a target (the source module that wrote it,
// such as "tavum_lib::shogi::kifu") and an English message. Records go to the console and, once
// `open_log_file` is called, to the log file; records below the current level are dropped.
//
//   tavum::log::warn("tavum_lib::shogi::kifu", "Kifu::from_json: ply mismatch at node {}", id);
//
// Tests can see what was logged with a `ScopedLogCapture`.
#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavum::log {

enum class Level { Error, Warn, Info, Debug, Trace };

// "error", "warn", "info", "debug", "trace" in either case; absent for anything else.
std::optional<Level> level_from_name(std::string_view name);
std::string_view level_name(Level level);

// Records more detailed than `level` are dropped. The default is Info.
void set_level(Level level);
Level current_level();
bool enabled(Level level);

// Adds the log file (appended to, created with its folder when missing). Returns false and keeps
// logging to the console alone when the file cannot be opened.
bool open_log_file(const std::filesystem::path& path);

void write(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Error)) write(Level::Error, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Warn)) write(Level::Warn, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Info)) write(Level::Info, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Debug)) write(Level::Debug, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(Level::Trace)) write(Level::Trace, target, fmt::format(format, std::forward<Args>(args)...));
}

struct Record {
  Level level;
  std::string target;
  std::string message;
};

// While alive, every record written (at any level, whatever `set_level` says) is also kept here.
// Captures nest; the innermost one alive receives the records.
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
