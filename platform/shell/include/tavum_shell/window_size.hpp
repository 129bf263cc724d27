// The window-size arithmetic of the shells, apart from any window system:
//
//   restored_window_size(2400, 1600, Monitor{1920, 1080, 1.25});  // {1536, 864}
//   first_window_size(Monitor{1920, 1040, 1}, {889, 609});          // {1536, 832}
//   size_to_store({.maximized = false, .scale = 2, .physical_width = 1800, .physical_height = 1300}, {}, {});
//                                                                  // {900, 650}
#pragma once

#include <optional>

namespace tavum::shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct Monitor {
  double physical_width = 0;
  double physical_height = 0;
  double scale = 1;
};

// The size to restore at start: none unless both stored values are present and greater than 0;
// each clamped to the monitor's size in logical pixels when the monitor is known.
std::optional<LogicalSize> restored_window_size(std::optional<double> stored_width,
                                                std::optional<double> stored_height,
                                                std::optional<Monitor> monitor);

// The size of a first start, when nothing usable is stored: four fifths of the monitor's work area
// in logical pixels, never below the window's minimum; none when the monitor is not known.
std::optional<LogicalSize> first_window_size(std::optional<Monitor> work_area, LogicalSize minimum);

struct WindowReading {
  bool maximized = false;
  double scale = 1;
  double physical_width = 0;
  double physical_height = 0;
};

// The size the window watcher saves after a resize: none while maximised, for a zero size, or when
// it equals what is stored already.
std::optional<LogicalSize> size_to_store(const WindowReading& window, std::optional<double> stored_width,
                                         std::optional<double> stored_height);

}  // namespace tavum::shell
