#include "search/history_updates.hpp"

#include <gtest/gtest.h>

#include <array>

#include "board_test_support.hpp"
#include "memory/large_pages.hpp"
#include "search/search_values.hpp"

namespace engine {
namespace {
namespace history_updates_test {

// Black to move; a Black pawn on 5f faces a White pawn on 5e, which came from 5d with White's last move.
constexpr std::string_view POSITION = "4k4/9/9/9/4p4/4P4/9/9/4K4 b G 1";

const Move CAPTURE = make_move(SQ_56, SQ_55, B_PAWN);
const Move KING_LEFT = make_move(SQ_59, SQ_49, B_KING);
const Move KING_UP = make_move(SQ_59, SQ_58, B_KING);
const Move KING_RIGHT = make_move(SQ_59, SQ_69, B_KING);
const Move GOLD_DROP = make_move_drop(SQ_57, GOLD, BLACK);
const Move WHITE_PAWN_STEP = make_move(SQ_54, SQ_55, W_PAWN);

// Fresh statistics and shared tables, and a search stack whose seven plies before the node each made a
// real move that selected a sub-table of its own.
class LearningTest : public ::testing::Test {
 public:
  LearningTest() {
    clear_statistics(s);
    reset_low_ply_history(s);
    EXPECT_TRUE(shared.allocate(1));
    clear_shared_slice(shared, 0, 1);
    for (int i = 1; i <= 7; ++i) {
      SearchStack& earlier = *(ss - i);
      earlier.current_move = i == 1 ? WHITE_PAWN_STEP : make_move(SQ_11, static_cast<Square>(SQ_11 + i), B_LANCE);
      earlier.continuation_history = &sub_table(i);
      earlier.continuation_correction_history = &correction_sub_table(i);
      earlier.ply = 3 - i;
    }
    ss->ply = 3;
  }

  // The sub-table that the move i plies back selected.
  PieceToHistory& sub_table(int i) { return s.continuation_history[0][0][B_SILVER][static_cast<size_t>(i)]; }
  PieceToHistory& correction_sub_table(int i) {
    return s.continuation_correction_history[B_SILVER][static_cast<size_t>(i)];
  }
  int16_t pawn_entry(Move m) {
    return shared.pawn_entry(t.pos.state()->pawn_key).load(moved_after_piece(m), to_sq(m));
  }
  int16_t main_entry(Move m) { return s.main_history[BLACK][move16_of(m)]; }
  int16_t low_ply_entry(Move m) { return s.low_ply_history[3][move16_of(m)]; }
  std::array<int16_t, 6> continuation_entries(Piece pc, Square to) {
    std::array<int16_t, 6> e{};
    for (int i = 1; i <= 6; ++i) e[static_cast<size_t>(i - 1)] = sub_table(i)[pc][to];
    return e;
  }
  std::array<int16_t, 6> continuation_entries(Move m) { return continuation_entries(moved_after_piece(m), to_sq(m)); }
  int16_t capture_entry(Move m) {
    return s.capture_history[moved_after_piece(m)][to_sq(m)][type_of(t.pos.board[to_sq(m)])];
  }

