/*
 * Splits paths into a root flag and names, and builds comparison, prefix tests, remainders and
 * hashing on that one split, so that they agree on which spellings are equal. Nothing here touches
 * the file system.
 */
#include "src/util/path_components.hpp"

#include <functional>
#include <string>

namespace tavum::util {

PathComponents path_components(const std::filesystem::path& path) {
  const std::string_view text = path.native();
  PathComponents parts;
  parts.absolute = !text.empty() && text.front() == '/';
  std::size_t start = 0;
  // The bound is inclusive so that empty text still makes one pass; after the last name start
  // becomes size + 1, which ends the loop. "/w//a/" yields empty names around w and a, which are
  // dropped.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view name = text.substr(start, end - start);
    const bool leading_dot_of_relative = name == "." && !parts.absolute && start == 0;
    if (!name.empty() && (name != "." || leading_dot_of_relative)) parts.names.push_back(name);
    start = end + 1;
  }
  return parts;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(a) == path_components(b);
}

bool starts_with_path(const std::filesystem::path& path, const std::filesystem::path& base) {
  const PathComponents whole = path_components(path);
  const PathComponents head = path_components(base);
  // The size test also keeps the indexing of whole.names below in range.
  if (whole.absolute != head.absolute || whole.names.size() < head.names.size()) return false;
  for (std::size_t i = 0; i < head.names.size(); ++i) {
    if (whole.names[i] != head.names[i]) return false;
  }
  return true;
}

bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  for (std::string_view name : path_components(path).names) {
    if (name == "..") return false;
  }
  return starts_with_path(path, folder);
}

std::filesystem::path path_rest(const std::filesystem::path& path, const std::filesystem::path& base) {
  const PathComponents whole = path_components(path);
  // Only the number of base names is used; they are not compared here. For "/w/a/b/c.kif" and
  // "/w/a/" two names are skipped, leaving "b/c.kif".
  const std::size_t skip = path_components(base).names.size();
  std::filesystem::path rest;
  for (std::size_t i = skip; i < whole.names.size(); ++i) rest /= std::string(whole.names[i]);
  return rest;
}

std::size_t PathHash::operator()(const std::filesystem::path& path) const {
  const PathComponents parts = path_components(path);
  // Hashes the same components that same_path compares, so equal paths hash alike; the seed takes
  // the root into account.
  std::size_t hash = parts.absolute ? 0x9e3779b97f4a7c15ULL : 0;
  for (std::string_view name : parts.names) {
    hash ^= std::hash<std::string_view>{}(name) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

}  // namespace tavum::util
