#include "src/app/commands/file/record_save.hpp"

#include <optional>
#include <utility>

#include "src/app/commands/file/record_text.hpp"
#include "src/app/store/atomic_file.hpp"
#include "src/shogi/converter/kif.hpp"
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

std::expected<void, AppError> write_record_file(const std::filesystem::path& path, std::string_view bytes) {
  auto written = store::replace_file(path, bytes, {.create_folders = false, .exclusive_temporary = true});
  if (!written) {
    log::error(kLogTarget, "Failed to write file {}: {}", json::debug_text(path), written.error().error.message());
    return std::unexpected(AppError(AppError::Io{io_error_message(true, path, written.error().error)}));
  }
  return {};
}

}  // namespace tavum::app::commands::file