  LargePagePtr<SearchStatistics> statistics = make_large_page<SearchStatistics>();
  SearchStatistics& s = *statistics;
  SharedHistories shared;
  core_testing::TestPosition t{POSITION};
  std::array<SearchStack, 16> stack{};
  SearchStack* ss = stack.data() + 9;
};

using Entries = std::array<int16_t, 6>;
constexpr Entries UNTOUCHED = {-523, -523, -523, -523, -523, -523};

TEST_F(LearningTest, QuietHistoryAtPly3) {
  update_quiet_history(t.pos, ss, s, shared, KING_LEFT, 1000);
  EXPECT_EQ(main_entry(KING_LEFT), 1000);
  EXPECT_EQ(low_ply_entry(KING_LEFT), 831);  // 98 + 743 - 98 * 743 / 7183
  // 1000 * 955 / 1024 = 932, weighted per ply; the first ply's share +88.
  EXPECT_EQ(continuation_entries(KING_LEFT), (Entries{637, 76, -257, 10, -394, -116}));
  EXPECT_EQ(pawn_entry(KING_LEFT), -283);  // 1000 * 850 / 1024 = 830 into -1238
  // Nothing else moved.
  EXPECT_EQ(main_entry(KING_UP), 0);
  EXPECT_EQ(s.main_history[WHITE][move16_of(KING_LEFT)], 0);
  EXPECT_EQ((*(ss - 7)->continuation_history)[B_KING][SQ_49], -523);
}

TEST_F(LearningTest, LowPlyHistoryOnlyUpToPly4) {
  ss->ply = 4;
  update_quiet_history(t.pos, ss, s, shared, KING_LEFT, 1000);
  EXPECT_EQ(s.low_ply_history[4][move16_of(KING_LEFT)], 831);
  ss->ply = 5;
  update_quiet_history(t.pos, ss, s, shared, KING_UP, 1000);
  for (size_t ply = 0; ply < LOW_PLY_HISTORY_SIZE; ++ply) EXPECT_EQ(s.low_ply_history[ply][move16_of(KING_UP)], 98);
  EXPECT_EQ(main_entry(KING_UP), 1000);
}

TEST_F(LearningTest, ClampAndSaturation) {
  update_quiet_history(t.pos, ss, s, shared, KING_LEFT, 100000);
  EXPECT_EQ(main_entry(KING_LEFT), 7183);
  EXPECT_EQ(low_ply_entry(KING_LEFT), 7183);
  EXPECT_EQ(pawn_entry(KING_LEFT), 8192);
  update_quiet_history(t.pos, ss, s, shared, KING_LEFT, 100000);
  EXPECT_EQ(main_entry(KING_LEFT), 7183);
  EXPECT_EQ(pawn_entry(KING_LEFT), 8192);
  EXPECT_EQ(continuation_entries(KING_LEFT)[0], 30000);
  update_quiet_history(t.pos, ss, s, shared, KING_UP, -100000);
  update_quiet_history(t.pos, ss, s, shared, KING_UP, -100000);
  EXPECT_EQ(main_entry(KING_UP), -7183);
  EXPECT_EQ(pawn_entry(KING_UP), -8192);
  // The first ply's +88 after the clamp: -30088 + 88 = -30000 at most.
  EXPECT_EQ(continuation_entries(KING_UP)[0], -30000);
}

TEST_F(LearningTest, ContinuationWeightsAndTheFirstPlysLean) {
  // -50: the first ply gets -56 + 88 = 32, so a small penalty raises its entry.
  update_continuation_history(ss, B_KING, SQ_49, -50);
  EXPECT_EQ(continuation_entries(B_KING, SQ_49), (Entries{-491, -554, -537, -551, -529, -544}));
}

TEST_F(LearningTest, InCheckOnlyTheTwoPreviousPlies) {
  ss->in_check = true;
  update_continuation_history(ss, B_KING, SQ_49, -50);
  EXPECT_EQ(continuation_entries(B_KING, SQ_49), (Entries{-491, -554, -523, -523, -523, -523}));
}

TEST_F(LearningTest, PliesWithoutARealMoveArePassedOver) {
  (ss - 2)->current_move = MOVE_NULL;
  (ss - 3)->current_move = MOVE_NONE;
  update_continuation_history(ss, B_KING, SQ_49, -50);
  EXPECT_EQ(continuation_entries(B_KING, SQ_49), (Entries{-491, -523, -523, -551, -529, -544}));
}

TEST_F(LearningTest, BestQuietMoveAndTheDecayOfQuietPenalties) {
  (ss - 1)->stat_score = 3200;
  // The previous move was not the first tried: no penalty for it here.
  (ss - 1)->move_count = 3;
  SearchedMoves quiets;
  quiets.push_back(KING_UP);
  quiets.push_back(KING_RIGHT);
  quiets.push_back(GOLD_DROP);
  // depth 5, the table move: bonus 640 + 353 + 3200 / 32 - 77 = 1016, malus 2326 - 204 = 2122.
  update_stats_after_best_move(t.pos, ss, s, shared, KING_LEFT, SQ_55, quiets, SearchedMoves{}, 5, KING_LEFT);
  EXPECT_EQ(main_entry(KING_LEFT), 799);  // 1016 * 806 / 1024
  EXPECT_EQ(low_ply_entry(KING_LEFT), 683);
  EXPECT_EQ(continuation_entries(KING_LEFT), (Entries{422, -44, -311, -97, -421, -198}));
  EXPECT_EQ(pawn_entry(KING_LEFT), -475);
  // 2122 * 1113 / 1024 = 2306, then times 977 / 1024 before each: 2200, 2099, 2002.
  EXPECT_EQ(main_entry(KING_UP), -2200);
  EXPECT_EQ(main_entry(KING_RIGHT), -2099);
  EXPECT_EQ(main_entry(GOLD_DROP), -2002);
  EXPECT_EQ(low_ply_entry(KING_UP), -1558);
  EXPECT_EQ(continuation_entries(KING_RIGHT), (Entries{-2609, -1740, -1064, -1604, -786, -1351}));
  EXPECT_EQ(pawn_entry(GOLD_DROP), -2151);
  // The previous move's entry below it is unchanged.
  EXPECT_EQ(sub_table(2)[W_PAWN][SQ_55], -523);
}

TEST_F(LearningTest, ABestMoveOtherThanTheTableMove) {
  (ss - 1)->stat_score = 3200;
  (ss - 1)->move_count = 3;
  update_stats_after_best_move(t.pos, ss, s, shared, KING_LEFT, SQ_55, SearchedMoves{}, SearchedMoves{}, 5, KING_UP);
  EXPECT_EQ(main_entry(KING_LEFT), 521);  // (640 + 100 - 77) * 806 / 1024
  EXPECT_EQ(main_entry(KING_UP), 0);
  EXPECT_EQ(pawn_entry(KING_LEFT), -741);
}

TEST_F(LearningTest, BestCaptureAndTheSearchedCaptures) {
  (ss - 1)->stat_score = 3200;
  (ss - 1)->move_count = 3;
  SearchedMoves quiets;
  quiets.push_back(KING_UP);
  update_stats_after_best_move(t.pos, ss, s, shared, CAPTURE, SQ_55, quiets, SearchedMoves{}, 5, CAPTURE);
  EXPECT_EQ(s.capture_history[B_PAWN][SQ_55][PAWN], 677);  // 1016 * 1286 / 1024 = 1275 into -678
  // A capture as best move leaves the quiet histories alone, the searched quiets included.
  EXPECT_EQ(main_entry(CAPTURE), 0);
  EXPECT_EQ(main_entry(KING_UP), 0);
  EXPECT_EQ(continuation_entries(CAPTURE), UNTOUCHED);

  // A quiet best move after a searched capture: the capture is penalised with 2122 * -1559 / 1024.
  SearchedMoves captures;
  captures.push_back(CAPTURE);
  s.capture_history[B_PAWN][SQ_55][PAWN] = -678;
  update_stats_after_best_move(t.pos, ss, s, shared, KING_LEFT, SQ_55, SearchedMoves{}, captures, 5, KING_LEFT);
  EXPECT_EQ(capture_entry(CAPTURE), -3704);
  EXPECT_EQ(main_entry(KING_LEFT), 799);
}

struct PriorCase {
  const char* name;
  int32_t move_count;
  bool tt_hit;
  Square prev_sq;
  bool captured;
  bool penalised;
};

// The previous ply's move is penalised when it was the first move tried there (after the table move
// when the probe hit) and did not capture.
TEST(HistoryUpdates, PriorCountermovePenalty) {
  const PriorCase cases[] = {
      {"first move, no table move", 1, false, SQ_55, false, true},
      {"first after the table move", 2, true, SQ_55, false, true},
      {"second move without a table move", 2, false, SQ_55, false, false},
      {"first move but the table hit", 1, true, SQ_55, false, false},
      {"later move", 3, true, SQ_55, false, false},
      {"no previous move", 1, false, NO_PREVIOUS_SQUARE, false, false},
      {"the previous move captured", 1, false, SQ_55, true, false},
  };
  for (const PriorCase& c : cases) {
    SCOPED_TRACE(c.name);
    struct Fixture : LearningTest {
      void TestBody() override {}
    } f;
    f.t.root.captured = c.captured ? B_GOLD : NO_PIECE;
    SearchStack* ss = f.ss;
    (ss - 1)->stat_score = 3200;
    (ss - 1)->move_count = c.move_count;
    (ss - 1)->tt_hit = c.tt_hit;
    update_stats_after_best_move(f.t.pos, ss, f.s, f.shared, KING_LEFT, c.prev_sq, SearchedMoves{}, SearchedMoves{},
                                 5, KING_LEFT);
    // 2122 * -616 / 1024 = -1276 from ss - 1: the sub-tables of ss - 2 .. ss - 7 at the piece on 5e.
    Entries below_previous{};
    for (int i = 2; i <= 7; ++i) below_previous[static_cast<size_t>(i - 2)] = f.sub_table(i)[W_PAWN][SQ_55];
    const Entries penalised = {-1853, -1316, -875, -1228, -694, -1063};
    EXPECT_EQ(below_previous, c.penalised ? penalised : UNTOUCHED);
  }
}

TEST_F(LearningTest, CorrectionHistoryAndValue) {
  const StateInfo& st = *t.pos.state();
  // Nothing learned yet: every correction 0, the continuation corrections 6 + 6.
  EXPECT_EQ(correction_value(t.pos, ss, shared), 7982 * 12);

  update_correction_history(t.pos, ss, shared, 100);
  EXPECT_EQ(shared.correction_entry(st.pawn_key).load(BLACK, 0), 100);
  EXPECT_EQ(shared.correction_entry(st.minor_piece_key).load(BLACK, 1), 119);  // 100 * 153 / 128
  EXPECT_EQ(shared.correction_entry(st.non_pawn_key[WHITE]).load(BLACK, 2), 146);  // 100 * 187 / 128
  EXPECT_EQ(shared.correction_entry(st.non_pawn_key[BLACK]).load(BLACK, 3), 146);
  EXPECT_EQ(shared.correction_entry(st.pawn_key).load(WHITE, 0), 0);
  // The previous move put White's pawn on 5e: the entries of plies ss - 2 and ss - 4 there.
  EXPECT_EQ(correction_sub_table(2)[W_PAWN][SQ_55], 104);  // 6 + 98
  EXPECT_EQ(correction_sub_table(4)[W_PAWN][SQ_55], 55);   // 6 + 49
  EXPECT_EQ(correction_sub_table(3)[W_PAWN][SQ_55], 6);
  EXPECT_EQ(correction_value(t.pos, ss, shared), 12153 * 100 + 8620 * 119 + 12355 * 292 + 7982 * 159);
  EXPECT_EQ(corrected_static_eval(100, 7117878), 154);
  EXPECT_EQ(corrected_static_eval(-100, -7117878), -154);  // the quotient truncates toward zero

  // After a null move there is no piece to follow: the neutral 8, and no continuation update.
  (ss - 1)->current_move = MOVE_NULL;
  EXPECT_EQ(correction_value(t.pos, ss, shared), 12153 * 100 + 8620 * 119 + 12355 * 292 + 7982 * 8);
  update_correction_history(t.pos, ss, shared, -300);
  EXPECT_EQ(correction_sub_table(2)[W_PAWN][SQ_55], 104);
  EXPECT_EQ(correction_sub_table(4)[W_PAWN][SQ_55], 55);
}

TEST_F(LearningTest, CorrectionSaturates) {
  const StateInfo& st = *t.pos.state();
  for (int i = 0; i < 3; ++i) update_correction_history(t.pos, ss, shared, 5000);
  EXPECT_EQ(shared.correction_entry(st.pawn_key).load(BLACK, 0), 1024);
  EXPECT_EQ(shared.correction_entry(st.non_pawn_key[BLACK]).load(BLACK, 3), 1024);
  EXPECT_EQ(correction_sub_table(2)[W_PAWN][SQ_55], 1024);
  EXPECT_EQ(corrected_static_eval(31700, correction_value(t.pos, ss, shared)), 31753);
  EXPECT_EQ(corrected_static_eval(-31753, -131072 * 100), -31753);
}

TEST(HistoryUpdates, FollowUpMoveFlags) {
  // Black's silver went 4g (from 3h), then 4f, and now moves on to 4e; 3e holds White's pawn.
  core_testing::TestPosition t("4k4/9/9/9/6p2/5S3/9/9/4K4 b - 1");
  const Move third = make_move(SQ_46, SQ_45, B_SILVER);
  const Move m2 = make_move(SQ_47, SQ_46, B_SILVER);
  const Move m4 = make_move(SQ_38, SQ_47, B_SILVER);
  std::array<SearchStack, 8> stack{};
  SearchStack* ss = stack.data() + 5;
  const auto flags = [&](Move move, int32_t ply, int32_t plies_from_null, Move two_back, Move four_back) {
    ss->ply = ply;
    t.root.plies_from_null = plies_from_null;
    (ss - 2)->current_move = two_back;
    (ss - 4)->current_move = four_back;
    return follow_up_move_flags(move, ss, t.pos);
  };
  EXPECT_TRUE(flags(third, 18, 7, m2, m4));
  EXPECT_FALSE(flags(third, 17, 7, m2, m4));
  EXPECT_FALSE(flags(third, 18, 6, m2, m4));
  EXPECT_FALSE(flags(make_move_drop(SQ_45, SILVER, BLACK), 18, 7, m2, m4));
  EXPECT_FALSE(flags(make_move(SQ_46, SQ_35, B_SILVER), 18, 7, m2, m4));  // a capture
  EXPECT_TRUE(flags(make_move(SQ_46, SQ_55, B_SILVER), 18, 7, m2, m4));
  EXPECT_FALSE(flags(third, 18, 7, make_move_drop(SQ_46, SILVER, BLACK), m4));
  EXPECT_FALSE(flags(third, 18, 7, m2, make_move_drop(SQ_47, SILVER, BLACK)));
  EXPECT_FALSE(flags(third, 18, 7, MOVE_NULL, m4));
  EXPECT_FALSE(flags(third, 18, 7, m2, make_move(SQ_39, SQ_48, B_SILVER)));  // another piece before
}

}  // namespace history_updates_test
}  // namespace
}  // namespace engine
