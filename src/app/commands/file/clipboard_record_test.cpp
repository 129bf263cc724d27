// Which readers clipboard text is given to, in which order, and what ends the walk; a fake importer
// records the formats it was asked for and accepts only the one named.
#include "src/app/commands/file/clipboard_record.hpp"

#include "tavum_log/log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavum::app::commands::file {
namespace {
namespace clipboard_record_test {

using shogi::converter::KifuFormat;
using Formats = std::vector<KifuFormat>;

constexpr std::string_view kEvenSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

struct Walk {
  std::expected<KifuFormat, PasteError> answer;
  Formats tried;
};

Walk walk(std::string_view text, std::optional<KifuFormat> accepted) {
  Walk result{std::unexpected(PasteError::InvalidKifu), {}};
  auto read = read_clipboard_record(text, [&](std::string_view given, KifuFormat format) -> std::optional<shogi::kifu::Kifu> {
    EXPECT_EQ(given, text) << "the text goes to every reader whole, untrimmed";
    result.tried.push_back(format);
    if (accepted == format) return shogi::kifu::Kifu(shogi::BoardSfen());
    return std::nullopt;
  });
  if (read) {
    result.answer = read->format;
  } else {
    result.answer = std::unexpected(read.error());
  }
  return result;
}

TEST(ClipboardRecord, TheReadersAreTriedInOrderAndTheFirstThatReadsWins) {
  const std::string ki2 = "先手：甲\n▲７六歩 △３四歩\n";
  const std::string kif = "手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n";
  const std::string plain = "hello there";
  struct Row {
    std::string name;
    std::string text;
    std::optional<KifuFormat> accepted;
    std::expected<KifuFormat, PasteError> answer;
    Formats tried;
  };
  const Formats all_but_kif = {KifuFormat::Sfen, KifuFormat::Jkf, KifuFormat::Csa, KifuFormat::Ki2};
  const Formats without_ki2 = {KifuFormat::Sfen, KifuFormat::Jkf, KifuFormat::Csa, KifuFormat::Kif};
  const Formats neither = {KifuFormat::Sfen, KifuFormat::Jkf, KifuFormat::Csa};
  const std::vector<Row> rows = {
      // SFEN wins whatever the others would make of the text.
      {"sfen", std::string(kEvenSfen), KifuFormat::Sfen, KifuFormat::Sfen, {KifuFormat::Sfen}},
      {"jkf", R"({"header":{},"moves":[{}]})", KifuFormat::Jkf, KifuFormat::Jkf, {KifuFormat::Sfen, KifuFormat::Jkf}},
      {"csa", "PI\n+\n+7776FU\n", KifuFormat::Csa, KifuFormat::Csa, neither},
      {"ki2 read", ki2, KifuFormat::Ki2, KifuFormat::Ki2, all_but_kif},
      // KI2-looking text is never tried as KIF, even when the KI2 reader refuses it.
      {"ki2 refused", ki2, KifuFormat::Kif, std::unexpected(PasteError::InvalidKifu), all_but_kif},
      {"kif read", kif, KifuFormat::Kif, KifuFormat::Kif, without_ki2},
      {"kif refused", kif, std::nullopt, std::unexpected(PasteError::InvalidKifu), without_ki2},
      {"neither", plain, KifuFormat::Kif, std::unexpected(PasteError::InvalidKifu), neither},
      // White space around a record stays for the readers.
      {"padded sfen", "\n  " + std::string(kEvenSfen) + "\u3000\n", KifuFormat::Sfen, KifuFormat::Sfen,
       {KifuFormat::Sfen}},
  };
  for (const Row& row : rows) {
    const Walk result = walk(row.text, row.accepted);
    EXPECT_EQ(result.answer, row.answer) << row.name;
    EXPECT_EQ(result.tried, row.tried) << row.name;
  }
}

TEST(ClipboardRecord, WhiteSpaceOnlyIsEmptyAndReachesNoReader) {
  for (std::string_view text : {"", " ", "\n\t\r\n", "\u3000", " \u3000\u00a0\n", "\u2003\u2028"}) {
    const Walk result = walk(text, KifuFormat::Sfen);
    EXPECT_EQ(result.answer, std::unexpected(PasteError::ClipboardEmpty)) << text;
    EXPECT_TRUE(result.tried.empty()) << text;
  }
}

// The real converters behind the same walk.
TEST(ClipboardRecord, TheConvertersReadWhatTheWalkHandsThem) {
  auto sfen = read_clipboard_record(kEvenSfen, import_with_converter);
  ASSERT_TRUE(sfen.has_value());
  EXPECT_EQ(sfen->format, KifuFormat::Sfen);
  auto ki2 = read_clipboard_record("▲７六歩\n△３四歩\n", import_with_converter);
  ASSERT_TRUE(ki2.has_value());
  EXPECT_EQ(ki2->format, KifuFormat::Ki2);
  EXPECT_EQ(read_clipboard_record("▲ほげ\n△ふが\n", import_with_converter), std::unexpected(PasteError::InvalidKifu));
}

// A KIF text is tried as SFEN, JKF and CSA before KIF reads it: those refusals are expected steps of
// the walk, not errors, and leave debug lines only. A text no reader takes is the command's error.
TEST(ClipboardRecord, TheFormatsTriedBeforeTheOneThatReadsLogNoError) {
  log::ScopedLogCapture capture;
  auto kif = read_clipboard_record("手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n", import_with_converter);
  ASSERT_TRUE(kif.has_value());
  EXPECT_EQ(kif->format, KifuFormat::Kif);
  const auto records = capture.records();
  EXPECT_TRUE(std::none_of(records.begin(), records.end(), [](const log::Record& r) { return r.level == log::Level::Error; }));
  EXPECT_TRUE(capture.contains(log::Level::Debug, "Failed to parse SFEN"));
  EXPECT_TRUE(capture.contains(log::Level::Debug, "Failed to parse CSA"));
}

}  // namespace clipboard_record_test
}  // namespace
}  // namespace tavum::app::commands::file
