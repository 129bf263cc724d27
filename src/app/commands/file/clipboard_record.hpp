// A record from clipboard text of unknown format: the readers are tried in a fixed order (SFEN, JKF,
// CSA, then KI2 only for text with move marks, KIF only for text with KIF features and no move
// marks) and the first that reads wins. A text that looks like KI2 is never read as KIF, so a KI2
// text that its reader refuses ends as InvalidKifu.
//
//   auto read = read_clipboard_record(text, import_with_converter);   // the format and record, or
//                                                                      // ClipboardEmpty / InvalidKifu
#pragma once

#include <expected>
#include <functional>
#include <string_view>
#include <utility>

#include "src/app/commands/internal/app_error.hpp"
#include "src/record/converter/import.hpp"

namespace tavum::app::commands::file {

using shogi::converter::DetectedImport;

// A record a reader took, and what it left unread of the text.
struct ImportedRecord {
  shogi::kifu::Kifu kifu;
  kifu_convert::ReadReport unread{};

  ImportedRecord(shogi::kifu::Kifu read, kifu_convert::ReadReport left = {})  // NOLINT(google-explicit-constructor)
      : kifu(std::move(read)), unread(std::move(left)) {}
};

// One reader's attempt: the record, or none when the text is not of that format.
using RecordImporter =
    std::function<std::optional<ImportedRecord>(std::string_view text, shogi::converter::KifuFormat format)>;

// `import_kifu` itself; its failure is dropped.
std::optional<ImportedRecord> import_with_converter(std::string_view text, shogi::converter::KifuFormat format);

// Empty or white-space text (Unicode's, the ideographic space among it) is ClipboardEmpty; the
// whole text, untrimmed, goes to each reader.
std::expected<DetectedImport, PasteError> read_clipboard_record(std::string_view text, const RecordImporter& import);

}  // namespace tavum::app::commands::file
