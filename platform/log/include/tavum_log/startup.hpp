// The logging configuration of the application's start-up, on top of the facility of log.hpp.
//
//   auto folder = tavum::log::default_log_folder("com.example.tavum");   // .../<app id>/logs
//   tavum::log::configure_logging({.log_folder = folder});
//   tavum::log::apply_app_log_level(tavum::log::LevelFilter::Warn);       // from the settings
//
// After `configure_logging`, records go to "Tavum.log" in the log folder, and those from
// `console_level` up to standard output too (folder 0700, file 0600: the log is the user's alone). The file never grows more than a line past
// 5,000,000 bytes: one larger at start, or past the limit while the program runs, becomes the one old
// file "Tavum.old.log" and a new file is begun. Lines reach the disk within a second. The facility's own stage lets everything through and `log_level_filter`
// decides: a record passes when its level is within `APP_LOG_LEVEL`, and the records of the window
// library (the GLib, GTK and WebKit log domains, routed in by `route_glib_logs`) pass only at Error.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tavum_log/log.hpp"

namespace tavum::log {

// The process-wide application log level as a level-filter number: 0 Off, 1 Error, 2 Warn, 3 Info,
// 4 Debug, 5 Trace. 3 until the settings are applied. Read for every record, with relaxed loads.
extern std::atomic<unsigned> APP_LOG_LEVEL;

// Stores `filter` into both places that filter records: `APP_LOG_LEVEL` and the facility's maximum
// level (which is tested before a record is formatted).
void apply_app_log_level(LevelFilter filter);

// Targets of the records routed in from GLib: "glib::" and the log domain ("glib::Gtk").
inline constexpr std::string_view kWindowLibraryTargetPrefix = "glib::";

// The record filter of start-up.
bool log_level_filter(Level level, std::string_view target);

struct LogSetup {
  // None: standard output alone.
  std::optional<std::filesystem::path> log_folder;
  std::string file_name = "Tavum.log";
  std::uintmax_t max_file_size = 5'000'000;
  TimeSource clock = nullptr;  // nullptr: the system clock
  // The least severe level also echoed to standard output while the file is open; without the file
  // the console shows everything, as it is then the only place the records go.
  Level console_level = Level::Trace;
};

struct LogStart {
  std::optional<std::filesystem::path> file;  // the log file in use; none when it could not be opened
  bool replaced_oversized_file = false;       // the file found at start was larger than the limit
  std::optional<std::filesystem::path> old_file;  // where that file was kept
  std::string failure;                        // why the file could not be opened (also on standard error)
};

LogStart configure_logging(const LogSetup& setup);

// The log file as `open_log_file` adds it, turned into the one old file beside it whenever a line is
// written to it past `max_size` bytes.
std::expected<void, std::string> open_log_file_limited(const std::filesystem::path& path, std::uintmax_t max_size);

// The application's per-user data folder, `<data home>/<app identifier>`, where the data home is
// $XDG_DATA_HOME when it is an absolute path and ~/.local/share otherwise; none without a usable
// home folder. The settings files live here, the log in its `logs` folder.
std::optional<std::filesystem::path> data_folder_for(std::string_view app_identifier,
                                                     const char* xdg_data_home, const char* home);
// `<data folder>/logs`.
std::optional<std::filesystem::path> log_folder_for(std::string_view app_identifier,
                                                    const char* xdg_data_home, const char* home);
// The same from this process's environment.
std::optional<std::filesystem::path> default_data_folder(std::string_view app_identifier);
std::optional<std::filesystem::path> default_log_folder(std::string_view app_identifier);

// Routes GLib's structured and classic log records (every domain: GLib, GTK, WebKit, ...) through
// the facility, under the targets above. Takes effect once per process; later calls do nothing.
void route_glib_logs();

}  // namespace tavum::log
