/*
 * Feeds short CSA texts to parse_csa_record and checks the raw CsaRecord, before any conversion to
 * JKF. Accepted texts are compared field by field, covering headers, moves with times, specials
 * and the start position. Refused texts are checked by the number of the line that stopped the
 * parse. Squares and piece codes are therefore expected as written, with {0, 0} for a hand and
 * "Um" for a piece that has just promoted.
 */
#include <gtest/gtest.h>

#include <string>

#include "kifu_convert/csa_reader.hpp"

namespace kifu_convert {
namespace {
namespace csa_parser_test {

// Every row is 30 characters long: "Pn", 27 for the cells and the newline. The replace calls in
// PositionLines depend on that length.
constexpr std::string_view kEvenRows =
    "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n"
    "P2 * -HI *  *  *  *  * -KA * \n"
    "P3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
    "P4 *  *  *  *  *  *  *  *  * \n"
    "P5 *  *  *  *  *  *  *  *  * \n"
    "P6 *  *  *  *  *  *  *  *  * \n"
    "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\n"
    "P8 * +KA *  *  *  *  * +HI * \n"
    "P9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n";

// The "$START" line has a key the parser doesn't know and shows that such a line is passed over.
// The comma in the second name shows that "N" lines aren't split into statements.
TEST(CsaParser, HeaderFields) {
  auto record = parse_csa_record(
      "'a comment\n"
      "V2.2\n"
      "N+Sente\n"
      "N-Gote, with a comma\n"
      "$EVENT:Cup\n"
      "$SITE:Tokyo\n"
      "$START_TIME:2003/05/03 10:30:00\n"
      "$END_TIME:2003/05/03\n"
      "$TIME_LIMIT:00:25+00\n"
      "$OPENING:YAGURA\n"
      "$START:2017-03-22T01:00:00.000Z\n"
      "PI\n"
      "+\n");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->black_name, "Sente");
  EXPECT_EQ(record->white_name, "Gote, with a comma");
  EXPECT_EQ(record->event, "Cup");
  EXPECT_EQ(record->site, "Tokyo");
  EXPECT_EQ(record->opening, "YAGURA");
  EXPECT_EQ(record->start_time, (CsaDateTime{2003, 5, 3, CsaClock{10, 30, 0}}));
  // A date without a clock leaves the time empty rather than midnight.
  EXPECT_EQ(record->end_time, (CsaDateTime{2003, 5, 3, std::nullopt}));
  // "00:25+00" is 25 minutes, or 1500 seconds, with no byoyomi.
  EXPECT_EQ(record->time_limit, (CsaTimeLimit{25 * 60, 0}));
  EXPECT_TRUE(record->moves.empty());
}

// Mixes both ways of giving a time, after a comma and on its own line. The third move has blanks
// before its commas and ends in a comment that itself contains commas.
TEST(CsaParser, MovesTimesAndSpecials) {
  auto record = parse_csa_record(
      "PI\n+\n"
      "+7776FU,T12\n"
      "-3334FU\n"
      "T3725\n"
      "+8822UM  ,T0  ,'comment, with commas\n"
      "-0055KA,T1.5\n"
      "+5756FU\n"
      "T3600\n"
      "%TORYO,'resigns\n"
      "T16\n");
  ASSERT_TRUE(record);
  // Five moves and the closing special: specials share the list with the moves.
  ASSERT_EQ(record->moves.size(), 6U);
  EXPECT_EQ(record->moves[0], (CsaAction{CsaMove{CsaColor::Black, {7, 7}, {7, 6}, CsaPiece::Fu}, 12}));
  EXPECT_EQ(record->moves[1], (CsaAction{CsaMove{CsaColor::White, {3, 3}, {3, 4}, CsaPiece::Fu}, 3725}));
  EXPECT_EQ(record->moves[2], (CsaAction{CsaMove{CsaColor::Black, {8, 8}, {2, 2}, CsaPiece::Um}, 0}));
  // "00" as the origin is kept as {0, 0}, and "T1.5" loses its fraction and gives 1.
  EXPECT_EQ(record->moves[3], (CsaAction{CsaMove{CsaColor::White, {0, 0}, {5, 5}, CsaPiece::Ka}, 1}));
  EXPECT_EQ(record->moves[4], (CsaAction{CsaMove{CsaColor::Black, {5, 7}, {5, 6}, CsaPiece::Fu}, 3600}));
  // The "T16" on the line after the special is attached to the special, not to the last move.
  EXPECT_EQ(record->moves[5], (CsaAction{Special::Toryo, 16}));
}

// Repeats the pairs of kSpecials by hand, so a changed word or value in that table fails here.
TEST(CsaParser, EverySpecial) {
  const std::pair<std::string_view, Special> cases[] = {
      {"%TORYO", Special::Toryo},
      {"%CHUDAN", Special::Chudan},
      {"%SENNICHITE", Special::Sennichite},
      {"%TIME_UP", Special::TimeUp},
      {"%ILLEGAL_MOVE", Special::IllegalMove},
      {"%+ILLEGAL_ACTION", Special::BlackIllegalAction},
      {"%-ILLEGAL_ACTION", Special::WhiteIllegalAction},
      {"%JISHOGI", Special::Jishogi},
      {"%KACHI", Special::Kachi},
      {"%HIKIWAKE", Special::Hikiwake},
      {"%MATTA", Special::Matta},
      {"%TSUMI", Special::Tsumi},
      {"%FUZUMI", Special::Fuzumi},
      {"%ERROR", Special::Error},
  };
  for (const auto& [line, special] : cases) {
    SCOPED_TRACE(line);
    auto record = parse_csa_record("PI\n+\n" + std::string(line) + "\n");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->moves.size(), 1U);
    // std::get throws if the action holds a move, so this also checks which kind of action was
    // stored.
    EXPECT_EQ(std::get<Special>(record->moves[0].action), special);
  }
}

TEST(CsaParser, PositionLines) {
  std::string rows(kEvenRows);
  // A row with "." in place of its last blank, one with "." after its 27 cell characters, and one
  // whose trailing blank was dropped.
  rows.replace(rows.find("P2 * -HI *  *  *  *  * -KA * \n"), 30, "P2 * -HI *  *  *  *  * -KA *.\n");
  // This replacement is one character longer than the row it replaces, so its "." lies after the
  // 27 cell characters. In the row above, the "." is the 27th.
  rows.replace(rows.find("P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n"), 30, "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY.\n");
  rows.replace(rows.find("P4 *  *  *  *  *  *  *  *  * \n"), 30, "P4 *  *  *  *  *  *  *  *  *\n");
  // "P-" carries no entries and must be accepted without adding anything; the lone "-" then sets
  // the side to move.
  auto record = parse_csa_record(rows + "P+00FU00AL\nP-\n-\n");
  ASSERT_TRUE(record);
  const CsaPosition& start = record->start;
  ASSERT_TRUE(start.rows);
  // The first index is the rank less one, the second counts from the left edge, so [0][0] is file
  // 9 and [0][8] is file 1.
  EXPECT_EQ((*start.rows)[0][0], (CsaCell{CsaColor::White, CsaPiece::Ky}));  // ９一
  EXPECT_EQ((*start.rows)[0][8], (CsaCell{CsaColor::White, CsaPiece::Ky}));  // １一, before the "."
  EXPECT_EQ((*start.rows)[1][1], (CsaCell{CsaColor::White, CsaPiece::Hi}));  // ８二
  EXPECT_EQ((*start.rows)[1][8], std::nullopt);
  EXPECT_EQ((*start.rows)[7][7], (CsaCell{CsaColor::Black, CsaPiece::Hi}));  // ２八
  // "AL" comes through as an ordinary placement; sharing out the remaining pieces is the
  // converter's work.
  EXPECT_EQ(start.added, (std::vector<CsaPlacement>{{CsaColor::Black, {0, 0}, CsaPiece::Fu},
                                                    {CsaColor::Black, {0, 0}, CsaPiece::Al}}));
  EXPECT_EQ(start.side_to_move, CsaColor::White);

  record = parse_csa_record("PI82HI22KA\n+\n");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->start.removed, (std::vector<CsaRemoval>{{{8, 2}, CsaPiece::Hi}, {{2, 2}, CsaPiece::Ka}}));
  // Rows stay unset for "PI", which lets the converter tell this form from a board given row by
  // row.
  EXPECT_FALSE(record->start.rows);
}

