/*
 * Gives the WebKitGTK version as compiled against, from header macros, and as loaded, from the
 * library itself; the two can differ after a library update.
 */
#include "tavum_desktop/webkit_version.hpp"

#include <fmt/format.h>
#include <webkit2/webkit2.h>

namespace tavum::desktop {

std::string webkit_build_version() {
  return fmt::format("{}.{}.{}", WEBKIT_MAJOR_VERSION, WEBKIT_MINOR_VERSION, WEBKIT_MICRO_VERSION);
}

std::string webkit_runtime_version() {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                     webkit_get_micro_version());
}

}  // namespace tavum::desktop
