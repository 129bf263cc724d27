#include "search/move_picker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board_test_support.hpp"
#include "movegen.hpp"

namespace engine {
namespace {
namespace move_picker_test {

using core_testing::TestPosition;
using Sequence = std::vector<std::string>;

// Black to move with few moves: 2e2d takes a gold that the silver on 3c avenges (+450); 8i7g takes a pawn
// that the silver on 6f avenges (-315); the quiet moves are 9h9g, 8i9g and 9i8h, in that generation order.
constexpr std::string_view BASE = "8k/9/6s2/7g1/7P1/3s5/2p6/P8/KN7 b - 1";
// BASE with a Black pawn on 1d, whose 1d1c only the all-moves mode plays unpromoted.
constexpr std::string_view BASE_WITH_1D_PAWN = "8k/9/6s2/7gP/7P1/3s5/2p6/P8/KN7 b - 1";
// BASE with a pawn in hand.
constexpr std::string_view BASE_WITH_PAWN_IN_HAND = "8k/9/6s2/7g1/7P1/3s5/2p6/P8/KN7 b P 1";
// Black's king on 5i in check from the lance on 5a: the king steps to 4h, 6h or 6i, the silver interposes
// on 5h, the bishop takes the lance (9e5a+, which the gold on 4a avenges).
constexpr std::string_view IN_CHECK = "4lg2k/9/9/9/B8/9/9/9/4KS3 b - 1";
// 2e2d takes a pawn that the lance on 2a avenges: an even exchange.
constexpr std::string_view EVEN_EXCHANGE = "k6l1/9/9/7p1/7P1/9/9/9/4K4 b - 1";
// The gold on 8c checks on 8b (covered by the knight) and on 9b (which the king takes); the knight checks
// on 8b promoting (covered by the gold). Quiet generation order: 1h1g 7d6b+ 7d8b+ 1i2h 1i2i 8c7b 8c7c
// 8c8b 8c8d 8c9b 8c9c.
constexpr std::string_view CHECKS = "k8/9/1G7/2N6/9/9/9/8P/8K b - 1";

const Move NOT_ON_THE_BOARD = make_move(SQ_55, SQ_54, B_PAWN);  // no pawn on 5e

// Zero-filled tables the picker reads.
struct Histories {
  std::unique_ptr<MainHistory> main = std::make_unique<MainHistory>();
  std::unique_ptr<LowPlyHistory> low_ply = std::make_unique<LowPlyHistory>();
  std::unique_ptr<CaptureHistory> capture = std::make_unique<CaptureHistory>();
  std::unique_ptr<std::array<PieceToHistory, 6>> continuation = std::make_unique<std::array<PieceToHistory, 6>>();
  std::unique_ptr<PawnHistoryEntry> pawn = std::make_unique<PawnHistoryEntry>();
  std::array<const PieceToHistory*, 6> pointers{};

