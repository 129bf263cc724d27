// Record import: the decoded text of a record file or of the clipboard, in a known format, becomes a
// `Kifu`. KIF, KI2 and CSA text go through their readers and then `jkf_to_kifu`, JKF text through
// the JSON reader and `jkf_to_kifu`, SFEN and position text straight into a record.
//
//   auto kifu = import_kifu(text, KifuFormat::Kif);
//   if (!kifu) show(kifu.error().display_text());   // "KIF形式のパースに失敗しました"
//
// The cause of a failure goes to the log at Error (target tavum_lib::shogi::converter); the user
// sees one fixed message per format. A text in which the reader recognised nothing at all (empty,
// only NUL bytes or byte-order marks, nothing of a record) is refused with the format's message,
// never taken as an empty game. A CSA refusal names the line where the parser knows it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kifu_convert/jkf.hpp"
#include "kifu_convert/read_report.hpp"
#include "src/record/converter/jkf_import.hpp"
#include "src/record/converter/kifu_format.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::shogi::converter {

inline constexpr std::string_view kImportModule = "tavum_lib::shogi::converter::import";

struct ImportErrorKinds {
  // The user's message, composed where the text was refused.
  struct Parse {
    std::string message;
    friend bool operator==(const Parse&, const Parse&) = default;
  };
  struct UnknownFormat {
    friend bool operator==(const UnknownFormat&, const UnknownFormat&) = default;
  };
  using Variant = std::variant<Parse, UnknownFormat>;
};

// Its debug text is Parse("…") or UnknownFormat.
class ImportError : public tavum::json::OneOf<ImportError, ImportErrorKinds> {
 public:
  using OneOf::OneOf;
  static ImportError parse(std::string message) { return ImportError(Parse{std::move(message)}); }
  static ImportError unknown_format() { return ImportError(UnknownFormat{}); }

  // The message, or "不明な棋譜形式です".
  std::string display_text() const;
};

inline auto describe(tavum::json::type_tag<ImportError>) {
  namespace json = tavum::json;
  using E = ImportError;
  return json::variants<E>({"ImportError", kImportModule, ""}, json::newtype_variant("Parse", &E::Parse::message),
                           json::unit_variant<E::UnknownFormat>("UnknownFormat"));
}

struct TextImportErrorKinds {
  // The reader's own refusal, as its debug text.
  struct ParseFailed {
    std::string text;
    friend bool operator==(const ParseFailed&, const ParseFailed&) = default;
  };
  struct JkfConversion {
    jkf::JkfImportError error;
    friend bool operator==(const JkfConversion&, const JkfConversion&) = default;
  };
  using Variant = std::variant<ParseFailed, JkfConversion>;
};

// Its debug text is ParseFailed("…") or JkfConversion(…).
class TextImportError : public tavum::json::OneOf<TextImportError, TextImportErrorKinds> {
 public:
  using OneOf::OneOf;
  TextImportError(ParseFailed refused, std::optional<std::size_t> at) : OneOf(std::move(refused)), line(at) {}

  // Where a CSA text was refused, when the parser knows it (1-based).
  std::optional<std::size_t> line;

  friend bool operator==(const TextImportError& a, const TextImportError& b) {
    return a.variant() == b.variant() && a.line == b.line;
  }
};

inline auto describe(tavum::json::type_tag<TextImportError>) {
  namespace json = tavum::json;
  using E = TextImportError;
  return json::variants<E>({"TextImportError", kImportModule, ""},
                           json::newtype_variant("ParseFailed", &E::ParseFailed::text),
                           json::newtype_variant("JkfConversion", &E::JkfConversion::error));
}

// `report`, when given, says what a KIF, KI2 or CSA reader left unread of a record it read only in
// part (empty for every other format and on failure).
std::expected<kifu::Kifu, ImportError> import_kifu(std::string_view text, KifuFormat format,
                                                   kifu_convert::ReadReport* report = nullptr);
// The same, for a text whose format is being guessed: a refusal is logged as a debug line only,
// since the next format is tried after it (a pasted KIF is first tried as SFEN, JKF and CSA).
std::expected<kifu::Kifu, ImportError> try_import_kifu(std::string_view text, KifuFormat format,
                                                       kifu_convert::ReadReport* report = nullptr);

// Opening a record file, from its bytes on, as the one entry the application and the tests share:
// decoded (`decode_record_file`), checked (`check_record_text`), then read by the format's reader and
// converted (`import_kifu`). A failure is the user's message; only `import_kifu`'s own failures are
// logged.
std::expected<kifu::Kifu, ImportError> import_kifu_bytes(std::string_view bytes, KifuFormat format,
                                                         kifu_convert::ReadReport* report = nullptr);
// The text of a record file: a byte-order mark decides, otherwise UTF-8, then Shift_JIS but for JKF.
// Fails with "ファイルの文字コードを認識できませんでした", or UnknownFormat.
std::expected<std::string, ImportError> decode_record_file(std::string_view bytes, KifuFormat format);
// Whether decoded file text may be a record of the format: "ファイルが空です" for white space only; for
// KIF, "棋譜として読み取れませんでした" without a KIF feature and a hint to rename a KI2 text.
std::expected<void, ImportError> check_record_text(std::string_view text, KifuFormat format);

// A text of unknown format, as the clipboard gives it: SFEN, JKF, CSA, KI2 (only when the text has
// move marks) and KIF (only when it has KIF features or move marks) are tried in this order, and the
// first that reads wins. No format reading it: nothing.
struct DetectedImport {
  KifuFormat format = KifuFormat::Unknown;
  kifu::Kifu kifu;
  kifu_convert::ReadReport unread{};
};
std::optional<DetectedImport> import_kifu_detecting_format(std::string_view text);

std::expected<kifu::Kifu, TextImportError> import_kif(std::string_view text, kifu_convert::ReadReport* report = nullptr);
std::expected<kifu::Kifu, TextImportError> import_ki2(std::string_view text, kifu_convert::ReadReport* report = nullptr);
std::expected<kifu::Kifu, TextImportError> import_csa(std::string_view text, kifu_convert::ReadReport* report = nullptr);
std::expected<kifu::Kifu, jkf::JkfImportError> import_jkf(std::string_view text);

// The readers' step from text to the record-format library's form. The one place that knows which
// reader serves which text format.
std::expected<kifu_convert::JsonKifuFormat, TextImportError> read_record_text(
    std::string_view text, KifuFormat format, kifu_convert::ReadReport* report = nullptr);

// Whether some line, stripped of leading white space, begins with a move mark (▲ △ ☗ ☖).
bool is_likely_ki2(std::string_view text);
// Whether some line, stripped at both ends, has a feature only KIF text has (a header entry, a hand
// line, the move-list heading, a variation heading, a board border, a comment, a numbered move line).
bool is_likely_kif(std::string_view text);

}  // namespace tavum::shogi::converter

// Converters compiled once, in import.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::converter::ImportError);
TAVUM_JSON_SEALED(tavum::shogi::converter::TextImportError);
