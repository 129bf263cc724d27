// The file part of the application state: the file the record belongs to (none while it is
// untitled), the recently used record files (kept in "recent_files.json") and two settings the
// interface acts on (kept in "file_settings.json" as `FileSettings`).
//
//   FileState state;                             // untitled, no recent files, both settings off
//   tavum::json::serialize(state.recent);        // {"recent":[]}
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "tavum_json/describe.hpp"

namespace tavum::app::state::file {

inline constexpr std::string_view kFileModule = "tavum_lib::app::state::file";

// Newest first. A list read from its file is taken as stored, whatever its length.
struct RecentFiles {
  std::vector<std::filesystem::path> recent;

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

}  // namespace tavum::app::state::file
