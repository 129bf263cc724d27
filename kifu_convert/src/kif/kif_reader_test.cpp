#include "kifu_convert/kif_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kifu_convert/text_encoding.hpp"
#include "tavum_log/log.hpp"
#include "testing/record_testing.hpp"

namespace kifu_convert {
namespace {
namespace kif_reader_test {

constexpr std::string_view kEvenGameWithTimes =
    "#KIF version=2.0 encoding=UTF-8\n"
    "開始日時：2024/01/02 10:00:00\n"
    "先手：Sente\n"
    "後手：Gote\n"
    "手合割：平手\n"
    "手数----指手---------消費時間--\n"
    "   1 ７六歩(77)   ( 0:10/00:00:10)\n"
    "*the first move\n"
    "   2 ３四歩(33)   ( 0:20/00:00:20)\n"
    "   3 ２二角成(88) ( 0:05/00:00:15)\n"
    "   4 同　銀(31)   ( 0:03/00:00:23)\n"
    "   5 ４五角打     ( 1:00/00:01:15)\n"
    "&bookmark\n"
    "   6 投了         ( 0:30/00:00:53)\n"
    "まで5手で先手の勝ち\n";

constexpr std::string_view kHandicapGame =
    "手合割：香落ち\n"
    "上手：Uwate\n"
    "下手：Shitate\n"
    "手数----指手---------消費時間--\n"
    "   1 ３四歩(33)\n"
    "   2 ７六歩(77)\n"
    "   3 ４四歩(43)\n"
    "   4 中断\n"
    "まで3手で中断\n";

constexpr std::string_view kMateProblem =
    "後手の持駒：なし\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
    "+---------------------------+\n"
    "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
    "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|三\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
    "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n"
    "+---------------------------+\n"
    "先手の持駒：金\n"
    "手数----指手---------消費時間--\n"
    "   1 ５二金打\n"
    "   2 詰み\n"
    "まで1手で先手の勝ち\n";

constexpr std::string_view kVariations =
    "手合割：平手\n"
    "手数----指手---------消費時間--\n"
    "   1 ７六歩(77)\n"
    "   2 ３四歩(33)\n"
    "   3 ２六歩(27)\n"
    "   4 ８四歩(83)\n"
    "まで4手で中断\n"
    "\n"
    "変化：3手\n"
    "   3 ６六歩(67)\n"
    "   4 ８四歩(83)\n"
    "\n"
    "変化：4手\n"
    "   4 ４四歩(43)\n"
    "\n"
    "変化：2手\n"
    "   2 ８四歩(83)\n"
    "   3 ２六歩(27)\n"
    "\n"
    "変化：2手\n"
    "   2 ４四歩(43)\n";

std::string with_crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

JsonKifuFormat read_kif_ok(std::string_view text) {
  auto record = read_kif_text(text);
  EXPECT_TRUE(record) << record.error().debug();
  return record ? std::move(*record) : JsonKifuFormat{};
}

TEST(KifReader, EveryDocumentReadsTheSameInEveryForm) {
  for (std::string_view document : {kEvenGameWithTimes, kHandicapGame, kMateProblem, kVariations}) {
    SCOPED_TRACE(document.substr(0, 40));
    JsonKifuFormat lf = read_kif_ok(document);
    EXPECT_EQ(read_kif_ok(with_crlf(document)), lf);
    for (const std::string& text : {std::string(document), with_crlf(document)}) {
      auto shift_jis = encode_shift_jis(text);
      ASSERT_TRUE(shift_jis);
      EXPECT_NE(*shift_jis, text);
      auto decoded = testing::decode_record_bytes(*shift_jis);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(read_kif_ok(*decoded), lf);
    }
  }
}

TEST(KifReader, EvenGameWithTimes) {
  JsonKifuFormat record = read_kif_ok(kEvenGameWithTimes);
  EXPECT_EQ(record.header, (std::unordered_map<std::string, std::string>{
                               {"開始日時", "2024/01/02 10:00:00"}, {"先手", "Sente"}, {"後手", "Gote"}}));
  EXPECT_EQ(record.initial, (Initial{Preset::Hirate, std::nullopt}));
  ASSERT_EQ(record.moves.size(), 7U);
  EXPECT_EQ(record.moves[1].comments, (std::vector<std::string>{"the first move"}));
  EXPECT_EQ(record.moves[1].time, (Time{TimeFormat{std::nullopt, 0, 10}, TimeFormat{0, 0, 10}}));
  const MoveMoveFormat& promotion = *record.moves[3].move;
  EXPECT_EQ(promotion.piece, Kind::Ka);
  EXPECT_EQ(promotion.promote, true);
  EXPECT_EQ(promotion.capture, Kind::Ka);
  const MoveMoveFormat& same = *record.moves[4].move;
  EXPECT_EQ(same.to, (PlaceFormat{2, 2}));
  EXPECT_EQ(same.same, true);
  EXPECT_EQ(same.capture, Kind::Um);
  const MoveMoveFormat& drop = *record.moves[5].move;
  EXPECT_EQ(drop.from, std::nullopt);
  EXPECT_EQ(drop.to, (PlaceFormat{4, 5}));
  EXPECT_EQ(record.moves[5].comments, (std::vector<std::string>{"&bookmark"}));
  EXPECT_EQ(record.moves[6].special, Special::Toryo);
  EXPECT_EQ(record.moves[6].time->now, (TimeFormat{std::nullopt, 0, 30}));
  auto played = testing::replay_main_line(record);
  ASSERT_TRUE(played);
  EXPECT_EQ(*played, 5U);
}

TEST(KifReader, HandicapGameStartsWithTheUpperHand) {
  JsonKifuFormat record = read_kif_ok(kHandicapGame);
  EXPECT_EQ(record.initial, (Initial{Preset::Ky, std::nullopt}));
  EXPECT_EQ(record.header["上手"], "Uwate");
  ASSERT_EQ(record.moves.size(), 5U);
  EXPECT_EQ(record.moves[1].move->color, JkfColor::White);
  EXPECT_EQ(record.moves[2].move->color, JkfColor::Black);
  EXPECT_EQ(record.moves[4].special, Special::Chudan);
  auto played = testing::replay_main_line(record);
  ASSERT_TRUE(played) << played.error();
  EXPECT_EQ(*played, 3U);
}

TEST(KifReader, MateProblemDiagram) {
  JsonKifuFormat record = read_kif_ok(kMateProblem);
  ASSERT_TRUE(record.initial && record.initial->data);
  EXPECT_EQ(record.initial->preset, Preset::Other);
  const StateFormat& state = *record.initial->data;
  EXPECT_EQ(state.color, JkfColor::Black);
  EXPECT_EQ(state.board[4][0], (Piece{JkfColor::White, Kind::Ou}));
  EXPECT_EQ(state.board[4][2], (Piece{JkfColor::Black, Kind::Fu}));
  EXPECT_EQ(state.hands[0], (Hand{0, 0, 0, 0, 1, 0, 0}));
  ASSERT_EQ(record.moves.size(), 3U);
  EXPECT_EQ(record.moves[1].move->from, std::nullopt);
  EXPECT_EQ(record.moves[1].move->piece, Kind::Ki);
  EXPECT_EQ(record.moves[2].special, Special::Tsumi);
}

TEST(KifReader, VariationsAtSeveralPliesAndSameStartRuns) {
  JsonKifuFormat record = read_kif_ok(kVariations);
  ASSERT_EQ(record.moves.size(), 5U);
  ASSERT_TRUE(record.moves[3].forks);
  const std::vector<MoveFormat>& from3 = (*record.moves[3].forks)[0];
  ASSERT_EQ(from3.size(), 2U);
  EXPECT_EQ(from3[0].move->from, (PlaceFormat{6, 7}));
  ASSERT_TRUE(from3[1].forks);
  EXPECT_EQ((*from3[1].forks)[0][0].move->to, (PlaceFormat{4, 4}));
  EXPECT_EQ((*from3[1].forks)[0][0].move->color, JkfColor::White);
  ASSERT_TRUE(record.moves[2].forks);
  ASSERT_EQ(record.moves[2].forks->size(), 1U);
  const std::vector<MoveFormat>& from2 = (*record.moves[2].forks)[0];
  ASSERT_EQ(from2.size(), 2U);
  EXPECT_EQ(from2[0].move->to, (PlaceFormat{8, 4}));
  ASSERT_TRUE(from2[0].forks);  // the second block from move 2 nests in the first
  EXPECT_EQ((*from2[0].forks)[0][0].move->to, (PlaceFormat{4, 4}));
}

TEST(KifReader, WhiteToMoveDiagramInvertsKifColoursButNotKi2) {
  std::string diagram(kMateProblem.substr(0, kMateProblem.find("先手の持駒")));
  std::string kif = "後手番\n" + diagram + "後手の持駒：金\n手数----指手--\n1 ５八金打\n2 反則勝ち\n";
  JsonKifuFormat record = read_kif_ok(kif);
  EXPECT_EQ(record.initial->data->color, JkfColor::White);
  ASSERT_EQ(record.moves.size(), 3U);
  EXPECT_EQ(record.moves[1].move->color, JkfColor::White);
  EXPECT_EQ(record.moves[2].special, Special::WhiteIllegalAction);

  auto ki2 = read_ki2_text("後手番\n" + diagram + "後手の持駒：金\n△５八金打\n");
  ASSERT_TRUE(ki2) << ki2.error().debug();
  EXPECT_EQ(ki2->moves[1].move->color, JkfColor::White);
}

TEST(KifReader, WhiteToMoveWithoutADiagramChangesNothing) {
  JsonKifuFormat record = read_kif_ok("後手番\n手数--\n1 ７六歩(77)\n");
  EXPECT_EQ(record.moves[1].move->color, JkfColor::Black);
}

TEST(KifReader, EmptyText) {
  for (auto reader : {read_kif_text, read_ki2_text}) {
    auto record = reader("", nullptr);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->header.empty());
    EXPECT_EQ(record->initial, std::nullopt);  // nothing named: the even game, unstated
    EXPECT_EQ(record->moves, std::vector<MoveFormat>(1));
  }
}

TEST(KifReader, CommentsBeforeTheHeadingKeepTheMoves) {
  JsonKifuFormat record =
      read_kif_ok("先手：A\n*a comment\n*another\n手数----指手--\n1 ７六歩(77)\n2 ３四歩(33)\n");
  EXPECT_EQ(record.moves.size(), 3U);
  EXPECT_EQ(record.moves[0].comments, (std::vector<std::string>{"a comment", "another"}));
}

TEST(KifReader, UnreadMoveLinesAreReportedWithTheirLine) {
  tavum::log::ScopedLogCapture capture;
  JsonKifuFormat record = read_kif_ok("手数--\n1 ７六歩(77)\n2 ３四歩(33)\n3 ２六歩\n4 ８四歩(83)\n");
  EXPECT_EQ(record.moves.size(), 3U);
  EXPECT_TRUE(capture.contains(tavum::log::Level::Warn, "KIF move section ended at line 4"));

  tavum::log::ScopedLogCapture quiet;
  read_kif_ok("手数--\n1 ７六歩(77)\nまで1手\n\n");
  EXPECT_TRUE(quiet.records().empty());

  tavum::log::ScopedLogCapture ki2;
  auto ki2_record = read_ki2_text("▲７六歩\n  △３四歩\n");
  ASSERT_TRUE(ki2_record);
  EXPECT_EQ(ki2_record->moves.size(), 2U);
  EXPECT_EQ(ki2_record->initial, std::nullopt);  // the text names no start position
  EXPECT_TRUE(ki2.contains(tavum::log::Level::Warn, "KI2 move section ended at line 2"));
}

// A ten-move game whose move 6 (line 14) is written with ASCII digits, so that reading stops there.
constexpr std::string_view kTypoAtMoveSix =
    "開始日時：2024/01/02 10:00:00\n"
    "棋戦：練習対局\n"
    "手合割：平手\n"
    "先手：Sente\n"
    "後手：Gote\n"
    "手数----指手---------消費時間--\n"
    "   1 ７六歩(77)\n"
    "*初手\n"
    "   2 ３四歩(33)\n"
    "   3 ２六歩(27)\n"
    "   4 ８四歩(83)\n"
    "   5 ２五歩(26)\n"
    "*伸ばす\n"
    "   6 32金(41)\n"
    "   7 ２四歩(25)\n"
    "   8 同　歩(23)\n"
    "   9 同　飛(28)\n"
    "  10 ２三歩打\n"
    "  11 中断\n"
    "まで10手で中断\n"
    "\n"
    "変化：3手\n"
    "   3 ６六歩(67)\n";

TEST(KifReader, ARecordReadOnlyInPartSaysWhereReadingStopped) {
  struct Case {
    std::string_view name;
    std::string text;
    bool ki2;
    std::size_t moves_read;  // entries after the start entry
    ReadReport report;
  };
  const std::string even = "手数--\n1 ７六歩(77)\n2 ３四歩(33)\n3 ２六歩(27)\n";
  const std::vector<Case> cases = {
      {"a typo in the main line", std::string(kTypoAtMoveSix), false, 5, {UnreadPart{14, 6}, {}}},
      {"a whole record", std::string(kVariations), false, 4, {}},
      {"a closing line and blank lines after the moves", even + "まで3手で中断\n\n\n", false, 3, {}},
      {"a typo in a variation", even + "\n変化：2手\n2 ８四歩(83)\n3 2六歩(27)\n4 ８五歩(84)\n", false, 3,
       {UnreadPart{8, 3}, {}}},
      {"variations that no line reaches",
       even + "\n変化：5手\n5 ５六歩(57)\n\n変化：9手\n9 ５五歩(56)\n", false, 3,
       {std::nullopt, {UnreadPart{7, 5}, UnreadPart{10, 9}}}},
      {"KI2 stopped at an indented line", "▲７六歩\n  △３四歩\n", true, 1, {UnreadPart{2, 2}, {}}},
      {"KI2 stopped at a move it cannot read", "▲７六歩 △３四歩\n▲2六歩\n▲２五歩\n", true, 2,
       {UnreadPart{2, 3}, {}}},
      {"a whole KI2 record", "▲７六歩 △３四歩\nまで2手で中断\n", true, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadReport report{UnreadPart{99, 99}, {UnreadPart{99, 99}}};  // stale, to be replaced
    auto record = c.ki2 ? read_ki2_text(c.text, &report) : read_kif_text(c.text, &report);
    ASSERT_TRUE(record) << record.error().debug();
    EXPECT_EQ(record->moves.size(), c.moves_read + 1);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(report.complete(), c.report == ReadReport{});
  }
}

TEST(KifReader, AVariationBeyondTheBlockBeforeItHangsOnTheMainLine) {
  const std::string main_line =
      "手数--\n1 ７六歩(77)\n2 ３四歩(33)\n3 ２六歩(27)\n4 ８四歩(83)\n5 ２五歩(26)\n6 ８五歩(84)\n"
      "7 ７八金(69)\n8 ３二金(41)\n";
  tavum::log::ScopedLogCapture capture;
  JsonKifuFormat record = read_kif_ok(main_line +
                                      "\n変化：3手\n3 ６六歩(67)\n4 ８四歩(83)\n"
                                      "\n変化：8手\n8 ５二玉(51)\n");
  ASSERT_TRUE(record.moves[3].forks);
  EXPECT_EQ((*record.moves[3].forks)[0][0].move->to, (PlaceFormat{6, 6}));
  ASSERT_TRUE(record.moves[8].forks);
  EXPECT_EQ((*record.moves[8].forks)[0][0].move->to, (PlaceFormat{5, 2}));
  EXPECT_TRUE(capture.records().empty());

  // A block past the end of every line is reported with its line; the rest of the record stands.
  tavum::log::ScopedLogCapture warned;
  record = read_kif_ok(main_line + "\n変化：3手\n3 ６六歩(67)\n\n変化：10手\n10 ５二玉(51)\n");
  ASSERT_TRUE(record.moves[3].forks);
  EXPECT_EQ(record.moves.size(), 9U);
  EXPECT_TRUE(warned.contains(tavum::log::Level::Warn,
                              "KIF variation at line 15 starts at move 10, which no line before it reaches; "
                              "its move lines were not read"));
}

TEST(KifReader, NormaliserRefusal) {
  // Two golds can reach ５八 and nothing says which.
  auto record = read_ki2_text("▲５八金\n");
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error(),
            ConvertError(ConvertError::Normalize{"Move `from` is ambiguous: [Square(36), Square(54)]"}));
}

TEST(KifReader, AnIllegalMoveEndsItsLine) {
  JsonKifuFormat record = read_kif_ok("1 ７六歩(77)\n2 ４一歩(33)\n3 ２六歩(27)\n");
  ASSERT_EQ(record.moves.size(), 3U);
  EXPECT_EQ(record.moves[2].special, Special::IllegalMove);
  EXPECT_FALSE(record.moves[2].move);
}

TEST(KifReader, AHundredMoveGameReadsTheSameFromKi2AndKif) {
  auto ki2 = read_ki2_text(testing::testdata("ouza2017_100.ki2"));
  ASSERT_TRUE(ki2) << ki2.error().debug();
  auto kif = read_kif_text(testing::testdata("ouza2017_100.kif"));
  ASSERT_TRUE(kif) << kif.error().debug();
  ASSERT_EQ(kif->moves.size(), 101U);
  EXPECT_EQ(*ki2, *kif);
  auto played = testing::replay_main_line(*kif);
  ASSERT_TRUE(played) << played.error();
  EXPECT_EQ(*played, 100U);
}

}  // namespace kif_reader_test
}  // namespace
}  // namespace kifu_convert
