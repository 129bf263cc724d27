// What the build was given for updates (CMake cache variables TAVUM_UPDATE_HOST and
// TAVUM_UPDATE_PUBLIC_KEY); empty when absent or malformed, which is the default: never in the
// repository.
#pragma once

#include <string_view>

namespace tavum::updater {

struct BuildUpdateSettings {
  std::string_view host;
  std::string_view public_key;
  bool host_malformed = false;
  bool key_malformed = false;
};

BuildUpdateSettings build_update_settings();

}  // namespace tavum::updater
