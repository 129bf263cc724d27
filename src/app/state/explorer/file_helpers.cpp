/*
 * Lists folders for the explorer, finds free copy names, copies trees and reduces path lists.
 * `build_tree` and `count_hidden_files` walk the disk in the same way: `list_folder` gives the
 * names, `stat` follows links to tell what they are, and a `Descent` decides whether a subfolder
 * may be entered. That object keeps the folders the walk is currently inside, so each `enter`
 * needs its `leave`. `copy_name` holds the naming rule used by `destination_path`, and
 * `copy_recursively` hands the work to `copy_entry`.
 */
#include "src/app/state/explorer/file_helpers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "src/app/state/explorer/confined_files.hpp"
#include "src/app/store/atomic_file.hpp"
#include "src/util/path_components.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::app::state::explorer {

namespace fs = std::filesystem;

namespace {

// Takes errno as it stands, so call it directly after the failed system call.
std::error_code last_error() { return {errno, std::generic_category()}; }

struct DirectoryEntry {
  std::string name;
  // Describes the entry itself. The walkers use `stat`, which looks through links, so this flag is
  // what still tells them a folder was reached by one.
  bool is_link = false;
};

// The folder's entries as the system lists them, "." and ".." left out.
std::expected<std::vector<DirectoryEntry>, std::error_code> list_folder(const fs::path& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return std::unexpected(last_error());
  std::vector<DirectoryEntry> entries;
  while (true) {
    // Cleared before each read, because null means both the end of the folder and an error.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(last_error());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_link = entry->d_type == DT_LNK;
    // Some file systems do not report a type, so the entry itself is asked. If that fails too, it
    // counts as no link.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat own {};
      is_link = ::lstat((folder / name).c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    }
    entries.push_back({std::string(name), is_link});
  }
  return entries;
}

// Inode numbers are unique only within one file system, so the device belongs to the identity.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// The folders a walk is inside, and the rule for entering one more.
class Descent {
 public:
  Descent(const fs::path& root, std::string_view walker) : walker_(walker) {
    std::error_code error;
    // Resolved once, so that the real targets of links can be compared with it. If that fails, the
    // path is used as given.
    root_real_ = fs::canonical(root, error);
    if (error) root_real_ = root;
  }

  // Whether to walk into `folder` (its metadata through links is `info`), `depth` folders below the
  // root; when not, says why at Warn.
  bool may_enter(const fs::path& folder, const struct stat& info, bool is_link, int depth) const {
    // The walk's starting folder has depth 0 and its subfolders depth 1; a folder at exactly the
    // limit is already refused.
    if (depth >= kMaxWalkDepth) {
      warn(folder, fmt::format("deeper than {} folders", kMaxWalkDepth));
      return false;
    }
    // Stops endless walks, such as a link in "a" that points back to "a". Only folders the walk is
    // inside now are compared, so two links side by side to the same folder are both entered.
    if (std::find(path_.begin(), path_.end(), FileId{info.st_dev, info.st_ino}) != path_.end()) {
      warn(folder, "a folder on its own path");
      return false;
    }
    if (is_link) {
      std::error_code error;
      // Only links need this costlier check, since a plain subfolder lies where its parent lies.
      const fs::path real = fs::canonical(folder, error);
      if (error || !util::lies_inside(real, root_real_)) {
        warn(folder, "a link that leads outside the working folder");
        return false;
      }
    }
    return true;
  }
  void enter(const struct stat& info) { path_.push_back({info.st_dev, info.st_ino}); }
  void leave() { path_.pop_back(); }

 private:
  void warn(const fs::path& folder, std::string_view why) const {
    log::warn(kExplorerModule, "{}: not entering {}: {}", walker_, json::debug_text(folder), why);
  }

