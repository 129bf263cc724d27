/*
 * Keeps the current file, the recent list and the partly-read mark in step, and converts between
 * the live state and what is stored. Setting a file goes through `RecentFiles::push`, so both
 * lists of facts change in one call. Nothing here writes to disk: the setters only change memory,
 * and `file_settings` and `storable_recent_files` shape the values to be saved.
 */
#include "src/app/state/file/file_state.hpp"

#include <algorithm>
#include <string_view>

#include "src/util/path_components.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::file {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::file";

}  // namespace

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return util::same_path(a, b); }

void RecentFiles::push(const std::filesystem::path& path) {
  // Only the first match is looked for, so a stored list with repeats keeps its later copies.
  // `path` must not refer to an element of `recent`, since the erase shifts the entries.
  auto equal = std::find_if(recent.begin(), recent.end(),
                            [&](const std::filesystem::path& entry) { return same_path(entry, path); });
  if (equal != recent.end()) recent.erase(equal);
  // Runs after the erase, so re-pushing one of ten entries drops nothing else; a stored fifteen
  // without a match shrink to nine, then the insert makes ten.
  if (recent.size() >= kMaxEntries) recent.resize(kMaxEntries - 1);
  recent.insert(recent.begin(), path);
}

void FileState::set_current_file(const std::optional<std::filesystem::path>& path) {
  log::debug(kLogTarget, "FileState::set_current_file: path={}", json::debug_text(path));
  // Compared before `current` is overwritten. Clearing the file counts as a change, so the mark
  // goes then too.
  const bool same_file = path && current && same_path(*path, *current);
  if (!same_file) partly_read.reset();
  current = path;
  if (path) recent.push(*path);
}

void FileState::set_auto_save_enabled(bool enabled) {
  log::debug(kLogTarget, "FileState::set_auto_save_enabled: enabled={}", enabled);
  auto_save_enabled = enabled;
}

void FileState::set_confirm_analysis_overwrite(bool enabled) {
  log::debug(kLogTarget, "FileState::set_confirm_analysis_overwrite: enabled={}", enabled);
  confirm_analysis_overwrite = enabled;
}

FileSettings file_settings(const FileState& state) {
  return FileSettings{state.auto_save_enabled, state.confirm_analysis_overwrite};
}

FileState file_state_from(RecentFiles recent, const FileSettings& settings) {
  // Filled by position: the two adjacent bools would swap silently if the members were reordered.
  return FileState{std::nullopt, std::move(recent), settings.auto_save_enabled,
                   settings.confirm_analysis_overwrite, std::nullopt};
}

RecentFiles storable_recent_files(const RecentFiles& recent) {
  RecentFiles storable;
  for (const std::filesystem::path& path : recent.recent) {
    // Serializing serves only as a test here; the text is thrown away and the order of the kept
    // paths stays.
    if (json::serialize(path)) {
      storable.recent.push_back(path);
    } else {
      log::warn(kLogTarget, "recent file left out: its name is not valid UTF-8: {}", json::debug_text(path));
    }
  }
  return storable;
}

}  // namespace tavum::app::state::file

// The sealed converters of file_state.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::state::file::UnreadPlace);
TAVUM_JSON_SEAL(tavum::app::state::file::PartlyRead);
TAVUM_JSON_SEAL(tavum::app::state::file::RecentFiles);
TAVUM_JSON_SEAL(tavum::app::state::file::FileState);
TAVUM_JSON_SEAL(tavum::app::state::file::FileSettings);
