/*
 * Holds the value tables and feature numbers to literal figures, and the material figure kept by
 * the position to the count from scratch. Fixed positions trace a capture, a promotion and the
 * capture of a promoted piece; random games from the start position then compare both figures
 * after each move.
 */
#include "material.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "board_test_support.hpp"
#include "movegen.hpp"
#include "position.hpp"

namespace engine {
namespace {
namespace material_test {

using core_testing::TestPosition;

TEST(Material, ValueTables) {
  struct Case {
    Piece black;
    int32_t value, capture, promotion;
  };
  // The last two columns follow from the piece values: a captured promoted pawn counts 540 + 90 =
  // 630, and a promoting pawn gains 540 - 90 = 450.
  const Case cases[] = {
      {B_PAWN, 90, 180, 450},         {B_LANCE, 315, 630, 225},       {B_KNIGHT, 405, 810, 135},
      {B_SILVER, 495, 990, 45},       {B_BISHOP, 855, 1710, 90},      {B_ROOK, 990, 1980, 405},
      {B_GOLD, 540, 1080, 0},         {B_KING, 15000, 0, 0},          {B_PRO_PAWN, 540, 630, 0},
      {B_PRO_LANCE, 540, 855, 0},     {B_PRO_KNIGHT, 540, 945, 0},    {B_PRO_SILVER, 540, 1035, 0},
      {B_HORSE, 945, 1800, 0},        {B_DRAGON, 1395, 2385, 0},
  };
  for (const Case& c : cases) {
    const Piece white = flip_color(c.black);
    EXPECT_EQ(piece_value[c.black], c.value) << int(c.black);
    EXPECT_EQ(piece_value[white], c.value) << int(white);
    EXPECT_EQ(signed_piece_value[c.black], c.value);
    EXPECT_EQ(signed_piece_value[white], -c.value);
    EXPECT_EQ(capture_piece_value[c.black], c.capture) << int(c.black);
    EXPECT_EQ(capture_piece_value[white], c.capture);
    EXPECT_EQ(promotion_gain[c.black], c.promotion) << int(c.black);
    EXPECT_EQ(promotion_gain[white], c.promotion);
  }
  // These codes name no piece in either colour. They must read zero because compute_material adds
  // empty squares without testing for them.
  for (const int code : {0, 15, 16, 31}) {
    EXPECT_EQ(piece_value[code], 0);
    EXPECT_EQ(signed_piece_value[code], 0);
    EXPECT_EQ(capture_piece_value[code], 0);
  }
}

TEST(Material, MovesChangeItByTheTables) {
  TestPosition t("4k4/9/9/4p4/4P4/9/9/9/4K4 w - 1");
  const int32_t before = t.pos.st->material;
  t.play("5d5e");  // White takes a Black pawn: it leaves the board and enters White's hand
  // The two pawns cancel at first; afterwards White has one on the board and one in hand, 2 * 90 =
  // 180.
  EXPECT_EQ(t.pos.st->material, before - 180);
  EXPECT_EQ(t.pos.st->material, compute_material(t.pos));

  TestPosition promote("4k4/9/P8/9/9/9/9/9/4K4 b - 1");
  promote.play("9c9b+");
  // The kings cancel, which leaves only the promoted pawn, worth 540.
  EXPECT_EQ(promote.pos.st->material, 90 + 450);

  TestPosition capture("4k4/9/9/9/9/4+p4/4G4/9/4K4 b - 1");
  const int32_t start = capture.pos.st->material;
  capture.play("5g5f");  // Black takes a promoted pawn
  // White loses 540 from the board and Black gains a plain pawn in hand, worth 90.
  EXPECT_EQ(capture.pos.st->material, start + 630);
  EXPECT_EQ(TestPosition(START_SFEN).pos.st->material, 0);
}

TEST(Material, TheIncrementalFigureEqualsTheCountFromScratch) {
  Xorshift64Star random(16113);
  for (int game = 0; game < 40; ++game) {
    TestPosition t(START_SFEN);
    for (int ply = 0; ply < 160; ++ply) {
      MoveList moves;
      moves.last = generate<GenKind::LEGAL>(t.pos, moves.moves);
      if (moves.size() == 0) break;
      t.make(moves.moves[random.next() % moves.size()]);
      // Checked after each move, so a failure prints the first position where the figures part.
      ASSERT_EQ(t.pos.st->material, compute_material(t.pos)) << t.pos.sfen(t.pos.game_ply);
    }
  }
}

TEST(Material, FeatureNumbers) {
  TestPosition t("4k4/9/9/9/9/9/9/9/K8 b 2P 1");
  // Kings have the fixed piece numbers 38 and 39; Black's king on 9i is square 80.
  EXPECT_EQ(t.pos.piece_list.black_view[PIECE_NUMBER_BKING], 1628u);
  // White's view counts squares from the other end: 1629 + 80 - 80 = 1629, against 1548 + 80 =
  // 1628 for Black's.
  EXPECT_EQ(t.pos.piece_list.white_view[PIECE_NUMBER_BKING], 1629u);
  // The first and second pawns in Black's hand.
  EXPECT_EQ(t.pos.piece_list.black_view[0], 1u);
  EXPECT_EQ(t.pos.piece_list.white_view[0], 20u);
  EXPECT_EQ(t.pos.piece_list.black_view[1], 2u);
  // Hand numbers are not mirrored: the second pawn adds 1 in both views, here 20 + 1.
  EXPECT_EQ(t.pos.piece_list.white_view[1], 21u);

  // Black's king on square 0 (1a).
  TestPosition corner("8K/9/9/9/9/9/9/9/k8 b - 1");
  ASSERT_EQ(corner.pos.king_square[BLACK], SQ_11);
  EXPECT_EQ(corner.pos.piece_list.black_view[PIECE_NUMBER_BKING], 1548u);
  EXPECT_EQ(corner.pos.piece_list.white_view[PIECE_NUMBER_BKING], 1709u);

  struct Case {
    Piece piece;
    FeaturePair base;
  };
  // A White piece has the Black pair with its views swapped, and promoted silver shares the
  // numbers of gold.
  const Case board[] = {{B_PAWN, {90, 171}},     {W_PAWN, {171, 90}},   {B_LANCE, {252, 333}},
                        {B_KNIGHT, {414, 495}},  {B_SILVER, {576, 657}}, {B_GOLD, {738, 819}},
                        {B_PRO_SILVER, {738, 819}}, {B_BISHOP, {900, 981}}, {B_HORSE, {1062, 1143}},
                        {B_ROOK, {1224, 1305}},  {W_DRAGON, {1467, 1386}}, {W_KING, {1629, 1548}}};
  for (const Case& c : board)
    EXPECT_EQ(FEATURE_BASE_BOARD[c.piece], c.base) << int(c.piece);
  EXPECT_EQ(FEATURE_BASE_HAND[BLACK][GOLD], (FeaturePair{69, 74}));
  EXPECT_EQ(FEATURE_BASE_HAND[WHITE][ROOK], (FeaturePair{88, 85}));
}

}  // namespace material_test
}  // namespace
}  // namespace engine