  // A view, so the text must outlive the object; both walkers pass a literal.
  std::string_view walker_;
  fs::path root_real_;
  std::vector<FileId> path_;
};

std::optional<util::time::UnixTime> modified_at(const struct stat& info) {
  // Times before 1970 are negative and would wrap in the unsigned cast: -1 would become
  // 18446744073709551615.
  if (info.st_mtim.tv_sec < 0) return std::nullopt;
  return util::time::UnixTime(static_cast<std::uint64_t>(info.st_mtim.tv_sec));
}

// Uses the last name when there is one and it is valid UTF-8, otherwise the whole path with its
// invalid bytes replaced, so the result is not empty for a root like "/".
std::string display_name(const fs::path& path) {
  const util::PathComponents parts = util::path_components(path);
  if (!parts.names.empty() && text::is_valid_utf8(parts.names.back())) return std::string(parts.names.back());
  return text::replace_invalid_utf8(path.native(), text::Replacement::EachByte);
}

class TreeWalk {
 public:
  TreeWalk(const fs::path& root, std::stop_token stop) : descent_(root, "build_tree"), stop_(std::move(stop)) {}

  // Fills `folder`'s children; fails only when a stop was asked for.
  std::expected<void, std::error_code> fill(ExplorerItem& folder, const struct stat& info, int depth) {
    descent_.enter(info);
    // The result is held back so that `leave` also runs when a stop cuts the filling short.
    auto filled = fill_entries(folder, depth);
    descent_.leave();
    return filled;
  }

 private:
  std::expected<void, std::error_code> fill_entries(ExplorerItem& folder, int depth) {
    auto entries = list_folder(folder.path);
    if (!entries) {
      log::warn(kExplorerModule, "build_tree: cannot read directory {}: {}", json::debug_text(folder.path),
                entries.error().message());
      // An unreadable folder stays in the tree without children and does not fail the walk.
      return {};
    }
    // Within one folder the path order is the byte order of the names.
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    folder.children.reserve(entries->size());
    for (const DirectoryEntry& entry : *entries) {
      // Asked before each entry; the error then passes up through all levels and ends the whole
      // build.
      if (stop_.stop_requested()) return std::unexpected(std::make_error_code(std::errc::operation_canceled));
      // A save's temporary file is the program's own, not the user's, even when a killed save left it.
      if (store::is_temporary_name(entry.name)) continue;
      fs::path child_path = folder.path / entry.name;
      if (!text::is_valid_utf8(entry.name)) {
        log::warn(kExplorerModule, "build_tree: skipped {}: name is not valid UTF-8", json::debug_text(child_path));
        continue;
      }
      struct stat info {};
      // Follows links, so a link to a folder appears as a folder, and a link whose target is
      // missing is skipped.
      if (::stat(child_path.c_str(), &info) != 0) {
        log::warn(kExplorerModule, "build_tree: skipped {}: {}", json::debug_text(child_path),
                  last_error().message());
        continue;
      }
      ExplorerItem child{entry.name, std::move(child_path), S_ISDIR(info.st_mode), false, modified_at(info), {}};
      // A folder that may not be entered is still added below, only without children.
      if (child.is_dir && descent_.may_enter(child.path, info, entry.is_link, depth + 1)) {
        if (auto filled = fill(child, info, depth + 1); !filled) return filled;
      }
      folder.children.push_back(std::move(child));
    }
    return {};
  }

