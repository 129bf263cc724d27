// The browser shell's file chooser behind the page's own dialog: the page cannot see the file
// system, so it asks for one folder's listing at a time.
//
//   → {"cmd":"browser_list_folder","args":{"path":"~/棋譜","base":"/home/me","extensions":["kif"]}}
//   ← {"path":"/home/me/棋譜","kind":"folder","folder":"/home/me/棋譜","parent":"/home/me",
//      "home":"/home/me","entries":[{"name":"2024","folder":true},{"name":"a.kif","folder":false}],
//      "truncated":false}
//   → {"cmd":"browser_create_folder","args":{"path":"新しいフォルダ","base":"/home/me/棋譜"}}
//   ← {"path":"/home/me/棋譜/新しいフォルダ"}
//
// Both are commands of the browser shell alone, on its WebSocket, which only a page holding this
// start's token can open. They show names and kinds, never contents, with the rights of the user
// who started the program: the backend's open and save commands already take any path that user
// may read or write, so a listing shows nothing they could not open anyway.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/value.hpp"
#include "tavum_shell/bridge.hpp"

namespace tavum::shell {

inline constexpr std::string_view kListFolderCommand = "browser_list_folder";
inline constexpr std::string_view kCreateFolderCommand = "browser_create_folder";

// A folder of many thousands of records is listed up to this many entries (folders first).
inline constexpr std::size_t kMaxListedEntries = 5000;

// The text a user typed as a path: "~" and "~/…" are the home folder, a relative path is taken
// from `base` (the folder the dialog shows; the home folder when none), and "." and ".." are
// resolved by name.
std::filesystem::path resolve_typed_path(std::string_view typed, const std::optional<std::filesystem::path>& base,
                                         const std::filesystem::path& home);

struct FolderEntry {
  std::string name;
  bool folder = false;
  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

enum class PathKind { Folder, File, Missing, Other };

struct FolderListing {
  std::filesystem::path path;    // what was typed, resolved
  PathKind kind = PathKind::Missing;
  std::filesystem::path folder;  // the folder listed: the path itself, or the folder it is in
  std::optional<std::filesystem::path> parent;
  std::vector<FolderEntry> entries;  // folders, then files, each by name; hidden names left out
  bool truncated = false;
};

struct ListRequest {
  std::string path{};
  std::optional<std::filesystem::path> base{};
  // Lower case, without the dot; empty: every file. Folders are always listed.
  std::vector<std::string> extensions{};
  bool folders_only = false;
};

// The listing, or the user's message (in Japanese) for a folder that is not there or cannot be read.
std::expected<FolderListing, std::string> list_folder(const ListRequest& request, const std::filesystem::path& home);
// The new folder's path, or the user's message.
std::expected<std::filesystem::path, std::string> create_folder(std::string_view typed,
                                                                const std::optional<std::filesystem::path>& base,
                                                                const std::filesystem::path& home);

// The two commands as the bridge hands them over: none for another name; otherwise the answer,
// unresolved with the user's message.
std::optional<Answer> answer_folder_command(std::string_view name, const json::JsonValue& args,
                                            const std::filesystem::path& home);

}  // namespace tavum::shell
