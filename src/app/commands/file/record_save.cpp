#include "src/app/commands/file/record_save.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "src/app/commands/file/record_text.hpp"
#include "src/app/store/atomic_file.hpp"
#include "src/record/converter/kif.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::file {
namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::commands::file";

// The part after the last "." of the final name, as the format check reads it; none without one.
std::optional<std::string> extension_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// The final name as the user's messages show it.
std::string display_name_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() ? path.string() : name;
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::expected<void, AppError> check_record_save_path(const std::filesystem::path& path) {
  auto format = kifu_format_from_path(path);
  if (!format) return std::unexpected(std::move(format.error()));
  if (*format == KifuFormat::Kif) return {};
  return std::unexpected(AppError(AppError::Parse{"サポートされていないファイル形式です: ." +
                                                  lower_ascii(extension_of(path).value_or(""))}));
}

std::expected<RecordFileBytes, AppError> record_file_bytes(const shogi::kifu::Kifu& kifu,
                                                           const std::filesystem::path& path) {
  auto text = shogi::converter::export_kif(kifu);
  if (!text) {
    log::error(kLogTarget, "Failed to convert to KIF: JkfConversion({})", json::debug_text(text.error().detail));
    return std::unexpected(AppError(AppError::Export{"KIF形式への変換に失敗しました"}));
  }
  const std::optional<std::string> extension = extension_of(path);
  auto encoded = shogi::converter::encode_kif_for_file(
      *text, extension ? std::optional<std::string_view>(*extension) : std::nullopt);
  return RecordFileBytes{std::move(encoded.bytes), encoded.utf8_fallback};
}

std::expected<std::filesystem::path, AppError> record_save_target(const std::filesystem::path& path) {
  const auto refused = [&](std::string message) { return std::unexpected(AppError(AppError::Io{std::move(message)})); };
  const auto system_error = [&](int error_number) {
    const std::error_code error(error_number, std::generic_category());
    log::error(kLogTarget, "Cannot save to {}: {}", json::debug_text(path), error.message());
    return refused(io_error_message(true, path, error));
  };
  const std::string name = "「" + display_name_of(path) + "」";
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    // A new file; a missing folder is the write's to report.
    if (errno == ENOENT) return path;
    return system_error(errno);
  }
  std::filesystem::path target = path;
  if (S_ISLNK(status.st_mode)) {
    // As an editor does: the link stays and the file it names gets the record.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
      if (errno == ENOENT) return refused(name + "のリンク先が見つかりません");
      return system_error(errno);
    }
    target = resolved.get();
    if (::stat(target.c_str(), &status) != 0) return system_error(errno);
  }
  if (S_ISDIR(status.st_mode)) return refused(name + "はフォルダのため保存できません");
  if (!S_ISREG(status.st_mode)) return refused(name + "は通常のファイルではないため保存できません");
  // A file without a write bit was made read-only on purpose, also where the system would let the
  // rename replace it (a writable folder, or an administrator).
  if ((status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return system_error(EACCES);
  return target;
}

std::expected<void, AppError> write_record_file(const std::filesystem::path& path, std::string_view bytes) {
  auto target = record_save_target(path);
  if (!target) return std::unexpected(std::move(target.error()));
  // A save killed before its rename left its temporary file; the next save of the record clears it.
  for (const auto& stale : store::remove_stale_temporaries(*target)) {
    log::info(kLogTarget, "Removed a stale temporary file {}", json::debug_text(stale));
  }
  auto written = store::replace_file(*target, bytes, {.create_folders = false, .exclusive_temporary = true});
  if (!written) {
    log::error(kLogTarget, "Failed to write file {}: {}", json::debug_text(*target), written.error().error.message());
    return std::unexpected(AppError(AppError::Io{io_error_message(true, path, written.error().error)}));
  }
  return {};
}

}  // namespace tavum::app::commands::file