  Descent descent_;
  std::stop_token stop_;
};

// The name split for copy names: the stem before the last point that is not the first character,
// and the text after it.
struct NameParts {
  std::string stem;
  std::optional<std::string> extension;
};

// "a.b.kif" gives the stem "a.b" and the extension "kif". ".kif" is all stem, and "a." has an
// extension that is present but empty, so its copy keeps the point: "a (copy 1).".
NameParts split_name(std::string_view name) {
  const std::size_t point = name.rfind('.');
  if (point == std::string_view::npos || point == 0) return {std::string(name), std::nullopt};
  return {std::string(name.substr(0, point)), std::string(name.substr(point + 1))};
}

std::string joined_copy_name(const NameParts& parts, std::uint32_t n) {
  std::string name = fmt::format("{} (copy {})", parts.stem, n);
  if (parts.extension) name += " ." + *parts.extension;
  // The rule reads "game (copy 1).kif" and folds the stem's own blank-before-point pairs too.
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Drops a blank that stands directly before a point. "game.kif" is first joined to "game (copy
    // 1) .kif" and becomes "game (copy 1).kif"; a stem "a .b" becomes "a.b". Of two blanks before
    // a point only the second goes.
    if (name[i] == ' ' && i + 1 < name.size() && name[i + 1] == '.') continue;
    folded += name[i];
  }
  return folded;
}

// Looks at the entry itself, so a link with a missing target still occupies its name.
bool exists_no_follow(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Counts what is neither a folder nor a file with a record extension; names that are not valid
// UTF-8 count whatever their extension.
class HiddenFileCount {
 public:
  explicit HiddenFileCount(const fs::path& working_folder) : descent_(working_folder, "count_hidden_files") {}

  void walk(const fs::path& folder, const struct stat& info, int depth) {
    descent_.enter(info);
    // A folder that cannot be read adds nothing, and neither does an entry whose `stat` fails.
    if (auto entries = list_folder(folder)) {
      for (const DirectoryEntry& entry : *entries) {
        const fs::path child = folder / entry.name;
        struct stat child_info {};
        if (::stat(child.c_str(), &child_info) != 0) continue;
        if (S_ISDIR(child_info.st_mode)) {
          if (descent_.may_enter(child, child_info, entry.is_link, depth + 1)) walk(child, child_info, depth + 1);
        } else if (!text::is_valid_utf8(entry.name) || !has_record_extension(entry.name)) {
          ++count_;
        }
      }
    }
    descent_.leave();
  }
  std::uint64_t count() const { return count_; }

 private:
  Descent descent_;
  std::uint64_t count_ = 0;
};

}  // namespace

// Fails only when the root itself cannot be examined or a stop was asked for; trouble further down
// is logged and skipped. A root that is no folder gives a single item without children.
std::expected<ExplorerItem, std::error_code> build_tree(const fs::path& root, std::stop_token stop) {
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0) return std::unexpected(last_error());
  ExplorerItem item{display_name(root), root, S_ISDIR(info.st_mode), false, modified_at(info), {}};
  if (item.is_dir) {
    TreeWalk walk(root, std::move(stop));
    if (auto filled = walk.fill(item, info, 0); !filled) return std::unexpected(filled.error());
  }
  return item;
}

std::string copy_name(std::string_view name, std::uint32_t n) {
  NameParts parts = split_name(name);
  // Parts that are not valid UTF-8 are left out, so the new name is valid: a broken stem with the
  // extension "kif" gives " (copy 1).kif".
  if (!text::is_valid_utf8(parts.stem)) parts.stem.clear();
  if (parts.extension && !text::is_valid_utf8(*parts.extension)) parts.extension.reset();
  return joined_copy_name(parts, n);
}

// Only looks and reserves nothing, so the answer can be taken by the time it is used.
std::optional<fs::path> destination_path(const fs::path& candidate) {
  if (!exists_no_follow(candidate)) return candidate;
  const util::PathComponents parts = util::path_components(candidate);
  const std::string_view last = parts.names.empty() ? std::string_view() : parts.names.back();
  fs::path folder = candidate.parent_path();
  // For "/w/a/" the parent path is "/w/a", the item itself, so one more step up is needed to reach
  // "/w".
  if (!candidate.has_filename()) folder = folder.parent_path();
  // A bare name has no parent; its copies are sought in the current folder.
  if (folder.empty()) folder = ".";
  for (std::uint32_t n = 1; n <= kMaxCopyNameCandidates; ++n) {
    fs::path next = folder / copy_name(last, n);
    if (!exists_no_follow(next)) return next;
  }
  log::warn(kExplorerModule, "destination_path: no free copy name for {} after {} candidates",
            json::debug_text(candidate), kMaxCopyNameCandidates);
  return std::nullopt;
}

