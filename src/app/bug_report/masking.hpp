// Masking the user's name in what a bug report carries: every path below the user's home folder, and
// below the folders where the user's removable disks are mounted, shows "<user>" in the name's place.
//
//   Replacements pairs = home_path_replacements(std::filesystem::path("/home/someone"));
//   anonymize_text("/home/someone/a.kif", pairs);   // "/home/<user>/a.kif"
//   anonymize_text("/MEDIA/SOMEONE/x", pairs);      // "/media/<user>/x"
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/value.hpp"

namespace tavum::app::bug_report {

struct Replacement {
  std::string pattern;
  std::string replacement;
  friend bool operator==(const Replacement&, const Replacement&) = default;
};
using Replacements = std::vector<Replacement>;

// No pairs without a home folder or for a root folder. Otherwise, in this order: the home folder as
// JSON text writes it (each backslash doubled), with slashes for backslashes, as it is; then
// "/run/media/<login>" and "/media/<login>", the login being the home folder's last component. Each
// replacement is the parent folder joined with "<user>" by "/" (a home of "/root" gives "/<user>").
Replacements home_path_replacements(const std::optional<std::filesystem::path>& home);

// Each pair applied in turn to the result of the one before: every occurrence of its pattern, found
// left to right without overlap and with ASCII letters compared regardless of case, becomes its
// replacement. An empty pattern is skipped.
std::string anonymize_text(std::string_view text, const Replacements& pairs);

// Strings and object keys masked at every depth; other values unchanged. When two keys become equal,
// the later one in byte order stays.
json::JsonValue anonymize_json_value(const json::JsonValue& value, const Replacements& pairs);

}  // namespace tavum::app::bug_report
