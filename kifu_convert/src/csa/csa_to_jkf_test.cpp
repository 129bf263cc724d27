/*
 * Checks how CSA data is turned into JKF, on two paths. Whole records go through
 * csa_record_to_jkf, whose result is tested before its header and move list are read; start
 * positions go through csa_position_to_initial, whose board and hands are compared. The two sides
 * index the board differently: CSA rows go rank first and run from file 9 down to file 1, while
 * the JKF board is [file - 1][rank - 1]. So rows[r][c] is expected at board[8 - c][r], and a
 * square written {8, 2} at board[7][1].
 */
#include <gtest/gtest.h>

#include <string>

#include "kifu_convert/csa_reader.hpp"

namespace kifu_convert {
namespace {
namespace csa_to_jkf_test {

// Column 4 is file 5, so the kings stand on {5, 1} and {5, 9} and the other cells stay empty. A
// Hand has no slot for kings, so this board takes nothing away from what `AL` hands out.
CsaBoardRows kings_only() {
  CsaBoardRows rows{};
  rows[0][4] = CsaCell{CsaColor::White, CsaPiece::Ou};
  rows[8][4] = CsaCell{CsaColor::Black, CsaPiece::Ou};
  return rows;
}

// In the order FU, KY, KE, GI, KI, KA, HI: the 38 pieces of a shogi set besides the two kings.
constexpr Hand kFullSet{18, 4, 4, 4, 4, 2, 2};

// The hour of a date is written without padding (9 gives 9:05:00), while the time limit pads both
// of its parts: 25 * 60 seconds and 0 become 00:25+00.
TEST(CsaToJkf, HeaderEntries) {
  CsaRecord record;
  record.black_name = "Sente";
  record.white_name = "Gote";
  record.event = "Cup";
  record.start_time = CsaDateTime{2003, 5, 3, CsaClock{10, 30, 0}};
  record.end_time = CsaDateTime{2003, 5, 3, CsaClock{9, 5, 0}};
  record.time_limit = CsaTimeLimit{25 * 60, 0};
  record.opening = "YAGURA";
  auto jkf = csa_record_to_jkf(record);
  ASSERT_TRUE(jkf);
  EXPECT_EQ(jkf->header, (std::unordered_map<std::string, std::string>{{"先手", "Sente"},
                                                                       {"後手", "Gote"},
                                                                       {"棋戦", "Cup"},
                                                                       {"開始日時", "2003/05/03 10:30:00"},
                                                                       {"終了日時", "2003/05/03 9:05:00"},
                                                                       {"持ち時間", "00:25+00"},
                                                                       {"戦型", "YAGURA"}}));
  // An empty record to start from shows that unset fields leave no header entry. A date without a
  // clock ends after the day, and 36300 seconds are written as 10:05.
  record = CsaRecord{};
  record.site = "Osaka";
  record.start_time = CsaDateTime{2024, 12, 1, std::nullopt};
  record.time_limit = CsaTimeLimit{10 * 3600 + 5 * 60, 60};
  jkf = csa_record_to_jkf(record);
  EXPECT_EQ(jkf->header, (std::unordered_map<std::string, std::string>{
                             {"場所", "Osaka"}, {"開始日時", "2024/12/01"}, {"持ち時間", "10:05+60"}}));
}

// Entry 0 is an empty one that stands before the first move, so five CSA moves give six entries
// and move n sits at index n.
TEST(CsaToJkf, MovesAsWritten) {
  CsaRecord record;
  record.moves = {
      {CsaMove{CsaColor::Black, {7, 7}, {7, 6}, CsaPiece::Fu}, 3725},
      {CsaMove{CsaColor::White, {0, 0}, {5, 5}, CsaPiece::Ka}, 59},
      {CsaMove{CsaColor::Black, {8, 8}, {2, 2}, CsaPiece::Um}, std::nullopt},
      {Special::Toryo, 16},
      {CsaMove{CsaColor::White, {3, 3}, {3, 4}, CsaPiece::Fu}, 3600},
  };
  auto jkf = csa_record_to_jkf(record);
  ASSERT_TRUE(jkf);
  ASSERT_EQ(jkf->moves.size(), 6U);
  EXPECT_EQ(jkf->moves[0], MoveFormat{});
  const MoveMoveFormat& first = *jkf->moves[1].move;
  EXPECT_EQ(first.from, (PlaceFormat{7, 7}));
  EXPECT_EQ(first.to, (PlaceFormat{7, 6}));
  EXPECT_EQ(first.piece, Kind::Fu);
  // 3725 = 1 * 3600 + 2 * 60 + 5. The total stays at zero; the times used are not summed into it.
  EXPECT_EQ(jkf->moves[1].time, (Time{TimeFormat{1, 2, 5}, TimeFormat{std::nullopt, 0, 0}}));
  EXPECT_EQ(jkf->moves[2].move->color, JkfColor::White);
  // A drop keeps {0, 0} as its `from` square instead of leaving the field unset.
  EXPECT_EQ(jkf->moves[2].move->from, (PlaceFormat{0, 0}));
  // Below one hour `h` is absent rather than 0; at exactly 3600 seconds it becomes 1.
  EXPECT_EQ(jkf->moves[2].time, (Time{TimeFormat{std::nullopt, 0, 59}, TimeFormat{std::nullopt, 0, 0}}));
  EXPECT_EQ(jkf->moves[3].move->piece, Kind::Um);
  // The piece is the one CSA names after the move. Whether it promoted or captured would need the
  // board, so both fields stay unset, and a move without a time gets none.
  EXPECT_FALSE(jkf->moves[3].move->promote || jkf->moves[3].move->capture || jkf->moves[3].time);
  EXPECT_EQ(jkf->moves[4].special, Special::Toryo);
  EXPECT_FALSE(jkf->moves[4].move);
  EXPECT_EQ(jkf->moves[5].time, (Time{TimeFormat{1, 0, 0}, TimeFormat{std::nullopt, 0, 0}}));  // one hour
}

// `AL` stands for no single piece, so one such move makes the whole conversion fail instead of
// being left out.
TEST(CsaToJkf, AllCannotBeAMove) {
  CsaRecord record;
  record.moves = {{CsaMove{CsaColor::Black, {0, 0}, {5, 5}, CsaPiece::Al}, std::nullopt}};
  auto jkf = csa_record_to_jkf(record);
  // This has to stop the test, since error() may only be called when there is no value.
  ASSERT_FALSE(jkf);
  EXPECT_EQ(jkf.error(),
            (ConvertError(ConvertError::CsaConvert{"`AL` cannot be converted to `Kind`"})));
}

// With neither rows nor added pieces, the board is the usual starting array less the removed
// squares. The preset is still Other, so the data has to describe the position in full.
TEST(CsaPositionToInitial, EvenGameWithRemovedSquares) {
  CsaPosition position;
  position.removed = {{{8, 2}, CsaPiece::Hi}, {{2, 2}, CsaPiece::Ka}};
  Initial initial = csa_position_to_initial(position);
  ASSERT_TRUE(initial.data);
  EXPECT_EQ(initial.preset, Preset::Other);
  const auto& board = initial.data->board;
  EXPECT_EQ(board[7][1], Piece{});
  EXPECT_EQ(board[1][1], Piece{});
  EXPECT_EQ(board[7][7], (Piece{JkfColor::Black, Kind::Ka}));
  EXPECT_EQ(board[1][7], (Piece{JkfColor::Black, Kind::Hi}));
  EXPECT_EQ(board[4][0], (Piece{JkfColor::White, Kind::Ou}));
  EXPECT_EQ(board[0][6], (Piece{JkfColor::Black, Kind::Fu}));
  EXPECT_EQ(initial.data->hands[0], Hand{});
}

// The listed pieces are counted before `AL` is filled in, wherever it stands in the list: one pawn
// plus the 17 left makes 18 in either order. When both sides ask for the rest, the one listed
// first takes it all.
TEST(CsaPositionToInitial, AllGivesTheRemainingPiecesOnTopOfTheListedOnes) {
  struct Case {
    std::string name;
    std::vector<CsaPlacement> added;
    Hand black;
    Hand white;
  };
  const Case cases[] = {
      {"AL alone", {{CsaColor::Black, {0, 0}, CsaPiece::Al}}, kFullSet, Hand{}},
      {"a pawn, then AL",
       {{CsaColor::Black, {0, 0}, CsaPiece::Fu}, {CsaColor::Black, {0, 0}, CsaPiece::Al}},
       kFullSet,
       Hand{}},
      {"AL, then a pawn",
       {{CsaColor::Black, {0, 0}, CsaPiece::Al}, {CsaColor::Black, {0, 0}, CsaPiece::Fu}},
       kFullSet,
       Hand{}},
      {"a rook to White, AL to Black",
       {{CsaColor::White, {0, 0}, CsaPiece::Hi}, {CsaColor::Black, {0, 0}, CsaPiece::Al}},
       Hand{18, 4, 4, 4, 4, 2, 1},
       Hand{0, 0, 0, 0, 0, 0, 1}},
      {"both sides say AL",
       {{CsaColor::White, {0, 0}, CsaPiece::Al}, {CsaColor::Black, {0, 0}, CsaPiece::Al}},
       Hand{},
       kFullSet},
      {"more than the full set never goes below zero",
       {{CsaColor::Black, {0, 0}, CsaPiece::Hi},
        {CsaColor::Black, {0, 0}, CsaPiece::Hi},
        {CsaColor::Black, {0, 0}, CsaPiece::Hi},
        {CsaColor::White, {0, 0}, CsaPiece::Al}},
       Hand{0, 0, 0, 0, 0, 0, 3},
       Hand{18, 4, 4, 4, 4, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsaPosition position;
    // No counted piece is on the board, so the expected hands follow from `added` alone.
    position.rows = kings_only();
    position.added = c.added;
    Initial initial = csa_position_to_initial(position);
    // Index 0 is Black and 1 is White. In the last case 2 - 3 rooks is held at 0 for White, while
    // Black keeps the three that were listed.
    EXPECT_EQ(initial.data->hands[0], c.black);
    EXPECT_EQ(initial.data->hands[1], c.white);
  }
}

TEST(CsaPositionToInitial, BoardPiecesCountAgainstTheRemainingOnes) {
  CsaPosition position;
  position.rows = kings_only();
  (*position.rows)[4][4] = CsaCell{CsaColor::Black, CsaPiece::Ry};  // a promoted rook is a rook
  (*position.rows)[4][5] = CsaCell{CsaColor::White, CsaPiece::To};
  (*position.rows)[4][6] = CsaCell{CsaColor::White, CsaPiece::Al};  // a colour without a piece: empty
  position.added = {{CsaColor::White, {0, 0}, CsaPiece::Al}};
  position.side_to_move = CsaColor::White;
  Initial initial = csa_position_to_initial(position);
  const StateFormat& state = *initial.data;
  EXPECT_EQ(state.color, JkfColor::White);
  EXPECT_EQ(state.board[4][4], (Piece{JkfColor::Black, Kind::Ry}));
  EXPECT_EQ(state.board[2][4], (Piece{JkfColor::White, std::nullopt}));
  // Promoted pieces count as their unpromoted kind: 18 - 1 pawns for the To and 2 - 1 rooks for
  // the Ry. The cell with `AL` on it uses up nothing.
  EXPECT_EQ(state.hands[1], (Hand{17, 4, 4, 4, 4, 2, 1}));
}

// Placing a piece on a square replaces the starting array, so the king on {5, 9} survives although
// `removed` names it. Square {0, 0} means the hand, which gets one gold and nothing else.
TEST(CsaPositionToInitial, BoardPiecesWithoutRows) {
  CsaPosition position;
  position.added = {{CsaColor::Black, {5, 9}, CsaPiece::Ou},
                    {CsaColor::White, {5, 1}, CsaPiece::Ou},
                    {CsaColor::Black, {0, 0}, CsaPiece::Ki}};
  position.removed = {{{5, 9}, CsaPiece::Ou}};  // not used when pieces are placed
  Initial initial = csa_position_to_initial(position);
  const StateFormat& state = *initial.data;
  EXPECT_EQ(state.board[4][8], (Piece{JkfColor::Black, Kind::Ou}));
  EXPECT_EQ(state.board[4][0], (Piece{JkfColor::White, Kind::Ou}));
  EXPECT_EQ(state.board[4][4], Piece{});
  EXPECT_EQ(state.hands[0], (Hand{0, 0, 0, 0, 1, 0, 0}));
}

}  // namespace csa_to_jkf_test
}  // namespace
}  // namespace kifu_convert
