/*
 * Maps the current file through a list of path changes; the outer optional says whether a change
 * touched it, the inner one where it is now.
 */
#include "src/app/state/file/follow.hpp"

#include "src/util/path_components.hpp"

namespace tavum::app::state::file {

std::optional<std::optional<std::filesystem::path>> followed_current_file(const std::filesystem::path& current,
                                                                          const std::vector<PathChange>& changes) {
  for (const PathChange& change : changes) {
    if (!util::starts_with_path(current, change.from)) continue;
    // An engaged outer optional holding an empty one; a bare `std::nullopt` would mean untouched.
    if (!change.to) return std::optional<std::filesystem::path>();
    const std::filesystem::path rest = util::path_rest(current, change.from);
    // Joining an empty rest would leave a trailing separator on the new file path.
    return std::optional<std::filesystem::path>(rest.empty() ? *change.to : *change.to / rest);
  }
  return std::nullopt;
}

}  // namespace tavum::app::state::file