// The "\r" before each newline must not stop "/" from being recognised, and the move of the second
// record must not be added to the first.
TEST(CsaParser, FirstRecordOnlyAndCrLf) {
  auto record = parse_csa_record("PI\r\n+\r\n+7776FU\r\n/\r\nPI\r\n+\r\n+2726FU\r\n");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->moves.size(), 1U);
}

// Each text has one statement that must be refused, paired with its line counted from 1.
// "P1-KY-KE" fails because its third cell has no "*".
TEST(CsaParser, Refusals) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"PI\n+\n+7776F\n", 3},                   // a cut move
      {"PI\n+\n+7776XX\n", 3},                  // an unknown piece code
      {"PI\n+\n+7776FU\n+\n", 4},               // a side-to-move line after the moves
      {"PI\n+\n+7776FU\nP+00FU\n", 4},          // a position line after the moves
      {"PI\n+\n%RESIGN\n", 3},                  // an unknown special
      {"P1-KY-KE\n", 1},                        // a short board row
      {"P1-KY-KE-GI-KI-OU-KI-GI-KE-KYx\n", 1},  // something after the row
      {"P+00F\n", 1},                           // a cut hand entry
      {"hello\n", 1},                           // no CSA line at all
      {"PI\n+\nTx\n", 3},                       // a bad time
      {"N\n", 1},
      {"$EVENT\n", 1},
  };
  for (const auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    auto record = parse_csa_record(text);
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error().line, line);
  }
}

// Bad values in known header keys must not cost the user the game: the parse succeeds and the
// fields stay empty.
TEST(CsaParser, UnreadableHeaderValuesAreLeftOut) {
  auto record = parse_csa_record("$START_TIME:yesterday\n$TIME_LIMIT:forever\nPI\n+\n");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->start_time, std::nullopt);
  EXPECT_EQ(record->time_limit, std::nullopt);
}

}  // namespace csa_parser_test
}  // namespace
}  // namespace kifu_convert
