// Paths compared as the platform compares them: component by component, never as text. A path is its
// root (a leading "/") and its names; empty names (repeated or trailing separators) and "." names count
// for nothing, except a leading "." of a relative path; ".." stays a name, since nothing is resolved.
//
//   same_path("/w/a/", "/w//./a");                // true
//   lies_inside("/w/a/b.kif", "/w/a");            // true
//   lies_inside("/w/a/../b", "/w/a");             // false: ".." is refused, not resolved
//   lies_inside("/w/ab", "/w/a");                 // false: names, not text
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tavum::util {

struct PathComponents {
  bool absolute = false;
  std::vector<std::string_view> names;  // views into the path's own text

  friend bool operator==(const PathComponents&, const PathComponents&) = default;
};

// The views point into `path`, which must outlive the result.
PathComponents path_components(const std::filesystem::path& path);

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
// `path` starts with all of `base`'s components (equal included).
bool starts_with_path(const std::filesystem::path& path, const std::filesystem::path& base);
// `path` holds no ".." name and starts with all of `folder`'s components, `folder` itself included.
bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& folder);
// The names of `path` below `base` joined again ("" when equal); `path` must start with `base`.
std::filesystem::path path_rest(const std::filesystem::path& path, const std::filesystem::path& base);

// Hash and equality for hashed sets of paths under `same_path`.
struct PathHash {
  std::size_t operator()(const std::filesystem::path& path) const;
};
struct SamePath {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const { return same_path(a, b); }
};

}  // namespace tavum::util
