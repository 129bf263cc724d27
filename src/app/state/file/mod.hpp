// The file part of the application state: the file the record belongs to (none while it is
// untitled), the recently used record files (kept in "recent_files.json") and two settings the
// interface acts on (kept in "file_settings.json" as `FileSettings`).
//
//   FileState state;                             // untitled, no recent files, both settings off
//   tavum::json::serialize(state.recent);        // {"recent":[]}
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "tavum_json/describe.hpp"

namespace tavum::app::state::file {

inline constexpr std::string_view kFileModule = "tavum_lib::app::state::file";

// Whether two paths name the same file as the platform compares paths: component by component, so
// repeated and trailing separators and "." components (but for a leading one of a relative path)
// count for nothing, while ".." stays a name (nothing is resolved) and case counts.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Newest first. A list read from its file is taken as stored, whatever its length.
struct RecentFiles {
  static constexpr std::size_t kMaxEntries = 10;

  std::vector<std::filesystem::path> recent;

  // Puts `path` first: its first equal entry is removed, and the oldest entries go so that at most
  // `kMaxEntries` remain.
  void push(const std::filesystem::path& path);

  friend bool operator==(const RecentFiles&, const RecentFiles&) = default;
};

inline auto describe(tavum::json::type_tag<RecentFiles>) {
  return tavum::json::record<RecentFiles>({"RecentFiles", kFileModule, ""},
                                          tavum::json::field("recent", &RecentFiles::recent));
}

struct FileState {
  std::optional<std::filesystem::path> current;
  RecentFiles recent;
  bool auto_save_enabled = false;
  bool confirm_analysis_overwrite = false;

  // Sets or clears the current file; a file set becomes the newest recent file too. The caller saves
  // the recent files.
  void set_current_file(const std::optional<std::filesystem::path>& path);
  // The caller saves both settings (`file_settings`).
  void set_auto_save_enabled(bool enabled);
  void set_confirm_analysis_overwrite(bool enabled);

  friend bool operator==(const FileState&, const FileState&) = default;
};

inline auto describe(tavum::json::type_tag<FileState>) {
  namespace json = tavum::json;
  using F = FileState;
  return json::record<F>(
      {"FileState", kFileModule, " ファイル状態"},
      json::field("current", &F::current).documented(" 現在開いているファイル（未保存は None）"),
      json::field("recent", &F::recent).documented(" 最近開いたファイル"),
      json::field("auto_save_enabled", &F::auto_save_enabled).documented(" 自動保存が有効かどうか"),
      json::field("confirm_analysis_overwrite", &F::confirm_analysis_overwrite)
          .documented(" 解析結果の上書き時に確認ダイアログを表示するかどうか"));
}

// The persisted half of `FileState`. Not an interface type.
struct FileSettings {
  bool auto_save_enabled = false;
  bool confirm_analysis_overwrite = false;

  friend bool operator==(const FileSettings&, const FileSettings&) = default;
};

inline auto describe(tavum::json::type_tag<FileSettings>) {
  namespace json = tavum::json;
  return json::record<FileSettings>(
      {"FileSettings", kFileModule, ""}, json::field("auto_save_enabled", &FileSettings::auto_save_enabled),
      json::field("confirm_analysis_overwrite", &FileSettings::confirm_analysis_overwrite));
}

FileSettings file_settings(const FileState& state);
FileState file_state_from(RecentFiles recent, const FileSettings& settings);

// The recent files as "recent_files.json" can keep them: a path that is not valid UTF-8 has no JSON
// form and is left out with a Warn, so that one such name never keeps the rest from being saved.
RecentFiles storable_recent_files(const RecentFiles& recent);

}  // namespace tavum::app::state::file

// Converters compiled once, in mod_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::file::RecentFiles);
TAVUM_JSON_SEALED(tavum::app::state::file::FileState);
TAVUM_JSON_SEALED(tavum::app::state::file::FileSettings);
