// Where the current file went after the explorer moved, renamed or removed items: the first change
// whose old path is the file or a folder holding it decides.
//
//   followed_current_file("/w/a/g.kif", {{"/w/a", "/w/b"}});   // Some(Some("/w/b/g.kif"))
//   followed_current_file("/w/a/g.kif", {{"/w/a", none}});     // Some(None): removed
//   followed_current_file("/w/c.kif", {{"/w/a", "/w/b"}});     // None: not touched
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace tavum::app::state::file {

struct PathChange {
  std::filesystem::path from;
  std::optional<std::filesystem::path> to;  // none: removed
};

std::optional<std::optional<std::filesystem::path>> followed_current_file(const std::filesystem::path& current,
                                                                          const std::vector<PathChange>& changes);

}  // namespace tavum::app::state::file
