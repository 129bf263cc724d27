// The book move chooser: the legality filter, the candidate lines, the option filters, the draw and the
// ponder move.
#include "book/book_chooser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "book/book_at_go.hpp"
#include "book_test_support.hpp"

namespace engine {
namespace {
namespace book_chooser_test {

using ::testing::ElementsAre;
using testing::BookOptions;
using testing::move16;
using testing::PositionLine;
using testing::printed_by;
using testing::sfen_of;

class Chooser : public ::testing::Test {
 protected:
  Chooser() : chooser(20260101) {
    chooser.set_options(options.options);
    callbacks.on_full_info = [this](const InfoFull& info) { info_lines.push_back(full_info_line(info)); };
    callbacks.on_info_string = [this](std::string_view text) { notices.emplace_back(text); };
  }

  // A book move of the position that `position_text` sets ("startpos moves ...").
  void add(const std::string& position_text, const std::string& move_line) {
    chooser.book.append_move(sfen_of(position_text), BookMove::parse_line(move_line));
  }
  std::optional<BookChoice> probe(std::string_view position_text, bool print_info = true, bool force_hit = false) {
    PositionLine line(position_text);
    const std::string before = line.pos.sfen(line.pos.game_ply);
    const std::optional<BookChoice> choice = chooser.probe(line.pos, print_info, callbacks, force_hit);
    EXPECT_EQ(line.pos.sfen(line.pos.game_ply), before);
    EXPECT_TRUE(line.pos.pos_is_ok());
    return choice;
  }
  // How often each move was chosen in `n` probes.
  std::map<std::string, int> choices(std::string_view position_text, int n) {
    std::map<std::string, int> seen;
    PositionLine line(position_text);
    for (int i = 0; i < n; ++i) {
      const std::optional<BookChoice> c = chooser.probe(line.pos, false, callbacks, false);
      if (c) ++seen[to_usi_string(c->best)];
    }
    return seen;
  }
  void no_filters() {
    options["BookDepthLimit"] = "0";
    options["BookEvalDiff"] = "99999";
    options["BookEvalBlackLimit"] = "-99999";
    options["BookEvalWhiteLimit"] = "-99999";
  }

  BookOptions options;
  BookChooser chooser;
  OutputCallbacks callbacks;
  std::vector<std::string> info_lines;
  std::vector<std::string> notices;
};

TEST_F(Chooser, EveryLegalCandidateIsReportedWithItsBookLineAndShare) {
  add("startpos", "7g7f none 10 20 9");
  add("startpos", "2g2f 8c8d 15 22 11");
  add("startpos moves 7g7f", "3c3d none -5 18 1");
  add("startpos moves 7g7f 3c3d", "2g2f none 3 16 1");
  EXPECT_TRUE(probe("startpos").has_value());
  EXPECT_THAT(info_lines,
              ElementsAre("info depth 22 multipv 1 score cp 15 nodes 0 nps 0 hashfull 0 time 0 pv 2g2f (55.00%)",
                          "info depth 20 multipv 2 score cp 10 nodes 0 nps 0 hashfull 0 time 0 pv 7g7f 3c3d 2g2f (45.00%)"));
  info_lines.clear();
  options["BookPvMoves"] = "1";
  EXPECT_TRUE(probe("startpos").has_value());
  EXPECT_EQ(info_lines.at(1), "info depth 20 multipv 2 score cp 10 nodes 0 nps 0 hashfull 0 time 0 pv 7g7f (45.00%)");
}

TEST_F(Chooser, ABookLineThatRepeatsEndsWithTheRepetition) {
  no_filters();
  add("startpos", "2h3h none 0 0 1");
  add("startpos moves 2h3h", "8b7b none 0 0 1");
  add("startpos moves 2h3h 8b7b", "3h2h none 0 0 1");
  add("startpos moves 2h3h 8b7b 3h2h", "7b8b none 0 0 1");
  EXPECT_TRUE(probe("startpos").has_value());
  EXPECT_THAT(info_lines, ElementsAre("info depth 0 multipv 1 score cp 0 nodes 0 nps 0 hashfull 0 time 0 pv 2h3h 8b7b "
                                      "3h2h 7b8b rep_draw (100.00%)"));
}

TEST_F(Chooser, IllegalBookMovesAreReportedAndDropped) {
  no_filters();
  add("startpos", "8h2b none 0 0 5");  // the bishop's way is blocked
  add("startpos", "5e5d none 0 0 4");  // no piece there: the move cannot even be completed
  add("startpos", "7g7f none 0 0 1");
  std::optional<BookChoice> choice;
  const std::string start = sfen_of("startpos");
  EXPECT_EQ(printed_by([&] { choice = probe("startpos"); }),
            "info string Error! : Illegal Move In Book DB : move = 8h2b , sfen = " + start +
                "\ninfo string Error! : Illegal Move In Book DB : move = none , sfen = " + start + "\n");
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->best, move16("7g7f"));
  // The share counts the legal moves only.
  EXPECT_THAT(info_lines, ElementsAre(::testing::EndsWith("pv 7g7f (100.00%)")));

