/*
 * Drives Position from SFEN texts and USI moves and checks what it reports: turn, legality, check,
 * game end and the squares a piece can come from. Two views of the state are compared throughout:
 * Position's own turn and game end, and the rules position beneath it, whose SFEN text shows
 * whether a refused or merely tried action left a trace. Single-position cases sit in tables,
 * while play_game runs cycles of moves and feeds detect_game_end the growing history that
 * repetition depends on.
 */
#include "src/record/kifu/position.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi {
namespace {
namespace position_test {

using kifu::GameEnd;
using kifu::GameEndReason;
using kifu::GameResult;
using kifu::KifuAction;
using rules::Color;
using rules::Move;
using rules::PieceType;
using rules::Square;

// A rejected SFEN is recorded as a failure and the test goes on from BoardSfen(), which is the
// even-game start, so later failures in the same test may only follow from the bad text.
Position position_of(std::string_view sfen) {
  auto board_sfen = BoardSfen::create(sfen);
  EXPECT_TRUE(board_sfen.has_value()) << sfen;
  return Position::from_board_sfen(board_sfen.value_or(BoardSfen()));
}

// Aborts the whole test program on a bad text: there is no Move to return, and the fatal ASSERT
// macros cannot be used in a function that returns a value.
Move usi(std::string_view text) {
  auto move = Move::from_usi(text);
  if (!move) {
    ADD_FAILURE() << "not a move: " << text;
    std::abort();
  }
  return *move;
}

KifuAction action(std::string_view text) {
  return KifuAction(usi(text));
}

// The text must name a square, because the result is dereferenced unchecked.
Square square(std::string_view text) {
  return *Square::from_sfen(text);
}

// White wins by resignation, so it is Black who resigns; this fits the positions below where Black
// is to move.
const GameEnd kPositionResign{GameResult::win(Color::White), GameEndReason::Resign};

TEST(PositionTest, PlaysAndTakesBackMoves) {
  Position position = position_of("startpos");
  ASSERT_TRUE(position.make_action(action("7g7f")).has_value());
  EXPECT_EQ(position.turn(), Color::White);
  EXPECT_EQ(position.to_board_sfen().text(),
            "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2");
  ASSERT_TRUE(position.unmake_action().has_value());
  EXPECT_EQ(position.turn(), Color::Black);
  EXPECT_EQ(position.to_board_sfen(), BoardSfen());
  // The only move is already taken back, so a second call reports the empty history as an error.
  EXPECT_EQ(position.unmake_action(), std::unexpected(PositionError::NoMoveHistory));
}

TEST(PositionTest, GameEndFlipsTurnAndBlocksEveryAction) {
  Position position = position_of("startpos");
  const std::string before = position.rules_position().to_sfen();
  ASSERT_TRUE(position.make_action(KifuAction(kPositionResign)).has_value());
  EXPECT_EQ(position.game_end(), kPositionResign);
  EXPECT_EQ(position.turn(), Color::White);
  // Ending the game flips only Position's own turn. The rules position has no such move to play,
  // so its side to move and its SFEN stay as they were.
  EXPECT_EQ(position.rules_position().side_to_move(), Color::Black);
  EXPECT_EQ(position.rules_position().to_sfen(), before);

  // 7g7f suits the rules position's side to move and 3c3d suits the flipped turn, so neither can
  // be refused merely for belonging to the wrong side.
  for (const KifuAction& next : {action("7g7f"), action("3c3d"), KifuAction(kPositionResign)}) {
    EXPECT_EQ(position.check_action(next), std::unexpected(PositionError::GameAlreadyEnded));
    EXPECT_EQ(position.make_action(next), std::unexpected(PositionError::GameAlreadyEnded));
    EXPECT_EQ(position.gives_check(next), std::unexpected(PositionError::GameAlreadyEnded));
  }
  // The pawn on 7g could reach 7f from this board; the list is empty because the game has ended.
  EXPECT_TRUE(position.candidate_sources(PieceType::Pawn, Color::Black, square("7f")).empty());

  ASSERT_TRUE(position.unmake_action().has_value());
  EXPECT_EQ(position.game_end(), std::nullopt);
  EXPECT_EQ(position.turn(), Color::Black);
  EXPECT_TRUE(position.check_action(action("7g7f")).has_value());
}

TEST(PositionTest, ErrorsCarryTheirNamesAndMessages) {
  EXPECT_EQ(position_error_name(PositionError::GameAlreadyEnded), "GameAlreadyEnded");
  EXPECT_EQ(position_error_name(PositionError::IllegalMove), "IllegalMove");
  EXPECT_EQ(position_error_name(PositionError::NoMoveHistory), "NoMoveHistory");
  EXPECT_EQ(position_error_message(PositionError::GameAlreadyEnded), "ゲームは既に終了しています");
  EXPECT_EQ(position_error_message(PositionError::IllegalMove), "違法な手です");
  EXPECT_EQ(position_error_message(PositionError::NoMoveHistory), "戻す手の履歴がありません");
}

// White king 1a, White knight 2a, Black gold 2c, Black pawn in hand: P*1b would be drop-pawn mate.
constexpr std::string_view kDropPawnMate = "7nk/9/7G1/9/9/9/9/9/4K4 b P 1";

struct IllegalCase {
  std::string_view name;
  std::string_view sfen;
  std::string_view move;
  std::string_view reason;  // what the log says
};

// Each row breaks one rule. For example, 5h6h takes the gold off file 5 and opens the line from
// White's rook on 5e to the king on 5i, and P*5e meets Black's own pawn on 5g.
const IllegalCase kIllegalCases[] = {
    {"no piece on the square", "startpos", "5e5d", "Inconsistent(\"No piece found\")"},
    {"opponent's piece", "startpos", "3c3d", "Inconsistent(\"The piece is not for the side to move\")"},
    {"drop-pawn mate", kDropPawnMate, "P*1b", "Uchifuzume"},
    {"two pawns on a file", "4k4/9/9/9/9/9/4P4/9/4K4 b P 1", "P*5e", "Nifu"},
    {"exposes the king", "4k4/9/9/9/4r4/9/9/4G4/4K4 b - 1", "5h6h", "InCheck"},
    {"pawn to the last rank unpromoted", "k8/4P4/9/9/9/9/9/9/4K4 b - 1", "5b5a", "NonMovablePiece"},
};

TEST(PositionTest, RefusesIllegalMovesUnchangedAndLogsWhy) {
  for (const IllegalCase& c : kIllegalCases) {
    SCOPED_TRACE(c.name);
    Position position = position_of(c.sfen);
    const std::string before = position.rules_position().to_sfen();
    EXPECT_FALSE(position.is_legal_move(usi(c.move)));
    EXPECT_EQ(position.check_action(action(c.move)), std::unexpected(PositionError::IllegalMove));
    EXPECT_EQ(position.gives_check(action(c.move)), std::unexpected(PositionError::IllegalMove));
    // Created after the two checks and just before make_action, so that the reason found is the
    // one logged by the refused move itself.
    tavum::log::ScopedLogCapture capture;
    EXPECT_EQ(position.make_action(action(c.move)), std::unexpected(PositionError::IllegalMove));
    EXPECT_TRUE(capture.contains(tavum::log::Level::Debug, c.reason));
    EXPECT_EQ(position.rules_position().to_sfen(), before);
    EXPECT_EQ(position.rules_position().move_history().size(), 0u);
    EXPECT_EQ(position.turn(), position.rules_position().side_to_move());
  }
}

TEST(PositionTest, GivesCheckLeavesThePositionAsItWas) {
  Position position = position_of("4k4/9/9/9/9/9/9/9/4K4 b G 1");
  const std::string before = position.rules_position().to_sfen();
  // A gold on 5b attacks the king on 5a directly in front of it, while one on 9i is far from it.
  // Ending the game gives no check, so the answer is false rather than an error.
  EXPECT_EQ(position.gives_check(action("G*5b")), true);
  EXPECT_EQ(position.gives_check(action("G*9i")), false);
  EXPECT_EQ(position.gives_check(KifuAction(kPositionResign)), false);
  EXPECT_EQ(position.rules_position().to_sfen(), before);
  EXPECT_EQ(position.turn(), Color::Black);
  EXPECT_EQ(position.game_end(), std::nullopt);
}

// The two expectations are separate because having no legal move ends the game here only when the
// side to move is also in check.
struct GameEndCase {
  std::string_view name;
  std::string_view sfen;
  bool has_legal_move;
  std::optional<GameEnd> game_end;
};

// In the mate on 1a, the pawn on 1c protects the gold on 1b; without it the king simply takes the
// gold. In the last row the knight on 1a checks the king on 2c, whose escapes are all covered, and
// the pawn on 1b must promote when it takes on 1a, so a search that tried only unpromoted moves
// would wrongly find mate.
const GameEndCase kGameEndCases[] = {
    {"even game", "startpos", true, std::nullopt},
    {"mated: every escape covered and the gold protected", "8k/8G/8P/9/9/9/9/9/4K4 w - 1", false,
     GameEnd{GameResult::win(Color::Black), GameEndReason::Checkmate}},
    {"in check, the king can take the gold", "8k/8G/9/9/9/9/9/9/4K4 w - 1", true, std::nullopt},
    {"no legal move but not in check", "8k/9/8G/9/9/9/9/9/4K2L1 w - 1", false, std::nullopt},
    {"mated Black loses to White", "4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1", false,
     GameEnd{GameResult::win(Color::White), GameEndReason::Checkmate}},
    {"in check with a drop to block", "4k4/9/9/9/9/9/9/9/r3K4 b G 1", true, std::nullopt},
    {"in check, the one way out a capture that must promote", "6l1n/r7P/7K1/r7g/9/9/9/9/k8 b - 1", true,
     std::nullopt},
};

TEST(PositionTest, FindsLegalMovesAndCheckmate) {
  for (const GameEndCase& c : kGameEndCases) {
    SCOPED_TRACE(c.name);
    const Position position = position_of(c.sfen);
    EXPECT_EQ(position.has_legal_move(), c.has_legal_move);
    // With an empty history no position can count as repeated, which leaves checkmate as the end
    // to be found.
    EXPECT_EQ(detect_game_end({}, position), c.game_end);
  }
}

// Plays the moves as a game does: the start goes into the repetition history, and after each move the
// game end is looked for before the new position is added. Returns the first game end and its ply.
struct Played {
  std::optional<GameEnd> game_end;
  // Includes the move that ended the game; without an end it is the cycle's length times the
  // number of cycles.
  std::size_t moves_played = 0;
};

// The check flag is for the side to move, so it tells whether the move just played gave check.
// That is what separates perpetual check from a plain repetition.
RepetitionEntry entry_of(const Position& position) {
  return RepetitionEntry{position.rules_position().fmt(), position.rules_position().in_check(position.turn()),
                         position.turn()};
}

Played play_game(std::string_view sfen, const std::vector<std::string_view>& cycle, int cycles) {
  Position position = position_of(sfen);
  std::vector<RepetitionEntry> history{entry_of(position)};
  Played played;
  for (int round = 0; round < cycles; ++round) {
    for (std::string_view move : cycle) {
      EXPECT_TRUE(position.make_action(action(move)).has_value()) << move;
      ++played.moves_played;
      // Adding the position first would make it count as its own earlier occurrence, and a
      // four-move cycle would end after 8 moves instead of 12.
      if (auto end = detect_game_end(history, position)) {
        played.game_end = end;
        return played;
      }
      history.push_back(entry_of(position));
    }
  }
  return played;
}

TEST(PositionTest, FourfoldRepetitionIsADraw) {
  const auto played = play_game("4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i5h", "5a5b", "5h5i", "5b5a"}, 4);
  EXPECT_EQ(played.game_end, (GameEnd{GameResult::draw(), GameEndReason::Sennichite}));
  // The start stands on the board after 0, 4, 8 and 12 moves, so move 12 brings its fourth
  // occurrence.
  EXPECT_EQ(played.moves_played, 12u);
}

TEST(PositionTest, PerpetualCheckLosesForTheCheckingSide) {
  // Black's rook checks along rank a and rank b while White's king steps between 1a and 1b.
  const auto by_black = play_game("8k/R8/9/9/9/9/9/9/4K4 b - 1", {"9b9a", "1a1b", "9a9b", "1b1a"}, 4);
  // The repeated position arises after White's evasion, with Black to move and not in check. The
  // checks show only in the entries between, where White is to move.
  EXPECT_EQ(by_black.game_end, (GameEnd{GameResult::win(Color::White), GameEndReason::OuteSennichite}));
  EXPECT_EQ(by_black.moves_played, 12u);

  // The same pattern with colours exchanged, so a result tied to one colour would fail.
  const auto by_white = play_game("4k4/9/9/9/9/9/9/r8/8K w - 1", {"9h9i", "1i1h", "9i9h", "1h1i"}, 4);
  EXPECT_EQ(by_white.game_end, (GameEnd{GameResult::win(Color::Black), GameEndReason::OuteSennichite}));
  EXPECT_EQ(by_white.moves_played, 12u);
}

TEST(PositionTest, RepetitionNeedsThreeEarlierOccurrences) {
  // Two cycles bring the start back after moves 4 and 8, its third occurrence, with only two
  // earlier ones.
  const auto played = play_game("4k4/9/9/9/9/9/9/9/4K4 b - 1", {"5i5h", "5a5b", "5h5i", "5b5a"}, 2);
  EXPECT_EQ(played.game_end, std::nullopt);
  EXPECT_EQ(played.moves_played, 8u);
}

TEST(PositionTest, CandidateSourcesListEveryPieceThatReaches) {
  Position two_golds = position_of("4k4/9/9/9/9/9/9/9/3GKG3 b - 1");
  // Vectors compare in order, so 4i must be listed before 6i.
  EXPECT_EQ(two_golds.candidate_sources(PieceType::Gold, Color::Black, square("5h")),
            (std::vector<Square>{square("4i"), square("6i")}));
  EXPECT_EQ(two_golds.candidate_sources(PieceType::Gold, Color::Black, square("5g")), std::vector<Square>{});

  // The pawn reaches the last rank only by promoting.
  Position pawn = position_of("k8/4P4/9/9/9/9/9/9/4K4 b - 1");
  // 5b5a without promotion is illegal, so 5b is found only if the promoting move is tried too.
  EXPECT_EQ(pawn.candidate_sources(PieceType::Pawn, Color::Black, square("5a")),
            std::vector<Square>{square("5b")});
  EXPECT_EQ(pawn.rules_position().move_history().size(), 0u);
  EXPECT_EQ(pawn.turn(), Color::Black);

  // A gold pinned against its king cannot go.
  Position pinned = position_of("4r4/9/9/9/9/9/9/4G4/3GK4 b - 1");
  // The gold on 5h reaches 6g but shields the king on 5i from the rook on 5a. Both golds reach 6h,
  // and only the free one on 6i is listed.
  EXPECT_EQ(pinned.candidate_sources(PieceType::Gold, Color::Black, square("6g")), std::vector<Square>{});
  EXPECT_EQ(pinned.candidate_sources(PieceType::Gold, Color::Black, square("6h")),
            (std::vector<Square>{square("6i")}));
}

}  // namespace position_test
}  // namespace
}  // namespace tavum::shogi
