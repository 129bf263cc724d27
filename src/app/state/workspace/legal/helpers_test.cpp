/*
 * Plays sequences of clicks on workspaces set up from SFEN positions and checks what is left on
 * the board and which action comes back. The table test covers selecting, moving, dropping and
 * refusing; the tests after it take the dialog, the policy and game end, an existing child node
 * and two kinds of broken state one by one. The last test calls the promotion rule directly, for
 * both colors. A result has two layers: the outer one tells whether an error occurred, the inner
 * one whether a move was made.
 */
#include "src/app/state/workspace/legal/helpers.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::workspace::legal::helpers {
namespace {
namespace helpers_test {

using tavum::shogi::BoxSquare;
using tavum::shogi::HandSquare;
using test_support::move;
using test_support::resign;

// Takes valid square names only, as the parsed result is used unchecked. In "7g" the digit is the
// file and the letter the rank.
Square legal_sq(const char* text) {
  return *Square::from_sfen(text);
}

// Gives each caller a fresh workspace at the start of its record, so no selection or move carries
// over from one case to the next.
LegalWorkspace workspace_at(const char* sfen) {
  return LegalWorkspace::create(Kifu(*tavum::shogi::BoardSfen::create(sfen)), false);
}

// An empty `{}` in the table therefore means nothing selected, no dialog and no action, which is
// what a refused or cancelled click leaves behind.
struct Expectation {
  std::optional<ExtendedSquare> selected;
  std::optional<PromotionDialog> dialog;
  std::optional<KifuAction> action;  // of the last click
};

// One row of the table: the clicks are made in order under a single policy, and the state is
// compared after the last of them.
struct SelectionCase {
  const char* name;
  const char* sfen;
  std::vector<ExtendedSquare> clicks;
  UserPieceOperationPolicy policy;
  Expectation expected;
};

TEST(ClickSquare, Sequences) {
  // The usual starting position with Black to move and both hands empty.
  const char* even = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
  // Black: silver 4f (outside the zone), pawn 2d, knight 8e, dragon 7f, pawns in hand; White king 5a.
  const char* zone = "4k4/9/9/1P7/1N7/2+R2S3/9/9/4K4 b 2P 1";
  // A pawn on 8b and a knight on 7c, one step from where they must promote.
  const char* last_rank = "4k4/1P7/2N6/9/9/9/9/9/4K4 b - 1";
  const auto allowed = UserPieceOperationPolicy::allowed_any();
  // Two drops are refused for different reasons: 8e is taken by the knight, while 8f is empty but
  // Black's unpromoted pawn on 8d already stands on that file. The drop on 5e meets neither
  // obstacle. The last-rank rows show moves with one legal form, which are made without a dialog.
  const SelectionCase cases[] = {
      {"own piece selected", even, {legal_sq("7g")}, allowed, {legal_sq("7g"), std::nullopt, std::nullopt}},
      {"empty square", even, {legal_sq("5e")}, allowed, {}},
      {"opponent's piece", even, {legal_sq("3c")}, allowed, {}},
      {"opponent's hand", zone, {HandSquare{Color::White, HandPieceType::Pawn}}, allowed, {}},
      {"empty hand kind", zone, {HandSquare{Color::Black, HandPieceType::Gold}}, allowed, {}},
      {"piece box", zone, {BoxSquare{BasicPieceType::Gold}}, allowed, {}},
      {"forbidden", even, {legal_sq("7g")}, UserPieceOperationPolicy::forbidden(), {}},
      {"allowed for the other side",
       even,
       {legal_sq("7g")},
       UserPieceOperationPolicy::allowed_for(Color::White),
       {}},
      {"allowed for the side to move",
       even,
       {legal_sq("7g")},
       UserPieceOperationPolicy::allowed_for(Color::Black),
       {legal_sq("7g"), std::nullopt, std::nullopt}},
      {"move", even, {legal_sq("7g"), legal_sq("7f")}, allowed, {std::nullopt, std::nullopt, move("7g7f")}},
      {"own square drops the selection", even, {legal_sq("7g"), legal_sq("7g")}, allowed, {}},
      {"unreachable square", even, {legal_sq("7g"), legal_sq("7e")}, allowed, {}},
      {"another own piece does not select it", even, {legal_sq("7g"), legal_sq("8h")}, allowed, {}},
      {"hand click while selected drops it",
       zone,
       {legal_sq("4f"), HandSquare{Color::Black, HandPieceType::Pawn}},
       allowed,
       {}},
      {"silver outside the zone moves without asking",
       zone,
       {legal_sq("4f"), legal_sq("4e")},
       allowed,
       {std::nullopt, std::nullopt, move("4f4e")}},
      {"pawn to the second-to-last rank asks",
       zone,
       {legal_sq("8d"), legal_sq("8c")},
       allowed,
       {legal_sq("8d"), PromotionDialog{legal_sq("8c"), Color::Black, true, true, PieceType::Pawn}, std::nullopt}},
      {"knight to relative rank 2 asks",
       zone,
       {legal_sq("8e"), legal_sq("7c")},
       allowed,
       {legal_sq("8e"), PromotionDialog{legal_sq("7c"), Color::Black, true, true, PieceType::Knight}, std::nullopt}},
      {"pawn to the last rank promotes without asking",
       last_rank,
       {legal_sq("8b"), legal_sq("8a")},
       allowed,
       {std::nullopt, std::nullopt, move("8b8a+")}},
      {"knight to relative rank 1 promotes without asking",
       last_rank,
       {legal_sq("7c"), legal_sq("6a")},
       allowed,
       {std::nullopt, std::nullopt, move("7c6a+")}},
      {"drop",
       zone,
       {HandSquare{Color::Black, HandPieceType::Pawn}, legal_sq("5e")},
       allowed,
       {std::nullopt, std::nullopt, move("P*5e")}},
      {"drop onto a piece", zone, {HandSquare{Color::Black, HandPieceType::Pawn}, legal_sq("8e")}, allowed, {}},
      {"second pawn on a file", zone, {HandSquare{Color::Black, HandPieceType::Pawn}, legal_sq("8f")}, allowed, {}},
      {"promoted rook never asks",
       zone,
       {legal_sq("7f"), legal_sq("7b")},
       allowed,
       {std::nullopt, std::nullopt, move("7f7b")}},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto workspace = workspace_at(c.sfen);
    std::optional<KifuAction> last;
    for (const auto& click : c.clicks) {
      auto result = click_square(workspace, click, c.policy);
      // Refused clicks must still come back without an error; the refusal shows as an empty
      // optional.
      ASSERT_TRUE(result);
      // Overwritten by each click, so a row expecting an action needs its last click to be the one
      // that makes the move.
      last = *result;
    }
    EXPECT_EQ(workspace.board().selected_square, c.expected.selected);
    EXPECT_EQ(workspace.board().promotion_dialog, c.expected.dialog);
    EXPECT_EQ(last, c.expected.action);
  }
}

// Each block starts from its own workspace and takes the dialog a different way: answered with
// promotion, dismissed by another click, answered without promotion, and answered when none is
// open.
TEST(ClickSquare, PromotionDialogOpensAndAnswers) {
  // Black silver on 4d (rank 4, outside the zone) moving to 4c: both forms legal.
  const char* sfen = "4k4/9/9/5S3/9/9/9/9/4K4 b - 1";
  const auto allowed = UserPieceOperationPolicy::allowed_any();
  {
    auto workspace = workspace_at(sfen);
    ASSERT_TRUE(click_square(workspace, legal_sq("4d"), allowed));
    auto asked = click_square(workspace, legal_sq("4c"), allowed);
    ASSERT_TRUE(asked);
    // Opening the dialog is not yet a move, so no action comes back, and the silver stays selected
    // for the answer to use.
    EXPECT_FALSE(*asked);
    EXPECT_EQ(workspace.board().selected_square, ExtendedSquare(legal_sq("4d")));
    EXPECT_EQ(workspace.board().promotion_dialog,
              (PromotionDialog{legal_sq("4c"), Color::Black, true, true, PieceType::Silver}));
    auto answered = click_promotion_dialog(workspace, true);
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, move("4d4c+"));
    // The answer clears both parts of the state, so the next click starts a new sequence.
    EXPECT_FALSE(workspace.board().selected_square || workspace.board().promotion_dialog);
  }
  {
    auto workspace = workspace_at(sfen);
    (void)click_square(workspace, legal_sq("4d"), allowed);
    (void)click_square(workspace, legal_sq("4c"), allowed);
    auto dismissed = click_square(workspace, legal_sq("5e"), allowed);  // any square closes the dialog
    ASSERT_TRUE(dismissed);
    // The click on 5e only dismisses the dialog. It is not tried as a new target for the silver.
    EXPECT_FALSE(*dismissed);
    EXPECT_FALSE(workspace.board().selected_square || workspace.board().promotion_dialog);
  }
  {
    // A pawn to the second-to-last rank asks; answering with a form that is not available makes no move.
    auto workspace = workspace_at("4k4/9/6P2/9/9/9/9/9/4K4 b - 1");
    (void)click_square(workspace, legal_sq("3c"), allowed);
    (void)click_square(workspace, legal_sq("3b"), allowed);
    // From 3c the pawn reaches 3b, relative rank 1, where it can still move on unpromoted. Both
    // forms are therefore on offer, and the answer `false` gives the plain move 3c3b.
    ASSERT_TRUE(workspace.board().promotion_dialog);
    auto unpromoted = click_promotion_dialog(workspace, false);
    ASSERT_TRUE(unpromoted);
    EXPECT_EQ(*unpromoted, move("3c3b"));
  }
  {
    auto workspace = workspace_at(sfen);
    auto nothing = click_promotion_dialog(workspace, true);
    ASSERT_TRUE(nothing);
    // An answer with no dialog open is ignored, not reported as an error.
    EXPECT_FALSE(*nothing);
  }
}

// Covers a policy that changes between the two clicks, then a first click after the game has
// ended.
TEST(ClickSquare, ForbiddenAfterSelectionLogsAndGameEndRefuses) {
  auto workspace = workspace_at("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  ASSERT_TRUE(click_square(workspace, legal_sq("7g"), UserPieceOperationPolicy::allowed_any()));
  {
    // The capture starts after the selecting click, so the records come from the blocked click
    // alone.
    tavum::log::ScopedLogCapture capture;
    auto blocked = click_square(workspace, legal_sq("7f"), UserPieceOperationPolicy::forbidden());
    ASSERT_TRUE(blocked);
    EXPECT_FALSE(*blocked);
    // Guards the call to back() below, which needs at least one record.
    ASSERT_FALSE(capture.records().empty());
    EXPECT_EQ(capture.records().back().message,
              "click_square: move blocked by UserPieceOperationPolicy::Forbidden");
  }
  // The blocked click still used up the selection, as a second click does.
  EXPECT_FALSE(workspace.board().selected_square);

  // The resignation ends the game. The same click on 7g that selected a pawn at the top of this
  // test now selects nothing, though the policy allows it.
  ASSERT_TRUE(workspace.make_action(resign(Color::White), std::nullopt));
  ASSERT_TRUE(click_square(workspace, legal_sq("7g"), UserPieceOperationPolicy::allowed_any()));
  EXPECT_FALSE(workspace.board().selected_square);
}

TEST(ClickSquare, ExistingChildIsFollowed) {
  Kifu kifu{tavum::shogi::BoardSfen()};
  // The move is added to the record before the workspace takes it over, so the workspace starts at
  // the root with 7g7f already there as a child.
  const NodeId child = *kifu.add_action(kifu.root_id(), move("7g7f"), {});
  auto workspace = LegalWorkspace::create(std::move(kifu), false);
  const auto allowed = UserPieceOperationPolicy::allowed_any();
  (void)click_square(workspace, legal_sq("7g"), allowed);
  auto made = click_square(workspace, legal_sq("7f"), allowed);
  ASSERT_TRUE(made && *made);
  // The click moves on to the existing node instead of adding a twin: there are still two nodes,
  // the root and this child, and the record's revision stays at 0.
  EXPECT_EQ(workspace.current_node_id(), child);
  EXPECT_EQ(workspace.kifu().nodes().size(), 2u);
  EXPECT_EQ(workspace.kifu_revision(), 0u);
}

TEST(ClickSquare, BrokenWorkspaceIsReportedAndLeftAsItWas) {
  auto workspace = LegalWorkspace::create(Kifu{tavum::shogi::BoardSfen()}, false);
  // The record is edited behind the workspace's back: the start now has White to move.
  workspace.kifu_for_edit().reset_start_position(
      *tavum::shogi::BoardSfen::create("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"));
  const auto allowed = UserPieceOperationPolicy::allowed_any();
  // The first click still works because the workspace's own position has Black to move; the
  // mismatch with the record comes to light when a move is made.
  ASSERT_TRUE(click_square(workspace, legal_sq("7g"), allowed));
  // A copy, so that it keeps the pieces as they were before the failing click.
  const Board board = workspace.board();
  tavum::log::ScopedLogCapture capture;
  auto made = click_square(workspace, legal_sq("7f"), allowed);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind_name(), "InternalError");
  // The failed move leaves no trace: the root is still the only node, the move history is empty
  // and the pieces are unchanged. The whole board is not compared, since the second click drops
  // the selection before it tries the move.
  EXPECT_EQ(workspace.kifu().nodes().size(), 1u);
  EXPECT_TRUE(workspace.position().rules_position().move_history().empty());
  EXPECT_EQ(workspace.board().pieces_on_board, board.pieces_on_board);
}

// `set_selection` accepts any square; a selected empty square is reported, not a crash, and the
// selection is dropped as after any second click.
TEST(ClickSquare, SelectedEmptySquareIsAnInternalError) {
  auto workspace = LegalWorkspace::create(Kifu{tavum::shogi::BoardSfen()}, false);
  // Set directly, because click_square itself selects a square only when a piece of the side to
  // move stands on it.
  workspace.set_selection(ExtendedSquare(legal_sq("5e")));
  tavum::log::ScopedLogCapture capture;
  auto made = click_square(workspace, legal_sq("5f"), UserPieceOperationPolicy::allowed_any());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind_name(), "InternalError");
  // The broken state is logged as an error as well as returned.
  EXPECT_TRUE(capture.contains(tavum::log::Level::Error, "the selected square is empty"));
  EXPECT_FALSE(workspace.board().selected_square.has_value());
  EXPECT_EQ(workspace.kifu().nodes().size(), 1u);
}

