/*
 * Turns record text or file bytes into a `Kifu`. KIF, KI2, CSA and JKF text first becomes a
 * `JsonKifuFormat` record, which `jkf_to_kifu` converts; SFEN text is parsed and built directly.
 * Files pass through decoding and a plausibility check before that. The inner functions return
 * detailed errors, which `import_logged_at` writes to the log while its caller gets a short
 * Japanese message. Where the format is not known, `import_kifu_detecting_format` tries one after
 * another.
 */
#include "src/record/converter/import.hpp"

#include <array>
#include <utility>

#include "kifu_convert/convert_error.hpp"
#include "kifu_convert/csa_reader.hpp"
#include "kifu_convert/kif_reader.hpp"
#include "kifu_convert/record_bytes.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/sfen.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_text/white_space.hpp"

namespace tavum::shogi::converter {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::shogi::converter";
constexpr std::string_view kNoMoves = "指し手を読み取れませんでした";
// Doubles as a marker: `is_nothing_recognised` compares an error's text with it, so
// `read_record_text` must use this very constant.
constexpr std::string_view kNothingRecognised = "no record found in the text";

TextImportError parse_failed(std::string text, std::optional<std::size_t> line = std::nullopt) {
  return TextImportError(TextImportError::ParseFailed{std::move(text)}, line);
}

bool is_nothing_recognised(const TextImportError& error) {
  const auto* refused = error.get_if<TextImportError::ParseFailed>();
  return refused != nullptr && refused->text == kNothingRecognised;
}

TextImportError conversion_failed(jkf::JkfImportError error) {
  return TextImportError(TextImportError::JkfConversion{std::move(error)});
}

// Calls `visit` with each line, without its line feed and a carriage return before it.
template <class F>
bool any_line(std::string_view text, F&& matches) {
  // Stops at the first match. Empty text counts as one empty line, and so does what follows a
  // final line feed. "a\r\nb\r" gives "a" and "b\r", since a carriage return is dropped only
  // before a line feed.
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (matches(line)) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

bool starts_with_any(std::string_view line, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

bool contains_any(std::string_view line, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (line.find(part) != std::string_view::npos) return true;
  }
  return false;
}

// What readers accept without a record in it: nothing of a header, no start position, no move and
// no comment. Such a text is refused rather than imported as an empty game.
bool nothing_recognised(const kifu_convert::JsonKifuFormat& record) {
  // Entry 0 of `moves` is no move but the place for what belongs to the start position, so moves
  // begin at the second entry. A comment or a special in entry 0 is enough to count as a record.
  if (!record.header.empty() || record.initial || record.moves.size() > 1) return false;
  return record.moves.empty() || (!record.moves[0].comments && !record.moves[0].special);
}

// White space, NUL bytes and byte-order marks (U+FEFF) only.
bool holds_nothing(std::string_view text) {
  while (true) {
    // Repeated because the three kinds may be mixed, such as a byte-order mark, spaces and then a
    // NUL. Each further turn has removed at least one byte, so the loop ends.
    text = tavum::text::trim_white_space_start(text);
    if (text.starts_with('\0')) {
      text.remove_prefix(1);
    } else if (text.starts_with("\xEF\xBB\xBF")) {
      text.remove_prefix(3);
    } else {
      return text.empty();
    }
  }
}

// Takes the reader's whole result, so a reading error passes through unchanged and only a failed
// conversion gets the conversion error.
std::expected<kifu::Kifu, TextImportError> to_kifu(std::expected<kifu_convert::JsonKifuFormat, TextImportError> record) {
  if (!record) return std::unexpected(std::move(record.error()));
  auto kifu = jkf::jkf_to_kifu(std::move(*record));
  if (!kifu) return std::unexpected(conversion_failed(std::move(kifu.error())));
  return std::move(*kifu);
}

// The prefix goes to the log in front of the cause; the message is what the caller receives.
struct FormatMessages {
  std::string_view log_prefix;
  std::string_view message;
};

FormatMessages messages_of(KifuFormat format) {
  switch (format) {
    case KifuFormat::Kif:
      return {"Failed to parse KIF: ", "KIF形式のパースに失敗しました"};
    case KifuFormat::Ki2:
      return {"Failed to parse KI2: ", "KI2形式のパースに失敗しました"};
    case KifuFormat::Csa:
      return {"Failed to parse CSA: ", "CSA形式のパースに失敗しました"};
    case KifuFormat::Jkf:
      return {"Failed to parse JKF: ", "JKF形式のパースに失敗しました"};
    case KifuFormat::Sfen:
      return {"Failed to parse SFEN: ", "SFEN形式のパースに失敗しました"};
    case KifuFormat::Unknown:
      // Yields the empty pair; `import_logged_at` refuses this format before it asks for messages.
      break;
  }
  return {"", ""};
}

// Can fail in two stages, each with its own message: the text is not a valid position, or the
// moves it lists do not build a game from that position.
std::expected<kifu::Kifu, ImportError> import_sfen(std::string_view text, log::Level level) {
  auto parsed = parse_position_text(text);
  if (!parsed) {
    log::write(level, kLogTarget, fmt::format("Failed to parse SFEN: {}", rules::name(parsed.error())));
    return std::unexpected(ImportError::parse(std::string(messages_of(KifuFormat::Sfen).message)));
  }
  auto kifu = kifu::Kifu::from_moves(parsed->board_sfen, parsed->moves);
  if (!kifu) {
    log::write(level, kLogTarget, fmt::format("Failed to build kifu from SFEN: {}", kifu.error().message()));
    return std::unexpected(ImportError::parse("棋譜の構築に失敗しました"));
  }
  return std::move(*kifu);
}

}  // namespace

std::string ImportError::display_text() const {
  if (const Parse* refused = get_if<Parse>()) return refused->message;
  return "不明な棋譜形式です";
}

std::expected<kifu_convert::JsonKifuFormat, TextImportError> read_record_text(std::string_view text,
                                                                             KifuFormat format,
                                                                             kifu_convert::ReadReport* report) {
  std::expected<kifu_convert::JsonKifuFormat, kifu_convert::ConvertError> record;
  switch (format) {
    case KifuFormat::Kif:
      record = kifu_convert::read_kif_text(text, report);
      break;
    case KifuFormat::Ki2:
      record = kifu_convert::read_ki2_text(text, report);
      break;
    case KifuFormat::Csa:
      record = kifu_convert::read_csa_text(text, report);
      break;
    default:
      // SFEN and JKF end up here as well; they have paths of their own and no reader in this
      // switch.
      return std::unexpected(parse_failed("no text reader for this format"));
  }
  if (!record) {
    std::optional<std::size_t> line;
    const auto* refused = record.error().get_if<kifu_convert::ConvertError::Csa>();
    // Only a CSA error brings a line, and 0 there means that none is known.
    if (refused != nullptr && refused->error.line > 0) line = refused->error.line;
    return std::unexpected(parse_failed(record.error().debug(), line));
  }
  // A reader that succeeds is not enough: a blank text, or one that left the record empty, is
  // still refused.
  if (holds_nothing(text) || nothing_recognised(*record)) {
    return std::unexpected(parse_failed(std::string(kNothingRecognised)));
  }
  return std::move(*record);
}

std::expected<kifu::Kifu, TextImportError> import_kif(std::string_view text, kifu_convert::ReadReport* report) {
  return to_kifu(read_record_text(text, KifuFormat::Kif, report));
}

std::expected<kifu::Kifu, TextImportError> import_ki2(std::string_view text, kifu_convert::ReadReport* report) {
  auto record = read_record_text(text, KifuFormat::Ki2, report);
  // Covers both outcomes of a text without moves: a record holding entry 0 at most, and the
  // refusal of an empty one. If a line begins with a move mark all the same, the moves were there
  // but unreadable, and the error says so. A KI2 text with only a header has no such line and is
  // imported.
  const bool no_move = record ? record->moves.size() <= 1 : is_nothing_recognised(record.error());
  if (no_move && is_likely_ki2(text)) {
    return std::unexpected(parse_failed(std::string(kNoMoves)));
  }
  return to_kifu(std::move(record));
}

std::expected<kifu::Kifu, TextImportError> import_csa(std::string_view text, kifu_convert::ReadReport* report) {
  return to_kifu(read_record_text(text, KifuFormat::Csa, report));
}

// Works on the JSON directly, so there is no `ReadReport`. A syntax error keeps its message, line
// and column in the error's text.
std::expected<kifu::Kifu, jkf::JkfImportError> import_jkf(std::string_view text) {
  auto record = kifu_convert::JsonKifuFormat::from_json(text);
  if (!record) {
    return std::unexpected(jkf::JkfImportError::json_parse_failed(
        "Error(" + kifu_convert::debug_quote(record.error().message) + ", line: " +
        std::to_string(record.error().line) + ", column: " + std::to_string(record.error().column) + ")"));
  }
  return jkf::jkf_to_kifu(std::move(*record));
}

namespace {

// A refusal's cause is logged at `level`: an error where this format was the one asked for, a
// debug line where another format is tried next.
std::expected<kifu::Kifu, ImportError> import_logged_at(std::string_view text, KifuFormat format, log::Level level,
                                                        kifu_convert::ReadReport* report) {
  // Cleared first, so that a caller reusing the report does not see entries from an earlier
  // import, whichever return is taken below.
  if (report != nullptr) *report = {};
  if (format == KifuFormat::Unknown) return std::unexpected(ImportError::unknown_format());
  const FormatMessages messages = messages_of(format);
  if (format == KifuFormat::Sfen) return import_sfen(text, level);
  if (format == KifuFormat::Jkf) {
    auto kifu = import_jkf(text);
    if (kifu) return std::move(*kifu);
    log::write(level, kLogTarget, fmt::format("{}{}", messages.log_prefix, kifu.error().debug()));
    return std::unexpected(ImportError::parse(std::string(messages.message)));
  }
  // Only KIF, KI2 and CSA get this far, so the last branch is CSA.
  auto kifu = format == KifuFormat::Kif   ? import_kif(text, report)
              : format == KifuFormat::Ki2 ? import_ki2(text, report)
                                          : import_csa(text, report);
  if (kifu) return std::move(*kifu);
  // The reader may have filled the report before it failed; a refused import leaves it empty.
  if (report != nullptr) *report = {};
  const TextImportError& error = kifu.error();
  if (error.line) {
    log::write(level, kLogTarget, fmt::format("{}{} at line {}", messages.log_prefix, error.debug(), *error.line));
    return std::unexpected(ImportError::parse(fmt::format("{}（{}行目）", messages.message, *error.line)));
  }
  log::write(level, kLogTarget, fmt::format("{}{}", messages.log_prefix, error.debug()));
  return std::unexpected(ImportError::parse(std::string(messages.message)));
}

}  // namespace

std::expected<kifu::Kifu, ImportError> import_kifu(std::string_view text, KifuFormat format,
                                                   kifu_convert::ReadReport* report) {
  return import_logged_at(text, format, log::Level::Error, report);
}

std::expected<kifu::Kifu, ImportError> try_import_kifu(std::string_view text, KifuFormat format,
                                                       kifu_convert::ReadReport* report) {
  return import_logged_at(text, format, log::Level::Debug, report);
}

std::expected<std::string, ImportError> decode_record_file(std::string_view bytes, KifuFormat format) {
  if (format == KifuFormat::Unknown) return std::unexpected(ImportError::unknown_format());
  // JKF is JSON and is accepted as UTF-8 only; the other formats may also be in Shift_JIS.
  auto text = kifu_convert::decode_record_bytes(bytes, format == KifuFormat::Jkf
                                                           ? kifu_convert::RecordEncodings::Utf8Only
                                                           : kifu_convert::RecordEncodings::Utf8OrShiftJis);
  if (!text) return std::unexpected(ImportError::parse("ファイルの文字コードを認識できませんでした"));
  return std::move(*text);
}

// Meant to run before the import, to give a clearer message than a parser's refusal. Formats other
// than KIF are only checked for being blank.
std::expected<void, ImportError> check_record_text(std::string_view text, KifuFormat format) {
  if (tavum::text::trim_white_space(text).empty()) return std::unexpected(ImportError::parse("ファイルが空です"));
  if (format != KifuFormat::Kif) return {};
  if (!is_likely_kif(text)) return std::unexpected(ImportError::parse("棋譜として読み取れませんでした"));
  // Reached only by text that also looks like KIF, for instance a "先手：" header with "▲" move lines
  // below it.
  if (is_likely_ki2(text)) {
    return std::unexpected(ImportError::parse("KI2形式のようです。拡張子を .ki2 にしてから開いてください"));
  }
  return {};
}

std::expected<kifu::Kifu, ImportError> import_kifu_bytes(std::string_view bytes, KifuFormat format,
                                                         kifu_convert::ReadReport* report) {
  // Cleared here too, because decoding or the check may return before `import_kifu` does it.
  if (report != nullptr) *report = {};
  auto text = decode_record_file(bytes, format);
  if (!text) return std::unexpected(std::move(text.error()));
  if (auto checked = check_record_text(*text, format); !checked) return std::unexpected(std::move(checked.error()));
  return import_kifu(*text, format, report);
}

std::optional<DetectedImport> import_kifu_detecting_format(std::string_view text) {
  const bool ki2 = is_likely_ki2(text);
  // KI2 marks also admit the KIF attempt, so a text that the KI2 reader refuses gets a second
  // chance as KIF.
  const bool kif = ki2 || is_likely_kif(text);
  // The first format that accepts the text wins. KI2 comes before KIF because its header lines can
  // make it look like KIF as well.
  for (KifuFormat format : {KifuFormat::Sfen, KifuFormat::Jkf, KifuFormat::Csa, KifuFormat::Ki2, KifuFormat::Kif}) {
    if ((format == KifuFormat::Ki2 && !ki2) || (format == KifuFormat::Kif && !kif)) continue;
    // A new report for each attempt, so the result carries only the notes of the format that
    // succeeded.
    kifu_convert::ReadReport report;
    if (auto kifu = try_import_kifu(text, format, &report)) return DetectedImport{format, std::move(*kifu), std::move(report)};
  }
  return std::nullopt;
}

// A guess from the first characters: one line that begins with a side's mark, after any white
// space, is enough.
bool is_likely_ki2(std::string_view text) {
  return any_line(text, [](std::string_view line) {
    return starts_with_any(tavum::text::trim_white_space_start(line), {"▲", "△", "☗", "☖"});
  });
}

bool is_likely_kif(std::string_view text) {
  return any_line(text, [](std::string_view raw) {
    const std::string_view line = tavum::text::trim_white_space(raw);
    if (starts_with_any(line, {"手合割：", "先手：", "後手：", "下手：", "上手：", "手数----指手", "変化：", "+--"})) {
      return true;
    }
    if (line.find("の持駒：") != std::string_view::npos) return true;
    // A lone "*" does not count; a comment line needs at least one byte after it.
    if (line.starts_with('*') && line.size() >= 2) return true;
    // A move line such as "1 ７六歩(77)": an ASCII digit in front, then a full-width file and a kanji
    // rank somewhere in the line. The full-width characters take several bytes in UTF-8, so they
    // are searched for as strings. A move written with "同" instead of a square does not match, but
    // one matching line in the text is enough.
    return !line.empty() && line.front() >= '0' && line.front() <= '9' &&
           contains_any(line, {"１", "２", "３", "４", "５", "６", "７", "８", "９"}) &&
           contains_any(line, {"一", "二", "三", "四", "五", "六", "七", "八", "九"});
  });
}

}  // namespace tavum::shogi::converter

// The sealed converters of import.hpp's error (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::converter::ImportError);
TAVUM_JSON_SEAL(tavum::shogi::converter::TextImportError);