std::expected<void, std::error_code> copy_recursively(const fs::path& source, const fs::path& destination) {
  // The two paths are taken as given, links in their folders included; below them nothing is followed.
  auto open_parent = [](const fs::path& path) {
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return Descriptor(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  };
  std::error_code error;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), error);
  if (error) return std::unexpected(error);
  const Descriptor from = open_parent(source);
  const Descriptor to = open_parent(destination);
  // Either parent failing to open ends the copy before anything is read or written below them.
  if (from.get() < 0 || to.get() < 0) return std::unexpected(last_error());
  // Makes one attempt under the given name, so an existing destination is an error here and no
  // copy name is tried. A path ending in "/" has an empty file name, so both paths must end in a
  // name.
  return copy_entry(*system_file_calls(), from.get(), source.filename().native(), to.get(),
                    destination.filename().native());
}

// Drops each path that lies below another given one, so that handling a folder also covers what is
// in it. The rest keep their order. Equal paths do not cover each other, so duplicates all stay.
std::vector<fs::path> top_level_paths(std::vector<fs::path> paths) {
  // Each path's components as one key, and each path looked up by its shorter prefixes: linear in
  // the paths (times their depth), where comparing every pair took a minute for 10,000 paths.
  const auto key_of = [](const util::PathComponents& parts, std::size_t names) {
    std::string key(parts.absolute ? "/" : ".");
    for (std::size_t i = 0; i < names; ++i) {
      key += parts.names[i];
      // A zero byte cannot occur in a path, so it marks where a name ends; without it "/w/ab"
      // would share its key with "/w/a/b".
      key += '\0';
    }
    return key;
  };
  std::unordered_set<std::string> given;
  given.reserve(paths.size());
  for (const fs::path& path : paths) {
    const util::PathComponents parts = util::path_components(path);
    given.insert(key_of(parts, parts.names.size()));
  }
  std::vector<fs::path> kept;
  kept.reserve(paths.size());
  for (fs::path& path : paths) {
    const util::PathComponents parts = util::path_components(path);
    std::string prefix(parts.absolute ? "/" : ".");
    bool covered = false;
    for (std::size_t i = 0; i < parts.names.size() && !covered; ++i) {
      // Looked up before the next name is added, so a path is compared with its ancestors but not
      // with itself: "/w/a/b" tries "/", "/w" and "/w/a".
      covered = given.contains(prefix);
      prefix += parts.names[i];
      prefix += '\0';
    }
    if (!covered) kept.push_back(std::move(path));
  }
  return kept;
}

// Ignores case: "A.KIF" gives ".KIF", then "kif", which is listed. ".kif" has no extension for the
// library, and "a." has just the point, so both are refused.
bool has_record_extension(const fs::path& name) {
  static constexpr std::array<std::string_view, 6> kRecordExtensions = {"kif", "kifu", "ki2", "csa", "jkf", "sfen"};
  const std::string extension = name.extension().native();
  if (extension.size() < 2) return false;
  std::string lower = extension.substr(1);
  // Changes only A to Z, so the result does not depend on the locale.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return std::find(kRecordExtensions.begin(), kRecordExtensions.end(), lower) != kRecordExtensions.end();
}

std::uint64_t count_hidden_files(const std::vector<fs::path>& paths, const fs::path& working_folder) {
  std::uint64_t count = 0;
  for (const fs::path& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    // A new walk for each path, with depth counted from that path. Paths that are not folders add
    // nothing, and files below two of the given paths are counted twice.
    HiddenFileCount walk(working_folder);
    walk.walk(path, info, 0);
    count += walk.count();
  }
  return count;
}

}  // namespace tavum::app::state::explorer
