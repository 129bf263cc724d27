/*
 * Sets up logging when the program starts and works out where its folders lie. The set-up opens
 * the facility to every level and leaves the choice to a filter that reads the shared level
 * setting, then deals with an oversized file before opening the log. The setting itself is not
 * touched by the set-up, so a value stored earlier stays in force. The folder functions build on
 * one another: the log folder is "logs" inside the data folder.
 */
#include "tavum_log/startup.hpp"

#include <cstdio>
#include <cstdlib>

#include "log_file.hpp"
#include <system_error>

namespace tavum::log {

std::atomic<unsigned> APP_LOG_LEVEL{static_cast<unsigned>(LevelFilter::Info)};

void apply_app_log_level(LevelFilter filter) {
  APP_LOG_LEVEL.store(static_cast<unsigned>(filter), std::memory_order_relaxed);
  set_max_level(filter);
}

bool log_level_filter(Level level, std::string_view target) {
  const auto number = static_cast<unsigned>(filter_of(level));
  // Higher numbers are more detailed: at 2 (Warn), an Info record is 3 and is dropped. At 0 even
  // the window library's errors stop here.
  if (number > APP_LOG_LEVEL.load(std::memory_order_relaxed)) return false;
  if (target.starts_with(kWindowLibraryTargetPrefix)) return level == Level::Error;
  return true;
}

LogStart configure_logging(const LogSetup& setup) {
  set_time_source(setup.clock);
  set_max_level(LevelFilter::Trace);
  set_record_filter(&log_level_filter);
  set_console(Console::StandardOutput);
  set_console_level(Level::Trace);
  // An earlier log must be closed before its file is measured and renamed below.
  close_log_file();
  LogStart start;
  if (!setup.log_folder) return start;
  const std::filesystem::path path = *setup.log_folder / setup.file_name;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // For a missing file, file_size returns the largest uintmax_t and sets the error, so the error
  // has to be tested before the size.
  if (!error && size > setup.max_file_size) {
    // Kept, not deleted: the last run's lines may be what the user needs to see.
    const std::filesystem::path old = old_log_path(path);
    std::filesystem::rename(path, old, error);
    if (!error) {
      start.old_file = old;
    } else {
      // The old file is lost in this case, and old_file stays empty although the replacement is
      // reported.
      std::filesystem::remove(path, error);
    }
    start.replaced_oversized_file = true;
  }
  if (auto opened = open_log_file_limited(path, setup.max_file_size); opened) {
    start.file = path;
    // Only now may the console go quiet; until a file is open it shows every level.
    set_console_level(setup.console_level);
  } else {
    // Nothing else would tell: the console is then the only place the records go.
    start.failure = opened.error();
    std::fprintf(stderr, "Tavum: the log file cannot be opened (%s); logging to standard output only\n",
                 start.failure.c_str());
  }
  return start;
}

std::optional<std::filesystem::path> data_folder_for(std::string_view app_identifier,
                                                     const char* xdg_data_home, const char* home) {
  std::filesystem::path data_home;
  // A relative data home is ignored, as the XDG base directory rules say.
  if (xdg_data_home != nullptr && std::filesystem::path(xdg_data_home).is_absolute()) {
    // An unset, empty or relative value does not get here and falls through to the home folder.
    data_home = xdg_data_home;
  } else if (home != nullptr && *home != '\0') {
    data_home = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return data_home / std::string(app_identifier);
}

std::optional<std::filesystem::path> log_folder_for(std::string_view app_identifier,
                                                    const char* xdg_data_home, const char* home) {
  std::optional<std::filesystem::path> folder = data_folder_for(app_identifier, xdg_data_home, home);
  if (folder) *folder /= "logs";
  return folder;
}

std::optional<std::filesystem::path> default_data_folder(std::string_view app_identifier) {
  return data_folder_for(app_identifier, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::optional<std::filesystem::path> default_log_folder(std::string_view app_identifier) {
  return log_folder_for(app_identifier, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace tavum::log
