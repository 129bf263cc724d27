#include "search/move_decision.hpp"

#include <gtest/gtest.h>

#include "search/search_values.hpp"

namespace engine {
namespace {
namespace move_decision_test {

constexpr Move A = make_move(SQ_77, SQ_76, B_PAWN);
constexpr Move B = make_move(SQ_27, SQ_26, B_PAWN);
constexpr Move C = make_move(SQ_39, SQ_38, B_SILVER);

struct VoteCase {
  const char* name;
  std::vector<ThreadResult> results;
  size_t chosen;
};

TEST(ThreadVote, ChoosesTheReportedThread) {
  const std::vector<VoteCase> cases = {
      {"one thread", {{50, 10, A, 5}}, 0},
      // Votes: A gets (50-40+14)*10 = 240, B gets 2 * (40-40+14)*12 = 336.
      {"more votes", {{50, 10, A, 5}, {40, 12, B, 5}, {40, 12, B, 5}}, 1},
      {"equal votes go to the main thread", {{10, 10, A, 5}, {10, 10, B, 5}}, 0},
      // Equal votes for one move: the larger own value, but only for a line of three moves or more.
      {"tie broken by the own value", {{10, 10, A, 2}, {20, 5, A, 5}}, 1},
      {"a short line has no own value", {{20, 5, A, 5}, {10, 10, A, 2}}, 0},
      {"a mate found by a helper", {{100, 20, A, 9}, {31990, 8, B, 9}}, 1},
      {"the shorter mate", {{31990, 8, A, 9}, {31996, 6, B, 5}, {31992, 20, C, 9}}, 1},
      {"a longer mate never replaces a shorter one", {{31996, 8, A, 9}, {31990, 30, B, 9}}, 0},
      // A proven loss gives way only to another loss with a smaller score.
      {"a smaller loss score replaces a loss", {{-31990, 8, A, 9}, {-31996, 8, B, 9}}, 1},
      {"a larger loss score or a normal score never does", {{-31996, 8, A, 9}, {-31990, 8, B, 9}, {200, 20, C, 9}}, 0},
      // A thread with the unsearched score is never a proven loss and gets no vote of its own.
      {"unsearched thread", {{30, 10, A, 5}, {-VALUE_INFINITE, 0, B, 1}}, 0},
  };
  for (const VoteCase& c : cases) EXPECT_EQ(vote_for_thread(c.results), c.chosen) << c.name;
}

TEST(Resignation, FollowsTheResignValueOnTheReportScale) {
  struct Case {
    int32_t score;
    int64_t resign_value;
    bool resigns;
  };
  const Case cases[] = {
      {-900, 1000, true},     // -900 * 100 / 90 = -1000
      {-899, 1000, false},    // -998
      {-31990, 99999, false},  // the default never resigns
      {-VALUE_INFINITE, 0, false},
      {0, 0, true},
      {1, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(resigns(c.score, c.resign_value), c.resigns) << c.score << " " << c.resign_value;
}

TEST(DrawValues, AreTheOptionOnTheSearchScaleForBothSides) {
  struct Case {
    int64_t option;
    int32_t side_to_move;
    int32_t opponent;
  };
  const Case cases[] = {{100, 90, -90}, {0, 0, 0}, {-200, -180, 180}, {15, 13, -13}, {-15, -13, 13}};
  for (const Case& c : cases) {
    const DrawValues d = draw_values_for(c.option);
    EXPECT_EQ(d.side_to_move, c.side_to_move) << c.option;
    EXPECT_EQ(d.opponent, c.opponent) << c.option;
  }
}

}  // namespace move_decision_test
}  // namespace
}  // namespace engine