  // Every move illegal: nothing to play.
  add("startpos moves 7g7f", "7g7f none 0 0 1");
  (void)printed_by([&] { EXPECT_FALSE(probe("startpos moves 7g7f").has_value()); });
  // A move no player may make is refused too: a knight dropped where it could never move again.
  add("sfen 4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*5a none 0 0 1");
  add("sfen 4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*5c none 0 0 1");
  (void)printed_by([&] { EXPECT_EQ(probe("sfen 4k4/9/9/9/9/9/9/9/4K4 b N 1")->best, move16("N*5c")); });
}

TEST_F(Chooser, GatesOfRateAndPly) {
  no_filters();
  add("startpos", "7g7f none 0 0 1");
  options["BookMoves"] = "0";
  EXPECT_FALSE(probe("startpos").has_value());
  options["BookMoves"] = "1";
  EXPECT_TRUE(probe("startpos").has_value());
  options["BookIgnoreRate"] = "100";
  EXPECT_EQ(choices("startpos", 200).size(), 0u);
  options["BookIgnoreRate"] = "50";
  const int used = choices("startpos", 2000)["7g7f"];
  EXPECT_GT(used, 800);
  EXPECT_LT(used, 1200);
  // The PV builder's forced mode passes both gates.
  options["BookMoves"] = "0";
  options["BookIgnoreRate"] = "100";
  EXPECT_TRUE(probe("startpos", false, true).has_value());
}

TEST_F(Chooser, NarrowBookComparesSharesInDoubles) {
  no_filters();
  options["NarrowBook"] = "true";
  add("startpos", "7g7f none 0 0 9");
  add("startpos", "2g2f none 0 0 1");  // 1 of 10 games: stays
  EXPECT_TRUE(probe("startpos").has_value());
  EXPECT_TRUE(notices.empty());

  add("startpos moves 7g7f", "3c3d none 0 0 63");
  add("startpos moves 7g7f", "8c8d none 0 0 7");  // 7 of 70: the product rounds just below 0.1
  EXPECT_EQ(choices("startpos moves 7g7f", 50), (std::map<std::string, int>{{"3c3d", 50}}));
  EXPECT_EQ(notices.front(), "NarrowBook : 2 moves to 1 moves.");

  notices.clear();
  add("startpos moves 2g2f", "8c8d none 0 0 0");
  add("startpos moves 2g2f", "3c3d none 0 0 0");
  EXPECT_FALSE(probe("startpos moves 2g2f").has_value());
  EXPECT_THAT(notices, ElementsAre("NarrowBook : 2 moves to 0 moves."));
  EXPECT_THAT(info_lines, ::testing::Contains(::testing::EndsWith("pv 3c3d (0.00%)")));
}

TEST_F(Chooser, TheDepthLimitLooksAtTheFirstMoveOnly) {
  add("startpos", "7g7f none 0 15 2");
  add("startpos", "2g2f none 0 40 1");
  EXPECT_FALSE(probe("startpos").has_value());
  EXPECT_THAT(notices, ElementsAre("BookDepthLimit is lower than the depth of this node."));
  options["BookDepthLimit"] = "15";
  EXPECT_TRUE(probe("startpos").has_value());
  options["BookDepthLimit"] = "0";
  EXPECT_TRUE(probe("startpos").has_value());
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(Chooser, TheValueFilterUsesTheLimitOfTheSideToMove) {
  options["BookDepthLimit"] = "0";
  const std::vector<std::string> black = {"7g7f", "2g2f", "5g5f", "1g1f", "9g9f"};
  const std::vector<std::string> white = {"3c3d", "8c8d", "5c5d", "1c1d", "9c9d"};
  const int values[] = {50, 25, 20, 19, -100};
  for (size_t i = 0; i < 5; ++i) {
    // Counts in the order of the values, so that the book order is this one.
    add("startpos", black[i] + " none " + std::to_string(values[i]) + " 0 " + std::to_string(10 - i));
    add("startpos moves 7g7f", white[i] + " none " + std::to_string(values[i]) + " 0 " + std::to_string(10 - i));
  }
  // White to move: moves below max(50 - 30, -140) = 20 go.
  EXPECT_EQ(choices("startpos moves 7g7f", 300).size(), 3u);
  EXPECT_EQ(notices.front(), "BookEvalDiff = 30 , BookEvalWhiteLimit = -140 , 5 moves to 3 moves.");
  // Black to move with a limit of 100: all of them.
  notices.clear();
  options["BookEvalBlackLimit"] = "100";
  EXPECT_FALSE(probe("startpos").has_value());
  EXPECT_THAT(notices, ElementsAre("BookEvalDiff = 30 , BookEvalBlackLimit = 100 , 5 moves to 0 moves."));
  // A wide difference and a low limit keep them all, and nothing is said.
  notices.clear();
  options["BookEvalBlackLimit"] = "-200";
  options["BookEvalDiff"] = "200";
  EXPECT_EQ(choices("startpos", 300).size(), 5u);
  EXPECT_TRUE(notices.empty());
}

TEST_F(Chooser, TheForcedModeKeepsTheBestValuedMovesOnly) {
  options["BookMoves"] = "0";  // no gate, no option filter applies
  options["NarrowBook"] = "true";
  add("startpos", "7g7f none 30 1 1");
  add("startpos", "2g2f none 30 1 100");
  add("startpos", "5g5f none 29 1 1000");  // the most played: first in the book, and sets the best value
  add("startpos", "1g1f none 31 1 10");
  std::map<std::string, int> seen;
  PositionLine line("startpos");
  for (int i = 0; i < 200; ++i) ++seen[to_usi_string(chooser.probe(line.pos, false, callbacks, true)->best)];
  EXPECT_EQ(seen.count("5g5f") + seen.count("7g7f") + seen.count("2g2f") + seen.count("1g1f"), seen.size());
  EXPECT_GT(seen["5g5f"], 0);
  EXPECT_TRUE(notices.empty());
}

// Pearson's statistic of observed counts against expected shares.
double chi_squared(const std::map<std::string, int>& seen, const std::map<std::string, double>& shares, int n) {
  double chi = 0;
  for (const auto& [move, share] : shares) {
    const double expected = share * n;
    const auto found = seen.find(move);
    const double observed = found == seen.end() ? 0 : found->second;
    chi += (observed - expected) * (observed - expected) / expected;
  }
  return chi;
}

TEST_F(Chooser, TheDrawIsUniformOrWeightedByCount) {
  no_filters();
  add("startpos", "7g7f none 0 0 4");
  add("startpos", "2g2f none 0 0 3");
  add("startpos", "5g5f none 0 0 2");
  add("startpos", "1g1f none 0 0 1");
  constexpr int N = 20000;
  // 16.27 bounds the statistic of 3 degrees of freedom at p = 0.001; the seed is fixed, so this is a
  // check of the weights, not a chance.
  EXPECT_LT(chi_squared(choices("startpos", N), {{"7g7f", 0.25}, {"2g2f", 0.25}, {"5g5f", 0.25}, {"1g1f", 0.25}}, N),
            16.27);
  options["ConsiderBookMoveCount"] = "true";
  const std::map<std::string, int> weighted = choices("startpos", N);
  EXPECT_LT(chi_squared(weighted, {{"7g7f", 0.4}, {"2g2f", 0.3}, {"5g5f", 0.2}, {"1g1f", 0.1}}, N), 16.27);
  // Far from uniform.
  EXPECT_GT(chi_squared(weighted, {{"7g7f", 0.25}, {"2g2f", 0.25}, {"5g5f", 0.25}, {"1g1f", 0.25}}, N), 100.0);

  // All counts 0: the weighted draw is uniform.
  add("startpos moves 7g7f", "3c3d none 0 0 0");
  add("startpos moves 7g7f", "8c8d none 0 0 0");
  EXPECT_LT(chi_squared(choices("startpos moves 7g7f", N), {{"3c3d", 0.5}, {"8c8d", 0.5}}, N), 10.83);
}

TEST_F(Chooser, ThePonderMoveIsTheStoredOneOrTheNextBookMove) {
  no_filters();
  add("startpos", "7g7f 8c8d 0 0 1");
  EXPECT_EQ(probe("startpos"), (BookChoice{move16("7g7f"), move16("8c8d"), 0}));
  // Without a stored reply: the most played book move after the chosen one, whatever the filters.
  add("startpos moves 2g2f", "8c8d none 0 0 1");
  add("startpos moves 2g2f 8c8d", "2f2e none -500 0 9");
  add("startpos moves 2g2f 8c8d", "7g7f none 0 0 3");
  EXPECT_EQ(probe("startpos moves 2g2f"), (BookChoice{move16("8c8d"), move16("2f2e"), 0}));
  // No book move after it either: the stored code stays.
  add("startpos moves 5g5f", "3c3d none 7 0 1");
  EXPECT_EQ(probe("startpos moves 5g5f"), (BookChoice{move16("3c3d"), MOVE16_NONE, 7}));
}

TEST_F(Chooser, TheHookAtGo) {
  no_filters();
  BookOptions engine_options;
  engine_options["BookDepthLimit"] = "0";
  chooser.set_options(engine_options.options);
  add("startpos", "7g7f 3c3d 12 0 1");
  add("startpos moves 2g2f", "8c8d 8h2b+ 3 0 1");  // the stored reply is blocked after 8c8d
  PositionLine start("startpos");
  const std::optional<BookAnswer> answer = probe_book_at_go(chooser, start.pos, engine_options.options, callbacks);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(to_usi_string(answer->best), "7g7f");
  EXPECT_EQ(to_usi_string(answer->ponder), "3c3d");
  std::vector<std::string> lines;
  report_book_answer(
      *answer, [&](const InfoFull& info) { lines.push_back(full_info_line(info)); },
      [&](std::string_view best, std::string_view ponder) { lines.push_back(bestmove_line(best, ponder)); }, 7, 0);
  EXPECT_THAT(lines, ElementsAre("info depth 0 multipv 1 score cp 12 nodes 0 nps 0 hashfull 7 time 1 pv 7g7f 3c3d",
                                 "bestmove 7g7f ponder 3c3d"));

  PositionLine after_2g2f("startpos moves 2g2f");
  const std::optional<BookAnswer> without = probe_book_at_go(chooser, after_2g2f.pos, engine_options.options, callbacks);
  ASSERT_TRUE(without.has_value());
  EXPECT_EQ(without->ponder, MOVE_NONE);
  lines.clear();
  report_book_answer(
      *without, [&](const InfoFull& info) { lines.push_back(full_info_line(info)); },
      [&](std::string_view best, std::string_view ponder) { lines.push_back(bestmove_line(best, ponder)); }, 0, 25);
  EXPECT_THAT(lines, ElementsAre("info depth 0 multipv 1 score cp 3 nodes 0 nps 0 hashfull 0 time 25 pv 8c8d",
                                 "bestmove 8c8d"));

  engine_options["USI_OwnBook"] = "false";
  EXPECT_FALSE(probe_book_at_go(chooser, start.pos, engine_options.options, callbacks).has_value());
}

}  // namespace book_chooser_test
}  // namespace
}  // namespace engine
