/*
 * Converts between a monitor's or window's physical pixels and the logical sizes that are stored
 * and restored, dividing by the scale. The functions keep no state; an empty result means there is
 * no size to apply or save.
 */
#include "tavum_shell/window_size.hpp"

#include <algorithm>
#include <cmath>

namespace tavum::shell {

std::optional<LogicalSize> restored_window_size(std::optional<double> stored_width,
                                                std::optional<double> stored_height,
                                                std::optional<Monitor> monitor) {
  // Written as "not greater than 0" so that NaN is refused too.
  if (!stored_width || !stored_height || !(*stored_width > 0) || !(*stored_height > 0)) return std::nullopt;
  LogicalSize size{*stored_width, *stored_height};
  if (monitor && monitor->scale > 0) {
    // Each side is limited on its own, so the proportions may change.
    size.width = std::min(size.width, monitor->physical_width / monitor->scale);
    size.height = std::min(size.height, monitor->physical_height / monitor->scale);
  }
  return size;
}

std::optional<LogicalSize> first_window_size(std::optional<Monitor> work_area, LogicalSize minimum) {
  if (!work_area || !(work_area->scale > 0) || !(work_area->physical_width > 0) || !(work_area->physical_height > 0)) {
    return std::nullopt;
  }
  constexpr double kShare = 0.8;
  // 1024 pixels at scale 1 give 819.2, floored to 819; a minimum width of 889 then wins.
  const double width = std::floor(work_area->physical_width / work_area->scale * kShare);
  const double height = std::floor(work_area->physical_height / work_area->scale * kShare);
  return LogicalSize{std::max(width, minimum.width), std::max(height, minimum.height)};
}

std::optional<LogicalSize> size_to_store(const WindowReading& window, std::optional<double> stored_width,
                                         std::optional<double> stored_height) {
  if (window.maximized || !(window.scale > 0)) return std::nullopt;
  LogicalSize size{window.physical_width / window.scale, window.physical_height / window.scale};
  if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
  // Only a complete, valid stored pair can count as unchanged.
  if (stored_width && stored_height && *stored_width > 0 && *stored_height > 0 && *stored_width == size.width &&
      *stored_height == size.height) {
    return std::nullopt;
  }
  return size;
}

}  // namespace tavum::shell
