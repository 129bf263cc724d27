/*
 * Tests the free editor from taking over a legal workspace to its two exits. game() supplies a
 * record with moves, a root comment and a flipped view, so the tests can see what survives;
 * editor_of() starts from a given SFEN. The cases cover the starting state, accepted and refused
 * edits, presets, the order of validation problems, and what commit and rollback leave in the
 * record.
 */
#include "src/app/state/workspace/free/free_workspace.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::workspace::free {
namespace {
namespace free_workspace_test {

using tavum::shogi::BoxSquare;
using tavum::shogi::DoublePawn;
using tavum::shogi::DuplicateKing;
using tavum::shogi::HandSquare;
using tavum::shogi::KingInCheck;
using tavum::shogi::UnreachablePiece;
using test_support::move;

// The text must name a real square, because the result is dereferenced directly.
Square free_sq(const char* text) {
  return *Square::from_sfen(text);
}

// A legal workspace three moves into an even game, standing at move 2.
LegalWorkspace game(bool changed = false) {
  // The comment sits on the root so that later tests can check that it outlives a commit.
  Kifu kifu{tavum::shogi::BoardSfen()};
  (void)kifu.set_comment(kifu.root_id(), "開始局面");
  const NodeId a = *kifu.add_action(kifu.root_id(), move("7g7f"), {});
  const NodeId b = *kifu.add_action(a, move("3c3d"), {});
  (void)kifu.add_action(b, move("2g2f"), {});
  // The view is flipped here, against the usual default, so a lost flag would show.
  auto workspace = LegalWorkspace::from_context(WorkspaceContext{std::move(kifu), true, changed});
  // Standing at move 2 leaves one move ahead, so the current node is neither the start nor the end
  // of the record's four nodes.
  EXPECT_TRUE(workspace.navigate(b, NavigationAnimationMode::None));
  return workspace;
}

FreeWorkspace editor_of(const char* sfen) {
  return FreeWorkspace::create(LegalWorkspace::create(Kifu(*tavum::shogi::BoardSfen::create(sfen)), false));
}

TEST(FreeWorkspace, StartsFromTheCurrentPositionWithTheStartNodeAsRoot) {
  auto legal = game();
  const NodeId start = legal.kifu().start_position().node_id;
  const auto editor = FreeWorkspace::create(std::move(legal));
  EXPECT_EQ(editor.editing_root_id(), start);
  EXPECT_EQ(editor.turn(), Color::Black);
  // The pawns on 7f and 3d show that the board comes from move 2, although the editing root is the
  // start node.
  EXPECT_TRUE(editor.board().cell(free_sq("7f")) && editor.board().cell(free_sq("3d")));
  EXPECT_FALSE(editor.edited());

  const auto [snapshot, problems] = editor.snapshot();
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(snapshot.kifu_revision, 0u);
  EXPECT_TRUE(snapshot.is_on_mainline);
  EXPECT_FALSE(snapshot.has_previous_branch_point);
  EXPECT_FALSE(snapshot.last_move);
  // Neither the legal workspace nor the editor has changed anything yet, so both halves of the
  // flag are false.
  EXPECT_FALSE(snapshot.changed);
  EXPECT_EQ(snapshot.current_comment, "開始局面");
  ASSERT_EQ(snapshot.move_list.items.size(), 1u);
  EXPECT_EQ(snapshot.move_list.items[0].node_id, start);
  EXPECT_EQ(snapshot.move_tree.nodes->size(), 1u);
  EXPECT_EQ(snapshot.move_tree.root_id, start);
}

TEST(FreeWorkspace, EditingOperations) {
  // A case with an error must be refused with exactly that message, and its check is not called,
  // so it may be null. A case without one must succeed and then pass its check.
  struct Case {
    const char* name;
    std::function<std::expected<void, WorkspaceError>(FreeWorkspace&)> edit;
    std::optional<std::string> error;
    std::function<void(const FreeWorkspace&)> check;
  };
  // Square 40 in the expected message is 5e: four full files of nine squares plus four, counted
  // from 0.
  const Case cases[] = {
      {"king to hand refused", [](FreeWorkspace& e) { return e.free_move(free_sq("5i"), ToHand{Color::Black}); },
       "盤面エラー: 王/玉は持ち駒にできません", nullptr},
      {"occupant to box",
       [](FreeWorkspace& e) {
         // White's pawn on 3c is displaced into the box, where it is expected as a black piece.
         return e.free_move(free_sq("7g"), ToSquare{free_sq("3c"), Color::Black, false});
       },
       std::nullopt,
       [](const FreeWorkspace& e) {
         EXPECT_EQ(e.board().piece_box.back().piece, (Piece{PieceType::Pawn, Color::Black}));
         EXPECT_EQ(e.board().cell(free_sq("3c"))->piece, (Piece{PieceType::Pawn, Color::Black}));
       }},
      {"rotate", [](FreeWorkspace& e) { return e.rotate_piece(free_sq("5i")); }, std::nullopt,
       [](const FreeWorkspace& e) {
         EXPECT_EQ(e.board().cell(free_sq("5i"))->piece, (Piece{PieceType::King, Color::White}));
       }},
      {"rotate an empty square", [](FreeWorkspace& e) { return e.rotate_piece(free_sq("5e")); },
       "盤面エラー: 移動元のマス Square { inner: 40 } に駒がありません", nullptr},
      {"box piece from an empty box",
       [](FreeWorkspace& e) { return e.free_move(BoxSquare{BasicPieceType::Pawn}, ToBox{}); },
       "盤面エラー: 駒箱の Pawn が不足しています（必要: 1, 利用可能: 0）", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = editor_of("startpos");
    // Copied before the edit, to show that a refused edit leaves the board equal to what it was.
    const Board before = editor.board();
    auto result = c.edit(editor);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), *c.error);
      EXPECT_EQ(editor.board(), before);
      EXPECT_FALSE(editor.edited());
    } else {
      ASSERT_TRUE(result);
      EXPECT_TRUE(editor.edited());
      c.check(editor);
    }
  }

