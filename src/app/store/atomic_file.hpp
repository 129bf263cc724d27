// The file operations under the settings stores: reading a file whole, replacing it so that a crash at
// any moment leaves either the old or the new file whole, and keeping a file under another name before
// it is replaced.
//
//   auto text = read_whole_file(folder / "display_settings.json");   // Missing, or the bytes, or why not
//   auto written = replace_file_atomically(folder / "display_settings.json", R"({"_version":0})");
//   if (!written) log(written.error());   // "cannot create the folder /x: Not a directory"
//   auto copy = keep_file_copy(folder / "display_settings.json", "invalid", now);
//                                         // folder / "display_settings.json.invalid-20261201T090507Z"
//
// Error texts name the operation, the path and the system's reason.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace tavum::app::store {

struct FileMissing {};
// The file exists (or its path cannot be told apart from an existing one) but cannot be read.
struct FileUnreadable {
  std::string reason;
};
using FileRead = std::variant<FileMissing, std::string, FileUnreadable>;

// The whole content of `path`. A path that names nothing (also below a regular file) is missing.
FileRead read_whole_file(const std::filesystem::path& path);

struct ReplaceOptions {
  // A settings file's folder is the application's own and is made when missing; a record's folder
  // is the user's, and a missing one is an error.
  bool create_folders = true;
  // Settings files are saved one at a time and use "<name>.tmp-<pid>", which
  // `remove_stale_temporaries` knows; saves of one record may overlap, so each takes a name of its
  // own, "<name>.tmp-<pid>-<n>", created exclusively.
  bool exclusive_temporary = false;
  // The application's own files: the folders it makes are 0700 and a new file is 0600 (a replaced
  // file keeps its bits either way).
  bool private_to_user = false;
};

struct ReplaceFailure {
  // Names the operation, the path and the system's reason.
  std::string message;
  // The system's error, for the user's wording of it.
  std::error_code error;
};

// Writes `content` to a temporary file in the same folder (with the replaced file's permission bits,
// or the usual ones for a new file), flushes it to the disk, renames it over `path` and flushes the
// folder. On failure the temporary file is removed and `path` is as it was (unless only the last
// flush failed: then the new content is in place but may not survive a power cut, which is still
// reported as a failure).
std::expected<void, ReplaceFailure> replace_file(const std::filesystem::path& path, std::string_view content,
                                                 ReplaceOptions options = {});
// `replace_file` of a private file with its folders made, the failure as its message.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& path,
                                                         std::string_view content);

// Gives the content of `path` a second name beside it, "<name>.<label>-<UTC time>" (with "-2", "-3",
// ... when that name is taken), so that a later replacement of `path` leaves it alone. None when
// `path` no longer exists.
std::expected<std::optional<std::filesystem::path>, std::string> keep_file_copy(
    const std::filesystem::path& path, std::string_view label, std::chrono::system_clock::time_point now);

// Removes the temporary files "<name>.tmp-<pid>" and "<name>.tmp-<pid>-<n>" that saves of `path` by
// processes no longer running left behind (a save killed between writing and renaming); those of
// running processes, this one included, are theirs. Returns the names removed.
std::vector<std::filesystem::path> remove_stale_temporaries(const std::filesystem::path& path);

// Whether a folder entry's name is one of `replace_file`'s temporary names, which no listing shows.
bool is_temporary_name(std::string_view entry);

}  // namespace tavum::app::store
