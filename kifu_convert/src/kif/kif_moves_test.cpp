/*
 * Runs KIF move text through move_line and kif_moves, and hand-built runs through
 * attach_variations, then compares the entries, the fork tree and the leftover text. The readers
 * take a string_view by reference and shorten it as they succeed, so the view after a call shows
 * how far reading got, and the string behind it has to outlive the call. Entry 0 of a main line is
 * the start entry, so move n of an unbroken table numbered from 1 sits at index n. Inside a fork
 * the index counts from 0 at the fork's own first move.
 */
#include "kif/kif_moves.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kifu_convert::kif {
namespace {
namespace kif_moves_test {

// Leaves `same` and `promote` absent, as normal_move does when the text has neither 同 nor a
// promotion word; cases that need them set them afterwards.
MoveMoveFormat board_move(JkfColor color, PlaceFormat from, PlaceFormat to, Kind piece) {
  MoveMoveFormat move;
  move.color = color;
  move.from = from;
  move.to = to;
  move.piece = piece;
  return move;
}

// Checks a single line without its surroundings. The colour is Black even for even numbers, and
// 反則勝ち stays BlackIllegalAction at 99, because parity is applied later, in move_entry.
TEST(KifMoveLine, Table) {
  struct Case {
    std::string_view line;
    std::optional<std::uint64_t> number;  // absent: the line fails
    std::optional<MoveMoveFormat> move;
    std::optional<Special> special;
    std::optional<Time> time;
  };
  // 同 carries no square of its own: destination returns 0, 0 with the flag, and the real square is
  // not looked up from the move before.
  MoveMoveFormat same = board_move(JkfColor::Black, {2, 3}, {0, 0}, Kind::Fu);
  same.same = true;
  // The drop marker 打 is read as origin 0, 0, so a drop still has a `from`; a move with neither 打
  // nor a bracketed origin is rejected.
  MoveMoveFormat drop = board_move(JkfColor::Black, {0, 0}, {5, 5}, Kind::Ka);
  MoveMoveFormat promote = board_move(JkfColor::Black, {8, 8}, {2, 2}, Kind::Ka);
  promote.promote = true;
  MoveMoveFormat no_promote = promote;
  no_promote.promote = false;
  // The hour is absent for "0:01" but 0 for "00:00:01": clock_time fills it only when a third
  // number follows.
  const Time one_second{TimeFormat{std::nullopt, 0, 1}, TimeFormat{0, 0, 1}};
  // A time that cannot be read does not fail the line: time_field leaves the text where it was and
  // rest_of_line takes the remainder, as it also does with a trailing "+". The origin is split by
  // dividing by 10, with no range check, so 007 gives 0, 7 and 100 gives 10, 0, while 256 does not
  // fit the 8-bit number and fails the line. After 同 only the full-width space is skipped, hence
  // the failure with an ASCII one.
  const Case cases[] = {
      {"   1 ７六歩(77)   ( 0:01/00:00:01)",
       1,
       board_move(JkfColor::Black, {7, 7}, {7, 6}, Kind::Fu),
       {},
       one_second},
      {"1 ７六歩(77) (0:1/0:0:1)+", 1, board_move(JkfColor::Black, {7, 7}, {7, 6}, Kind::Fu), {}, one_second},
      {"\t2 ３四歩(33)", 2, board_move(JkfColor::Black, {3, 3}, {3, 4}, Kind::Fu), {}, std::nullopt},
      {"2 ３四歩(33) ( 0:01/)", 2, board_move(JkfColor::Black, {3, 3}, {3, 4}, Kind::Fu), {}, std::nullopt},
      {"2 ３四歩(33) (14：59/01:00:00)",
       2,
       board_move(JkfColor::Black, {3, 3}, {3, 4}, Kind::Fu),
       {},
       std::nullopt},
      {"2 ３四歩(33) (100:00/200:00:00)",
       2,
       board_move(JkfColor::Black, {3, 3}, {3, 4}, Kind::Fu),
       {},
       Time{TimeFormat{std::nullopt, 100, 0}, TimeFormat{200, 0, 0}}},
      {"24 同　歩(23)", 24, same, {}, std::nullopt},
      {"24 同歩(23)", 24, same, {}, std::nullopt},
      {"24 同 歩(23)", std::nullopt, {}, {}, {}},
      {"35 ５五角打", 35, drop, {}, std::nullopt},
      {"41 ２二角成(88)", 41, promote, {}, std::nullopt},
      {"41 ２二角不成(88)", 41, no_promote, {}, std::nullopt},
      {"41 ２二馬(88)", 41, board_move(JkfColor::Black, {8, 8}, {2, 2}, Kind::Um), {}, std::nullopt},
      {"41 ２二成銀(31)", 41, board_move(JkfColor::Black, {3, 1}, {2, 2}, Kind::Ng), {}, std::nullopt},
      {"5 ２二角(007)", 5, board_move(JkfColor::Black, {0, 7}, {2, 2}, Kind::Ka), {}, std::nullopt},
      {"5 ２二角(100)", 5, board_move(JkfColor::Black, {10, 0}, {2, 2}, Kind::Ka), {}, std::nullopt},
      {"5 ２二角(256)", std::nullopt, {}, {}, {}},
      {"61 ７六歩", std::nullopt, {}, {}, {}},
      {"61 76歩(77)", std::nullopt, {}, {}, {}},
      {"61　７六歩(77)", std::nullopt, {}, {}, {}},
      {"x ７六歩(77)", std::nullopt, {}, {}, {}},
      {"99999999999999999999 ７六歩(77)", std::nullopt, {}, {}, {}},
      {"3 ７六歩(77)\rx", std::nullopt, {}, {}, {}},
      {"99 投了 ( 0:10/00:10:00)", 99, std::nullopt, Special::Toryo,
       Time{TimeFormat{{}, 0, 10}, TimeFormat{0, 10, 0}}},
      {"99 中断", 99, std::nullopt, Special::Chudan, std::nullopt},
      {"99 千日手", 99, std::nullopt, Special::Sennichite, std::nullopt},
      {"99 切れ負け", 99, std::nullopt, Special::TimeUp, std::nullopt},
      {"99 反則勝ち", 99, std::nullopt, Special::BlackIllegalAction, std::nullopt},
      {"99 反則負け", 99, std::nullopt, Special::IllegalMove, std::nullopt},
      {"99 持将棋", 99, std::nullopt, Special::Jishogi, std::nullopt},
      {"99 入玉勝ち", 99, std::nullopt, Special::Kachi, std::nullopt},
      {"99 詰み", 99, std::nullopt, Special::Tsumi, std::nullopt},
      {"99 Time-up", std::nullopt, {}, {}, {}},
      {"99 封じ手", std::nullopt, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A line may stop at the end of the input, at LF or at CRLF, and has to give the same result
    // for each.
    for (std::string_view end : {"", "\n", "\r\n"}) {
      std::string input = std::string(c.line) + std::string(end);
      std::string_view text = input;
      auto line = move_line(text);
      ASSERT_EQ(line.has_value(), c.number.has_value());
      if (!line) {
        // move_line works on a copy of the view and writes it back only on success, so a caller
        // can try another reader on the same text after a failure.
        EXPECT_EQ(text, input);
        continue;
      }
      // Success consumes the line end too, which leaves the next call at the start of the
      // following line.
      EXPECT_EQ(text, "");
      EXPECT_EQ(line->first, *c.number);
      EXPECT_EQ(line->second.move, c.move);
      EXPECT_EQ(line->second.special, c.special);
      EXPECT_EQ(line->second.time, c.time);
    }
  }
}

// The colour comes from the number written on the line, not from the position in the list: numbers
// may jump, as from 2 to 5 here, and 5 is still Black. For 反則勝ち an even number keeps
// BlackIllegalAction and an odd one turns it into WhiteIllegalAction.
TEST(KifMoves, ColoursFollowTheMoveNumberAndIllegalActionItsWinner) {
  std::string_view text =
      "1 ７六歩(77)\n"
      "2 ３四歩(33)\n"
      "5 ２六歩(27)\n"
      "6 反則勝ち\n";
  std::vector<MoveFormat> moves = kif_moves(text);
  // The start entry plus four lines; the gap in the numbers adds no filler entries, so move 5 is
  // at index 3.
  ASSERT_EQ(moves.size(), 5U);
  EXPECT_EQ(moves[1].move->color, JkfColor::Black);
  EXPECT_EQ(moves[2].move->color, JkfColor::White);
  EXPECT_EQ(moves[3].move->color, JkfColor::Black);
  EXPECT_EQ(moves[4].special, Special::BlackIllegalAction);
  // The first call used up the view, so it is pointed at new text.
  text = "51 反則勝ち\n";
  EXPECT_EQ(kif_moves(text)[1].special, Special::WhiteIllegalAction);
}

// Comments on both sides of the heading gather in the start entry, and a blank line between
// comments of one move does not split them. A lone "*" gives an empty string. "*&定跡" loses its
// star and "&しおり" keeps its mark, so a comment starting with "&" and a bookmark look alike in the
// result.
TEST(KifMoves, CommentsAndBookmarks) {
  std::string_view text =
      "*opening one\n"
      "*\n"
      "&定跡\n"
      "手数----指手---------消費時間--\n"
      "*after the heading\n"
      "&after a comment line\n"
      "1 ７六歩(77)\n"
      "*&定跡\n"
      "&しおり\n"
      "\n"
      "* after a blank line\n"
      "2 ３四歩(33)\n";
  std::vector<MoveFormat> moves = kif_moves(text);
  ASSERT_EQ(moves.size(), 3U);
  EXPECT_EQ(moves[0].comments, (std::vector<std::string>{"opening one", "", "&定跡", "after the heading",
                                                         "&after a comment line"}));
  EXPECT_EQ(moves[1].comments, (std::vector<std::string>{"&定跡", "&しおり", " after a blank line"}));
  EXPECT_EQ(moves[2].comments, std::nullopt);
  EXPECT_EQ(text, "");
}

// kif_moves skips other lines before it tries comment_lines, and that skip takes a "&" line. A
// bookmark is kept for the start entry only when it directly follows a line that comment_lines has
// already accepted.
TEST(KifMoves, ABookmarkWithoutACommentBeforeItIsSkipped) {
  std::string_view text = "手数----指手--\n&読み込み時表示\n1 ７六歩(77)\n";
  std::vector<MoveFormat> moves = kif_moves(text);
  ASSERT_EQ(moves.size(), 2U);
  EXPECT_EQ(moves[0].comments, std::nullopt);
}

// The result vector is created with one default entry before anything is read, so callers can rely
// on moves[0] even when there are no moves.
TEST(KifMoves, OnlyAHeadingGivesTheStartEntryAlone) {
  std::string_view text = "手数----指手---------消費時間--\n";
  std::vector<MoveFormat> moves = kif_moves(text);
  ASSERT_EQ(moves.size(), 1U);
  EXPECT_EQ(moves[0], MoveFormat{});
}

// Puts blank lines, one of them holding only spaces, at each joint: around the heading, between
// moves, and around the closing line and the variation heading. Move 2 of the variation must still
// end up as a fork of main move 2.
TEST(KifMoves, BlankLinesNeverSwallowAMove) {
  for (std::string_view end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : "CRLF");
    std::string input;
    // Appends one line with the ending under test, so the same layout is built for LF and CRLF.
    auto line = [&](std::string_view text) { input += std::string(text) + std::string(end); };
    line("");
    line("手数----指手---------消費時間--");
    line("");
    line("1 ７六歩(77)");
    line("");
    line("  ");
    line("2 ３四歩(33)");
    line("");
    line("まで2手で中断");
    line("");
    line("変化：2手");
    line("");
    line("2 ８四歩(83)");
    std::string_view text = input;
    std::vector<MoveFormat> moves = kif_moves(text);
    ASSERT_EQ(moves.size(), 3U);
    EXPECT_EQ(moves[2].move->to, (PlaceFormat{3, 4}));
    ASSERT_TRUE(moves[2].forks);
    EXPECT_EQ((*moves[2].forks)[0][0].move->to, (PlaceFormat{8, 4}));
    EXPECT_EQ(text, "");
  }
}

// Tabs count as blanks both before the number and between the number and the move.
TEST(KifMoves, TabIndentedMoveLinesRead) {
  std::string_view text = "手数----指手--\n\t1\t７六歩(77)\n\t2\t３四歩(33)\n";
  EXPECT_EQ(kif_moves(text).size(), 3U);
}

TEST(KifMoves, TheFirstUnreadableLineEndsTheSection) {
  std::string_view text =
      "1 ７六歩(77)\n"
      "2 ３四歩(33)\n"
      "3 ２六歩\n"
      "4 ８四歩(83)\n";
  EXPECT_EQ(kif_moves(text).size(), 3U);
  EXPECT_EQ(text, "3 ２六歩\n4 ８四歩(83)\n");
}

TEST(KifMoves, LastLineWithoutLineEnd) {
  std::string_view text = "1 ７六歩(77)\n2 投了";
  std::vector<MoveFormat> moves = kif_moves(text);
  ASSERT_EQ(moves.size(), 3U);
  EXPECT_EQ(moves[2].special, Special::Toryo);
}

// The block from 3 has three moves, so 4 lands inside it at index 4 - 3 = 1. The block from 2
// starts before both, which closes them and puts it on the main line. For 9, the open block from 2
// holds one move and the main line ends at index 6, so no line holds it.
TEST(KifMoves, VariationsAtSeveralPlies) {
  std::string input = "手数----指手----\n";
  const char* kMain[] = {"７六歩(77)", "３四歩(33)", "２六歩(27)", "８四歩(83)", "２五歩(26)", "８五歩(84)"};
  for (int i = 0; i < 6; ++i)
    input += std::to_string(i + 1) + " " + kMain[i] + "\n";
  input +=
      "まで6手\n\n"
      "変化：3手\n3 ６六歩(67)\n4 ８四歩(83)\n5 ６八銀(79)\n\n"
      "変化：4手\n4 ８八角成(22)\n\n"
      "変化：2手\n2 ８四歩(83)\n\n"
      "変化：9手\n9 ５八金(49)\n";
  std::string_view text = input;
  std::vector<MoveFormat> moves = kif_moves(text);
  ASSERT_EQ(moves.size(), 7U);
  ASSERT_TRUE(moves[3].forks);  // from move 3
  const std::vector<MoveFormat>& at3 = (*moves[3].forks)[0];
  ASSERT_EQ(at3.size(), 3U);
  EXPECT_EQ(at3[0].move->to, (PlaceFormat{6, 6}));
  ASSERT_TRUE(at3[1].forks);  // the block from move 4 branches inside the block from move 3
  EXPECT_EQ((*at3[1].forks)[0][0].move->to, (PlaceFormat{8, 8}));
  EXPECT_EQ((*at3[1].forks)[0][0].move->promote, true);
  ASSERT_TRUE(moves[2].forks);  // from move 2, on the main line again
  EXPECT_EQ((*moves[2].forks)[0][0].move->color, JkfColor::White);
  EXPECT_FALSE(moves[4].forks);
  EXPECT_EQ(text, "");  // the block from move 9 is read and dropped: nothing reaches it
  // Checks the remaining entries, so a block hung on the wrong main move would show up here.
  for (const MoveFormat& move : moves) {
    if (&move != &moves[2] && &move != &moves[3]) {
      EXPECT_FALSE(move.forks);
    }
  }
}

// A run with the same start as the run before it is at offset 0 in that run, so it hangs on that
// run's first entry and not beside it: 1 holds 2, which holds 3. The run from 31 is 11 past those
// two-entry runs and one past the last main index, 30, so it is dropped.
TEST(KifMoves, AttachVariationsNestsSameStartRuns) {
  auto run = [](std::uint64_t start, std::uint8_t file) {
    MoveFormat entry;
    entry.move.emplace();
    entry.move->to = PlaceFormat{file, 1};
    return VariationRun{start, {entry, entry}};
  };
  std::vector<MoveFormat> main_line(31);
  std::vector<VariationRun> runs{run(20, 1), run(20, 2), run(20, 3), run(31, 4)};
  attach_variations(main_line, runs);
  ASSERT_TRUE(main_line[20].forks);
  ASSERT_EQ(main_line[20].forks->size(), 1U);
  const MoveFormat& first = (*main_line[20].forks)[0][0];
  EXPECT_EQ(first.move->to.x, 1);
  ASSERT_TRUE(first.forks);
  ASSERT_EQ(first.forks->size(), 1U);
  const MoveFormat& second = (*first.forks)[0][0];
  EXPECT_EQ(second.move->to.x, 2);
  ASSERT_TRUE(second.forks);
  EXPECT_EQ((*second.forks)[0][0].move->to.x, 3);
  EXPECT_FALSE((*second.forks)[0][0].forks);
  for (std::size_t i = 0; i < main_line.size(); ++i) {
    if (i != 20) {
      EXPECT_FALSE(main_line[i].forks) << i;
    }
  }
}

// Pins the boundary: with 31 entries the last index is 30, so a run from 31 is left out and a run
// from 30 hangs on the last move. Both calls work on the same main line, which the first leaves
// without forks.
TEST(KifMoves, ARunPastTheMainLineIsDropped) {
  auto entry_to = [](std::uint8_t file) {
    MoveFormat entry;
    entry.move.emplace();
    entry.move->to = PlaceFormat{file, 1};
    return entry;
  };
  std::vector<MoveFormat> main_line(31);  // the start entry and 30 moves
  attach_variations(main_line, {VariationRun{31, {entry_to(1)}}});
  for (const MoveFormat& entry : main_line)
    EXPECT_FALSE(entry.forks);
  attach_variations(main_line, {VariationRun{30, {entry_to(2)}}});
  ASSERT_TRUE(main_line[30].forks);
  EXPECT_EQ((*main_line[30].forks)[0][0].move->to.x, 2);
}

// The fork structure of a line: each entry with forks as "index(" its forks ")", a fork as the label
// of its first move (its destination file as a letter) and, in braces, its own forks.
std::string forks_of(const std::vector<MoveFormat>& line) {
  // Expects each fork to have at least one entry, since the label is read from fork[0]. It
  // recurses once per nesting level, which suits the shallow trees built here.
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!line[i].forks) continue;
    out += (out.empty() ? "" : " ") + std::to_string(i) + "(";
    for (std::size_t f = 0; f < line[i].forks->size(); ++f) {
      const std::vector<MoveFormat>& fork = (*line[i].forks)[f];
      if (f > 0) out += ' ';
      out += static_cast<char>('a' + fork[0].move->to.x);
      std::string inner = forks_of(fork);
      if (!inner.empty()) out += "{" + inner + "}";
    }
    out += ")";
  }
  return out;
}

