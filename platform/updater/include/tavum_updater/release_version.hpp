// Release versions ranked by their precedence: "major.minor.patch", optionally led by "v", with an
// optional pre-release ("-beta.2") that ranks below its release; build metadata ("+abc") is ignored.
//
//   is_newer_version("1.1.0", "1.0.0");      // true
//   is_newer_version("1.0.0", "1.0.0");      // false: only a strictly newer release is offered
//   is_newer_version("latest", "1.0.0");     // false: a text that is no version never ranks
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavum::updater {

struct ReleaseVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
};

std::optional<ReleaseVersion> parse_release_version(std::string_view text);

// Negative, zero or positive as `a` ranks below, with or above `b`.
int compare_release_versions(const ReleaseVersion& a, const ReleaseVersion& b);

// Whether `offered` is strictly newer than `current`; false when either is no version.
bool is_newer_version(std::string_view offered, std::string_view current);

}  // namespace tavum::updater
