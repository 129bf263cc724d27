/*
 * Runs read_csa_text from end to end, so the results show the parser, the converter and the
 * normaliser together. The expected records differ from the raw conversion where the normaliser
 * has worked: presets are recognised, drops lose their origin, and promotions and captures are
 * filled in. Other tests check the error for a refused text, the scan for closing lines after the
 * separator and the report of unread moves.
 */
#include "kifu_convert/csa_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kifu_convert/kif_reader.hpp"
#include "testing/record_testing.hpp"

namespace kifu_convert {
namespace {
namespace csa_reader_test {

// The KIF reader serves as the reference: the same game in both formats must give equal start
// positions and equal move lists, times included.
TEST(CsaReader, AFullGameEqualsTheSameGameReadFromKif) {
  auto csa = read_csa_text(testing::testdata("ouza2017_timed.csa"));
  ASSERT_TRUE(csa) << csa.error().debug();
  auto kif = read_kif_text(testing::testdata("ouza2017_timed.kif"));
  ASSERT_TRUE(kif) << kif.error().debug();
  ASSERT_EQ(kif->moves.size(), 102U);
  EXPECT_EQ(csa->initial, kif->initial);
  EXPECT_EQ(csa->moves, kif->moves);  // moves, the result and the times
  EXPECT_EQ(csa->moves.back().special, Special::Toryo);
  EXPECT_EQ(csa->header["先手"], "鈴木大介");
  // The limit passes through seconds and back: 5 hours are stored as 18000 and printed as "05:00",
  // followed by the byoyomi.
  EXPECT_EQ(csa->header["持ち時間"], "05:00+60");
}

TEST(CsaReader, ParserRefusal) {
  auto record = read_csa_text("PI\n+\n+7776FU\nthis is no CSA\n");
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error(), (ConvertError(ConvertError::Csa{{.line = 4}})));
  EXPECT_EQ(record.error().debug(), "Csa(ParseError)");
}

TEST(CsaReader, EvenGameBecomesThePresetAndAllSpecialsRead) {
  auto record = read_csa_text("V2.2\nPI\n+\n+7776FU\n-3334FU\n%TORYO\n");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->initial, (Initial{Preset::Hirate, std::nullopt}));
  // Entry 0 carries no move, so two moves and a special make four entries and the first move is at
  // index 1.
  ASSERT_EQ(record->moves.size(), 4U);
  EXPECT_EQ(record->moves[1].move->from, (PlaceFormat{7, 7}));
  EXPECT_EQ(record->moves[3].special, Special::Toryo);

  record = read_csa_text("PI82HI22KA\n-\n-3334FU\n");
  ASSERT_TRUE(record);
  // The converter labels every start position Preset::Other, so this preset comes from
  // normalisation, after the rook and bishop were removed from the even board.
  EXPECT_EQ(record->initial, (Initial{Preset::Two, std::nullopt}));
  EXPECT_EQ(record->moves[1].move->color, JkfColor::White);
}

TEST(CsaReader, ClosingLinesTheParserLeavesAreScanned) {
  struct Case {
    std::string text;
    std::optional<Special> last;
  };
  // The first case has the word once inside a comment and once with blanks around it. The second
  // shows that text order decides, and the fourth that a special inside the record beats one after
  // "/".
  const Case cases[] = {
      {"PI\n+\n+7776FU\n'%TIME_UP\n  %TIME_UP  \n", Special::TimeUp},
      {"PI\n+\n+7776FU\n/\n%ILLEGAL_MOVE\n%TIME_UP\n", Special::IllegalMove},
      {"PI\n+\n+7776FU\n/\n%-ILLEGAL_ACTION\n", Special::WhiteIllegalAction},
      {"PI\n+\n+7776FU\n%TORYO\n/\n%TIME_UP\n", Special::Toryo},
      {"PI\n+\n+7776FU\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto record = read_csa_text(c.text);
    ASSERT_TRUE(record) << record.error().debug();
    EXPECT_EQ(record->moves.back().special, c.last);
  }
}

TEST(CsaReader, DropsAndPromotionsAreCompleted) {
  auto record = read_csa_text("PI\n+\n+7776FU\n-3334FU\n+8822UM\n-3122GI\n+0055KA\n");
  ASSERT_TRUE(record) << record.error().debug();
  const MoveMoveFormat& promotion = *record->moves[3].move;
  // The text names the piece after the move, "UM"; the normalised move holds the piece before it,
  // with the promotion as a flag.
  EXPECT_EQ(promotion.piece, Kind::Ka);
  EXPECT_EQ(promotion.promote, true);
  EXPECT_EQ(promotion.capture, Kind::Ka);
  // The origin "00" of a drop ends up as no origin at all.
  EXPECT_EQ(record->moves[5].move->from, std::nullopt);
}

TEST(CsaReader, AllInHand) {
  auto record = read_csa_text(
      "P1 *  *  *  * -OU *  *  *  * \nP2 *  *  *  *  *  *  *  *  * \nP3 *  *  *  *  *  *  *  *  * \n"
      "P4 *  *  *  *  *  *  *  *  * \nP5 *  *  *  *  *  *  *  *  * \nP6 *  *  *  *  *  *  *  *  * \n"
      "P7 *  *  *  *  *  *  *  *  * \nP8 *  *  *  *  *  *  *  *  * \nP9 *  *  *  * +OU *  *  *  * \n"
      "P+00FU\nP+00AL\n+\n+0052KI\n");
  ASSERT_TRUE(record) << record.error().debug();
  // One pawn is listed and "AL" adds the other 17, giving 18. The kings on the board take nothing
  // from the set.
  EXPECT_EQ(record->initial->data->hands[0], (Hand{18, 4, 4, 4, 4, 2, 2}));
  EXPECT_EQ(record->initial->data->hands[1], Hand{});
}

TEST(CsaReader, ASecondRecordAfterTheSeparatorIsReportedAsUnread) {
  struct Case {
    std::string_view name;
    std::string_view text;
    ReadReport report;
  };
  const Case cases[] = {
      {"one record", "PI\n+\n+7776FU\n-3334FU\n%TORYO\n", {}},
      {"a separator and nothing after it", "PI\n+\n+7776FU\n/\n\n", {}},
      {"a second game", "PI\n+\n+7776FU\n%CHUDAN\n/\nN+B\nPI\n+\n+2726FU\n", {UnreadPart{9, std::nullopt}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with values no case expects, so a report that was left unwritten would fail the
    // comparison.
    ReadReport report{UnreadPart{99, 99}, {}};
    auto record = read_csa_text(c.text, &report);
    ASSERT_TRUE(record) << record.error().debug();
    EXPECT_EQ(report, c.report);
  }
}

}  // namespace csa_reader_test
}  // namespace
}  // namespace kifu_convert