// Each case gives blocks as start and length and the expected tree as text. In "2(a{1(b) 3(c)})",
// a covers moves 2 to 6 and b only move 3; 5 is past b, so b is closed and c hangs in a at 5 - 2 =
// 3. An unplaced block stays open for later ones, so a block inside it is lost with it and only
// the outer start is returned.
TEST(KifMoves, AttachVariationsFindsTheLineThatHoldsEachStart) {
  struct Run {
    std::uint64_t start;
    std::size_t length;
  };
  struct Case {
    const char* name;
    std::size_t main_moves;
    std::vector<Run> runs;  // labelled a, b, c, … in this order
    std::string forks;
    std::vector<std::uint64_t> unplaced;
  };
  const std::vector<Case> cases = {
      {"a later start after a short block hangs on the main line", 10, {{3, 2}, {8, 1}}, "3(a) 8(b)", {}},
      {"the same two blocks in the other order", 10, {{8, 1}, {3, 2}}, "3(b) 8(a)", {}},
      {"a block inside the short one, then the later start", 10, {{3, 2}, {4, 1}, {8, 1}},
       "3(a{1(b)}) 8(c)", {}},
      {"the block below the nearest one holds the start", 10, {{2, 5}, {3, 1}, {5, 2}}, "2(a{1(b) 3(c)})", {}},
      {"a block just past its line hangs lower down", 10, {{3, 2}, {5, 1}}, "3(a) 5(b)", {}},
      {"two blocks on one move keep their order", 10, {{3, 1}, {8, 1}, {3, 1}}, "3(a c) 8(b)", {}},
      {"nothing reaches the start", 4, {{2, 1}, {7, 1}}, "2(a)", {7}},
      {"a block under a block nothing reaches goes with it", 4, {{7, 2}, {8, 1}, {2, 1}}, "2(c)", {7}},
      {"a later block nothing reaches either", 4, {{7, 1}, {8, 1}}, "", {7, 8}},
  };
  for (const Case& c : cases) {
    // One extra entry for the start position, so that the index equals the move number.
    std::vector<MoveFormat> main_line(c.main_moves + 1);
    std::vector<VariationRun> runs;
    for (std::size_t k = 0; k < c.runs.size(); ++k) {
      MoveFormat entry;
      entry.move.emplace();
      // The destination file carries the block's position in the list, which forks_of turns into
      // its letter: 0 becomes a, 1 becomes b.
      entry.move->to = PlaceFormat{static_cast<std::uint8_t>(k), 1};
      runs.push_back({c.runs[k].start, std::vector<MoveFormat>(c.runs[k].length, entry), nullptr});
    }
    std::vector<UnplacedRun> unplaced = attach_variations(main_line, std::move(runs));
    EXPECT_EQ(forks_of(main_line), c.forks) << c.name;
    std::vector<std::uint64_t> starts;
    for (const UnplacedRun& run : unplaced)
      starts.push_back(run.start);
    EXPECT_EQ(starts, c.unplaced) << c.name;
  }
}