// Tests the rule by itself, without a workspace or a check that the move is legal.
TEST(PromotionChoice, ByPieceAndRanks) {
  // Ranks are relative to the mover: 0 is the far rank.
  const auto black = [](int from_rank, int to_rank) {
    // Squares are numbered nine to a file, so 36 is the first square of file 5, and adding a rank
    // from 0 to 8 stays on that file. The knight rows also stay on it, which does no harm because
    // the rule reads ranks only.
    return std::pair{Square{static_cast<std::uint8_t>(36 + from_rank)},
                     Square{static_cast<std::uint8_t>(36 + to_rank)}};
  };
  const struct {
    PieceType kind;
    int from;
    int to;
    bool choice;
  } cases[] = {
      {PieceType::Silver, 3, 2, true},     {PieceType::Silver, 2, 3, true}, {PieceType::Silver, 4, 3, false},
      {PieceType::Rook, 5, 1, true},       {PieceType::Bishop, 1, 5, true}, {PieceType::Lance, 3, 0, false},
      {PieceType::Lance, 5, 1, true},      {PieceType::Lance, 5, 3, false}, {PieceType::Knight, 4, 2, true},
      {PieceType::Knight, 3, 1, false},    {PieceType::Pawn, 3, 2, true},   {PieceType::Pawn, 2, 1, true},
      {PieceType::Pawn, 1, 0, false},      {PieceType::Gold, 3, 2, false},  {PieceType::King, 3, 2, false},
      {PieceType::ProSilver, 3, 2, false},
  };
  for (const auto& c : cases) {
    // Names the piece and the ranks in a failure, as the rows have no name of their own.
    SCOPED_TRACE(::testing::Message() << shogi::rules::name(c.kind) << " " << c.from << "->" << c.to);
    const auto [from, to] = black(c.from, c.to);
    EXPECT_EQ(offers_promotion_choice(c.kind, Color::Black, from, to), c.choice);
    // The same move seen from White's side of the board.
    const Square white_from{static_cast<std::uint8_t>(36 + 8 - c.from)};
    // White counts ranks from the other end, so rank r for White lies at 8 - r on the board. For
    // the silver going 3 to 2 this gives squares 41 and 42, which White again sees as 3 and 2, and
    // the answer must match Black's.
    const Square white_to{static_cast<std::uint8_t>(36 + 8 - c.to)};
    EXPECT_EQ(offers_promotion_choice(c.kind, Color::White, white_from, white_to), c.choice);
  }
}

}  // namespace helpers_test
}  // namespace
}  // namespace tavum::app::state::workspace::legal::helpers
