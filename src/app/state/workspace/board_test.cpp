/*
 * Checks that the board follows a rules position while each physical piece keeps its id. Boards
 * are built from SFEN texts through a rules position; in the move tests the move is made on the
 * position first, and its last history record is then handed to the board. Refusals are tested in
 * tables that compare the whole board with a copy taken before the call. The rest covers free
 * placement, rotation, the SFEN output, and the error texts and JSON forms, whose exact spelling
 * and key order are fixed here.
 */
#include "src/app/state/workspace/board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/rules.hpp"

namespace tavum::app::state::workspace {
namespace {
namespace board_test {

using shogi::rules::Move;
using tavum::shogi::BoxSquare;
using tavum::shogi::HandSquare;

// The text must name a valid square, as the result is dereferenced unchecked. The index is (file -
// 1) * 9 + rank, with rank a as 0, so "5e" is 4 * 9 + 4 = 40, the number seen in the error texts
// below.
Square sq(const char* text) {
  return *Square::from_sfen(text);
}

// As with sq, the text has to parse; a failed parse is not reported as a test failure.
shogi::rules::Position board_position_of(const char* sfen) {
  return *shogi::rules::Position::from_sfen(sfen);
}

// The square must be occupied, because the optional cell is dereferenced without a check.
std::uint32_t id_at(const Board& board, const char* square) {
  return board.cell(sq(square))->id.value;
}

// Ids count up over occupied cells only, file 1 first and rank a to i within a file. File 1 holds
// four pieces (1a, 1c, 1g, 1i) and takes 0 to 3; file 2 goes on with 2a = 4, 2b = 5, the pawns on
// 2c and 2g = 6 and 7, then 2h = 8 and 2i = 9.
TEST(BoardBuild, EvenGameNumbersCellsByFileThenRank) {
  const Board board = Board::from_position(board_position_of(tavum::shogi::hirate_sfen().data()));
  EXPECT_EQ(id_at(board, "1a"), 0u);
  EXPECT_EQ(id_at(board, "1c"), 1u);
  EXPECT_EQ(id_at(board, "1g"), 2u);
  EXPECT_EQ(id_at(board, "1i"), 3u);
  EXPECT_EQ(id_at(board, "2a"), 4u);
  EXPECT_EQ(id_at(board, "2b"), 5u);
  EXPECT_EQ(id_at(board, "2h"), 8u);
  EXPECT_EQ(id_at(board, "2i"), 9u);
  EXPECT_EQ(board.cell(sq("2b"))->piece, (Piece{PieceType::Bishop, Color::White}));
  EXPECT_TRUE(board.black_hand.empty());
  EXPECT_TRUE(board.white_hand.empty());
  // All 40 pieces are in play, so nothing is lacking from the full set.
  EXPECT_TRUE(board.piece_box.empty());
  EXPECT_FALSE(board.animation_cache || board.selected_square || board.promotion_dialog);
}

// With no cells or hands to number, the box gets ids from 0, so id and list index coincide. Kinds
// run from pawn to king in counts of 18, 4, 4, 4, 4, 2, 2 and 2, which add up to 40, and boxed
// pieces are stored as Black.
TEST(BoardBuild, EmptyBoardPutsTheFullSetInTheBox) {
  const Board board = Board::from_position(board_position_of("9/9/9/9/9/9/9/9/9 b - 1"));
  // Stops the test on a wrong size, since the loop below indexes up to 39.
  ASSERT_EQ(board.piece_box.size(), 40u);
  const struct {
    std::size_t first;
    std::size_t last;
    PieceType kind;
  } ranges[] = {{0, 17, PieceType::Pawn},    {18, 21, PieceType::Lance}, {22, 25, PieceType::Knight},
                {26, 29, PieceType::Silver}, {30, 33, PieceType::Gold},  {34, 35, PieceType::Bishop},
                {36, 37, PieceType::Rook},   {38, 39, PieceType::King}};
  for (const auto& range : ranges) {
    for (std::size_t i = range.first; i <= range.last; ++i) {
      EXPECT_EQ(board.piece_box[i].id.value, i);
      EXPECT_EQ(board.piece_box[i].piece, (Piece{range.kind, Color::Black}));
    }
  }
}

TEST(BoardBuild, HandPiecesFollowCellsAndTheBoxNeverGoesNegative) {
  // 15 pawns on the board, Black holds 2 and White 1: 18 in play, none left for the box.
  const Board board = Board::from_position(board_position_of("4k4/9/ppppppp2/9/9/9/PPPPPPPP1/9/4K4 b 2Pp 1"));
  EXPECT_EQ(std::count_if(board.piece_box.begin(), board.piece_box.end(),
                          [](const PieceWithId& p) { return p.piece.piece_type == PieceType::Pawn; }),
            0);
  // Ids continue from the cells into Black's hand and then White's. The board has 7 + 8 pawns and
  // 2 kings, so 17 is the first free id.
  ASSERT_EQ(board.black_hand.size(), 2u);
  ASSERT_EQ(board.white_hand.size(), 1u);
  EXPECT_EQ(board.black_hand[0].id.value, 17u);  // 17 pieces on the board: ids 0-16
  EXPECT_EQ(board.black_hand[1].id.value, 18u);
  EXPECT_EQ(board.white_hand[0].id.value, 19u);

  // Three kings: none in the box.
  const Board kings = Board::from_position(board_position_of("k3k4/9/9/9/9/9/9/9/4K4 b - 1"));
  // The full set has two kings, so the count to add would be 2 - 3; it has to stop at zero rather
  // than go negative or wrap round.
  EXPECT_EQ(std::count_if(kings.piece_box.begin(), kings.piece_box.end(),
                          [](const PieceWithId& p) { return p.piece.piece_type == PieceType::King; }),
            0);
}

// Numbering down file 5 gives the king on 5a id 0, the dragon on 5e id 1, the rook on 5h id 2 and
// the king on 5i id 3. After the capture, id 2 stands on 5e and id 1 lies in Black's hand.
TEST(BoardMoves, CaptureKeepsIdsAndTakeBackRestoresThem) {
  auto position = board_position_of("4k4/9/9/9/4+r4/9/9/4R4/4K4 b - 1");
  Board board = Board::from_position(position);
  const Board before = board;
  const std::uint32_t rook = id_at(board, "5h");
  const std::uint32_t dragon = id_at(board, "5e");
  ASSERT_TRUE(position.make_move(Move::normal(sq("5h"), sq("5e"), false)));
  // The board reads the record of a finished move, so the position has to move first.
  ASSERT_TRUE(board.apply_move_record(position.move_history().back()));
  EXPECT_EQ(id_at(board, "5e"), rook);
  ASSERT_EQ(board.black_hand.size(), 1u);
  EXPECT_EQ(board.black_hand[0].id.value, dragon);
  EXPECT_EQ(board.black_hand[0].piece, (Piece{PieceType::Rook, Color::Black}));  // a dragon becomes a rook
  ASSERT_TRUE(board.animation_cache);
  EXPECT_EQ(board.animation_cache->piece_id.value, rook);
  // The cache keeps the cells from before the move, with the rook still on 5h, so the interface
  // has a starting point for the animation.
  EXPECT_EQ(board.animation_cache->pieces_on_board, before.pieces_on_board);

  // Only the board is taken back here; the position keeps its move, as the record is all that the
  // call needs.
  const auto record = position.move_history().back();
  ASSERT_TRUE(board.revert_move_record(record));
  EXPECT_EQ(board.pieces_on_board, before.pieces_on_board);
  EXPECT_EQ(board.black_hand, before.black_hand);
  // The hand holds a plain black rook, so the take-back has to restore both the colour and the
  // promotion that the capture removed.
  EXPECT_EQ(board.cell(sq("5e"))->piece, (Piece{PieceType::ProRook, Color::White}));  // comes back promoted
}

// The board does not remember which hand piece came from which capture. The pawn in hand has id 4
// and the one on 5e id 1; the capture makes the hand 4, 1, and the take-back puts 4 on 5e and
// leaves 1 in hand. Pieces and counts are restored, but the two ids have changed places.
TEST(BoardMoves, TakingBackACaptureUsesTheEarliestHandPieceOfThatKind) {
  auto position = board_position_of("4k4/9/9/9/4p4/9/9/4R4/4K4 b P 1");
  Board board = Board::from_position(position);
  const std::uint32_t earlier = board.black_hand[0].id.value;
  const std::uint32_t captured = id_at(board, "5e");
  ASSERT_TRUE(position.make_move(Move::normal(sq("5h"), sq("5e"), false)));
  const auto record = position.move_history().back();
  ASSERT_TRUE(board.apply_move_record(record));
  ASSERT_TRUE(board.revert_move_record(record));
  EXPECT_EQ(id_at(board, "5e"), earlier);
  ASSERT_EQ(board.black_hand.size(), 1u);
  EXPECT_EQ(board.black_hand[0].id.value, captured);
}

// The hand starts as ids 2 and 3, after the two kings. The drop takes 2 from the front and the
// take-back adds it at the end, giving 3, 2, so the order of the hand is not restored.
TEST(BoardMoves, DropTakesTheFirstHandPieceAndItsTakeBackAppendsIt) {
  auto position = board_position_of("4k4/9/9/9/9/9/9/9/4K4 b 2P 1");
  Board board = Board::from_position(position);
  const std::uint32_t first = board.black_hand[0].id.value;
  ASSERT_TRUE(position.make_move(Move::drop(sq("5e"), PieceType::Pawn)));
  const auto record = position.move_history().back();
  ASSERT_TRUE(board.apply_move_record(record));
  EXPECT_EQ(id_at(board, "5e"), first);
  ASSERT_TRUE(board.revert_move_record(record));
  ASSERT_EQ(board.black_hand.size(), 2u);
  EXPECT_EQ(board.black_hand[1].id.value, first);
  EXPECT_EQ(board.animation_cache->piece_id.value, first);
}

// Each record is wrong for the even-game start position, where Black's golds stand on 4i and 6i,
// the king on 5i, and both hands are empty.
TEST(BoardMoves, RefusedRecordsLeaveTheBoardAsItWas) {
  using R = shogi::rules::MoveRecord;
  const Piece black_gold{PieceType::Gold, Color::Black};
  const Piece black_pawn{PieceType::Pawn, Color::Black};
  // Some records break two rules, and the expected text fixes which check comes first. The
  // same-square record names a gold although 5i holds the king, yet the square is reported, not
  // the mismatch. The drop onto 5i also lacks a pawn in hand, yet the occupied square is reported.
  const struct {
    const char* name;
    R record;
    // Chooses the call under test: true takes the record back, false applies it.
    bool revert;
    std::string expected;
  } cases[] = {
      {"same square", R(R::Normal{sq("5i"), sq("5i"), black_gold, std::nullopt, false}), false,
       "SameSquareMove { square: Square { inner: 44 } }"},
      {"empty source", R(R::Normal{sq("5e"), sq("5d"), black_pawn, std::nullopt, false}), false,
       "SourceSquareEmpty { square: Square { inner: 40 } }"},
      {"gold cannot promote", R(R::Normal{sq("6i"), sq("6h"), black_gold, std::nullopt, true}), false,
       "CannotPromote { piece_type: Gold }"},
      {"placed differs", R(R::Normal{sq("6i"), sq("6h"), black_pawn, std::nullopt, false}), false,
       "PieceMismatch { square: Square { inner: 53 } }"},
      {"drop without a hand piece", R(R::Drop{sq("5e"), black_pawn}), false,
       "InsufficientHandPieces { color: Black, piece_type: Pawn, required: 1, available: 0 }"},
      {"drop onto a piece", R(R::Drop{sq("5i"), black_pawn}), false,
       "DestinationOccupied { square: Square { inner: 44 } }"},
      {"take back onto an occupied source", R(R::Normal{sq("4i"), sq("6i"), black_gold, std::nullopt, false}),
       true, "SourceSquareOccupied { square: Square { inner: 35 } }"},
      {"take back of an empty square", R(R::Normal{sq("5f"), sq("5e"), black_pawn, std::nullopt, false}),
       true, "PieceNotFound { square: Square { inner: 40 } }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board = Board::from_position(board_position_of(tavum::shogi::hirate_sfen().data()));
    // A made-up cache is planted so that the comparison below also catches a refused call that
    // clears or replaces it.
    board.animation_cache = AnimationCache{PieceId{7}, {}, {}, {}, {}};
    const Board before = board;
    auto result = c.revert ? board.revert_move_record(c.record) : board.apply_move_record(c.record);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().debug(), c.expected);
    // Compares cells, hands, box, selection, dialog and cache at once, so a check that ran after a
    // first change would show up here.
    EXPECT_EQ(board, before);
  }
}

TEST(BoardFreeMove, Cases) {
  // Black holds all four golds, so neither White's hand nor the box has one, which the two
  // refusals for a missing kind rely on. The box does hold a king, so refusing to move it to a
  // hand comes from the king rule and not from a missing piece.
  const char* start = "9/9/9/9/4+p4/9/9/9/4K4 b 4G 1";  // the white king lies in the box
  const struct {
    const char* name;
    ExtendedSquare from;
    PlacementTarget to;
    std::optional<std::string> error;
    // Gets the board before and after the call; rows that expect an error leave it empty.
    std::function<void(const Board&, const Board&)> check;
  } cases[] = {
      {"king to hand", sq("5i"), ToHand{Color::Black}, "KingCannotBeHeld", nullptr},
      {"box king to hand", BoxSquare{BasicPieceType::King}, ToHand{Color::White}, "KingCannotBeHeld",
       nullptr},
      {"empty source", sq("1a"), ToBox{}, "SourceSquareEmpty { square: Square { inner: 0 } }", nullptr},
      {"hand without the kind", HandSquare{Color::White, HandPieceType::Gold}, ToBox{},
       "InsufficientHandPieces { color: White, piece_type: Gold, required: 1, available: 0 }", nullptr},
      {"box without the kind", BoxSquare{BasicPieceType::Gold}, ToBox{},
       "InsufficientBoxPieces { piece_type: Gold, required: 1, available: 0 }", nullptr},
      {"occupant goes to the box as a black basic piece", sq("5i"), ToSquare{sq("5e"), Color::Black, false},
       std::nullopt,
       [](const Board& before, const Board& after) {
         // Unlike a capture by a move, free placement sends the occupant to the box instead of a
         // hand. The white promoted pawn is added at the end with its id kept, but loses its
         // colour and promotion.
         EXPECT_EQ(after.piece_box.back().id, before.cell(sq("5e"))->id);
         EXPECT_EQ(after.piece_box.back().piece, (Piece{PieceType::Pawn, Color::Black}));
         EXPECT_EQ(after.cell(sq("5e"))->id, before.cell(sq("5i"))->id);
         // The cache names the piece that was moved, not the one it pushed out.
         EXPECT_EQ(after.animation_cache->piece_id, before.cell(sq("5i"))->id);
       }},
      {"king into the box is stored black", sq("5i"), ToBox{}, std::nullopt,
       [](const Board&, const Board& after) {
         EXPECT_EQ(after.piece_box.back().piece, (Piece{PieceType::King, Color::Black}));
       }},
      {"gold stays gold when promoted", HandSquare{Color::Black, HandPieceType::Gold},
       ToSquare{sq("1a"), Color::White, true}, std::nullopt,
       [](const Board&, const Board& after) {
         // Gold has no promoted form, so the promotion flag is ignored here, while a move record
         // that promotes a gold is refused with CannotPromote.
         EXPECT_EQ(after.cell(sq("1a"))->piece, (Piece{PieceType::Gold, Color::White}));
       }},
      {"same square re-colours and unpromotes", sq("5e"), ToSquare{sq("5e"), Color::Black, false},
       std::nullopt,
       [](const Board& before, const Board& after) {
         EXPECT_EQ(after.cell(sq("5e"))->piece, (Piece{PieceType::Pawn, Color::Black}));
         // Source and target are the same square, so the piece must not be treated as an occupant
         // and sent to the box.
         EXPECT_EQ(after.piece_box, before.piece_box);
       }},
      {"promoted piece to hand unpromotes", sq("5e"), ToHand{Color::Black}, std::nullopt,
       [](const Board&, const Board& after) {
         // A hand piece takes the colour of the hand it enters and its unpromoted kind, so White's
         // promoted pawn becomes a black pawn.
         EXPECT_EQ(after.black_hand.back().piece, (Piece{PieceType::Pawn, Color::Black}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a new board, so no row depends on the ones before it.
    Board board = Board::from_position(board_position_of(start));
    const Board before = board;
    auto result = board.free_move(c.from, c.to);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().debug(), *c.error);
      EXPECT_EQ(board, before);
    } else {
      ASSERT_TRUE(result) << result.error().debug();
      if (c.check) c.check(before, board);
    }
  }
}

// A piece that can promote passes through four states: promoted, then unpromoted in the other
// colour, promoted again, and back to the start. The loop turns the same square each time, so the
// order of the array matters.
TEST(BoardFreeMove, RotationCyclesKeepTheId) {
  Board board = Board::from_position(board_position_of("4k4/9/9/9/4P4/9/9/9/4K4 b - 1"));
  const PieceId id = board.cell(sq("5e"))->id;
  const Piece cycle[] = {{PieceType::ProPawn, Color::Black},
                         {PieceType::Pawn, Color::White},
                         {PieceType::ProPawn, Color::White},
                         {PieceType::Pawn, Color::Black}};
  for (const Piece& expected : cycle) {
    ASSERT_TRUE(board.rotate_piece(sq("5e")));
    EXPECT_EQ(board.cell(sq("5e"))->piece, expected);
    EXPECT_EQ(board.cell(sq("5e"))->id, id);
  }
  ASSERT_TRUE(board.rotate_piece(sq("5i")));
  // A king cannot promote, so a turn changes only its colour.
  EXPECT_EQ(board.cell(sq("5i"))->piece, (Piece{PieceType::King, Color::White}));
  // Rotation happens in place and leaves no cache, unlike moves and free placements.
  EXPECT_FALSE(board.animation_cache);
  EXPECT_EQ(board.rotate_piece(sq("1a")).error().debug(),
            "SourceSquareEmpty { square: Square { inner: 0 } }");
}

// Turn and move number are passed in because the board stores neither.
TEST(BoardSfen, Texts) {
  EXPECT_EQ(
      sfen_from_board(Board::from_position(board_position_of(tavum::shogi::hirate_sfen().data())), Color::Black, 1),
      tavum::shogi::hirate_sfen());
  const Board hands = Board::from_position(board_position_of("4k4/9/9/9/4P4/9/9/9/4K4 w R2Pb 7"));
  // Hands are written in a fixed order whatever the input order was: R2Pb comes out as 2PRb, Black
  // before White and pawn before rook. A single piece gets no count.
  EXPECT_EQ(sfen_from_board(hands, Color::White, 7), "4k4/9/9/9/4P4/9/9/9/4K4 w 2PRb 7");
  // Index 4 is the fifth rank, e, because the list starts with rank 1.
  EXPECT_EQ(hands.sfen_ranks()[4], "4P4");
  const Board pawns = Board::from_position(board_position_of("9/9/9/9/9/9/9/9/9 b 18P 1"));
  EXPECT_EQ(sfen_from_board(pawns, Color::Black, 1), "9/9/9/9/9/9/9/9/9 b 18P 1");
  // The box holds all 40 pieces here, yet the hand part is "-", since boxed pieces are not
  // written.
  EXPECT_EQ(sfen_from_board(Board::from_position(board_position_of("9/9/9/9/9/9/9/9/9 b - 1")), Color::Black, 1),
            "9/9/9/9/9/9/9/9/9 b - 1");
}

// The wording of message is for the user, while debug gives the structural form; squares, colours
// and kinds keep their debug names inside the Japanese text.
TEST(BoardError, TextsAndJson) {
  EXPECT_EQ(BoardError(BoardError::SourceSquareEmpty{Square{40}}).message(),
            "移動元のマス Square { inner: 40 } に駒がありません");
  EXPECT_EQ(BoardError(BoardError::InsufficientHandPieces{Color::Black, HandPieceType::Pawn, 1, 0}).message(),
            "Blackの持ち駒 Pawn が不足しています（必要: 1, 利用可能: 0）");
  EXPECT_EQ(BoardError(BoardError::CannotCaptureSameColor{Color::White, Piece{PieceType::Gold, Color::White}})
                .message(),
            "自分の駒（White）で自分の駒（Piece { piece_type: Gold, color: White }）を取ることはできません");
  EXPECT_EQ(BoardError(BoardError::SfenConversion{shogi::rules::SfenError::IllegalBoardState}).debug(),
            "SfenConversion(IllegalBoardState)");

  // The JSON form depends on the kind of error: one with named fields becomes an object under its
  // name, one without fields a bare string, and one wrapping a single value puts that value
  // directly under its name.
  EXPECT_EQ(to_json(BoardError(BoardError::SameSquareMove{Square{40}})),
            R"({"SameSquareMove":{"square":{"inner":40}}})");
  EXPECT_EQ(to_json(BoardError(BoardError::InsufficientHandPieces{Color::Black, HandPieceType::Pawn, 1, 0})),
            R"({"InsufficientHandPieces":{"color":"Black","piece_type":"Pawn","required":1,"available":0}})");
  EXPECT_EQ(
      to_json(
          BoardError(BoardError::CannotCaptureSameColor{Color::White, Piece{PieceType::Gold, Color::White}})),
      R"({"CannotCaptureSameColor":{"moving_color":"White","captured_piece":{"piece_type":"Gold","color":"White"}}})");
  EXPECT_EQ(to_json(BoardError(BoardError::KingCannotBeHeld{})), R"("KingCannotBeHeld")");
  EXPECT_EQ(to_json(BoardError(BoardError::SfenConversion{shogi::rules::SfenError::IllegalBoardState})),
            R"({"SfenConversion":"IllegalBoardState"})");
}

TEST(BoardJson, KeysAndForms) {
  // The white king on 1a gets id 0, the black king on 9i id 1 and the pawn in hand id 2.
  Board board = Board::from_position(board_position_of("8k/9/9/9/9/9/9/9/K8 b P 1"));
  board.selected_square = ExtendedSquare(HandSquare{Color::Black, HandPieceType::Pawn});
  const std::string text = to_json(board);
  // The first inner array is file 1, so the king on 1a is followed by null for the empty 1b.
  EXPECT_TRUE(text.starts_with(
      R"({"pieces_on_board":[[{"id":0,"piece":{"piece_type":"King","color":"White"}},null,)"))
      << text;
  EXPECT_NE(
      text.find(R"("black_hand":[{"id":2,"piece":{"piece_type":"Pawn","color":"Black"}}],"white_hand":[],)"),
      std::string::npos);
  // Unset optional fields are written as null, not left out. The closing brace in the text also
  // pins animation_cache as the last key.
  EXPECT_NE(
      text.find(
          R"("selected_square":{"Hand":["Black","Pawn"]},"promotion_dialog":null,"animation_cache":null})"),
      std::string::npos);
}

}  // namespace board_test
}  // namespace
}  // namespace tavum::app::state::workspace