// Two blocks from the same move do not come back as siblings: B's start equals C's, so B hangs on
// C's first entry and move 2 has a single fork.
TEST(KifMoves, WriterOrderOfForksReadsBackNested) {
  // An entry with forks [B, C] is written with C's block first, then B's.
  std::string_view text =
      "1 ７六歩(77)\n2 ３四歩(33)\n"
      "変化：2手\n2 ８四歩(83)\n"   // C
      "変化：2手\n2 ４四歩(43)\n";  // B
  std::vector<MoveFormat> moves = kif_moves(text);
  ASSERT_TRUE(moves[2].forks);
  ASSERT_EQ(moves[2].forks->size(), 1U);
  const MoveFormat& c = (*moves[2].forks)[0][0];
  EXPECT_EQ(c.move->to, (PlaceFormat{8, 4}));
  ASSERT_TRUE(c.forks);
  EXPECT_EQ((*c.forks)[0][0].move->to, (PlaceFormat{4, 4}));
}

// Every block starts at move 1, so each one nests in the block before it and the tree is as deep
// as the number of blocks.
TEST(KifMoves, ManySameStartRunsNestWithoutRecursion) {
  std::string input = "1 ７六歩(77)\n";
  for (int i = 0; i < 10000; ++i)
    input += "変化：1手\n1 ２六歩(27)\n";
  std::string_view text = input;
  std::vector<MoveFormat> moves = kif_moves(text);
  std::size_t depth = 0;
  // Follows the first entry of the first fork down in a loop, so that the check itself needs no
  // deep call stack.
  const MoveFormat* entry = &moves[1];
  while (entry->forks) {
    entry = &(*entry->forks)[0][0];
    ++depth;
  }
  EXPECT_EQ(depth, 10000U);
  JsonKifuFormat record;  // its destructor takes the nesting apart
  // Moved and not copied: a copy would leave a second full nest in `moves`, to be destroyed
  // outside `record`.
  record.moves = std::move(moves);
}

}  // namespace kif_moves_test
}  // namespace
}  // namespace kifu_convert::kif
