#include "search/search_report.hpp"

#include <gtest/gtest.h>

#include "board_test_support.hpp"
#include "search/aspiration.hpp"
#include "tt/transposition_table.hpp"

namespace engine {
namespace {
namespace search_report_test {

RootMove searched(Move m, int32_t score, bool lower = false, bool upper = false) {
  RootMove rm(m);
  rm.score = rm.usi_score = score;
  rm.score_lowerbound = lower;
  rm.score_upperbound = upper;
  rm.sel_depth = 7;
  return rm;
}

RootMove unsearched(Move m, int32_t previous_score) {
  RootMove rm(m);
  rm.previous_score = previous_score;
  return rm;
}

constexpr Move MOVE_A = make_move(SQ_77, SQ_76, B_PAWN);
constexpr Move MOVE_B = make_move(SQ_27, SQ_26, B_PAWN);
constexpr Move MOVE_C = make_move(SQ_39, SQ_38, B_SILVER);

std::vector<PvReportLine> pv_report(const std::vector<RootMove>& moves, uint64_t multipv, int32_t depth, uint64_t pv_idx) {
  return pv_report_lines(moves, multipv, depth, pv_idx, [](size_t i) { return "line" + std::to_string(i); });
}

TEST(PvReport, LinesDepthsScoresAndBounds) {
  const std::vector<RootMove> moves = {searched(MOVE_A, 90, true), searched(MOVE_B, 45), unsearched(MOVE_C, -90)};
  struct Case {
    const char* name;
    uint64_t multipv;
    int32_t depth;
    uint64_t pv_idx;
    std::vector<PvReportLine> lines;
  };
  const std::vector<Case> cases = {
      {"one line", 1, 5, 0, {{5, ScoreCentipawns{100}, 7, 1, "lowerbound", "line0"}}},
      // More lines asked than root moves: one per root move; the unsearched one at the previous depth
      // with its previous score; the bound only on the line being searched.
      {"every root move",
       9,
       5,
       1,
       {{5, ScoreCentipawns{100}, 7, 1, "", "line0"},
        {5, ScoreCentipawns{50}, 7, 2, "", "line1"},
        {4, ScoreCentipawns{-100}, 0, 3, "", "line2"}}},
      {"bound on the current line only", 2, 5, 0,
       {{5, ScoreCentipawns{100}, 7, 1, "lowerbound", "line0"}, {5, ScoreCentipawns{50}, 7, 2, "", "line1"}}},
      // At depth 1 a line not searched yet is left out.
      {"depth 1", 3, 1, 1,
       {{1, ScoreCentipawns{100}, 7, 1, "", "line0"}, {1, ScoreCentipawns{50}, 7, 2, "", "line1"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pv_report(moves, c.multipv, c.depth, c.pv_idx), c.lines) << c.name;
}

TEST(PvReport, UpperBoundMateAndNeverSearchedScores) {
  const std::vector<RootMove> moves = {searched(MOVE_A, mate_in(3), false, true), unsearched(MOVE_B, -VALUE_INFINITE)};
  const std::vector<PvReportLine> lines = pv_report(moves, 2, 3, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].score, Score{ScoreMate{3}});
  EXPECT_EQ(lines[0].bound, "upperbound");
  // A move never searched at all reports 0, not the infinite value.
  EXPECT_EQ(lines[1].score, Score{ScoreCentipawns{0}});
  EXPECT_EQ(lines[1].depth, 2);
}

TEST(PvReport, PvTextIsTheMovesInUsiText) {
  RootMove rm(MOVE_A);
  rm.pv.push_back(make_move(SQ_33, SQ_34, W_PAWN));
  rm.pv.push_back(make_move_drop(SQ_55, BISHOP, BLACK));
  EXPECT_EQ(pv_text(rm), "7g7f 3c3d B*5e");
}

// The root search scripted: each pass returns the next value and records its window and depth.
struct ScriptedRoot {
  std::vector<int32_t> values;
  struct Pass {
    int32_t alpha, beta, depth;
    bool operator==(const Pass&) const = default;
  };
  std::vector<Pass> passes;
  int fail_lows = 0;

  int32_t run(const RootMove& rm, uint64_t thread_index, int32_t root_depth, int32_t search_again) {
    size_t next = 0;
    return aspiration_search(
        rm, thread_index, root_depth, search_again,
        [&](int32_t a, int32_t b, int32_t d) {
          passes.push_back({a, b, d});
          return values.at(next++);
        },
        [&](int32_t, int32_t, int32_t) { return true; }, [&] { ++fail_lows; });
  }
};

TEST(AspirationWindows, WidenOnEveryFailAndSearchShallowerAfterFailHighs) {
  RootMove rm(MOVE_A);
  rm.average_score = 100;
  rm.mean_squared_score = 11300;  // adds 2 to the first delta
  // Thread 1: delta 9 + 1 + 2 = 12.
  ScriptedRoot root;
  root.values = {120, 140, 50, 95};
  EXPECT_EQ(root.run(rm, 1, 10, 0), 95);
  const std::vector<ScriptedRoot::Pass> expected = {
      {88, 112, 10},
      {100, 132, 9},   // fail high: alpha 112 - 12, beta 120 + 12, delta 16, one ply less
      {116, 156, 8},   // fail high again: alpha 132 - 16, beta 140 + 16, delta 21
      {29, 116, 10},   // fail low: beta the old alpha, alpha 50 - 21, the fail-high count cleared
  };
  EXPECT_EQ(root.passes, expected);
  EXPECT_EQ(root.fail_lows, 1);
}

TEST(AspirationWindows, ANeverSearchedMoveGetsTheFullWindow) {
  const AspirationWindow w = initial_window(RootMove(MOVE_A), 0);
  EXPECT_EQ(w.alpha, -VALUE_INFINITE);
  EXPECT_EQ(w.beta, VALUE_INFINITE);
}

TEST(AspirationWindows, PassDepth) {
  struct Case {
    int32_t root_depth, failed_high, search_again, depth;
  };
  const Case cases[] = {{10, 0, 0, 10}, {10, 2, 0, 8}, {10, 0, 2, 8}, {10, 1, 3, 6}, {2, 5, 0, 1}, {300, 0, 0, 245}};
  for (const Case& c : cases)
    EXPECT_EQ(aspiration_depth(c.root_depth, c.failed_high, c.search_again), c.depth)
        << c.root_depth << " " << c.failed_high << " " << c.search_again;
}

// The ponder move added to a one-move line before "bestmove": the table's move after the best move,
// else the fallback, and only when it is legal there; special first moves get none.
TEST(PonderFromTable, AddsOnlyALegalReply) {
  core_testing::TestPosition after(START_SFEN);
  after.play("7g7f");
  const Move reply_3c3d = core_testing::legal_move(after.pos, "3c3d");
  const Move reply_8c8d = core_testing::legal_move(after.pos, "8c8d");
  const Move black_move = make_move(SQ_27, SQ_26, B_PAWN);  // not White's to play after 7g7f
  const Move pawn_7g7f = make_move(SQ_77, SQ_76, B_PAWN);
  const uint64_t key_after = after.pos.key();

  const struct {
    const char* name;
    Move first;
    Move table_move;  // MOVE_NONE: no entry for the position after the first move
    Move fallback;
    Move added;  // MOVE_NONE: nothing added
  } cases[] = {
      {"win", MOVE_WIN, MOVE_NONE, reply_3c3d, MOVE_NONE},
      {"resign", MOVE_RESIGN, MOVE_NONE, reply_3c3d, MOVE_NONE},
      {"no entry, no fallback", pawn_7g7f, MOVE_NONE, MOVE_NONE, MOVE_NONE},
      {"no entry: the fallback", pawn_7g7f, MOVE_NONE, reply_3c3d, reply_3c3d},
      {"an illegal fallback", pawn_7g7f, MOVE_NONE, black_move, MOVE_NONE},
      {"the table before the fallback", pawn_7g7f, reply_8c8d, reply_3c3d, reply_8c8d},
      // A stored move that does not fit the position counts as no entry.
      {"a table move of the wrong side", pawn_7g7f, black_move, MOVE_NONE, MOVE_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TranspositionTable tt;
    ASSERT_TRUE(tt.resize(1));
    if (c.table_move != MOVE_NONE)
      tt.probe(key_after, after.pos).writer->save(key_after, 0, false, BOUND_EXACT, 5, c.table_move, 0, tt.generation());
    core_testing::TestPosition root(START_SFEN);
    const uint64_t root_key = root.pos.key();
    RootMove rm(c.first);
    EXPECT_EQ(ponder_from_tt(rm, tt, root.pos, c.fallback), c.added != MOVE_NONE);
    ASSERT_EQ(rm.pv.size(), c.added != MOVE_NONE ? 2u : 1u);
    if (c.added != MOVE_NONE) {
      EXPECT_EQ(rm.pv[1], c.added);
    }
    EXPECT_EQ(root.pos.key(), root_key);
  }
}

}  // namespace search_report_test
}  // namespace
}  // namespace engine
