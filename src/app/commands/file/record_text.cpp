/*
 * Takes a record from a path or raw bytes to text or to an imported record, and puts failures into
 * the words the user sees. The format found from the path's extension is passed on by the caller
 * to reading, decoding, checking or importing, and no state is kept between the calls. Only
 * read_kifu_text logs, with the path and the cause; the other functions just return their errors.
 * io_error_message serves both opening and saving, so that the two describe the same system error
 * in matching terms.
 */
#include "src/app/commands/file/record_text.hpp"

#include <fmt/format.h>

#include "src/record/converter/import.hpp"
#include "src/util/regular_file.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::file {

namespace {

constexpr std::string_view kTextLogTarget = "tavum_lib::app::commands::file";

AppError parse_error(std::string message) { return AppError(AppError::Parse{std::move(message)}); }

// The path's final name, trailing separators ignored; empty for a root and for "..".
std::string final_name(const std::filesystem::path& path) {
  // A view into the path's own text, so nothing is copied until the name is returned. "/r/a.kif/"
  // loses its last separator and gives "a.kif", while a lone "/" is kept by the size test and
  // gives an empty name.
  std::string_view text = path.native();
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const std::size_t slash = text.rfind('/');
  std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  if (name == ".." || name == "/") return {};
  return std::string(name);
}

std::string display_name(const std::filesystem::path& path) {
  std::string name = final_name(path);
  return name.empty() ? path.string() : name;
}

// For the log: a Parse error is written out with its message here, and the other kinds use the
// general debug text.
std::string error_debug_text(const AppError& error) {
  if (const auto* parse = std::get_if<AppError::Parse>(&error.variant())) {
    return "Parse(" + json::debug_text(parse->message) + ")";
  }
  return json::debug_text(error);
}

std::string failure_debug_text(const util::RegularFileFailure& failure) {
  // Folder and System failures are described by the system's error code, so they leave the switch
  // for the line after it; the other two kinds have their own words.
  switch (failure.kind) {
    case util::RegularFileFailure::Kind::NotRegular: return "not a regular file";
    case util::RegularFileFailure::Kind::TooLarge: return fmt::format("{} bytes, over the bound", failure.size);
    case util::RegularFileFailure::Kind::Folder:
    case util::RegularFileFailure::Kind::System: break;
  }
  return failure.error.message();
}

// The user's counterpart of failure_debug_text: it names the file and the allowed size, where the
// log gets the actual size.
std::string read_failure_message(const std::filesystem::path& path, const util::RegularFileFailure& failure) {
  switch (failure.kind) {
    case util::RegularFileFailure::Kind::NotRegular:
      return "「" + display_name(path) + "」は通常のファイルではないため開けません";
    case util::RegularFileFailure::Kind::TooLarge:
      return fmt::format("「{}」は大きすぎるため開けません（{} MiBまで）", display_name(path),
                         util::kMaxRecordFileBytes / (1024 * 1024));
    case util::RegularFileFailure::Kind::Folder:
    case util::RegularFileFailure::Kind::System: break;
  }
  return io_error_message(false, path, failure.error);
}

}  // namespace

std::expected<KifuFormat, AppError> kifu_format_from_path(const std::filesystem::path& path) {
  const std::string name = final_name(path);
  const std::size_t dot = name.rfind('.');
  // The last dot decides, so "game.v2.KIF" is read as "kif". A dot in first place, as in ".kif",
  // marks a hidden file's name and not an extension, while "a." passes this test with an empty
  // extension and is refused as unsupported.
  if (dot == std::string::npos || dot == 0) return std::unexpected(parse_error("ファイルの拡張子がありません"));
  std::string extension = name.substr(dot + 1);
  // Only ASCII letters are lowered, whatever the locale, and the bytes of other characters reach
  // the message unchanged.
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "kif" || extension == "kifu") return KifuFormat::Kif;
  if (extension == "ki2") return KifuFormat::Ki2;
  if (extension == "csa") return KifuFormat::Csa;
  if (extension == "jkf") return KifuFormat::Jkf;
  if (extension == "sfen") return KifuFormat::Sfen;
  return std::unexpected(parse_error("サポートされていないファイル形式です: ." + extension));
}

