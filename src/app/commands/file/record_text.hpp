// From a record file on disk to text that record import takes, and the user's messages for what
// can go wrong on the way: the format by the file's extension, the bytes decoded (a byte-order mark
// decides; otherwise UTF-8, then Shift_JIS but for JKF), a check that the text may be a record of
// that format, and the wording of a failed read or save.
//
//   auto format = kifu_format_from_path(path);                  // Kif for "a.KIFU"
//   auto text = read_kifu_text(path, *format);                  // AppError::Io or ::Parse
//   if (auto refused = check_kifu_text(*text, *format); !refused) return refused.error();
//   auto kifu = import_record_text(*text, *format);             // the record, or AppError::Parse
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "src/app/commands/internal/app_error.hpp"
#include "src/record/converter/kifu_format.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::app::commands::file {

using shogi::converter::KifuFormat;

// Never Unknown.
std::expected<KifuFormat, AppError> kifu_format_from_path(const std::filesystem::path& path);

std::expected<std::string, AppError> read_kifu_text(const std::filesystem::path& path, KifuFormat format);
// Decoding alone, for bytes already read.
std::expected<std::string, AppError> decode_kifu_bytes(std::string_view bytes, KifuFormat format);

std::expected<void, AppError> check_kifu_text(std::string_view text, KifuFormat format);

// The Japanese message for a failed read (`saving` false) or save of the record file at `path`.
std::string io_error_message(bool saving, const std::filesystem::path& path, std::error_code error);

// Opening a record file, from its bytes on: decoded, checked and imported. The one step opening a
// file and the benchmarks share.
std::expected<shogi::kifu::Kifu, AppError> import_record_bytes(std::string_view bytes, KifuFormat format);
// The import of checked text; its failure as the user's message.
std::expected<shogi::kifu::Kifu, AppError> import_record_text(std::string_view text, KifuFormat format);

}  // namespace tavum::app::commands::file