  auto editor = editor_of("startpos");
  // Black is already to move, so this call must not count as an edit; the change to White below
  // must.
  editor.set_turn(Color::Black);
  EXPECT_FALSE(editor.edited());
  editor.set_turn(Color::White);
  EXPECT_TRUE(editor.edited());

  auto flipped = editor_of("startpos");
  // The move comes first so that the cache check looks at a board on which a piece has just moved.
  ASSERT_TRUE(flipped.free_move(free_sq("7g"), ToSquare{free_sq("7f"), Color::Black, false}));
  flipped.set_flipped(true);
  EXPECT_TRUE(flipped.is_flipped());
  EXPECT_FALSE(flipped.board().animation_cache);
}

TEST(FreeWorkspace, PresetsAndHandicaps) {
  auto editor = editor_of("startpos");
  // Applied before the preset so that there is a pending handicap for the preset to clear.
  editor.apply_handicap(Handicap::DroppedKA);
  EXPECT_EQ(editor.turn(), Color::White);
  EXPECT_EQ(editor.pending_handicap(), Handicap::DroppedKA);
  editor.apply_board_preset(BoardPreset::Tsume);
  EXPECT_FALSE(editor.pending_handicap());
  EXPECT_EQ(editor.pending_king_display(), (KingDisplaySetting{true, false}));
  EXPECT_EQ(editor.turn(), Color::Black);
  // All pieces except the two kings: 40 - 2 = 38. The kings are the two entries in the box.
  EXPECT_EQ(editor.board().white_hand.size(), 38u);
  ASSERT_EQ(editor.board().piece_box.size(), 2u);
  EXPECT_EQ(editor.board().piece_box[0].piece.piece_type, PieceType::King);

  const Board before = editor.board();
  tavum::log::ScopedLogCapture capture;
  // Has no start position, so the call must only warn and leave the preset's board in place.
  editor.apply_handicap(Handicap::Other);
  EXPECT_EQ(editor.board(), before);
  bool warned = false;
  // Searches all captured records, because apply_handicap also logs a debug line before the
  // warning.
  for (const auto& record : capture.records())
    warned |= record.message == "apply_handicap: no initial position for Other";
  EXPECT_TRUE(warned);

  auto snapshot = editor.snapshot().workspace;
  EXPECT_TRUE(snapshot.changed);
  // The king notation is still pending here, so the snapshot must take it from the editor.
  EXPECT_EQ(snapshot.kifu.king_display, (KingDisplaySetting{true, false}));
}

