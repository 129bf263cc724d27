/*
 * Finds out which record format a clipboard text has by trial: cheap guesses about the text rule
 * out some candidates, and the importer passed in by the caller is run on the rest. Each skip and
 * each attempt leaves a trace line.
 */
#include "src/app/commands/file/clipboard_record.hpp"

#include <array>
#include <utility>

#include "tavum_text/white_space.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::file {
namespace {

using shogi::converter::KifuFormat;

constexpr std::string_view kClipboardStateTarget = "tavum_lib::app::state";
// The loop follows this order, so moving an entry changes which format wins for a text that more
// than one reader takes.
constexpr std::array kCandidates = {KifuFormat::Sfen, KifuFormat::Jkf, KifuFormat::Csa, KifuFormat::Ki2,
                                    KifuFormat::Kif};

}  // namespace

std::optional<shogi::kifu::Kifu> import_with_converter(std::string_view text, KifuFormat format) {
  auto kifu = shogi::converter::try_import_kifu(text, format);
  if (!kifu) return std::nullopt;
  return std::move(*kifu);
}

std::expected<DetectedImport, PasteError> read_clipboard_record(std::string_view text, const RecordImporter& import) {
  if (tavum::text::trim_white_space(text).empty()) return std::unexpected(PasteError::ClipboardEmpty);
  // Decides between two candidates, so at most one of them is tried: true runs KI2 and skips KIF,
  // false skips KI2 and leaves KIF to is_likely_kif.
  const bool likely_ki2 = shogi::converter::is_likely_ki2(text);
  for (KifuFormat format : kCandidates) {
    if (format == KifuFormat::Ki2 && !likely_ki2) {
      log::trace(kClipboardStateTarget, "AppState: load_kifu_from_clipboard - skipping KI2 (not likely)");
      continue;
    }
    if (format == KifuFormat::Kif && (likely_ki2 || !shogi::converter::is_likely_kif(text))) {
      log::trace(kClipboardStateTarget, "AppState: load_kifu_from_clipboard - skipping KIF (not likely)");
      continue;
    }
    log::trace(kClipboardStateTarget, "AppState: load_kifu_from_clipboard - trying format: {}",
               shogi::converter::kifu_format_display_text(format));
    if (auto kifu = import(text, format)) return DetectedImport{format, std::move(*kifu)};
  }
  return std::unexpected(PasteError::InvalidKifu);
}

}  // namespace tavum::app::commands::file
