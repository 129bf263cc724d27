/*
 * Runs tables of inputs through the steps from a record file to its text and compares each
 * outcome, down to the exact Japanese message the user would see. The steps are tested one at a
 * time: format from path, bytes to text, plausibility of the text, wording of system errors. Only
 * the last test touches the disk, through a temporary folder, so the others need no set-up. The
 * table-driven tests trace each row, so a failure names the input that caused it.
 */
#include "src/app/commands/file/record_text.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::commands::file {
namespace {
namespace record_text_test {

// Another kind of error yields a fixed text that matches no expected message, so comparing the
// result checks the kind and the wording together.
std::string parse_message(const AppError& error) {
  const auto* parse = std::get_if<AppError::Parse>(&error.variant());
  return parse ? parse->message : "not a Parse error";
}

TEST(RecordFileFormat, TheExtensionNamesTheFormat) {
  struct Case {
    const char* path;
    std::optional<KifuFormat> format;
    const char* refusal;
  };
  // The odd rows follow std::filesystem's rules: ".kif" and ".." have no extension, while "game."
  // has the extension ".". A trailing slash leaves the path's filename empty, yet "game.kif/" must
  // still give Kif. The refusal quotes the extension in lower case, so .TXT and .txt share one
  // message.
  const Case cases[] = {
      {"/r/game.KIF", KifuFormat::Kif, ""},
      {"/r/game.Kifu", KifuFormat::Kif, ""},
      {"/r/game.ki2", KifuFormat::Ki2, ""},
      {"/r/a.b.csa", KifuFormat::Csa, ""},
      {"/r/game.jkf", KifuFormat::Jkf, ""},
      {"/r/game.Sfen", KifuFormat::Sfen, ""},
      {"/r/game.kif/", KifuFormat::Kif, ""},
      {"/r/game.txt", std::nullopt, "サポートされていないファイル形式です: .txt"},
      {"/r/game.TXT", std::nullopt, "サポートされていないファイル形式です: .txt"},
      {"/r/game.", std::nullopt, "サポートされていないファイル形式です: ."},
      {"/r/game", std::nullopt, "ファイルの拡張子がありません"},
      {"/r/.kif", std::nullopt, "ファイルの拡張子がありません"},
      {"/r/..", std::nullopt, "ファイルの拡張子がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto format = kifu_format_from_path(c.path);
    if (c.format) {
      // The streamed part is evaluated only when the assertion fails, so error() is not called on
      // a result that holds a value. ASSERT also leaves the test before the dereference below.
      ASSERT_TRUE(format.has_value()) << parse_message(format.error());
      EXPECT_EQ(*format, *c.format);
    } else {
      ASSERT_FALSE(format.has_value());
      EXPECT_EQ(parse_message(format.error()), c.refusal);
    }
  }
}

TEST(RecordFileText, BytesAreDecodedByTheirMarkThenUtf8ThenShiftJis) {
  const std::string text = "手合割：平手";
  // The first byte, 0x8E, cannot start a UTF-8 sequence, so these bytes reach the Shift_JIS
  // attempt.
  const std::string shift_jis = "\x8e\xe8\x8d\x87\x8a\x84\x81\x46\x95\xbd\x8e\xe8";  // 手合割：平手
  // Little-endian pairs after the mark: 4B 62 is U+624B, 手.
  const std::string utf16le_bom = std::string("\xff\xfe", 2) + std::string("\x4b\x62\x08\x54\x72\x52", 6);
  struct Case {
    const char* name;
    std::string bytes;
    KifuFormat format;
    // nullopt where decoding must fail.
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"UTF-8", text, KifuFormat::Kif, text},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, KifuFormat::Kif, text},
      {"Shift_JIS", shift_jis, KifuFormat::Kif, text},
      {"Shift_JIS is not tried for JKF", shift_jis, KifuFormat::Jkf, std::nullopt},
      {"UTF-16LE with its mark, for JKF too", utf16le_bom, KifuFormat::Jkf, "手合割"},
      {"a UTF-8 mark over bad bytes is not retried as Shift_JIS", "\xEF\xBB\xBF" + shift_jis, KifuFormat::Kif,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_kifu_bytes(c.bytes, c.format);
    if (c.decoded) {
      ASSERT_TRUE(decoded.has_value()) << parse_message(decoded.error());
      EXPECT_EQ(*decoded, *c.decoded);
    } else {
      ASSERT_FALSE(decoded.has_value());
      EXPECT_EQ(parse_message(decoded.error()), "ファイルの文字コードを認識できませんでした");
    }
  }
  // The text is valid UTF-8, so the refusal here comes from the format alone.
  EXPECT_EQ(parse_message(decode_kifu_bytes(text, KifuFormat::Unknown).error()), "不明な棋譜形式です");
}

TEST(RecordFileText, TheCheckRefusesEmptyTextsAndKi2InAKifFile) {
  // The header line also opens the accepted KIF row below; the moves marked ▲ and △ are what
  // differ.
  const std::string ki2 = "手合割：平手\n▲７六歩　△３四歩\n";
  struct Case {
    const char* name;
    std::string text;
    KifuFormat format;
    const char* refusal;  // empty: passes
  };
  // Emptiness is refused whatever the format, and the ideographic space U+3000 counts as white
  // space. "hello" is refused as KIF but passes as CSA, so passing this check does not mean the
  // text will import.
  const Case cases[] = {
      {"empty", "", KifuFormat::Csa, "ファイルが空です"},
      {"white space only", " \t\r\n\u3000", KifuFormat::Jkf, "ファイルが空です"},
      {"KI2 moves under a KIF header", ki2, KifuFormat::Kif, "KI2形式のようです。拡張子を .ki2 にしてから開いてください"},
      {"the same in a KI2 file", ki2, KifuFormat::Ki2, ""},
      {"nothing of KIF", "hello", KifuFormat::Kif, "棋譜として読み取れませんでした"},
      {"nothing of KIF in a CSA file", "hello", KifuFormat::Csa, ""},
      {"KIF", "手合割：平手\n   1 ７六歩(77)\n", KifuFormat::Kif, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = check_kifu_text(c.text, c.format);
    if (std::string_view(c.refusal).empty()) {
      EXPECT_TRUE(checked.has_value()) << parse_message(checked.error());
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(parse_message(checked.error()), c.refusal);
    }
  }
}

TEST(RecordFileText, IoErrorsAreWordedForReadingAndSaving) {
  struct Case {
    std::errc error;
    const char* reading;
    const char* saving;
  };
  // A missing path blames the file when reading but the folder when saving, since a save may
  // create the file itself.
  const Case cases[] = {
      {std::errc::no_such_file_or_directory, "「a.kif」が見つかりません", "保存先のフォルダが見つかりません"},
      {std::errc::permission_denied, "「a.kif」を開く権限がありません",
       "「a.kif」は読み取り専用か、書き込みできない場所にあります"},
      {std::errc::file_exists, "「a.kif」はすでに存在します", "「a.kif」はすでに存在します"},
      {std::errc::text_file_busy, "「a.kif」は他のアプリで開かれています", "「a.kif」は他のアプリで開かれています"},
      {std::errc::no_space_on_device, "ディスクの空き容量が足りません", "ディスクの空き容量が足りません"},
      {std::errc::io_error, "「a.kif」を読み込めませんでした", "「a.kif」を保存できませんでした"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    EXPECT_EQ(io_error_message(false, "/records/a.kif", std::make_error_code(c.error)), c.reading);
    EXPECT_EQ(io_error_message(true, "/records/a.kif", std::make_error_code(c.error)), c.saving);
  }
  // The root has no file name to quote, so the path itself stands in the message.
  EXPECT_EQ(io_error_message(false, "/", std::make_error_code(std::errc::io_error)), "「/」を読み込めませんでした");
}

TEST(RecordFileText, AFileThatCannotBeReadIsAnIoErrorNamingTheFile) {
  const tavum::testing::TempFolder folder;
  auto missing = read_kifu_text(folder / "a.kif", KifuFormat::Kif);
  ASSERT_FALSE(missing.has_value());
  // Compares the whole error, so both the Io kind and the message must match.
  EXPECT_EQ(missing.error(), AppError(AppError::Io{"「a.kif」が見つかりません"}));
  // Equal only if the read succeeded; the mark is dropped and the final newline kept.
  EXPECT_EQ(read_kifu_text(folder.file("b.kif", "\xEF\xBB\xBF" "手合割：平手\n"), KifuFormat::Kif),
            std::string("手合割：平手\n"));
}

}  // namespace record_text_test
}  // namespace
}  // namespace tavum::app::commands::file
