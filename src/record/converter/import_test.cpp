/*
 * Exercises record import from three entries: text in a known format, the raw bytes of a file, and
 * pasted text whose format has to be found. Most tests walk a table of cases under SCOPED_TRACE,
 * so a failure shows which row it came from. Refusals are checked from two sides: the message the
 * user gets and, through a log capture, what reached the log and at which level. Records that are
 * read are judged by the length of their main line, not move by move.
 */
#include "src/record/converter/import.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tavum_log/log.hpp"

namespace tavum::shogi::converter {
namespace {
namespace import_test {

// White space before a mark, the ideographic space U+3000 included, does not hide it, but a mark
// further along the line does not count: "７六歩▲" and "*▲７六歩" are both turned down. A lone "☗" is
// enough, with no readable move behind it.
TEST(RecordImportGuess, Ki2MovesMarksStartALine) {
  struct Case {
    const char* text;
    bool ki2;
  };
  const Case cases[] = {
      {"\u3000▲７六歩", true},  {"７六歩▲", false},           {"☗", true},
      {"", false},             {"先手：A\r\n  △３四歩", true}, {"☖同　歩", true},
      {"*▲７六歩", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_likely_ki2(c.text), c.ki2);
  }
}

// Features stand beside near misses. "手合割" without its colon is no header entry, while "先手：" with
// an empty value is one; "*" alone is no comment, "*x" is. The "hello" row has its feature on the
// second line, between ideographic spaces.
TEST(RecordImportGuess, KifFeaturesAreLookedForLineByLine) {
  struct Case {
    const char* text;
    bool kif;
  };
  const Case cases[] = {
      {"手合割：平手", true},
      {"  先手：A", true},
      {"後手の持駒：なし", true},
      {"1 ７六歩(77)", true},
      {"1 76歩(77)", false},  // no full-width digit
      {"*", false},
      {"*x", true},
      {"+---------------------------+", true},
      {"先手：", true},
      {"手合割", false},
      {"手数----指手---------消費時間--", true},
      {"変化：3手", true},
      {"hello\n\u3000上手：B\u3000", true},
      {"７六歩", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_likely_kif(c.text), c.kif);
  }
}

TEST(RecordImport, EachFormatRefusesWithItsOwnMessageAndLogsTheCause) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, since the row of eight NUL bytes would otherwise
    // arrive as an empty text.
    std::string text;
    KifuFormat format;
    const char* message;
    const char* logged;  // a part of the Error record
  };
  // Held in a variable that outlives the table, because the rows keep only its c_str() pointer.
  const std::string nothing_recognised = "no record found in the text";
  const Case cases[] = {
      {"KI2 marks without a readable move", "▲", KifuFormat::Ki2, "KI2形式のパースに失敗しました",
       "Failed to parse KI2: ParseFailed(\"指し手を読み取れませんでした\")"},
      {"JKF without moves", R"({"header":{}})", KifuFormat::Jkf, "JKF形式のパースに失敗しました",
       "Failed to parse JKF: JsonParseFailed"},
      {"JKF with a move to file 10",
       R"({"header":{},"moves":[{},{"move":{"color":0,"from":{"x":7,"y":7},"to":{"x":10,"y":6},"piece":"FU"}}]})",
       KifuFormat::Jkf, "JKF形式のパースに失敗しました", "InvalidCoordinate"},
      {"KIF text read as SFEN", "手合割：平手\n", KifuFormat::Sfen, "SFEN形式のパースに失敗しました",
       "Failed to parse SFEN: "},
      {"a CSA line the parser refuses", "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\nXYZ\n", KifuFormat::Csa,
       "CSA形式のパースに失敗しました（2行目）", "at line 2"},
      // Nothing a reader could recognise is refused, never taken as an empty game.
      {"an empty KIF text", "", KifuFormat::Kif, "KIF形式のパースに失敗しました", nothing_recognised.c_str()},
      {"NUL bytes as KIF", std::string(8, '\0'), KifuFormat::Kif, "KIF形式のパースに失敗しました", ""},
      {"only a byte-order mark as KI2", "\xEF\xBB\xBF", KifuFormat::Ki2, "KI2形式のパースに失敗しました",
       nothing_recognised.c_str()},
      {"an empty CSA text", "", KifuFormat::Csa, "CSA形式のパースに失敗しました", ""},
      {"white space as SFEN", " \n", KifuFormat::Sfen, "SFEN形式のパースに失敗しました", ""},
      {"an empty JKF text", "", KifuFormat::Jkf, "JKF形式のパースに失敗しました", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each row, so that a record logged by an earlier row cannot satisfy this
    // one.
    log::ScopedLogCapture capture;
    auto kifu = import_kifu(c.text, c.format);
    // Must be an ASSERT: calling error() on a result that holds a record is undefined behaviour.
    ASSERT_FALSE(kifu.has_value());
    EXPECT_EQ(kifu.error(), ImportError::parse(c.message));
    EXPECT_EQ(kifu.error().display_text(), c.message);
    // Rows with an empty `logged` ask only that something was logged at Error, whatever its
    // wording.
    EXPECT_TRUE(capture.contains(log::Level::Error, c.logged));
  }
}

// A format being guessed refuses with the same message, but its cause is a debug line.
TEST(RecordImport, AGuessedFormatRefusesWithADebugLineOnly) {
  log::ScopedLogCapture capture;
  auto kifu = try_import_kifu("手合割：平手\n", KifuFormat::Sfen);
  ASSERT_FALSE(kifu.has_value());
  EXPECT_EQ(kifu.error().display_text(), "SFEN形式のパースに失敗しました");
  EXPECT_TRUE(capture.contains(log::Level::Debug, "Failed to parse SFEN: "));
  // The empty text matches any record, so this says that nothing at all was logged at Error.
  EXPECT_FALSE(capture.contains(log::Level::Error, ""));
}

TEST(RecordImport, AnUnknownFormatIsRefusedWithoutALogRecord) {
  log::ScopedLogCapture capture;
  // The text is a valid KIF header, so the refusal can come only from the format.
  auto kifu = import_kifu("手合割：平手", KifuFormat::Unknown);
  ASSERT_FALSE(kifu.has_value());
  EXPECT_EQ(kifu.error().display_text(), "不明な棋譜形式です");
  EXPECT_EQ(kifu.error().debug(), "UnknownFormat");
  EXPECT_TRUE(capture.records().empty());
}

// The log line of a refusal quotes the user's message as the debug texts of every error do.
TEST(RecordImport, ARefusalsDebugTextQuotesItsMessage) {
  EXPECT_EQ(ImportError::parse("a \"b\"\n").debug(), R"(Parse("a \"b\"\n"))");
}

// A record file's bytes go through decoding, the file check and the format's reader in this order;
// each step refuses with its own message, and only the reader's refusal is logged.
TEST(RecordImport, FileBytesAreDecodedCheckedAndRead) {
  // The first byte, 0x8E, cannot start a UTF-8 character, so this text is readable only if
  // decoding goes on to Shift_JIS.
  const std::string kif_shift_jis = "\x8E\xE8\x8D\x87\x8A\x84\x81\x46\x95\xBD\x8E\xE8\n"  // 手合割：平手
                                    "1 \x82\x56\x98\x5A\x95\xE0(77)\n";                       // 1 ７六歩(77)
  struct Case {
    const char* name;
    std::string bytes;
    KifuFormat format;
    const char* message;  // "" for a record read
    bool logged;
  };
  const Case cases[] = {
      {"KIF in Shift_JIS", kif_shift_jis, KifuFormat::Kif, "", false},
      {"KIF in UTF-8 with its mark", "\xEF\xBB\xBF手合割：平手\n1 ７六歩(77)\n", KifuFormat::Kif, "", false},
      {"JKF in Shift_JIS", "{\"header\":{\"\x90\xE6\x8E\xE8\":\"A\"},\"moves\":[{}]}", KifuFormat::Jkf,
       "ファイルの文字コードを認識できませんでした", false},
      {"an unknown format", "手合割：平手\n", KifuFormat::Unknown, "不明な棋譜形式です", false},
      {"white space only", " \n\u3000", KifuFormat::Ki2, "ファイルが空です", false},
      {"KI2 text in a KIF file", "▲７六歩", KifuFormat::Kif, "棋譜として読み取れませんでした", false},
      {"KI2 moves with a KIF header", "先手：A\n▲７六歩", KifuFormat::Kif,
       "KI2形式のようです。拡張子を .ki2 にしてから開いてください", false},
      {"a CSA line the parser refuses", "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\nXYZ\n", KifuFormat::Csa,
       "CSA形式のパースに失敗しました（2行目）", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log::ScopedLogCapture capture;
    auto kifu = import_kifu_bytes(c.bytes, c.format);
    if (*c.message == '\0') {
      ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
      // Both rows that succeed hold exactly one move, so a record read from the header alone would
      // fail here.
      EXPECT_EQ(kifu->mainline_length(), 1u);
    } else {
      ASSERT_FALSE(kifu.has_value());
      EXPECT_EQ(kifu.error().display_text(), c.message);
    }
    // Checks both directions: a refusal before the reader must leave the log empty, and the
    // reader's own must not.
    EXPECT_EQ(capture.records().empty(), !c.logged);
  }
}

TEST(RecordImport, SfenAndPositionTextsBecomeAMainLine) {
  struct Case {
    const char* text;
    std::uint32_t moves;
  };
  const Case cases[] = {
      {"startpos moves 7g7f 3c3d", 2},
      {"startpos", 0},
      {"sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 moves 7g7f", 1},
      {"4k4/9/9/9/9/9/9/9/4K4 b G 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto kifu = import_kifu(c.text, KifuFormat::Sfen);
    ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
    EXPECT_EQ(kifu->mainline_length(), c.moves);
  }
  // After the first 7g7f the square 7g is empty and White is to move, so the repeated move cannot
  // be played. The whole text is refused; it is not cut back to the moves before it.
  auto illegal = import_kifu("startpos moves 7g7f 7g7f", KifuFormat::Sfen);
  EXPECT_FALSE(illegal.has_value());
}

// A KI2 text without any move mark is a record of its header alone; a text with nothing at all of a
// record is not.
TEST(RecordImport, AHeaderAloneIsARecordOfTheRootOnly) {
  auto kifu = import_kifu("手合割：平手\n先手：A\n", KifuFormat::Ki2);
  ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();
  EXPECT_EQ(kifu->mainline_length(), 0u);
  EXPECT_FALSE(import_kifu("hello\n", KifuFormat::Ki2).has_value());
}

// The KI2 row also has a KIF header, so it shows that KI2 is tried before KIF. The KIF row has no
// move marks, which keeps KI2 out of its way.
TEST(RecordImport, TheClipboardOrderFindsTheFormat) {
  struct Case {
    const char* text;
    std::optional<KifuFormat> format;
  };
  const Case cases[] = {
      {"startpos moves 7g7f", KifuFormat::Sfen},
      {R"({"header":{},"moves":[{}]})", KifuFormat::Jkf},
      {"PI\n+\n+7776FU\n", KifuFormat::Csa},
      {"手合割：平手\n▲７六歩　△３四歩\n", KifuFormat::Ki2},
      {"手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n", KifuFormat::Kif},
      {"hello", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto detected = import_kifu_detecting_format(c.text);
    // Comparing presence first makes the dereference of `c.format` below valid, as a detected row
    // then has an expected format.
    ASSERT_EQ(detected.has_value(), c.format.has_value());
    if (detected) {
      EXPECT_EQ(detected->format, *c.format);
    }
  }
}

}  // namespace import_test
}  // namespace
}  // namespace tavum::shogi::converter
