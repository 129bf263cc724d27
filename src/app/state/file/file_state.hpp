// The file part of the application state: the file the record belongs to (none while it is
// untitled), the recently used record files (kept in "recent_files.json") and two settings the
// interface acts on (kept in "file_settings.json" as `FileSettings`).
//
//   FileState state;                             // untitled, no recent files, both settings off
//   tavum::json::serialize(state.recent);        // {"recent":[]}
#pragma once

#include <cstddef>
#include <cstdint>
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

// A place in a record's text: its line (1-based) and the number of the move there, when known.
struct UnreadPlace {
  std::size_t line = 0;
  std::optional<std::uint64_t> move;

  friend bool operator==(const UnreadPlace&, const UnreadPlace&) = default;
};

inline auto describe(tavum::json::type_tag<UnreadPlace>) {
  namespace json = tavum::json;
  return json::record<UnreadPlace>({"UnreadPlace", kFileModule, " 棋譜の読み込めなかった箇所"},
                                   json::field("line", &UnreadPlace::line).documented(" 行番号（1から）"),
                                   json::field("move", &UnreadPlace::move).documented(" その行の手数（分かる場合）"));
}

// The record in the editor was read only in part: reading stopped with move lines still after that
// point, or variation blocks hung nowhere. While it stands, the file it came from holds more than the
// record, so the record is not written over that file without the user's word.
struct PartlyRead {
  std::optional<UnreadPlace> stopped;
  std::vector<UnreadPlace> unplaced_variations;

  friend bool operator==(const PartlyRead&, const PartlyRead&) = default;
};

inline auto describe(tavum::json::type_tag<PartlyRead>) {
  namespace json = tavum::json;
  return json::record<PartlyRead>(
      {"PartlyRead", kFileModule, " 一部しか読み込めなかった棋譜"},
      json::field("stopped", &PartlyRead::stopped).documented(" 読み込みが止まった最初の指し手の行"),
      json::field("unplaced_variations", &PartlyRead::unplaced_variations)
          .documented(" つなげる手がなく読み込めなかった変化"));
}

struct FileState {
  std::optional<std::filesystem::path> current;
  RecentFiles recent;
  bool auto_save_enabled = false;
  bool confirm_analysis_overwrite = false;
  // Set by an open or a paste that read the record only in part.
  std::optional<PartlyRead> partly_read;

  // Sets or clears the current file; a file set becomes the newest recent file too. Another file
  // than the current one drops the partly-read mark, which belongs to the file it was read from.
  // The caller saves the recent files.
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
          .documented(" 解析結果の上書き時に確認ダイアログを表示するかどうか"),
      json::field("partly_read", &F::partly_read).documented(" 一部しか読み込めなかった棋譜なら、その内容"));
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

// Converters compiled once, in file_state.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::file::UnreadPlace);
TAVUM_JSON_SEALED(tavum::app::state::file::PartlyRead);
TAVUM_JSON_SEALED(tavum::app::state::file::RecentFiles);
TAVUM_JSON_SEALED(tavum::app::state::file::FileState);
TAVUM_JSON_SEALED(tavum::app::state::file::FileSettings);