TEST(FreeWorkspace, ValidationProblemsInOrder) {
  // Calls the validator without an editor. The side to move is passed separately and is the one
  // the validator uses, whatever the SFEN says.
  const auto problems_of = [](const char* sfen, Color turn) {
    return validate_free_board(Board::from_position(*shogi::rules::Position::from_sfen(sfen)), turn);
  };
  // Black pawn 5a, white knight 3h: rank 1 comes first.
  EXPECT_EQ(problems_of("4P4/9/9/9/9/9/9/6n2/9 b - 1", Color::Black),
            (std::vector<PositionValidationError>{UnreachablePiece{"5一", "歩", "先手"},
                                                  UnreachablePiece{"3八", "桂", "後手"}}));
  // Two black pawns on file 7, two white pawns on file 2: file 2 first.
  EXPECT_EQ(problems_of("9/7p1/9/2P6/9/2P6/7p1/9/9 b - 1", Color::Black),
            (std::vector<PositionValidationError>{DoublePawn{2, "後手"}, DoublePawn{7, "先手"}}));
  // Two black kings, no white king: only DuplicateKing for Black.
  EXPECT_EQ(problems_of("9/9/9/9/9/9/9/9/3K1K3 b - 1", Color::Black),
            (std::vector<PositionValidationError>{DuplicateKing{"先手"}}));
  // Black to move while White's king is attacked.
  EXPECT_EQ(problems_of("4k4/9/4R4/9/9/9/9/9/4K4 b - 1", Color::Black),
            (std::vector<PositionValidationError>{KingInCheck{"後手"}}));
}

TEST(FreeWorkspace, CommitReplacesTheStartAndDropsTheMoves) {
  // Starts unchanged, so the changed flag seen below can only come from the commit.
  auto legal = game(false);
  const NodeId start = legal.kifu().start_position().node_id;
  auto editor = FreeWorkspace::create(std::move(legal));
  auto committed = std::move(editor).commit();
  ASSERT_TRUE(committed);
  const LegalWorkspace& workspace = *committed;
  // The root and three moves made four nodes; only the root is left, under its old id.
  EXPECT_EQ(workspace.kifu().nodes().size(), 1u);
  EXPECT_EQ(workspace.current_node_id(), start);
  // The two moves played are part of the new start, yet the move number is 1, taken from the root.
  EXPECT_EQ(workspace.kifu().start_position().sfen.text(),
            "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_TRUE(workspace.changed());
  EXPECT_EQ(workspace.kifu_revision(), 0u);
  EXPECT_TRUE(workspace.is_flipped());
  EXPECT_EQ(workspace.kifu().comment_of(start), "開始局面");
}

TEST(FreeWorkspace, CommitOfAnIllegalBoardGivesTheEditorBack) {
  auto editor = editor_of("4k4/9/9/9/9/9/9/9/4K4 b P 1");
  // The pawn takes the place of White's king on 5a, the last rank for Black, where it could never
  // move.
  ASSERT_TRUE(editor.free_move(HandSquare{Color::Black, HandPieceType::Pawn},
                               ToSquare{free_sq("5a"), Color::Black, false}));
  // Sets a selection as well, so the board is compared as the user left it.
  editor.board_for_edit().selected_square = ExtendedSquare(free_sq("5a"));
  // Copied now because the commit moves the editor away; afterwards it is reached only through the
  // failure.
  const Board board = editor.board();
  auto committed = std::move(editor).commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().error.message(), "不正な局面: 将棋のルール上無効な局面です");
  const FreeWorkspace& back = committed.error().workspace;
  EXPECT_EQ(back.board(), board);
  EXPECT_TRUE(back.edited());
  const auto problems = back.snapshot().validation_errors;
  // Just the pawn is reported: the displaced king leaves White without one, which is no problem by
  // itself.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], PositionValidationError(UnreachablePiece{"5一", "歩", "先手"}));

  // An empty board is accepted: a start position needs no kings.
  auto empty = editor_of("startpos");
  empty.apply_board_preset(BoardPreset::Empty);
  auto accepted = std::move(empty).commit();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->kifu().start_position().sfen.text(), "9/9/9/9/9/9/9/9/9 b - 1");
  EXPECT_EQ(accepted->kifu().king_display(), (KingDisplaySetting{true, false}));
}

TEST(FreeWorkspace, RollbackKeepsTheRecordAndStandsAtTheStart) {
  // Starts changed, so the check below shows that rollback keeps the flag.
  auto legal = game(true);
  // Copied before the legal workspace is moved into the editor, for comparison after the rollback.
  const Kifu kifu = legal.kifu();
  auto editor = FreeWorkspace::create(std::move(legal));
  // A king may go to the box, though not to a hand, so this gives rollback a real edit to discard.
  ASSERT_TRUE(editor.free_move(free_sq("5i"), ToBox{}));
  const LegalWorkspace workspace = std::move(editor).rollback();
  EXPECT_EQ(workspace.kifu(), kifu);
  // Rollback ends at the start node, not at move 2 where editing began.
  EXPECT_EQ(workspace.current_node_id(), kifu.start_position().node_id);
  EXPECT_TRUE(workspace.changed());
  EXPECT_TRUE(workspace.is_consistent());
}

}  // namespace free_workspace_test
}  // namespace
}  // namespace tavum::app::state::workspace::free