  Histories() {
    for (size_t i = 0; i < 6; ++i) pointers[i] = &(*continuation)[i];
  }
  int16_t& main_of(Move m) { return (*main)[BLACK][move16_of(m)]; }
  int16_t& continuation_of(size_t plies_back, Move m) {
    return (*continuation)[plies_back - 1][moved_after_piece(m)][to_sq(m)];
  }
  int16_t& capture_of(const Position& pos, Move m) {
    return (*capture)[moved_after_piece(m)][to_sq(m)][type_of(pos.board[to_sq(m)])];
  }
};

// Where a move came from, told by the stage the picker is in right after handing it out.
std::string source(PickerStage after) {
  switch (after) {
    case MAKE_CAPTURES:
    case MAKE_EVASIONS:
    case MAKE_PROBCUT_CAPTURES:
    case MAKE_QSEARCH_CAPTURES:
      return "tt";
    case GOOD_CAPTURES:
      return "good_capture";
    case GOOD_QUIETS:
      return "good_quiet";
    case BAD_CAPTURES:
      return "bad_capture";
    case BAD_QUIETS:
      return "bad_quiet";
    case EVASIONS:
      return "evasion";
    case PROBCUT_CAPTURES:
      return "probcut";
    case QSEARCH_CAPTURES:
      return "qcapture";
    default:
      return "stage " + std::to_string(after);
  }
}

// Every move the picker hands out, as "source move"; calls skip_quiet_moves after `skip_after` moves.
Sequence picked(MovePicker& picker, size_t skip_after = std::numeric_limits<size_t>::max()) {
  Sequence out;
  for (Move m = picker.next_move(); m != MOVE_NONE; m = picker.next_move()) {
    out.push_back(source(picker.stage()) + " " + to_usi_string(m));
    if (out.size() == skip_after) picker.skip_quiet_moves();
    if (out.size() > MOVE_BUFFER_SIZE) break;
  }
  // Exhausted for good.
  EXPECT_EQ(picker.next_move(), MOVE_NONE);
  EXPECT_EQ(picker.next_move(), MOVE_NONE);
  return out;
}

struct Node {
  TestPosition t;
  Histories h;
  explicit Node(std::string_view sfen) : t(sfen) {}
  Move move(std::string_view text) {
    const Move m = core_testing::legal_move(t.pos, text);
    EXPECT_NE(m, MOVE_NONE) << text;
    return m;
  }
  Sequence main(Move tt, int32_t depth, int32_t ply = 10, bool all_moves = false,
                size_t skip_after = std::numeric_limits<size_t>::max()) {
    MovePicker picker(t.pos, tt, depth, *h.main, *h.low_ply, *h.capture, h.pointers, *h.pawn, ply, all_moves);
    return picked(picker, skip_after);
  }
  Sequence quiescence(Move tt, bool all_moves = false) {
    const PieceToHistory* one[1] = {h.pointers[0]};
    MovePicker picker(t.pos, tt, 0, *h.main, *h.low_ply, *h.capture, one, *h.pawn, 10, all_moves);
    return picked(picker);
  }
  Sequence probcut(Move tt, int32_t threshold) {
    MovePicker picker = MovePicker::probcut(t.pos, tt, threshold, *h.capture, false);
    return picked(picker);
  }
};

const Sequence BASE_MAIN = {"good_capture 2e2d", "good_quiet 9h9g", "good_quiet 8i9g", "good_quiet 9i8h",
                            "bad_capture 8i7g"};

TEST(MovePicker, MainSearchStages) {
  Node n(BASE);
  EXPECT_EQ(n.main(MOVE_NONE, 5), BASE_MAIN);
  // The table move first and only once, wherever the generators would have put it.
  EXPECT_EQ(n.main(n.move("9i8h"), 5),
            (Sequence{"tt 9i8h", "good_capture 2e2d", "good_quiet 9h9g", "good_quiet 8i9g", "bad_capture 8i7g"}));
  EXPECT_EQ(n.main(n.move("8i7g"), 5),
            (Sequence{"tt 8i7g", "good_capture 2e2d", "good_quiet 9h9g", "good_quiet 8i9g", "good_quiet 9i8h"}));
  EXPECT_EQ(n.main(n.move("2e2d"), 5),
            (Sequence{"tt 2e2d", "good_quiet 9h9g", "good_quiet 8i9g", "good_quiet 9i8h", "bad_capture 8i7g"}));
  // A table move that is no move of this position is never handed out.
  EXPECT_EQ(n.main(NOT_ON_THE_BOARD, 5), BASE_MAIN);
  EXPECT_EQ(n.main(MOVE_NULL, 5), BASE_MAIN);
}

TEST(MovePicker, TableMoveThatOnlyTheAllMovesModePlays) {
  Node n(BASE_WITH_1D_PAWN);
  const Move unpromoted = make_move(SQ_14, SQ_13, B_PAWN);
  ASSERT_FALSE(n.t.pos.pseudo_legal(unpromoted, false));
  EXPECT_EQ(n.main(unpromoted, 5),
            (Sequence{"good_capture 2e2d", "good_quiet 1d1c+", "good_quiet 9h9g", "good_quiet 8i9g", "good_quiet 9i8h",
                      "bad_capture 8i7g"}));
  // In all-moves mode it is a move of the position: first, and passed over where the quiets come. Every
  // capture passes the exchange test there, in victim order.
  EXPECT_EQ(n.main(unpromoted, 5, 10, true),
            (Sequence{"tt 1d1c", "good_capture 2e2d", "good_capture 8i7g", "good_quiet 1d1c+", "good_quiet 9h9g",
                      "good_quiet 8i9g", "good_quiet 9i8h"}));
}

TEST(MovePicker, CaptureOrderAndTheExchangeThreshold) {
  Node n(BASE);
  // 8i7g valued 7 * 90 + 5100 = 5730 may lose 5730 / 18 = 318 >= 315: a good capture, and the first.
  n.h.capture_of(n.t.pos, n.move("8i7g")) = 5100;
  EXPECT_EQ(n.main(MOVE_NONE, 5), (Sequence{"good_capture 8i7g", "good_capture 2e2d", "good_quiet 9h9g",
                                            "good_quiet 8i9g", "good_quiet 9i8h"}));
  // 5630 / 18 = 312 < 315: first by value, but put aside.
  n.h.capture_of(n.t.pos, n.move("8i7g")) = 5000;
  EXPECT_EQ(n.main(MOVE_NONE, 5), BASE_MAIN);
}

// An even exchange (0) against the threshold -(value / 18), the quotient truncated toward zero.
TEST(MovePicker, ExchangeThresholdOfAnEvenCapture) {
  const struct {
    int32_t value;
    std::string source;
  } cases[] = {{35, "good_capture"}, {17, "good_capture"}, {-17, "good_capture"}, {-18, "bad_capture"},
               {-35, "bad_capture"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Node n(EVEN_EXCHANGE);
    const Move capture = n.move("2e2d");
    n.h.capture_of(n.t.pos, capture) = static_cast<int16_t>(c.value - 7 * 90);
    const Sequence s = n.main(MOVE_NONE, 5);
    EXPECT_EQ(std::count(s.begin(), s.end(), c.source + " 2e2d"), 1);
    EXPECT_EQ(s.size(), 6u);  // and the five king moves
  }
}

TEST(MovePicker, QuietScoresAroundTheBadQuietLimit) {
  struct Case {
    std::string name;
    void (*set)(Node&);
    Sequence expected;
  };
  const Sequence nine_h_bad = {"good_capture 2e2d", "good_quiet 8i9g", "good_quiet 9i8h", "bad_capture 8i7g",
                               "bad_quiet 9h9g"};
  const Case cases[] = {
      {"main history twice: -14000 is bad", [](Node& n) { n.h.main_of(n.move("9h9g")) = -7000; }, nine_h_bad},
      {"-13999 is good",
       [](Node& n) {
         n.h.main_of(n.move("9h9g")) = -7000;
         n.h.continuation_of(1, n.move("9h9g")) = 1;
       },
       {"good_capture 2e2d", "good_quiet 8i9g", "good_quiet 9i8h", "good_quiet 9h9g", "bad_capture 8i7g"}},
      {"pawn history twice",
       [](Node& n) { n.h.pawn->values[B_PAWN][SQ_97] = -7000; }, nine_h_bad},
      {"continuation tables 1, 2, 3 and 6 plies back once each",
       [](Node& n) {
         const Move m = n.move("9h9g");
         n.h.continuation_of(1, m) = -4000;
         n.h.continuation_of(2, m) = -4000;
         n.h.continuation_of(3, m) = -3000;
         n.h.continuation_of(4, m) = -2000;
         n.h.continuation_of(6, m) = -1000;
       },
       nine_h_bad},
      {"the table of 5 plies back is not read",
       [](Node& n) {
         for (const char* text : {"9h9g", "8i9g", "9i8h"}) n.h.continuation_of(5, n.move(text)) = -30000;
       },
       BASE_MAIN},
      {"history orders the good quiets",
       [](Node& n) {
         n.h.main_of(n.move("9i8h")) = 300;
         n.h.continuation_of(2, n.move("8i9g")) = 500;
       },
       {"good_capture 2e2d", "good_quiet 9i8h", "good_quiet 8i9g", "good_quiet 9h9g", "bad_capture 8i7g"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node n(BASE);
    c.set(n);
    EXPECT_EQ(n.main(MOVE_NONE, 5), c.expected);
  }
}

// The quiet moves are sorted only down to -3560 x depth; below it they keep the order the sort leaves.
// Generation order 9h9g (0), 8i9g (-5000), 9i8h (-4000).
TEST(MovePicker, QuietSortLimitFollowsTheDepth) {
  const struct {
    int32_t depth;
    Sequence quiets;
  } cases[] = {
      {1, {"good_quiet 9h9g", "good_quiet 8i9g", "good_quiet 9i8h"}},  // limit -3560: neither is sorted
      {2, {"good_quiet 9h9g", "good_quiet 9i8h", "good_quiet 8i9g"}},  // limit -7120: both are
      {5, {"good_quiet 9h9g", "good_quiet 9i8h", "good_quiet 8i9g"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    Node n(BASE);
    n.h.main_of(n.move("8i9g")) = -2500;
    n.h.main_of(n.move("9i8h")) = -2000;
    Sequence expected = {"good_capture 2e2d"};
    expected.insert(expected.end(), c.quiets.begin(), c.quiets.end());
    expected.push_back("bad_capture 8i7g");
    EXPECT_EQ(n.main(MOVE_NONE, c.depth), expected);
  }
}

// The low-ply term 8 * entry / (ply + 1), truncated toward zero, from ply 0 to 4 only.
TEST(MovePicker, LowPlyTerm) {
  const struct {
    int32_t ply;
    int16_t entry;
    bool bad;
  } cases[] = {{0, -1750, true}, {0, -1749, false}, {1, -3500, true}, {2, -5250, true}, {2, -5249, false},
               {4, -8750, true}, {5, -8750, false}, {100, -30000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ply);
    SCOPED_TRACE(c.entry);
    Node n(BASE);
    const Move m = n.move("9h9g");
    (*n.h.low_ply)[static_cast<size_t>(std::min(c.ply, 4))][move16_of(m)] = c.entry;
    const Sequence s = n.main(MOVE_NONE, 5, c.ply);
    EXPECT_EQ(s.back() == "bad_quiet 9h9g", c.bad);
  }
  Node n(BASE);
  (*n.h.low_ply)[0][move16_of(n.move("9i8h"))] = 1;  // 8 at ply 0 puts it first
  EXPECT_EQ(n.main(MOVE_NONE, 5, 0)[1], "good_quiet 9i8h");
}

TEST(MovePicker, DirectChecksThatHoldTheirSquare) {
  Node n(CHECKS);
  Sequence quiets = n.main(MOVE_NONE, 5);
  EXPECT_EQ(quiets, (Sequence{"good_quiet 7d8b+", "good_quiet 8c8b", "good_quiet 1h1g", "good_quiet 7d6b+",
                              "good_quiet 1i2h", "good_quiet 1i2i", "good_quiet 8c7b", "good_quiet 8c7c",
                              "good_quiet 8c8d", "good_quiet 8c9b", "good_quiet 8c9c"}));
}

TEST(MovePicker, SkippingQuiets) {
  Node n(BASE);
  // Before the quiets are generated: the bad captures still come.
  EXPECT_EQ(n.main(MOVE_NONE, 5, 10, false, 1), (Sequence{"good_capture 2e2d", "bad_capture 8i7g"}));
  // Among the good quiets: the rest of them and every bad quiet are dropped.
  n.h.main_of(n.move("9i8h")) = -7000;
  EXPECT_EQ(n.main(MOVE_NONE, 5, 10, false, 2), (Sequence{"good_capture 2e2d", "good_quiet 9h9g", "bad_capture 8i7g"}));
  // Without skipping, 9i8h would have come last.
  EXPECT_EQ(n.main(MOVE_NONE, 5).back(), "bad_quiet 9i8h");
  // Among the bad captures: no bad quiet afterwards.
  EXPECT_EQ(n.main(MOVE_NONE, 5, 10, false, 4),
            (Sequence{"good_capture 2e2d", "good_quiet 9h9g", "good_quiet 8i9g", "bad_capture 8i7g"}));
}

TEST(MovePicker, InCheckOnlyEvasions) {
  Node n(IN_CHECK);
  // The capture first, though it loses the bishop: no exchange test here.
  const Sequence plain = {"evasion 9e5a+", "evasion 5i4h", "evasion 5i6h", "evasion 5i6i", "evasion 4i5h"};
  EXPECT_EQ(n.main(MOVE_NONE, 5), plain);
  EXPECT_EQ(n.main(NOT_ON_THE_BOARD, 5), plain);
  EXPECT_EQ(n.main(n.move("4i5h"), 5),
            (Sequence{"tt 4i5h", "evasion 9e5a+", "evasion 5i4h", "evasion 5i6h", "evasion 5i6i"}));
  // Non-captures by main history plus the continuation table of one ply back.
  n.h.main_of(n.move("5i6i")) = 50;
  n.h.continuation_of(1, n.move("4i5h")) = 40;
  n.h.continuation_of(2, n.move("5i6h")) = 1000;  // not read for evasions
  const Sequence by_history = {"evasion 9e5a+", "evasion 5i6i", "evasion 4i5h", "evasion 5i4h", "evasion 5i6h"};
  EXPECT_EQ(n.main(MOVE_NONE, 5), by_history);
  // Quiescence in check runs the same stages.
  EXPECT_EQ(n.quiescence(MOVE_NONE), by_history);
}

TEST(MovePicker, Quiescence) {
  Node n(BASE);
  // Every capture in value order, the losing one too; no quiet move.
  EXPECT_EQ(n.quiescence(MOVE_NONE), (Sequence{"qcapture 2e2d", "qcapture 8i7g"}));
  EXPECT_EQ(n.quiescence(n.move("8i7g")), (Sequence{"tt 8i7g", "qcapture 2e2d"}));
  // A pseudo-legal table move comes first even when it is quiet.
  EXPECT_EQ(n.quiescence(n.move("9i8h")), (Sequence{"tt 9i8h", "qcapture 2e2d", "qcapture 8i7g"}));
  EXPECT_EQ(n.quiescence(NOT_ON_THE_BOARD), (Sequence{"qcapture 2e2d", "qcapture 8i7g"}));
  n.h.capture_of(n.t.pos, n.move("8i7g")) = 4000;
  EXPECT_EQ(n.quiescence(MOVE_NONE), (Sequence{"qcapture 8i7g", "qcapture 2e2d"}));
}

TEST(MovePicker, ProbCut) {
  Node n(BASE);
  EXPECT_EQ(n.probcut(MOVE_NONE, 0), (Sequence{"probcut 2e2d"}));
  EXPECT_EQ(n.probcut(MOVE_NONE, 450), (Sequence{"probcut 2e2d"}));
  EXPECT_EQ(n.probcut(MOVE_NONE, 451), Sequence{});
  EXPECT_EQ(n.probcut(MOVE_NONE, -315), (Sequence{"probcut 2e2d", "probcut 8i7g"}));
  // A capture as table move comes first, untested; a quiet one never comes.
  EXPECT_EQ(n.probcut(n.move("8i7g"), 0), (Sequence{"tt 8i7g", "probcut 2e2d"}));
  EXPECT_EQ(n.probcut(n.move("9i8h"), 0), (Sequence{"probcut 2e2d"}));
  EXPECT_EQ(n.probcut(NOT_ON_THE_BOARD, 0), (Sequence{"probcut 2e2d"}));
  // Ordered by the capture history too.
  n.h.capture_of(n.t.pos, n.move("8i7g")) = 4000;
  EXPECT_EQ(n.probcut(MOVE_NONE, -315), (Sequence{"probcut 8i7g", "probcut 2e2d"}));

  Node drops(BASE_WITH_PAWN_IN_HAND);
  const Move drop = drops.move("P*5e");
  MovePicker picker = MovePicker::probcut(drops.t.pos, drop, 0, *drops.h.capture, false);
  EXPECT_EQ(picker.stage(), MAKE_PROBCUT_CAPTURES);
  EXPECT_EQ(picked(picker), (Sequence{"probcut 2e2d"}));
}

TEST(MovePicker, FirstStages) {
  Node base(BASE);
  Node check(IN_CHECK);
  const PieceToHistory* const* c = base.h.pointers.data();
  const auto stage = [&](Node& n, Move tt, int32_t depth) {
    MovePicker p(n.t.pos, tt, depth, *n.h.main, *n.h.low_ply, *n.h.capture, {c, 6}, *n.h.pawn, 0, false);
    return p.stage();
  };
  EXPECT_EQ(stage(base, base.move("9i8h"), 1), MAIN_TT_MOVE);
  EXPECT_EQ(stage(base, MOVE_NONE, 1), MAKE_CAPTURES);
  EXPECT_EQ(stage(base, NOT_ON_THE_BOARD, 1), MAKE_CAPTURES);
  EXPECT_EQ(stage(base, base.move("9i8h"), 0), QSEARCH_TT_MOVE);
  EXPECT_EQ(stage(base, MOVE_NONE, 0), MAKE_QSEARCH_CAPTURES);
  EXPECT_EQ(stage(check, check.move("4i5h"), 3), EVASION_TT_MOVE);
  EXPECT_EQ(stage(check, MOVE_NONE, 0), MAKE_EVASIONS);
  EXPECT_EQ(MovePicker::probcut(base.t.pos, base.move("2e2d"), 0, *base.h.capture, false).stage(), PROBCUT_TT_MOVE);
  EXPECT_EQ(MovePicker::probcut(base.t.pos, MOVE_NONE, 0, *base.h.capture, false).stage(), MAKE_PROBCUT_CAPTURES);
}

// On the bench positions and after a few moves, the main picker hands out exactly the generated moves,
// each once, whatever the table move.
TEST(MovePicker, EveryMoveOnce) {
  const std::string_view positions[] = {
      "lnsgkgsnl/1r7/p1ppp1bpp/1p3pp2/7P1/2P6/PP1PPPP1P/1B3S1R1/LNSGKG1NL b - 9",
      "l4S2l/4g1gs1/5p1p1/pr2N1pkp/4Gn3/PP3PPPP/2GPP4/1K7/L3r+s2L w BS2N5Pb 1",
      "6n1l/2+S1k4/2lp4p/1np1B2b1/3PP4/1N1S3rP/1P2+pPP+p1/1p1G5/3KG2r1 b GSN2L4Pgs2p 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      BASE, IN_CHECK, CHECKS};
  for (const std::string_view sfen : positions) {
    for (const bool all_moves : {false, true}) {
      SCOPED_TRACE(std::string(sfen) + (all_moves ? " all" : ""));
      Node n(sfen);
      MoveList list;
      if (n.t.pos.in_check())
        list.last = (all_moves ? generate<GenKind::EVASIONS_ALL> : generate<GenKind::EVASIONS>)(n.t.pos, list.moves);
      else
        list.last =
            (all_moves ? generate<GenKind::QUIETS_ALL> : generate<GenKind::QUIETS>)(
                n.t.pos, (all_moves ? generate<GenKind::CAPTURES_ALL> : generate<GenKind::CAPTURES>)(n.t.pos, list.moves));
      std::vector<Move> expected(list.begin(), list.end());
      std::sort(expected.begin(), expected.end());
      for (const Move tt : {MOVE_NONE, expected.front(), expected.back()}) {
        MovePicker picker(n.t.pos, tt, 3, *n.h.main, *n.h.low_ply, *n.h.capture, n.h.pointers, *n.h.pawn, 2,
                          all_moves);
        std::vector<Move> got;
        for (Move m = picker.next_move(); m != MOVE_NONE && got.size() <= expected.size(); m = picker.next_move())
          got.push_back(m);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
      }
    }
  }
}

std::vector<ExtMove> sorted(std::vector<ExtMove> moves, int32_t limit) {
  partial_insertion_sort(moves.data(), moves.data() + moves.size(), limit);
  return moves;
}

TEST(PartialInsertionSort, StableAboveTheLimit) {
  // Moves 1..7 carry their values; 1, 4 and 7 share the value 5.
  const std::vector<ExtMove> moves = {{Move(1), 5}, {Move(2), 1}, {Move(3), 7}, {Move(4), 5},
                                      {Move(5), -3}, {Move(6), 9}, {Move(7), 5}};
  // Worked by hand: the entries at or above 4 first, highest first, the equal ones in their order; the
  // two below follow in the order the insertions left them.
  EXPECT_EQ(sorted(moves, 4), (std::vector<ExtMove>{{Move(6), 9}, {Move(3), 7}, {Move(1), 5}, {Move(4), 5},
                                                    {Move(7), 5}, {Move(2), 1}, {Move(5), -3}}));
  EXPECT_EQ(sorted(moves, 6), (std::vector<ExtMove>{{Move(6), 9}, {Move(3), 7}, {Move(1), 5}, {Move(4), 5},
                                                    {Move(5), -3}, {Move(2), 1}, {Move(7), 5}}));
  EXPECT_EQ(sorted(moves, std::numeric_limits<int32_t>::min()),
            (std::vector<ExtMove>{{Move(6), 9}, {Move(3), 7}, {Move(1), 5}, {Move(4), 5}, {Move(7), 5},
                                  {Move(2), 1}, {Move(5), -3}}));
  // The first entry always counts as sorted, even below the limit.
  EXPECT_EQ(sorted({{Move(1), -9}, {Move(2), 3}}, 0), (std::vector<ExtMove>{{Move(2), 3}, {Move(1), -9}}));
  EXPECT_EQ(sorted({{Move(1), -9}, {Move(2), -3}}, 0), (std::vector<ExtMove>{{Move(1), -9}, {Move(2), -3}}));
  EXPECT_EQ(sorted({}, 0), std::vector<ExtMove>{});
  EXPECT_EQ(sorted({{Move(1), 4}}, 0), (std::vector<ExtMove>{{Move(1), 4}}));
}

}  // namespace move_picker_test
}  // namespace
}  // namespace engine
