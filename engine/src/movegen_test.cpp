/*
 * Checks the move generators against small hand-built boards and against random games. A board is
 * loaded from its SFEN string, one generator fills a list, and the list is compared as raw move
 * words, as a set of members, or as USI text in exact order where the order is part of the
 * contract. The random games compare generators with each other and with the position's own
 * legality tests, so they need no expected lists. Evasion kinds are run on positions in check and
 * non-evasion kinds on positions without check, as those generators require.
 */
#include "movegen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "board_test_support.hpp"

namespace engine {
namespace {
namespace movegen_test {

using core_testing::contains;
using core_testing::generated;
using core_testing::Generator;
using core_testing::legal_moves;
using core_testing::TestPosition;

// Keeps list order and duplicates, so comparing two results also compares the order of generation.
std::vector<std::string> texts(const std::vector<Move>& moves) {
  std::vector<std::string> result;
  for (const Move m : moves)
    result.push_back(to_usi_string(m));
  return result;
}

// The moves of `moves` that start on `from`, in list order.
std::vector<std::string> texts_from(const std::vector<Move>& moves, Square from) {
  std::vector<std::string> result;
  for (const Move m : moves) {
    // A drop keeps its piece kind in the bits where a board move keeps its origin, so drops must
    // be ruled out before from_sq is compared.
    if (!is_drop(m) && from_sq(m) == from) result.push_back(to_usi_string(m));
  }
  return result;
}

// Overload for USI texts beside the imported one for moves; the type of the list passed picks
// between them.
bool contains(const std::vector<std::string>& texts_list, const char* text) {
  return std::find(texts_list.begin(), texts_list.end(), text) != texts_list.end();
}

// Black's pawn on 2d faces the empty square 2c, so its step into the zone is a quiet move, not a
// capture.
constexpr std::string_view PAWN_ZONE =
    "lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21";
// Black's bishop on 4a reaches the pawn on 2c through the empty 3b. The move is a capture that
// starts and ends inside the zone.
constexpr std::string_view BISHOP_ZONE = "5B1n1/8k/6Rpp/9/9/9/1+p7/9/K8 b rb4g4s3n4l15p 1";

// Pins the numeric layout: destination, plus origin shifted by 7, plus 0x8000 for a promotion,
// plus the piece after the move shifted by 16. Squares count down each file from 1a = 0, so 2c is
// 11, 2d is 12 and 4a is 27.
TEST(MoveEncoding, GeneratedMovesCarryThePieceAfterTheMove) {
  TestPosition t(PAWN_ZONE);
  const std::vector<Move> quiets = generated(&generate<GenKind::QUIETS>, t.pos);
  // 624139 = (9 << 16) + 0x8000 + (12 << 7) + 11: the pawn, piece 1, arrives as 1 + 8 = 9.
  EXPECT_TRUE(contains(quiets, static_cast<Move>(624139)));  // 2d2c+ as PRO_PAWN
  TestPosition b(BISHOP_ZONE);
  // 331147 = (5 << 16) + (27 << 7) + 11. The promotion below adds 0x8000 and raises the piece from
  // 5 to 13, which gives 888203.
  EXPECT_TRUE(contains(generated(&generate<GenKind::CAPTURES_ALL>, b.pos), static_cast<Move>(331147)));  // 4a2c
  EXPECT_TRUE(contains(generated(&generate<GenKind::CAPTURES_ALL>, b.pos), static_cast<Move>(888203)));  // 4a2c+
}

// A quiet pawn promotion is the one sort of move that the two divisions of captures and quiets
// place differently, so one pawn step is looked up in both divisions.
TEST(GeneratorMembership, PawnMoveIntoTheZone) {
  TestPosition t(PAWN_ZONE);
  const Move plain = static_cast<Move>(67083);       // 2d2c
  const Move promotion = static_cast<Move>(624139);  // 2d2c+
  struct Case {
    const char* name;
    Generator generate;
    bool has_plain;
    bool has_promotion;
  };
  // The plain step needs both an `_all` kind and a pawn target that covers 2c.
  // QUIETS_MINUS_PAWN_PROMOTIONS_ALL therefore lacks it: its pawn targets lie outside the zone, so
  // there is no move to which an unpromoted twin could be added.
  const Case cases[] = {
      {"quiets", &generate<GenKind::QUIETS>, false, true},
      {"captures", &generate<GenKind::CAPTURES>, false, false},
      {"non_evasions", &generate<GenKind::NON_EVASIONS>, false, true},
      {"non_evasions_all", &generate<GenKind::NON_EVASIONS_ALL>, true, true},
      {"captures_plus_pawn_promotions", &generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS>, false, true},
      {"captures_plus_pawn_promotions_all", &generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL>, true, true},
      {"quiets_minus_pawn_promotions", &generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS>, false, false},
      {"quiets_minus_pawn_promotions_all", &generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL>, false, false},
  };
  for (const Case& c : cases) {
    const std::vector<Move> moves = generated(c.generate, t.pos);
    // The case name is printed on failure because every row shares these two lines.
    EXPECT_EQ(contains(moves, plain), c.has_plain) << c.name;
    EXPECT_EQ(contains(moves, promotion), c.has_promotion) << c.name;
  }
}

// A capture by a piece other than a pawn belongs to the capture side in both divisions. The `_all`
// flag only decides whether the unpromoted twin is written too.
TEST(GeneratorMembership, BishopCaptureIntoTheZone) {
  TestPosition t(BISHOP_ZONE);
  const Move plain = static_cast<Move>(331147);
  const Move promotion = static_cast<Move>(888203);
  EXPECT_TRUE(contains(legal_moves(t.pos), plain));
  EXPECT_TRUE(contains(legal_moves(t.pos), promotion));
  EXPECT_TRUE(contains(generated(&generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS>, t.pos), promotion));
  EXPECT_FALSE(contains(generated(&generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS>, t.pos), plain));
  EXPECT_TRUE(contains(generated(&generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL>, t.pos), plain));
  // These kinds aim at empty squares only, so a capture is absent from both, promoted or not.
  for (Generator g : {&generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS>, &generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL>}) {
    EXPECT_FALSE(contains(generated(g, t.pos), plain));
    EXPECT_FALSE(contains(generated(g, t.pos), promotion));
  }
}

// The expected lists are exact: destinations ascend by square, a promotion precedes its plain twin
// on the same square, and a lance writes all its promotions before its plain moves.
TEST(BoardMoveOrder, PromotionRulesByKind) {
  struct Case {
    const char* sfen;
    Square from;
    Generator generate;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // A knight reaching rank c may stay unpromoted; on rank b it must promote.
      {"4k4/9/9/9/7N1/9/9/9/4K4 b - 1", SQ_25, &generate<GenKind::NON_EVASIONS>, {"2e1c+", "2e1c", "2e3c+", "2e3c"}},
      {"4k4/9/9/7N1/9/9/9/9/4K4 b - 1", SQ_24, &generate<GenKind::NON_EVASIONS_ALL>, {"2d1b+", "2d3b+"}},
      // Lance: promotions first; unpromoted onto rank b only in the `_all` variants, never onto rank a.
      {"4k4/9/9/9/8L/9/9/9/4K4 b - 1",
       SQ_15,
       &generate<GenKind::NON_EVASIONS>,
       {"1e1a+", "1e1b+", "1e1c+", "1e1c", "1e1d"}},
      {"4k4/9/9/9/8L/9/9/9/4K4 b - 1",
       SQ_15,
       &generate<GenKind::NON_EVASIONS_ALL>,
       {"1e1a+", "1e1b+", "1e1c+", "1e1b", "1e1c", "1e1d"}},
      // A silver leaving the zone may promote; a rook leaving it promotes only, unless `_all`.
      {"4k4/9/8S/9/9/9/9/9/4K4 b - 1",
       SQ_13,
       &generate<GenKind::NON_EVASIONS>,
       {"1c1b+", "1c1b", "1c2b+", "1c2b", "1c2d+", "1c2d"}},
      {"4k4/9/7R1/9/9/9/9/9/4K4 b - 1", SQ_23, &generate<GenKind::CAPTURES>, {}},
      // A pawn on its last rank (only a loaded position holds one) has no move and must not wrap into
      // the next file.
      {"k6P1/9/9/9/9/9/9/9/4K4 b - 1", SQ_21, &generate<GenKind::NON_EVASIONS_ALL>, {}},
  };
  for (const Case& c : cases) {
    TestPosition t(c.sfen);
    // Filtering by origin leaves the king's moves out of the comparison, so each row lists one
    // piece's moves alone.
    EXPECT_EQ(texts_from(generated(c.generate, t.pos), c.from), c.expected) << c.sfen;
  }
}

// A rook that starts in the zone may promote on any destination, so its default moves are
// promotions even where it lands outside, as on 2d.
TEST(BoardMoveOrder, RookLeavingTheZone) {
  TestPosition t("4k4/9/7R1/9/9/9/9/9/4K4 b - 1");
  const std::vector<std::string> plain = texts_from(generated(&generate<GenKind::NON_EVASIONS>, t.pos), SQ_23);
  const std::vector<std::string> all = texts_from(generated(&generate<GenKind::NON_EVASIONS_ALL>, t.pos), SQ_23);
  // 2c2d is a move out of the zone from inside it: promotion only by default, both with `_all`.
  EXPECT_NE(std::find(plain.begin(), plain.end(), "2c2d+"), plain.end());
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "2c2d"), plain.end());
  const auto promoted = std::find(all.begin(), all.end(), "2c2d+");
  // Both assertions must stop the test on failure, since the next lines step past this iterator
  // and read through it.
  ASSERT_NE(promoted, all.end());
  ASSERT_NE(promoted + 1, all.end());
  // The two moves are written as a pair for each square, so the plain one has to follow directly.
  EXPECT_EQ(*(promoted + 1), "2c2d");
}

// A white pawn steps to the next higher square number. From 1i, square 8, that would be 9, which
// is 2a, so pawns on their last rank are masked out before the shift.
TEST(BoardMoveOrder, DeadWhitePawnStaysInItsFile) {
  TestPosition t("4k4/9/9/9/9/9/9/9/4K3p w - 1");
  EXPECT_TRUE(texts_from(generated(&generate<GenKind::NON_EVASIONS_ALL>, t.pos), SQ_19).empty());
  EXPECT_EQ(legal_moves(t.pos).size(), 5u);  // the king's moves only
}

// A knight may not be dropped on the last two ranks nor a lance on the last. File 1 shows all
// three groups: rank a takes the gold only, rank b lance and gold, ranks c to i all three.
TEST(Drops, KindsByRankGroup) {
  TestPosition t("4k4/9/9/9/9/9/9/9/4K4 b NLG 1");
  MoveList list;
  // The generator returns only the end pointer; storing it in `last` is what lets begin() and
  // end() span the drops written. The target must hold empty squares only, as file 1 does here.
  list.last = generate_drops<BLACK>(t.pos, list.moves, FILE_BB[FILE_1]);
  const std::vector<std::string> expected = {"G*1a", "L*1b", "G*1b", "N*1c", "L*1c", "G*1c", "N*1d", "L*1d",
                                             "G*1d", "N*1e", "L*1e", "G*1e", "N*1f", "L*1f", "G*1f", "N*1g",
                                             "L*1g", "G*1g", "N*1h", "L*1h", "G*1h", "N*1i", "L*1i", "G*1i"};
  EXPECT_EQ(texts({list.begin(), list.end()}), expected);
}

// Drops are written one rank group after another, and squares ascend only within a group. So 2a
// (square 9) comes before 1b (square 1), while 1c and 2c share the last group.
TEST(Drops, RankGroupsComeBeforeSquareOrder) {
  TestPosition t("4k4/9/9/9/9/9/9/9/4K4 b NG 1");
  MoveList list;
  const Bitboard target = SQUARE_BB[SQ_11] | SQUARE_BB[SQ_21] | SQUARE_BB[SQ_12] | SQUARE_BB[SQ_22] |
                          SQUARE_BB[SQ_13] | SQUARE_BB[SQ_23];
  list.last = generate_drops<BLACK>(t.pos, list.moves, target);
  const std::vector<std::string> expected = {"G*1a", "G*2a", "G*1b", "G*2b", "N*1c", "G*1c", "N*2c", "G*2c"};
  EXPECT_EQ(texts({list.begin(), list.end()}), expected);
}

// The returned end equals the start, which is how a generator reports that it wrote nothing.
TEST(Drops, EmptyHandDropsNothing) {
  TestPosition t("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  MoveList list;
  EXPECT_EQ(generate_drops<BLACK>(t.pos, list.moves, t.pos.empties()), list.moves);
}

TEST(Drops, PawnFilesAndDropMate) {
  struct Case {
    const char* sfen;
    const char* drop;
    bool present;
  };
  // In the drop-mate row the gold on 2c guards 1b and 2b, and the bishop on 4c reaches 2a through
  // 3b, so the king on 1a has no square left. Without the bishop 2a is open, and without both
  // pieces the pawn itself can be taken.
  const Case cases[] = {
      {"4k4/9/9/9/9/9/8P/9/4K4 b P 1", "P*1e", false},    // an unpromoted pawn blocks its file
      {"4k4/9/9/9/9/9/8+P/9/4K4 b P 1", "P*1e", true},    // a promoted one does not
      {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*1a", false},     // no pawn on the last rank
      {"8k/9/5B1G1/9/9/9/9/9/4K4 b P 1", "P*1b", false},  // drop mate: defended, no escape, no capture
      {"8k/9/5B1G1/9/9/9/9/9/4K4 b P 1", "P*1e", true},
      {"8k/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", true},  // the king escapes to 2a
      {"8k/9/9/9/9/9/9/9/4K4 b P 1", "P*1b", true},    // the king takes the pawn
  };
  for (const Case& c : cases) {
    TestPosition t(c.sfen);
    EXPECT_EQ(contains(texts(generated(&generate<GenKind::QUIETS>, t.pos)), c.drop), c.present)
        << c.sfen << " " << c.drop;
    // The legal filter examines board moves only, so a forbidden pawn drop has to be gone already
    // when the drops are generated. Both lists must therefore give the same answer.
    EXPECT_EQ(contains(texts(legal_moves(t.pos)), c.drop), c.present) << c.sfen << " " << c.drop;
  }
}

// The rook on 5a and the bishop on 1e both attack 5i. No single capture or interposition answers
// both, so generation ends after the king moves, even with a gold in hand.
TEST(Evasions, DoubleCheckGivesKingMovesOnly) {
  TestPosition t("k3r4/9/9/9/8b/9/9/9/4K4 b G 1");
  // Confirms the premise first; with a single checker the gold could be dropped in between and the
  // loop would test something else.
  ASSERT_TRUE(t.pos.st->checkers.more_than_one());
  for (const Move m : generated(&generate<GenKind::EVASIONS_ALL>, t.pos)) {
    EXPECT_FALSE(is_drop(m));
    EXPECT_EQ(from_sq(m), SQ_59);
  }
}

// Checker effects are computed with the king taken off the board. Otherwise the king on 5h would
// shield 5i from the rook on 5a, and the step back would look free.
TEST(Evasions, KingCannotStepBackAlongTheCheckingLine) {
  TestPosition t("k3r4/9/9/9/9/9/9/4K4/9 b - 1");
  EXPECT_FALSE(contains(texts(generated(&generate<GenKind::EVASIONS>, t.pos)), "5h5i"));
  EXPECT_TRUE(contains(texts(generated(&generate<GenKind::EVASIONS>, t.pos)), "5h4i"));
}

// The knight on 4g checks 5i by a jump. No square lies between them, so the drop target is empty
// although a gold is in hand.
TEST(Evasions, KnightCheckAllowsNoDrop) {
  TestPosition t("k8/9/9/9/9/9/5n3/9/4K4 b G 1");
  ASSERT_TRUE(t.pos.in_check());
  for (const Move m : generated(&generate<GenKind::EVASIONS_ALL>, t.pos))
    EXPECT_FALSE(is_drop(m));
}

TEST(Evasions, KingMoveIntoAnotherPiecesAttackIsFilteredFromTheLegalList) {
  // The rook checks along file 5; 4h is attacked only by the bishop on 6f, which does not check.
  TestPosition covered("k3r4/9/9/9/9/3b5/9/9/4K4 b - 1");
  // Evasions leave out only squares covered by the checking pieces, so the pseudo-legal list still
  // holds this move. The legal list removes it by asking for attackers of the destination.
  EXPECT_TRUE(contains(texts(generated(&generate<GenKind::EVASIONS>, covered.pos)), "5i4h"));
  EXPECT_FALSE(contains(texts(legal_moves(covered.pos)), "5i4h"));
  // The same board without the bishop shows that 4h was refused because of the bishop and not
  // because of the rook.
  TestPosition free("k3r4/9/9/9/9/9/9/9/4K4 b - 1");
  EXPECT_TRUE(contains(texts(legal_moves(free.pos)), "5i4h"));
}

// The silver on 4b checks the king on 5c and the pawn on 4c can take it. Rank b is not the last
// rank, so the unpromoted capture is allowed, but only the `_all` kind writes it.
TEST(Evasions, PawnCapturesTheCheckerOnRankB) {
  TestPosition t("k8/5s3/4KP3/9/9/9/9/9/9 b - 1");
  ASSERT_TRUE(t.pos.in_check());
  EXPECT_EQ(texts_from(generated(&generate<GenKind::EVASIONS>, t.pos), SQ_43), std::vector<std::string>{"4c4b+"});
  EXPECT_EQ(texts_from(generated(&generate<GenKind::EVASIONS_ALL>, t.pos), SQ_43),
            (std::vector<std::string>{"4c4b+", "4c4b"}));
}

// The rook on 9b checks along rank b, and the lance on 5e can block on 5b. Default kinds keep an
// unpromoted lance off the last two ranks; `_all` bars only the last one.
TEST(Evasions, LanceInterposesOnRankB) {
  TestPosition t("k8/r7K/9/9/4L4/9/9/9/9 b - 1");
  ASSERT_TRUE(t.pos.in_check());
  EXPECT_EQ(texts_from(generated(&generate<GenKind::EVASIONS>, t.pos), SQ_55), std::vector<std::string>{"5e5b+"});
  EXPECT_EQ(texts_from(generated(&generate<GenKind::EVASIONS_ALL>, t.pos), SQ_55),
            (std::vector<std::string>{"5e5b+", "5e5b"}));
  // The legal list is built from the `_all` evasions, so it must offer both forms.
  const std::vector<std::string> legal = texts(legal_moves(t.pos));
  EXPECT_TRUE(contains(legal, "5e5b+"));
  EXPECT_TRUE(contains(legal, "5e5b"));
}

// The rook on 5g shields its king on 5i from the rook on 5a, so it may move along file 5 only, up
// to capturing the pinning rook. That is seven destinations, three of them in the zone with two
// forms each: ten moves.
TEST(LegalMoves, PinnedPieceStaysOnItsLine) {
  TestPosition t("k3r4/9/9/9/9/9/4R4/9/4K4 b - 1");
  std::vector<std::string> rook = texts_from(legal_moves(t.pos), SQ_57);
  // Removing illegal moves refills their slots from the end of the list, so the order depends on
  // what was removed; sorting leaves just the set to compare.
  std::sort(rook.begin(), rook.end());
  EXPECT_EQ(rook, (std::vector<std::string>{"5g5a", "5g5a+", "5g5b", "5g5b+", "5g5c", "5g5c+", "5g5d", "5g5e",
                                            "5g5f", "5g5h"}));
}

TEST(LegalMoves, CountsAndEmptyList) {
  TestPosition start(core_testing::HIRATE);
  EXPECT_EQ(legal_moves(start.pos).size(), 30u);
  // The gold on 1b covers 2a and 2b, and the lance on 1i guards the gold along file 1, so White's
  // king on 1a is mated.
  TestPosition mated("8k/8G/9/9/9/9/9/9/4K3L w - 1");
  MoveList list;
  EXPECT_EQ(generate<GenKind::LEGAL>(mated.pos, list.moves), list.moves);
  EXPECT_EQ(mated.pos.perft(1), 0u);
}

// Every pseudo-legal list from a position read from outside fits the buffer; the largest seen here is
// recorded with the test result.
TEST(MoveBuffer, LargestListsOfTheFixturesFit) {
  // Positions with full hands give the longest drop lists, and those with promoted or unpromoted
  // major pieces on an open board add many piece moves.
  const char* fixtures[] = {
      core_testing::HIRATE.data(),
      core_testing::MATSURI.data(),
      PAWN_ZONE.data(),
      BISHOP_ZONE.data(),
      "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1",
      "4k4/9/9/9/9/9/9/9/4K4 w 2r2b4g4s4n4l18p 1",
      "8k/9/9/9/9/9/9/9/K8 b 2R2B4G4S4N4L18P 1",
      "R6R1/1B3B3/9/9/4K4/9/9/9/k8 b 4G4S4N4L18P 1",
      "+R+R+B+B5/4K4/9/9/9/9/9/9/k8 b 4G4S4N4L18P 1",
  };
  long largest = 0;
  for (const char* sfen : fixtures) {
    TestPosition t(sfen);
    // The evasion kinds need a check and the non-evasion kinds need none, so each fixture picks
    // the one that fits it.
    const Generator pieces =
        t.pos.in_check() ? &generate<GenKind::EVASIONS_ALL> : &generate<GenKind::NON_EVASIONS_ALL>;
    largest = std::max(largest, static_cast<long>(generated(pieces, t.pos).size()));
    // The quiet list is also measured because its drops are generated without regard to check, so
    // in a checked position it can be longer than the evasions.
    largest = std::max(largest, static_cast<long>(generated(&generate<GenKind::QUIETS_ALL>, t.pos).size()));
  }
  ::testing::Test::RecordProperty("largest_move_list", static_cast<int>(largest));
  std::cout << "largest move list of the fixtures: " << largest << '\n';
  // The strict comparison means that even the longest list leaves a slot unused.
  EXPECT_LT(largest, MOVE_BUFFER_SIZE);
}

// Both divisions of captures and quiets give the same moves, and non-evasions are their union.
TEST(GeneratorFamily, DivisionsAgreeAlongRandomGames) {
  // A constant seed replays the same games, so a failure can be reproduced.
  Xorshift64Star random(20261215);
  for (int game = 0; game < 8; ++game) {
    TestPosition t(core_testing::HIRATE);
    for (int ply = 0; ply < 120; ++ply) {
      const std::vector<Move> legal = legal_moves(t.pos);
      // Without a legal move the game is over, and the random choice below would divide by zero.
      if (legal.empty()) break;
      if (!t.pos.in_check()) {
        for (const bool all : {false, true}) {
          // Multisets keep repeated moves, so a move generated twice on one side makes the
          // comparison fail. They also ignore order, which differs between the divisions.
          std::multiset<Move> first, second, whole;
          for (const Move m : generated(all ? &generate<GenKind::CAPTURES_ALL> : &generate<GenKind::CAPTURES>, t.pos))
            first.insert(m);
          for (const Move m : generated(all ? &generate<GenKind::QUIETS_ALL> : &generate<GenKind::QUIETS>, t.pos))
            first.insert(m);
          for (const Move m : generated(all ? &generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL>
                                            : &generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS>,
                                        t.pos))
            second.insert(m);
          for (const Move m : generated(
                   all ? &generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL> : &generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS>,
                   t.pos))
            second.insert(m);
          const Generator non_evasions = all ? &generate<GenKind::NON_EVASIONS_ALL> : &generate<GenKind::NON_EVASIONS>;
          for (const Move m : generated(non_evasions, t.pos))
            whole.insert(m);
          // The SFEN in the message gives the position to load when a random game fails.
          ASSERT_EQ(first, second) << t.pos.sfen(t.pos.game_ply);
          ASSERT_EQ(first, whole) << t.pos.sfen(t.pos.game_ply);
        }
      }
      // Every legal move passes the position's own tests, and each appears once.
      const std::set<Move> distinct(legal.begin(), legal.end());
      // A set drops repeats, so equal sizes prove that no legal move was written twice.
      ASSERT_EQ(distinct.size(), legal.size());
      for (const Move m : legal)
        ASSERT_TRUE(t.pos.pseudo_legal_all(m) && t.pos.legal(m)) << to_usi_string(m);
      t.make(legal[random.next() % legal.size()]);
    }
  }
}

// The legal list is the `_all` list with each illegal move replaced by the list's last move, so the
// survivors keep their order except where a removed slot was refilled.
TEST(LegalMoves, IllegalMovesAreReplacedByTheLastMove) {
  Xorshift64Star random(7);
  int refilled = 0;
  for (int game = 0; game < 10; ++game) {
    TestPosition t(core_testing::HIRATE);
    for (int ply = 0; ply < 150; ++ply) {
      const Generator all =
          t.pos.in_check() ? &generate<GenKind::EVASIONS_ALL> : &generate<GenKind::NON_EVASIONS_ALL>;
      // Repeats the filter with the position's own legality test, so the expected list depends on
      // neither the generator's pin test nor its king test.
      std::vector<Move> expected = generated(all, t.pos);
      size_t end = expected.size();
      for (size_t i = 0; i < end;) {
        if (t.pos.legal(expected[i])) {
          ++i;
        } else {
          // The index stays put so that the move brought in is tested as well. With a, b, c, d and
          // both b and d illegal, slot 1 receives d, then c, and the result is a, c.
          expected[i] = expected[--end];
          ++refilled;
        }
      }
      expected.resize(end);
      const std::vector<Move> legal = legal_moves(t.pos);
      ASSERT_EQ(legal, expected) << t.pos.sfen(t.pos.game_ply);
      if (legal.empty()) break;
      t.make(legal[random.next() % legal.size()]);
    }
  }
  // Proves that the games met illegal moves; otherwise the comparison would hold without
  // exercising the refill.
  EXPECT_GT(refilled, 0);
}

// The same board is valid or not depending on the side to move: the rook on 5b attacks the king on
// 5a, which is a plain check with White to move and a king open to capture with Black to move.
TEST(Validate, RefusesWhatWouldCorruptTheState) {
  TestPosition fine("4k4/4R4/9/9/9/9/9/9/4K4 w - 1");
  EXPECT_TRUE(fine.pos.validate().has_value());
  TestPosition capturable("4k4/4R4/9/9/9/9/9/9/4K4 b - 1");  // White, not to move, is in check
  // Stops here if validation passes, because the next line reads the error, which exists only on
  // failure.
  ASSERT_FALSE(capturable.pos.validate().has_value());
  EXPECT_EQ(capturable.pos.validate().error().message, "Invalid position. The side not to move is in check.");
  PackedSfen record;
  // Packing does not refuse such a position, so a record of it can exist and the reader has to
  // reject it.
  ASSERT_EQ(capturable.pos.to_packed_sfen(record), PACKED_SFEN_BITS);
  TestPosition reader(core_testing::HIRATE);
  EXPECT_EQ(reader.pos.set_from_packed_sfen(record, &reader.root), PACKED_SFEN_INVALID);
}

}  // namespace movegen_test
}  // namespace
}  // namespace engine
