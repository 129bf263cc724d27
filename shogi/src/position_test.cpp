/*
 * Exercises a shogi position through its public calls: SFEN and USI text go in, moves are made and
 * unmade, and the results are compared with expected text, histories, bitboards and errors. Many
 * cases build their input with read and usi, which record a test failure and go on when the text
 * is bad. Fixed tables cover parsing, refusals and move legality. Two seeded random tests go
 * further: one walks legal games, undoing moves in last-in, first-out order and comparing with
 * copies taken beforehand, and the other checks in_check against a slower answer worked out
 * through attacks.
 */
#include "shogi/position.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <variant>

#include "shogi/perft.hpp"
#include "test_support.hpp"

namespace shogi {
namespace {
namespace position_test {

using test_support::EVEN_GAME;
using test_support::sq;

// ADD_FAILURE marks the running test as failed but lets it continue, which suits a function that
// returns a value, since the fatal ASSERT macros need a void return type. Bad text yields the
// default empty board, so later checks in the same test may fail as a consequence.
Position read(std::string_view sfen) {
  auto position = Position::from_sfen(sfen);
  if (!position) ADD_FAILURE() << sfen << ": " << message(position.error());
  return position ? *position : Position();
}

// Checks syntax only, since no position is involved. A row can therefore hold a move such as 9i9i,
// which reads well and which make_move must then refuse. Unreadable text fails the test and yields
// a default Move.
Move usi(const char* text) {
  const auto move = Move::from_usi(text);
  if (!move) ADD_FAILURE() << "not a move: " << text;
  return move.value_or(Move());
}

TEST(PositionFromSfen, EvenGameStart) {
  const Position position = read(EVEN_GAME);
  EXPECT_EQ(position.occupied().count(), 40);
  EXPECT_EQ(position.color_bb(Color::Black).count(), 20);
  for (Color color : ALL_COLORS) {
    for (PieceType kind : HAND_PIECE_TYPES)
      EXPECT_EQ(position.hand_count(color, kind), 0);
  }
  EXPECT_EQ(position.ply(), 1);
  EXPECT_EQ(position.side_to_move(), Color::Black);
  // The starting position is itself the first entry, so this history is one longer than the move
  // history.
  ASSERT_EQ(position.sfen_history().size(), 1u);
  // The stored text stops after the hands. Without the move number, the same arrangement reached
  // at another ply gives the same text. The second value is the check count, 0 because nobody is
  // in check here.
  EXPECT_EQ(position.sfen_history()[0],
            (SfenHistoryEntry{"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -", 0}));
  EXPECT_TRUE(position.move_history().empty());
  EXPECT_EQ(position.to_sfen(), EVEN_GAME);
  // With no moves played, the USI form is the plain SFEN, with no moves keyword at the end.
  EXPECT_EQ(position.to_usi_position(), EVEN_GAME);
  EXPECT_EQ(position.piece_at(sq("5i")), (Piece{PieceType::King, Color::Black}));
  EXPECT_EQ(position.piece_at(sq("2b")), (Piece{PieceType::Bishop, Color::White}));
  EXPECT_EQ(position.piece_at(sq("5e")), std::nullopt);
  EXPECT_EQ(position.king_square(Color::White), sq("5a"));
}

TEST(PositionFromSfen, ReadsAndWritesBack) {
  struct Case {
    // Spaces, tabs and newlines all separate fields. Words after the move number are skipped here
    // because neither "extra" nor "move" is the keyword "moves". The number may have a plus sign
    // and is accepted at both ends of its range, 0 and 65535.
    const char* sfen;
    const char* written;
  };
  // Missing ranks and short ranks are filled with empty squares. Digits add up, so 45 is 4 + 5 = 9
  // squares and a 0 adds none. In a hand, 0P counts as one pawn and kings are dropped. Hands are
  // written in the order R, B, G, S, N, L, P with Black's first, so 2PRGb becomes RG2Pb. The
  // limits hold for each side alone, which is why 18Pp passes with 19 pawns in all.
  const Case cases[] = {
      {"lnsgkgsnl/9/9 b - 1", "lnsgkgsnl/9/9/9/9/9/9/9/9 b - 1"},
      {"4k/9/9/9/9/9/9/9/4K w - 12", "4k4/9/9/9/9/9/9/9/4K4 w - 12"},
      {"9/9/9/9/9/9/9/9/9 b - +5", "9/9/9/9/9/9/9/9/9 b - 5"},
      {"9/9/9/9/9/9/9/9/9 b - 0", "9/9/9/9/9/9/9/9/9 b - 0"},
      {"9/9/9/9/9/9/9/9/9 b - 65535", "9/9/9/9/9/9/9/9/9 b - 65535"},
      {"45/18/0000009/9/9/9/9/9/9 b - 1", "9/9/9/9/9/9/9/9/9 b - 1"},
      {"+p+l+n+s+b+rgk1/9/9/9/9/9/9/9/+P+L+N+S+B+RGK1 b - 1",
       "+p+l+n+s+b+rgk1/9/9/9/9/9/9/9/+P+L+N+S+B+RGK1 b - 1"},
      {"9/9/9/9/9/9/9/9/9 b 2P3p 1", "9/9/9/9/9/9/9/9/9 b 2P3p 1"},
      {"9/9/9/9/9/9/9/9/9 b 0P 1", "9/9/9/9/9/9/9/9/9 b P 1"},
      {"9/9/9/9/9/9/9/9/9 b 18Pp 1", "9/9/9/9/9/9/9/9/9 b 18Pp 1"},
      {"9/9/9/9/9/9/9/9/9 b 2R2B4G4S4N4L18P2r2b4g4s4n4l18p 1",
       "9/9/9/9/9/9/9/9/9 b 2R2B4G4S4N4L18P2r2b4g4s4n4l18p 1"},
      {"9/9/9/9/9/9/9/9/9 b KkP 1", "9/9/9/9/9/9/9/9/9 b P 1"},
      {"9/9/9/9/9/9/9/9/9 b 2PRGb 1", "9/9/9/9/9/9/9/9/9 b RG2Pb 1"},
      {"9/9/9/9/9/9/9/9/9 b 18P2L4n 1", "9/9/9/9/9/9/9/9/9 b 2L18P4n 1"},
      {"  9/9/9/9/9/9/9/9/9\tw\n-   7  ", "9/9/9/9/9/9/9/9/9 w - 7"},
      {"9/9/9/9/9/9/9/9/9 b - 1 extra words", "9/9/9/9/9/9/9/9/9 b - 1"},
      {"9/9/9/9/9/9/9/9/9 b - 1 move 7g7f", "9/9/9/9/9/9/9/9/9 b - 1"},
  };
  for (const Case& c : cases) {
    const auto position = Position::from_sfen(c.sfen);
    // The text streamed after the check is evaluated only if the check fails, so error() is read
    // only when there is an error to read.
    ASSERT_TRUE(position) << c.sfen << ": " << message(position.error());
    EXPECT_EQ(position->to_sfen(), c.written) << c.sfen;
  }
}

// The board is judged before absent fields are noticed: "startpos" is a single word too, yet it
// gives IllegalPieceType, while a good board standing alone gives MissingDataFields.
TEST(PositionFromSfen, RefusesWithTheKindOfFault) {
  struct Case {
    std::string sfen;
    SfenError error;
  };
  // Prefix for the hand cases: the board and side are valid, so the hand is what gets refused.
  const std::string empty_board = "9/9/9/9/9/9/9/9/9 b ";
  // Ten squares in a rank are too many (55 is 5 + 5), and a trailing slash opens a tenth rank even
  // with nothing in it. A hand may name a kind once per side, so PRp2P fails on its second black
  // pawn entry, and a number needs a letter after it. Large counts must not wrap: 256 cut to eight
  // bits would be 0, and 0P is accepted as one pawn. The move number 65536 is one past the largest
  // that fits.
  const Case cases[] = {
      {"", SfenError::MissingDataFields},
      {"   ", SfenError::MissingDataFields},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL", SfenError::MissingDataFields},
      {"9/9/9/9/9/9/9/9/9 b", SfenError::MissingDataFields},
      {"9/9/9/9/9/9/9/9/9 b -", SfenError::MissingDataFields},
      {"9/9/9/9/9/9/9/9/9/9 b - 1", SfenError::IllegalBoardState},
      {"9/9/9/9/9/9/9/9/9/ b - 1", SfenError::IllegalBoardState},
      {"55/9/9/9/9/9/9/9/9 b - 1", SfenError::IllegalBoardState},
      {"9k/9/9/9/9/9/9/9/9 b - 1", SfenError::IllegalBoardState},
      {"lnsgkgsnlp/9/9/9/9/9/9/9/9 b - 1", SfenError::IllegalBoardState},
      {"x b - 1", SfenError::IllegalPieceType},
      {"startpos", SfenError::IllegalPieceType},
      {"+k8/9/9/9/9/9/9/9/9 b - 1", SfenError::IllegalPieceType},
      {"+G8/9/9/9/9/9/9/9/9 b - 1", SfenError::IllegalPieceType},
      {"9/9/9/9/9/9/9/9/9 b x 1", SfenError::IllegalPieceType},
      {"9/9/9/9/9/9/9/9/9 b +P 1", SfenError::IllegalPieceType},
      {"9/9/9/9/9/9/9/9/9 b -P 1", SfenError::IllegalPieceType},
      {empty_board + "19P 1", SfenError::IllegalHandCount},
      {empty_board + "256P 1", SfenError::IllegalHandCount},
      {empty_board + std::string(1000, '9') + "P 1", SfenError::IllegalHandCount},
      {empty_board + "3R 1", SfenError::IllegalHandCount},
      {empty_board + "3b 1", SfenError::IllegalHandCount},
      {empty_board + "5G 1", SfenError::IllegalHandCount},
      {empty_board + "5s 1", SfenError::IllegalHandCount},
      {empty_board + "5N 1", SfenError::IllegalHandCount},
      {empty_board + "5L 1", SfenError::IllegalHandCount},
      {empty_board + "P2P 1", SfenError::IllegalHandCount},
      {empty_board + "PP 1", SfenError::IllegalHandCount},
      {empty_board + "PRp2P 1", SfenError::IllegalHandCount},
      {empty_board + std::string(300, 'P') + " 1", SfenError::IllegalHandCount},
      {empty_board + "2 1", SfenError::IllegalHandCount},
      {empty_board + "P2 1", SfenError::IllegalHandCount},
      {"9/9/9/9/9/9/9/9/9 B - 1", SfenError::IllegalSideToMove},
      {"9/9/9/9/9/9/9/9/9 black - 1", SfenError::IllegalSideToMove},
      {"9/9/9/9/9/9/9/9/9 - - 1", SfenError::IllegalSideToMove},
      {"9/9/9/9/9/9/9/9/9 b - -5", SfenError::IllegalMoveCount},
      {"9/9/9/9/9/9/9/9/9 b - 70000", SfenError::IllegalMoveCount},
      {"9/9/9/9/9/9/9/9/9 b - 65536", SfenError::IllegalMoveCount},
      {"9/9/9/9/9/9/9/9/9 b - +", SfenError::IllegalMoveCount},
      {"9/9/9/9/9/9/9/9/9 b - 1x", SfenError::IllegalMoveCount},
      {"9/9/9/9/9/9/9/9/9 b - ++1", SfenError::IllegalMoveCount},
      {"9/9/9/9/9/9/9/9/9 b - 0x10", SfenError::IllegalMoveCount},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 moves 7g7f xx",
       SfenError::IllegalMove},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 moves 7g7f 3c3d 7g7f+x",
       SfenError::IllegalMove},
  };
  for (const Case& c : cases) {
    const auto position = Position::from_sfen(c.sfen);
    // This check must be fatal: error() may only be read when no position was returned.
    ASSERT_FALSE(position) << c.sfen;
    EXPECT_EQ(position.error(), c.error) << c.sfen << " gave " << name(position.error());
  }
}

// A readable move that the position refuses only cuts the replay short, and the position reached
// so far is returned. Text that is no move at all makes from_sfen refuse the whole string with
// IllegalMove, as the table of refusals shows.
TEST(PositionFromSfen, PlaysTheMovesAfterTheKeyword) {
  const Position both = read(std::string(EVEN_GAME) + " moves 7g7f 3c3d");
  EXPECT_EQ(both.move_history().size(), 2u);
  EXPECT_EQ(both.sfen_history().size(), 3u);
  EXPECT_EQ(both.ply(), 3);
  EXPECT_EQ(both.to_usi_position(), std::string(EVEN_GAME) + " moves 7g7f 3c3d");

  // The replay ends silently at the first move the position refuses.
  const Position first = read(std::string(EVEN_GAME) + " moves 7g7f 7g7f 3c3d");
  // The second 7g7f finds 7g empty and White to move, so it is refused. The 3c3d after it would be
  // legal for White at that point but is never tried, which leaves one move in the history.
  EXPECT_EQ(first.move_history().size(), 1u);
  EXPECT_EQ(first.to_sfen(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2");
}

TEST(PositionFromSfen, HandCountsOnlyKindsThatCanBeHeld) {
  const Position position = read("9/9/9/9/9/9/9/9/9 b 2P3pRb 1");
  EXPECT_EQ(position.hand_count(Color::Black, PieceType::Pawn), 2);
  EXPECT_EQ(position.hand_count(Color::White, PieceType::Pawn), 3);
  EXPECT_EQ(position.hand_count(Color::Black, PieceType::Rook), 1);
  EXPECT_EQ(position.hand_count(Color::White, PieceType::Bishop), 1);
  // A king or a promoted kind can be asked about without an error; the answer is 0.
  EXPECT_EQ(position.hand_count(Color::Black, PieceType::King), 0);
  EXPECT_EQ(position.hand_count(Color::Black, PieceType::ProPawn), 0);
}

TEST(PositionFromSetup, LaysOutTheBoardAndHandsAsTheSfenWouldRead) {
  PositionSetup setup;
  setup.board[sq("5a").inner] = Piece{PieceType::King, Color::White};
  setup.board[sq("5i").inner] = Piece{PieceType::King, Color::Black};
  setup.board[sq("1a").inner] = Piece{PieceType::ProRook, Color::Black};
  setup.hands[0] = {1, 0, 0, 0, 0, 0, 18};  // a rook and every pawn
  // Slot 1 is the bishop and slot 5 the lance, so White's hand is written 2b4l. Index 0 of hands
  // is Black and index 1 is White.
  setup.hands[1] = {0, 2, 0, 0, 0, 4, 0};
  setup.side_to_move = Color::White;
  setup.move_number = 31;
  const auto position = Position::from_setup(setup);
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(position->to_sfen(), "4k3+R/9/9/9/9/9/9/9/4K4 w R18P2b4l 31");
  // Reading the written text and writing it again must change nothing, which ties from_setup to
  // the SFEN reader.
  EXPECT_EQ(position->to_sfen(), read(position->to_sfen()).to_sfen());
  EXPECT_EQ(position->to_usi_position(), "4k3+R/9/9/9/9/9/9/9/4K4 w R18P2b4l 31");
  EXPECT_TRUE(position->move_history().empty());

  // Each triple is side, slot and count, with a count one above what a side may hold: 19 pawns, 3
  // rooks, and 5 in slot 2. The first element fixes the tuple type and the braced ones after it
  // are converted to that type.
  for (const auto& [side, slot, count] : {std::tuple{0, 6, 19u}, {1, 0, 3u}, {0, 2, 5u}}) {
    PositionSetup over;
    // All else stays at its default, so the count is the only thing that can be refused. The casts
    // turn the int indexes into the unsigned type that the arrays take.
    over.hands[static_cast<std::size_t>(side)][static_cast<std::size_t>(slot)] = count;
    const auto refused = Position::from_setup(over);
    ASSERT_FALSE(refused.has_value()) << count;
    EXPECT_EQ(refused.error(), SfenError::IllegalHandCount);
  }
}

// One row of the legality table: a position, one move tried in it, and the outcome. The rows share
// a single loop, so the label is what identifies a failing row in the output.
struct LegalityCase {
  const char* what;
  const char* sfen;
  Move move;
  std::optional<MoveError> error;  // absent: the move is legal
};

// Wraps a bare kind for rules that need no explanation, such as Nifu. Moves that do not fit the
// position use MoveError::inconsistent, which also carries a text.
MoveError kind(MoveError::Kind k) {
  return MoveError{k};
}

// A dropped pawn is refused as mate only if the king has no reply. With a bishop on 5e, White's
// gold on 2b is pinned along the diagonal to 1a and cannot take on 1b, so that is mate. A gold on
// 1c pinned by a lance on 1e can take, because it stays on the file. A pawn dropped on 5b shuts
// the bishop on 7d out of 4a, so the king escapes there and the drop is legal.
TEST(PositionMakeMove, LegalityTable) {
  // Pawns and lances may not stop unpromoted on the last rank, nor knights on the last two,
  // counted from the mover's side. Promotion needs one end of the move in the zone, so 5c4d+ on
  // the way out is fine. The expected texts fix the order of tests: a king promoting outside the
  // zone gets the general message, and inside it the one about its type. So the zone is examined
  // before the kind.
  const LegalityCase cases[] = {
      // Two pawns on a file.
      {"nifu", "4k4/9/9/9/9/9/4P4/9/4K4 b P 1", usi("P*5e"), kind(MoveError::Kind::Nifu)},
      {"nifu for white", "4k4/4p4/9/9/9/9/9/9/4K4 w p 1", usi("P*5e"), kind(MoveError::Kind::Nifu)},
      {"a promoted pawn is no pawn", "4k4/9/9/9/9/9/4+P4/9/4K4 b P 1", usi("P*5e"), std::nullopt},
      {"the other side's pawn", "4k4/9/4p4/9/9/9/9/9/4K4 b P 1", usi("P*5e"), std::nullopt},
      // Drop-pawn mate.
      {"drop pawn mate", "7nk/9/8G/9/9/9/9/9/K8 b P 1", usi("P*1b"), kind(MoveError::Kind::Uchifuzume)},
      {"king escapes sideways", "7nk/9/9/9/8L/9/9/9/K8 b P 1", usi("P*1b"), std::nullopt},
      {"king takes the pawn", "7nk/9/9/9/9/9/9/9/K8 b P 1", usi("P*1b"), std::nullopt},
      {"pinned capturer off the king's file", "6G1k/7g1/7S1/9/4B4/9/9/9/K8 b P 1", usi("P*1b"),
       kind(MoveError::Kind::Uchifuzume)},
      {"capturer pinned along the king's file", "6G1k/9/7Sg/9/8L/9/9/9/K8 b P 1", usi("P*1b"), std::nullopt},
      {"unpinned capturer", "6G1k/7g1/7S1/9/9/9/9/9/K8 b P 1", usi("P*1b"), std::nullopt},
      {"white's drop pawn mate", "k8/9/9/9/9/9/g8/9/KN7 w p 1", usi("P*9h"),
       kind(MoveError::Kind::Uchifuzume)},
      {"pawn mate by moving is legal", "7nk/8P/8G/9/9/9/9/9/K8 b - 1", usi("1b1a+"), std::nullopt},
      {"dropped check by another kind is legal", "7nk/9/8G/9/9/9/9/9/K8 b L 1", usi("L*1b"), std::nullopt},
      {"the dropped pawn blocks a bishop from the escape", "3nk4/3p1p3/9/2B6/9/9/9/9/K8 b P 1", usi("P*5b"),
       std::nullopt},
      // Pieces that could never move again.
      {"pawn onto rank a", "4k4/P8/9/9/9/9/9/9/K8 b - 1", usi("9b9a"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"pawn onto rank a promoted", "4k4/P8/9/9/9/9/9/9/K8 b - 1", usi("9b9a+"), std::nullopt},
      {"lance onto rank a", "4k4/9/L8/9/9/9/9/9/K8 b - 1", usi("9c9a"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"lance onto rank b", "4k4/9/L8/9/9/9/9/9/K8 b - 1", usi("9c9b"), std::nullopt},
      {"knight onto rank b", "4k4/9/9/N8/9/9/9/9/K8 b - 1", usi("9d8b"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"knight onto rank c", "4k4/9/9/9/N8/9/9/9/K8 b - 1", usi("9e8c"), std::nullopt},
      {"white pawn onto rank i", "k8/9/9/9/9/9/9/8p/4K4 w - 1", usi("1h1i"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"white knight onto rank h", "k8/9/9/9/9/8n/9/9/4K4 w - 1", usi("1f2h"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"pawn dropped on rank a", "4k4/9/9/9/9/9/9/9/K8 b P 1", usi("P*1a"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"lance dropped on rank a", "4k4/9/9/9/9/9/9/9/K8 b L 1", usi("L*1a"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"knight dropped on rank b", "4k4/9/9/9/9/9/9/9/K8 b N 1", usi("N*1b"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"white knight dropped on rank h", "4k4/9/9/9/9/9/9/9/K8 w n 1", usi("N*1h"),
       kind(MoveError::Kind::NonMovablePiece)},
      {"gold dropped on rank a", "4k4/9/9/9/9/9/9/9/K8 b G 1", usi("G*1a"), std::nullopt},
      // Leaving one's own king attacked.
      {"pinned silver", "4r4/9/9/9/9/9/9/4S4/4K4 b - 1", usi("5h4g"), kind(MoveError::Kind::InCheck)},
      {"pinned silver along the pin", "4r4/9/9/9/9/9/9/4S4/4K4 b - 1", usi("5h5g"), std::nullopt},
      {"pinned by a bishop", "8b/9/9/9/9/9/2G6/9/K8 b - 1", usi("7g7f"), kind(MoveError::Kind::InCheck)},
      {"pinned by a lance", "k3l4/9/9/9/9/9/9/4G4/4K4 b - 1", usi("5h4h"), kind(MoveError::Kind::InCheck)},
      {"king walks into a rook's file", "k3r4/9/9/9/9/9/9/9/3K5 b - 1", usi("6i5i"),
       kind(MoveError::Kind::InCheck)},
      {"drop that leaves the check", "4r4/9/9/9/9/9/9/9/4K4 b G 1", usi("G*1a"),
       kind(MoveError::Kind::InCheck)},
      {"drop that blocks the check", "4r4/9/9/9/9/9/9/9/4K4 b G 1", usi("G*5e"), std::nullopt},
      {"capturing the checker", "9/9/9/9/9/9/9/4r4/4K4 b - 1", usi("5i5h"), std::nullopt},
      {"capturing a protected checker", "9/9/9/9/9/9/4r4/4r4/4K4 b - 1", usi("5i5h"),
       kind(MoveError::Kind::InCheck)},
      // Wrong promotions.
      {"gold promotes", "4k4/9/4G4/9/9/9/9/9/K8 b - 1", usi("5c5b+"),
       MoveError::inconsistent("This type of piece cannot promote")},
      {"king promotes", "4k4/9/9/9/9/9/9/9/K8 b - 1", usi("9i9h+"),
       MoveError::inconsistent("The piece cannot promote")},
      {"king promotes in the zone", "9/9/4K4/9/9/9/9/9/k8 b - 1", usi("5c5b+"),
       MoveError::inconsistent("This type of piece cannot promote")},
      {"promoted pawn promotes again", "4k4/9/4+P4/9/9/9/9/9/K8 b - 1", usi("5c5b+"),
       MoveError::inconsistent("This type of piece cannot promote")},
      {"outside the zone", "4k4/9/9/9/4P4/9/9/9/K8 b - 1", usi("5e5d+"),
       MoveError::inconsistent("The piece cannot promote")},
      {"into the zone", "4k4/9/9/4P4/9/9/9/9/K8 b - 1", usi("5d5c+"), std::nullopt},
      {"out of the zone", "4k4/9/4S4/9/9/9/9/9/K8 b - 1", usi("5c4d+"), std::nullopt},
      {"white outside its zone", "4k4/9/9/4p4/9/9/9/9/K8 w - 1", usi("5d5e+"),
       MoveError::inconsistent("The piece cannot promote")},
      {"white into its zone", "4k4/9/9/9/9/4p4/9/9/K8 w - 1", usi("5f5g+"), std::nullopt},
      // What does not fit the position.
      {"empty from", "4k4/9/9/9/9/9/9/9/K8 b - 1", usi("5e5d"), MoveError::inconsistent("No piece found")},
      {"the other side's piece", "4k4/9/9/9/9/9/9/9/K8 b - 1", usi("5a5b"),
       MoveError::inconsistent("The piece is not for the side to move")},
      {"no such step", "4k4/9/9/9/9/9/9/9/K8 b - 1", usi("9i9g"),
       MoveError::inconsistent("The piece cannot move to there")},
      {"onto its own piece", "4k4/9/9/9/9/9/9/P8/K8 b - 1", usi("9i9h"),
       MoveError::inconsistent("The piece cannot move to there")},
      {"jumping over a piece", "4k4/9/9/9/9/9/P8/9/L7K b - 1", usi("9i9f"),
       MoveError::inconsistent("The piece cannot move to there")},
      {"standing still", "4k4/9/9/9/9/9/9/9/K8 b - 1", usi("9i9i"),
       MoveError::inconsistent("The piece cannot move to there")},
      {"drop on a piece", "4k4/9/9/9/9/9/9/9/K8 b P 1", usi("P*5a"),
       MoveError::inconsistent("There is already a piece in `to`")},
      {"drop not in hand", "4k4/9/9/9/9/9/9/9/K8 b p 1", usi("P*5e"),
       MoveError::inconsistent("The piece is not in the hand")},
      {"king drop", "4k4/9/9/9/9/9/9/9/K8 b - 1", usi("K*5e"),
       MoveError::inconsistent("The piece is not in the hand")},
      {"promoted drop", "4k4/9/9/9/9/9/9/9/K8 b P 1", Move::drop(sq("5e"), PieceType::ProPawn),
       MoveError::inconsistent("The piece is not in the hand")},
      {"from beyond the board", "4k4/9/9/9/9/9/9/9/K8 b - 1", Move::normal(Square{81}, sq("5e"), false),
       MoveError::inconsistent("The square is not on the board")},
      {"to beyond the board", "4k4/9/9/9/9/9/9/9/K8 b - 1", Move::normal(sq("9i"), Square{255}, false),
       MoveError::inconsistent("The square is not on the board")},
      {"drop beyond the board", "4k4/9/9/9/9/9/9/9/K8 b P 1", Move::drop(Square{90}, PieceType::Pawn),
       MoveError::inconsistent("The square is not on the board")},
  };
  for (const LegalityCase& c : cases) {
    Position position = read(c.sfen);
    // A full copy, not a reference, because make_move below acts on the original.
    const Position before = position;
    const auto made = position.make_move(c.move);
    if (!c.error) {
      EXPECT_TRUE(made) << c.what << ": " << to_string(made.error());
      // The comparisons below are for refused moves only; a legal move has rightly changed the
      // position.
      continue;
    }
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error(), *c.error) << c.what << ": " << to_string(made.error());
    // A refused move leaves everything as it was.
    EXPECT_EQ(position.to_sfen(), before.to_sfen()) << c.what;
    // The SFEN shows only the current state, so the two histories are compared separately. A stray
    // entry pushed before the refusal would otherwise go unnoticed.
    EXPECT_EQ(position.sfen_history(), before.sfen_history()) << c.what;
    EXPECT_EQ(position.move_history(), before.move_history()) << c.what;
    EXPECT_EQ(position.occupied(), before.occupied()) << c.what;
  }
}

TEST(PositionMakeMove, CaptureGoesToTheHandUnpromotedAndComesBack) {
  Position position = read("4k4/9/4+r4/9/9/9/9/4R4/4K4 b - 1");
  ASSERT_TRUE(position.make_move(usi("5h5c")));
  // The captured piece was a promoted rook, but the hand counts a plain rook.
  EXPECT_EQ(position.hand_count(Color::Black, PieceType::Rook), 1);
  EXPECT_EQ(position.to_sfen(), "4k4/9/4R4/9/9/9/9/9/4K4 w R 2");
  ASSERT_EQ(position.move_history().size(), 1u);
  // The record keeps the captured piece in its promoted form. The hand holds only a plain rook, so
  // without the record unmake_move could not tell that a promoted one must return to 5c. The final
  // false says that the moving rook did not promote.
  EXPECT_EQ(position.move_history()[0],
            MoveRecord(MoveRecord::Normal{sq("5h"), sq("5c"), Piece{PieceType::Rook, Color::Black},
                                          Piece{PieceType::ProRook, Color::White}, false}));
  ASSERT_TRUE(position.unmake_move());
  EXPECT_EQ(position.to_sfen(), "4k4/9/4+r4/9/9/9/9/4R4/4K4 b - 1");
  EXPECT_EQ(position.hand_count(Color::Black, PieceType::Rook), 0);
}

TEST(PositionMakeMove, PromotionIsRecordedAndUndone) {
  Position position = read(std::string(EVEN_GAME) + " moves 7g7f 3c3d");
  ASSERT_TRUE(position.make_move(usi("8h2b+")));
  EXPECT_EQ(position.to_sfen(), "lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 4");
  const auto* record = position.move_history().back().as_normal();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->promoted);
  // The record holds the piece as it stands after the move, already promoted. The flag tells
  // undoing that the piece must go back to 8h as a plain bishop, which the SFEN after unmake_move
  // confirms.
  EXPECT_EQ(record->placed, (Piece{PieceType::ProBishop, Color::Black}));
  EXPECT_EQ(record->captured, (Piece{PieceType::Bishop, Color::White}));
  EXPECT_EQ(position.to_usi_position(), std::string(EVEN_GAME) + " moves 7g7f 3c3d 8h2b+");
  ASSERT_TRUE(position.unmake_move());
  EXPECT_EQ(position.to_sfen(), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3");
}

TEST(PositionMakeMove, CapturedKingGoesToNoHand) {
  Position position = read("9/9/9/9/4k4/4R4/9/9/4K4 b - 1");
  // Taking a king is not refused. The king joins no hand, so the hand field stays "-", yet undoing
  // the move must still bring it back to 5e.
  ASSERT_TRUE(position.make_move(usi("5f5e")));
  EXPECT_EQ(position.to_sfen(), "9/9/9/9/4R4/9/9/9/4K4 w - 2");
  ASSERT_TRUE(position.unmake_move());
  EXPECT_EQ(position.to_sfen(), "9/9/9/9/4k4/4R4/9/9/4K4 b - 1");
}

// Undoing with no move played counts as success and keeps the starting entry, so sfen_history
// never becomes empty by undoing.
TEST(PositionUnmakeMove, EmptyHistoryChangesNothing) {
  Position position = read(EVEN_GAME);
  EXPECT_TRUE(position.unmake_move());
  EXPECT_EQ(position.to_sfen(), EVEN_GAME);
  EXPECT_EQ(position.sfen_history().size(), 1u);
}

// Each side's run is counted on its own. White's king moves in between give 0 for their own
// entries but do not break Black's run, so the entries read 1, 0, 2, 0, 3: a checking move
// continues from the entry two places back.
TEST(PositionHistory, CheckCountGrowsWithChecksInARow) {
  Position position = read("4k4/9/9/9/8R/9/9/9/K8 b - 1");
  std::vector<std::uint16_t> counts;
  for (const char* move : {"1e1a", "5a5b", "1a1b", "5b5c", "1b1c"}) {
    ASSERT_TRUE(position.make_move(usi(move))) << move;
    counts.push_back(position.sfen_history().back().check_count);
  }
  EXPECT_EQ(counts, (std::vector<std::uint16_t>{1, 0, 2, 0, 3}));
  // A quiet move ends the run.
  ASSERT_TRUE(position.make_move(usi("5c4d")));
  ASSERT_TRUE(position.make_move(usi("9i9h")));
  EXPECT_EQ(position.sfen_history().back().check_count, 0);
}

// No move led here, so there is no earlier entry to continue from, and a check already on the
// board starts the count at 1.
TEST(PositionHistory, PositionReadInCheckCountsOneCheck) {
  const Position position = read("4k4/9/9/9/4R4/9/9/9/K8 w - 1");
  EXPECT_EQ(position.sfen_history().back().check_count, 1);
}

TEST(PositionInCheck, LooksAtTheLowestKingOnly) {
  // With no white king on the board there is nothing to attack, so the answer is false.
  EXPECT_FALSE(read("9/9/9/9/4R4/9/9/9/9 b - 1").in_check(Color::White));
  EXPECT_TRUE(read("4k4/9/9/9/4R4/9/9/9/K8 w - 1").in_check(Color::White));
  EXPECT_FALSE(read("4k4/9/9/9/4R4/9/9/9/K8 w - 1").in_check(Color::Black));
  // Kings on 9a (72) and 1a (0): the rook on file 9 attacks only the higher one.
  EXPECT_FALSE(read("k7k/9/9/9/R8/9/9/9/4K4 w - 1").in_check(Color::White));
  EXPECT_TRUE(read("k7k/9/9/9/8R/9/9/9/4K4 w - 1").in_check(Color::White));
  // A white knight jumps towards rank i, so from 6g it reaches 5i.
  EXPECT_TRUE(read("4k4/9/9/9/9/9/3n5/9/4K4 b - 1").in_check(Color::Black));
  // On 9i the promoted bishop shares a rank with the king on 5i, but sideways it steps one square
  // only and the king is four away.
  EXPECT_FALSE(read("4k4/9/9/9/9/9/9/9/+b3K4 b - 1").in_check(Color::Black));
  EXPECT_TRUE(read("4k4/9/9/9/9/9/9/3+b5/4K4 b - 1").in_check(Color::Black));
}

TEST(PositionAttacks, LeavesOutOwnPiecesAndKeepsTheFirstEnemy) {
  const Position position = read("4k4/9/4p4/9/4R1P2/9/9/9/4K4 b - 1");
  // Upwards the rook stops on the enemy pawn at 5c, which it may take, so 5b is out of reach.
  // Towards file 1 it stops on 4e, short of its own pawn on 3e, and downwards on 5h, short of its
  // own king.
  const Bitboard reach = position.attacks(sq("5e"), Color::Black, PieceType::Rook);
  EXPECT_TRUE(reach.contains(sq("5c")));
  EXPECT_FALSE(reach.contains(sq("5b")));
  EXPECT_TRUE(reach.contains(sq("4e")));
  EXPECT_FALSE(reach.contains(sq("3e")));
  EXPECT_FALSE(reach.contains(sq("5i")));
  EXPECT_TRUE(reach.contains(sq("5h")));
  EXPECT_TRUE((reach & position.color_bb(Color::Black)).is_empty());
  // The square's own occupant does not matter: a rook placed in thought on an empty square.
  EXPECT_TRUE(position.attacks(sq("1c"), Color::Black, PieceType::Rook).contains(sq("5c")));
}

TEST(PositionPieceAt, SquareBeyondTheBoardHoldsNothing) {
  const Position position = read(EVEN_GAME);
  // Squares are numbered from 0 to 80, so 81 is the first one past the board, and 255 is the
  // largest value an eight-bit index can hold.
  EXPECT_EQ(position.piece_at(Square{81}), std::nullopt);
  EXPECT_EQ(position.piece_at(Square{255}), std::nullopt);
}

TEST(PositionUsi, DefaultPositionWritesItsSfen) {
  const Position position;
  EXPECT_EQ(position.to_sfen(), "9/9/9/9/9/9/9/9/9 b - 1");
  EXPECT_EQ(position.to_usi_position(), "9/9/9/9/9/9/9/9/9 b - 1");
}

TEST(PositionUsi, KeepsTheStartMoveNumber) {
  Position position = read("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 10");
  ASSERT_TRUE(position.make_move(usi("3c3d")));
  ASSERT_TRUE(position.make_move(usi("7g7f")));
  EXPECT_EQ(position.ply(), 12);
  // The text begins from the starting position with its own number, 10, and not the current ply of
  // 12. Replaying the two moves brings the count to 12 again.
  EXPECT_EQ(position.to_usi_position(),
            "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 10 moves 3c3d 7g7f");
  // A drop is written with a capital letter for either side: P*5d is White's pawn, taken from the
  // lowercase p in the hand.
  const Position drops = read("4k4/9/9/9/9/9/9/9/4K4 b GPp 3 moves P*5e P*5d G*4h");
  EXPECT_EQ(drops.to_usi_position(), "4k4/9/9/9/9/9/9/9/4K4 b GPp 3 moves P*5e P*5d G*4h");
}

// The ply is a 16-bit number that stays at 65535 instead of wrapping to 0. A wrapped or larger
// number would break the round trip, since from_sfen refuses anything above 65535.
TEST(PositionPly, SaturatesAtTheLargestMoveNumber) {
  const std::string start = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 65534";
  Position position = read(start);
  ASSERT_TRUE(position.make_move(usi("7g7f")));
  EXPECT_EQ(position.ply(), 65535);
  ASSERT_TRUE(position.make_move(usi("3c3d")));
  EXPECT_EQ(position.ply(), 65535);
  ASSERT_TRUE(position.make_move(usi("2g2f")));
  EXPECT_EQ(position.ply(), 65535);
  EXPECT_EQ(position.to_sfen(), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL w - 65535");
  EXPECT_EQ(position.to_usi_position(), start + " moves 7g7f 3c3d 2g2f");
  // The written text reads back, and replaying the USI text gives the same position.
  EXPECT_EQ(read(position.to_sfen()).to_sfen(), position.to_sfen());
  EXPECT_EQ(read(position.to_usi_position()).to_sfen(), position.to_sfen());
  // Three moves were made but only the first changed the number. Counting down by one per undo
  // would end at 65532, so unmake_move has to arrive at 65534 some other way.
  ASSERT_TRUE(position.unmake_move());
  EXPECT_EQ(position.ply(), 65535);
  ASSERT_TRUE(position.unmake_move());
  EXPECT_EQ(position.ply(), 65535);
  ASSERT_TRUE(position.unmake_move());
  EXPECT_EQ(position.to_sfen(), start);
}

// The bitboards and the cells describe the same pieces.
void expect_consistent(const Position& position) {
  Bitboard colors;
  Bitboard kinds;
  // Goes through the cells one by one: a square is occupied exactly when its cell holds a piece,
  // and that piece must be in the bitboard of its colour and of its kind. A failed ASSERT ends
  // only this helper, but the failure still counts against the running test. The int{s} makes the
  // index print as a number and not as a character.
  for (std::uint8_t s = 0; s < Square::COUNT; ++s) {
    const Square square{s};
    const auto piece = position.piece_at(square);
    ASSERT_EQ(position.occupied().contains(square), piece.has_value()) << int{s};
    if (!piece) continue;
    ASSERT_TRUE(position.color_bb(piece->color).contains(square)) << int{s};
    ASSERT_TRUE(position.type_bb(piece->piece_type).contains(square)) << int{s};
  }
  // The loop above shows that no piece is missing from its bitboards. The unions show the reverse,
  // that no colour or kind bitboard has a square where the board is empty.
  for (Color color : ALL_COLORS)
    colors |= position.color_bb(color);
  for (PieceType kind : ALL_PIECE_TYPES)
    kinds |= position.type_bb(kind);
  ASSERT_EQ(colors, position.occupied());
  ASSERT_EQ(kinds, position.occupied());
  ASSERT_TRUE((position.color_bb(Color::Black) & position.color_bb(Color::White)).is_empty());
}

// At each ply, every legal move is made and undone before one is chosen at random and kept. This
// also checks that make_move accepts all that legal_moves lists.
TEST(PositionWalk, MakeThenUnmakeRestoresEverythingAlongRandomGames) {
  const char* starts[] = {
      EVEN_GAME,
      "4k4/9/9/9/9/9/9/9/4K4 b RBGSNLPrbgsnlp 1",
      "lnsgk2nl/1r4gs1/p1pppp1pp/1p4p2/7P1/2P6/PP1PPPP1P/1SG4R1/LN2KGSNL b Bb 13",
  };
  // The fixed seed makes a failure repeatable with the same standard library. Another library may
  // play other games, since the standard leaves open how uniform_int_distribution picks its
  // values.
  std::mt19937 random(424242);
  for (const char* start : starts) {
    for (int game = 0; game < 4; ++game) {
      Position position = read(start);
      std::size_t plies = 0;
      for (; plies < 160; ++plies) {
        const std::vector<Move> moves = legal_moves(position);
        // Besides ending the game when there is no legal move, this keeps moves.size() - 1 below
        // from wrapping round on an empty list.
        if (moves.empty()) break;
        const std::string sfen = position.to_sfen();
        // Declared with plain auto, so these are copies. References would follow the position and
        // the comparisons after unmake_move would prove nothing.
        const auto sfen_history = position.sfen_history();
        const auto move_history = position.move_history();
        for (const Move& move : moves) {
          ASSERT_TRUE(position.make_move(move)) << sfen << " " << move.to_usi();
          ASSERT_EQ(position.move_history().back().to_move(), move);
          ASSERT_TRUE(position.unmake_move());
          // Only the text is compared for each move. The longer comparison of both histories is
          // made once per ply, for the chosen move.
          ASSERT_EQ(position.to_sfen(), sfen) << move.to_usi();
        }
        const Move chosen = moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(random)];
        ASSERT_TRUE(position.make_move(chosen));
        // fmt must give the same text that the history stores for the current position.
        ASSERT_EQ(position.sfen_history().back().text, position.fmt());
        ASSERT_TRUE(position.unmake_move());
        ASSERT_EQ(position.sfen_history(), sfen_history);
        ASSERT_EQ(position.move_history(), move_history);
        // Made a second time, now to stay, so that each ply also covers making a move again after
        // undoing it.
        ASSERT_TRUE(position.make_move(chosen));
        expect_consistent(position);
        // Both written forms read back to the same position.
        ASSERT_EQ(read(position.to_sfen()).to_sfen(), position.to_sfen());
        // Comparing the whole history and not just the last text means that the replay must also
        // give the same check count at each step.
        ASSERT_EQ(read(position.to_usi_position()).sfen_history(), position.sfen_history());
      }
      // Holds both when the ply limit ends the game and when the moves run out, because plies
      // rises only after a move has been kept.
      ASSERT_EQ(position.move_history().size(), plies);
      while (!position.move_history().empty())
        ASSERT_TRUE(position.unmake_move());
      // Undoing the whole game must lead back to what a fresh read of the same start gives,
      // including a history with one entry.
      EXPECT_EQ(position.to_sfen(), read(start).to_sfen());
      EXPECT_EQ(position.sfen_history(), read(start).sfen_history());
    }
  }
}

}  // namespace position_test
}  // namespace
}  // namespace shogi

namespace shogi {
namespace {
namespace position_test {

// Whether any enemy piece reaches the king, asked from each attacker's own square: the reference
// for the check test, which asks from the king's square with kinds of the same movement grouped.
bool attacked_from_outside(const Position& position, Color color) {
  const auto king = position.king_square(color);
  // A side without a king is not in check, the same answer that in_check gives.
  if (!king) return false;
  for (std::uint8_t index = 0; index < Square::COUNT; ++index) {
    const Square square{index};
    const auto piece = position.piece_at(square);
    // attacks leaves out squares held by the attacker's own side, but the king belongs to the
    // other side, so its square stays in the result when it is reached.
    if (piece && piece->color != color && position.attacks(square, piece->color, piece->piece_type).contains(*king)) {
      return true;
    }
  }
  return false;
}

TEST(InCheck, AgreesWithEveryAttackerAskedInTurnOnRandomBoards) {
  std::mt19937 random(1216);
  const std::string letters = "PLNSGBRplnsgbr";
  // Counts the positions expected to be in check, up to two per board, so the test cannot pass
  // merely because no king was ever attacked.
  std::size_t checks = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::array<std::string, 81> cells;
    std::uniform_int_distribution<int> square(0, 80);
    cells[static_cast<std::size_t>(square(random))] = "K";
    // This may fall on the cell just used and replace the black king. Such boards are kept, since
    // both answers must also agree when a side has no king.
    cells[static_cast<std::size_t>(square(random))] = "k";
    const int pieces = std::uniform_int_distribution<int>(2, 30)(random);
    for (int i = 0; i < pieces; ++i) {
      std::string& cell = cells[static_cast<std::size_t>(square(random))];
      // An occupied cell is skipped without another draw, which protects the kings and means a
      // board may hold fewer pieces than were asked for.
      if (!cell.empty()) continue;
      const char letter = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
      // Golds and kings have no promoted form, and from_sfen refuses a plus sign before them.
      // Other letters get one about half the time.
      const bool can_promote = std::string("GgKk").find(letter) == std::string::npos;
      cell = (can_promote && random() % 2 == 0 ? "+" : "") + std::string(1, letter);
    }
    std::string sfen;
    for (int rank = 0; rank < 9; ++rank) {
      if (rank > 0) sfen += '/';
      int empties = 0;
      for (int file = 0; file < 9; ++file) {
        // The cells follow the SFEN's reading order, rank by rank with file 9 first. This is not
        // Square's numbering, which runs along a file, with 1a as 0 and 9a as 72.
        const std::string& cell = cells[static_cast<std::size_t>(rank * 9 + file)];
        if (cell.empty()) {
          ++empties;
          continue;
        }
        // The run of empty squares is written before the piece that ends it, and never as 0. A
        // rank with only a king in the middle becomes 4K4: the 4 here, the K, then the last 4
        // after the loop.
        if (empties > 0) sfen += std::to_string(empties);
        empties = 0;
        sfen += cell;
      }
      if (empties > 0) sfen += std::to_string(empties);
    }
    sfen += " b - 1";
    const auto position = Position::from_sfen(sfen);
    if (!position) continue;  // a piece that could never move, for instance
    // Both colours are asked whatever the side to move, so in_check must not depend on whose turn
    // it is.
    for (const Color color : ALL_COLORS) {
      const bool expected = attacked_from_outside(*position, color);
      checks += expected ? 1 : 0;
      ASSERT_EQ(position->in_check(color), expected) << sfen;
    }
  }
  EXPECT_GT(checks, 100u);  // the boards do put kings in check
}

}  // namespace position_test
}  // namespace
}  // namespace shogi
