// Writing a record file: the record as KIF text encoded for the path's extension, and the bytes put
// in place so that a crash at any moment leaves the old or the new file whole.
//
//   auto bytes = record_file_bytes(kifu, "/r/game.kif");   // Shift_JIS, or UTF-8 with "#KIF" when needed
//   auto written = write_record_file("/r/game.kif", bytes->bytes);   // AppError::Io in the user's words
//
// Only ".kif" and ".kifu" are written (the writer writes KIF): a record saved as ".ki2" would never
// open again as what it holds.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/app/commands/internal/app_error.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::app::commands::file {

struct RecordFileBytes {
  std::string bytes;
  // A ".kif" record held characters Shift_JIS lacks and is written as UTF-8.
  bool utf8_fallback = false;
};

// Refuses any extension but "kif" and "kifu" (any case) with kifu_format_from_path's Parse texts.
std::expected<void, AppError> check_record_save_path(const std::filesystem::path& path);

// Export and encoding; a failed export is AppError::Export "KIF形式への変換に失敗しました" (logged).
std::expected<RecordFileBytes, AppError> record_file_bytes(const shogi::kifu::Kifu& kifu,
                                                           const std::filesystem::path& path);

// Where a save of `path` writes: `path` itself when it is new or a regular file the user may write,
// the file a link names (the link stays). A read-only file is refused with the saving text of
// io_error_message for a permission error, a dangling link, a folder and anything else but a
// regular file with texts of their own.
std::expected<std::filesystem::path, AppError> record_save_target(const std::filesystem::path& path);

// Into a folder that exists (none is made), to record_save_target's file, keeping the replaced
// file's permissions and clearing the temporary files that killed saves of it left. A failure is
// logged with the system's reason and answered with the saving text of io_error_message.
std::expected<void, AppError> write_record_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tavum::app::commands::file