std::expected<std::string, AppError> decode_kifu_bytes(std::string_view bytes, KifuFormat format) {
  auto text = shogi::converter::decode_record_file(bytes, format);
  if (!text) return std::unexpected(parse_error(text.error().display_text()));
  // The move is needed to avoid a copy: the text lies inside the expected, so a plain return would
  // copy it.
  return std::move(*text);
}

std::expected<std::string, AppError> read_kifu_text(const std::filesystem::path& path, KifuFormat format) {
  // The bound goes into the read itself, so an oversized file comes back as a failure with its
  // size, not as text.
  auto bytes = util::read_regular_file(path, util::kMaxRecordFileBytes);
  if (!bytes) {
    const util::RegularFileFailure& failure = bytes.error();
    log::error(kTextLogTarget, "Failed to read kifu file {}: {}", json::debug_text(path), failure_debug_text(failure));
    return std::unexpected(AppError(AppError::Io{read_failure_message(path, failure)}));
  }
  // Decoding is not told the path, so its failure is logged here, where the path is known, and
  // then returned unchanged.
  auto text = decode_kifu_bytes(*bytes, format);
  if (!text) {
    log::error(kTextLogTarget, "Failed to decode kifu file {}: {}", json::debug_text(path), error_debug_text(text.error()));
  }
  return text;
}

std::expected<void, AppError> check_kifu_text(std::string_view text, KifuFormat format) {
  auto checked = shogi::converter::check_record_text(text, format);
  if (!checked) return std::unexpected(parse_error(checked.error().display_text()));
  return {};
}

std::string io_error_message(bool saving, const std::filesystem::path& path, std::error_code error) {
  const std::string name = display_name(path);
  // Maps the code to its portable condition, so that errors from the system category and from the
  // generic one, which saving uses, meet the same comparisons.
  const std::error_condition condition = error.default_error_condition();
  // When saving, the file itself may well be new, so a missing path is blamed on the folder; when
  // opening, it is the file that is missing.
  if (condition == std::errc::no_such_file_or_directory || condition == std::errc::not_a_directory) {
    return saving ? "保存先のフォルダが見つかりません" : "「" + name + "」が見つかりません";
  }
  if (condition == std::errc::permission_denied || condition == std::errc::operation_not_permitted ||
      condition == std::errc::read_only_file_system) {
    return saving ? "「" + name + "」は読み取り専用か、書き込みできない場所にあります"
                  : "「" + name + "」を開く権限がありません";
  }
  if (condition == std::errc::file_exists) return "「" + name + "」はすでに存在します";
  if (condition == std::errc::text_file_busy || condition == std::errc::device_or_resource_busy) {
    return "「" + name + "」は他のアプリで開かれています";
  }
  // A full quota is as full as a full disk to the user.
  if (condition == std::errc::no_space_on_device || condition.value() == EDQUOT) {
    return "ディスクの空き容量が足りません";
  }
  // The two verb stems share the ending that follows, giving "could not be saved" or "could not be
  // read".
  return "「" + name + "」を" + (saving ? "保存でき" : "読み込め") + "ませんでした";
}

std::expected<shogi::kifu::Kifu, AppError> import_record_text(std::string_view text, KifuFormat format) {
  auto kifu = shogi::converter::import_kifu(text, format);
  if (!kifu) return std::unexpected(parse_error(kifu.error().display_text()));
  return std::move(*kifu);
}

// Starts from undecoded bytes, unlike import_record_text, so an unrecognized encoding is also
// answered as a Parse error.
std::expected<shogi::kifu::Kifu, AppError> import_record_bytes(std::string_view bytes, KifuFormat format) {
  auto kifu = shogi::converter::import_kifu_bytes(bytes, format);
  if (!kifu) return std::unexpected(parse_error(kifu.error().display_text()));
  return std::move(*kifu);
}

}  // namespace tavum::app::commands::file
