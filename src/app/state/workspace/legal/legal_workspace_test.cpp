/*
 * Drives a `LegalWorkspace` through moves, undo, navigation, removal and record edits, and
 * compares what it then holds with the record itself or with expected nodes, squares and messages.
 * The cases from `LegalWorkspaceMake` on start from a small branching record, except the one that
 * generates a 24,000-move line. Each workspace gets its own copy of the record, so the fixture's
 * stays a reference for node ids and counts. The `MoveTreeCache` cases compare kept trees and JSON
 * texts with freshly built ones, since a stale cache shows only as a difference between the two.
 */
#include "src/app/state/workspace/legal/legal_workspace.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/app/state/workspace/legal/walk_check.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::workspace::legal {
namespace {
namespace legal_workspace_test {

using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using test_support::legal_moves;
using test_support::move;
using test_support::resign;

// The seeds are fixed, so a failing walk can be repeated exactly. Seeds 1 to 3 do not overlap with
// the range of the slow test.
TEST(LegalWorkspaceWalk, RandomWalkKeepsTheBoardMirroringThePosition) {
  for (unsigned seed : {1u, 2u, 3u})
    test_walk::check_random_walk(seed, 100);
}

// A record with a main line 7g7f 3c3d 2g2f, a branch 8c8d at move 2, and a second 7g7f at the root
// (as imports make: a variation repeating the main move) with 3c3d below it.
struct Fixture {
  // Seven nodes in all: the root and the six actions added below. `m1` and `twin` carry the same
  // action under the same parent, so only their ids tell them apart; a lookup by action finds
  // `m1`.
  Kifu kifu{tavum::shogi::BoardSfen()};
  NodeId root, m1, m2, m3, branch, twin, twin_child;

  // The order of the calls fixes the order of the children, and the first child continues the main
  // line: `m1` must be added before `twin`, and `m2` before `branch`. Swapping a pair would change
  // the main line on which the expected rows and return points of the tests rest.
  Fixture() {
    root = kifu.root_id();
    m1 = *kifu.add_action(root, move("7g7f"), {});
    m2 = *kifu.add_action(m1, move("3c3d"), {});
    m3 = *kifu.add_action(m2, move("2g2f"), {});
    branch = *kifu.add_action(m1, move("8c8d"), {});
    twin = *kifu.add_action(root, move("7g7f"), {});
    twin_child = *kifu.add_action(twin, move("3c3d"), {});
  }
  // `create` takes the record by value, so edits in the workspace never reach `kifu` here. A test
  // that wants another node in its workspace must add it to `kifu` before this call.
  LegalWorkspace workspace() const { return LegalWorkspace::create(kifu, false); }
};

// Playing a move the record already holds must be a pure step: no new node, revision still 0, not
// marked changed. Only a move without a matching child edits the record, and playing it again
// after an undo must find the child added before, so the revision stops at 1.
TEST(LegalWorkspaceMake, FollowsAnExistingChildOrAddsOne) {
  Fixture f;
  auto workspace = f.workspace();
  (void)workspace.snapshot();  // fills the tree cache
  const std::size_t nodes = workspace.kifu().nodes().size();

  ASSERT_TRUE(
      workspace.make_action(move("7g7f"), tavum::shogi::kifu::KifuTime{{}, {}, util::time::DurationMS(5)}));
  EXPECT_EQ(workspace.current_node_id(), f.m1);  // the first child with that action
  EXPECT_EQ(workspace.kifu().nodes().size(), nodes);
  EXPECT_EQ(workspace.kifu_revision(), 0u);
  EXPECT_FALSE(workspace.changed());
  EXPECT_EQ(workspace.kifu().node(f.m1)->time, tavum::shogi::kifu::KifuTime{});  // time ignored
  // Row 0 is the start position, so the main line's three moves give four rows. The rows after
  // `m1` remain although the workspace stands at `m1`.
  EXPECT_EQ(workspace.move_list().items.size(), 4u);  // moved along the list, not rebuilt

  ASSERT_TRUE(workspace.make_action(move("2c2d"), std::nullopt));
  EXPECT_EQ(workspace.kifu().nodes().size(), nodes + 1);
  EXPECT_EQ(workspace.kifu_revision(), 1u);
  EXPECT_TRUE(workspace.changed());
  const NodeId added = workspace.current_node_id();
  // `m1` already has `m2` and `branch` as children; a new child goes behind them, so adding a
  // variation does not alter the main line.
  EXPECT_EQ(workspace.kifu().node(f.m1)->children.back(), added);

  ASSERT_TRUE(workspace.undo());
  ASSERT_TRUE(workspace.make_action(move("2c2d"), std::nullopt));
  EXPECT_EQ(workspace.current_node_id(), added);  // no duplicate child
  EXPECT_EQ(workspace.kifu_revision(), 1u);
}

// Covers three refusals: undo with nothing played, an illegal move (a pawn going two squares, 7g
// to 7e) and a move after the game end. The messages are compared in full, prefix included, so
// rewording one in the workspace has to be matched here.
TEST(LegalWorkspaceMake, RefusalsChangeNothing) {
  Fixture f;
  auto workspace = f.workspace();
  auto undone = workspace.undo();
  ASSERT_FALSE(undone);
  EXPECT_EQ(undone.error().message(), "局面エラー: 戻す手の履歴がありません");

  auto illegal = workspace.make_action(move("7g7e"), std::nullopt);
  ASSERT_FALSE(illegal);
  EXPECT_EQ(illegal.error().message(), "局面エラー: 違法な手です");
  EXPECT_EQ(workspace.kifu_revision(), 0u);
  EXPECT_EQ(workspace.current_node_id(), f.root);

  ASSERT_TRUE(workspace.make_action(move("7g7f"), std::nullopt));
  ASSERT_TRUE(workspace.make_action(resign(Color::Black), std::nullopt));
  // Copied while the game end is the current node. Comparing the pieces again after the undo shows
  // that taking back a game end moves none of them.
  const Board at_end = workspace.board();
  auto after_end = workspace.make_action(move("3c3d"), std::nullopt);
  ASSERT_FALSE(after_end);
  EXPECT_EQ(after_end.error().message(), "局面エラー: ゲームは既に終了しています");
  EXPECT_EQ(workspace.position().turn(), Color::Black);  // the game end passed the move to Black

  // Undo must also lift the game end from the position and hand the turn back: White was to move
  // after 7g7f, the game end passed the turn to Black, and now White is to move again.
  ASSERT_TRUE(workspace.undo());
  EXPECT_FALSE(workspace.position().game_end());
  EXPECT_EQ(workspace.board().pieces_on_board, at_end.pieces_on_board);
  EXPECT_EQ(workspace.current_node_id(), f.m1);
  EXPECT_EQ(workspace.position().turn(), Color::White);
}

// The path to `twin_child` starts with 7g7f, which `m1` also plays. Stepping by action would land
// on `m1`, the first match, and then on `m2`; stepping by id is what makes row 1 of the list
// `twin`.
TEST(LegalWorkspaceNavigate, ReachesTheExactSiblingAndAddsNothing) {
  Fixture f;
  auto workspace = f.workspace();
  const std::size_t nodes = workspace.kifu().nodes().size();
  ASSERT_TRUE(workspace.navigate(f.twin_child, NavigationAnimationMode::Standard));
  EXPECT_EQ(workspace.current_node_id(), f.twin_child);
  EXPECT_EQ(workspace.move_list().items[1].node_id, f.twin);
  EXPECT_EQ(workspace.kifu().nodes().size(), nodes);
  EXPECT_EQ(workspace.kifu_revision(), 0u);
  EXPECT_TRUE(workspace.is_consistent());

  // From `twin_child` to `m3` the nearest common ancestor is the root, so this walk goes two steps
  // up and three down, and has to rebuild the list for the other line.
  ASSERT_TRUE(workspace.navigate(f.m3, NavigationAnimationMode::Natural));
  EXPECT_EQ(workspace.current_node_id(), f.m3);
  EXPECT_EQ(workspace.kifu().nodes().size(), nodes);
}

// Each row navigates from one node to another and names the move the board should then animate. A
// forward animation of 7g7f has the pawn now on 7f and cached on 7g; a reverse one has it now on
// 7g and cached on 7f.
TEST(LegalWorkspaceNavigate, AnimationModes) {
  Fixture f;
  // Reads the id of the piece standing on the square. Both the square text and the cell are
  // dereferenced unchecked, so `now` in a case must name a square that is occupied after the
  // navigation.
  const auto last_piece = [](const LegalWorkspace& w, const char* square) {
    return w.board().cell(*Square::from_sfen(square))->id;
  };
  struct Case {
    const char* name;
    NodeId from;
    NodeId to;
    NavigationAnimationMode mode;
    // Where the animated piece stands now and where the cache shows it; absent: no cache.
    std::optional<const char*> now;
    const char* cached;
  };
  // With `Natural` the last single step decides: from `m2` to the root that is 7g7f taken back.
  // When `Standard` goes two back, from `m3` to `m1`, the move leading into the target is replayed
  // instead, 7g7f forward. No move leads into the root, so `AlwaysForward` has nothing to replay
  // there and leaves no cache.
  const Case cases[] = {
      {"none clears", f.root, f.m2, NavigationAnimationMode::None, std::nullopt, ""},
      {"natural forward keeps the last move", f.root, f.m2, NavigationAnimationMode::Natural, "3d", "3c"},
      {"natural back keeps the reverse step", f.m2, f.m1, NavigationAnimationMode::Natural, "3c", "3d"},
      {"standard one back is natural", f.m2, f.m1, NavigationAnimationMode::Standard, "3c", "3d"},
      {"standard two back replays forward", f.m3, f.m1, NavigationAnimationMode::Standard, "7f", "7g"},
      {"always forward one back", f.m2, f.m1, NavigationAnimationMode::AlwaysForward, "7f", "7g"},
      {"always forward to the root clears", f.m2, f.root, NavigationAnimationMode::AlwaysForward,
       std::nullopt, ""},
      {"standard to itself replays", f.m2, f.m2, NavigationAnimationMode::Standard, "3d", "3c"},
      {"natural to the root from two ahead", f.m2, f.root, NavigationAnimationMode::Natural, "7g", "7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto workspace = f.workspace();
    // The approach uses `None`, which leaves no cache, so whatever the board holds after the next
    // call comes from the mode under test.
    ASSERT_TRUE(workspace.navigate(c.from, NavigationAnimationMode::None));
    ASSERT_TRUE(workspace.navigate(c.to, c.mode));
    EXPECT_EQ(workspace.current_node_id(), c.to);
    const auto& cache = workspace.board().animation_cache;
    if (!c.now) {
      EXPECT_FALSE(cache);
      continue;
    }
    ASSERT_TRUE(cache);
    // Comparing ids rather than kinds of piece proves it is the same piece in both places: the one
    // on `now` must be the one the cache names, and the cached board must hold that id on the
    // `cached` square.
    EXPECT_EQ(cache->piece_id, last_piece(workspace, *c.now));
    const auto square = *Square::from_sfen(c.cached);
    const auto& shown = cache->pieces_on_board[square.file()][square.rank()];
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->id, cache->piece_id);
  }

  // Navigating to the current node with Natural changes nothing.
  auto workspace = f.workspace();
  // The first call gives the board its animation. The second has no step to take and must leave
  // the board equal to the copy, where `Standard` to the same node would replay the last move, as
  // the case above shows.
  ASSERT_TRUE(workspace.navigate(f.m2, NavigationAnimationMode::Natural));
  const Board board = workspace.board();
  ASSERT_TRUE(workspace.navigate(f.m2, NavigationAnimationMode::Natural));
  EXPECT_EQ(workspace.board(), board);
}

// A game end moves no piece, so there is nothing to animate in any of the three modes, even though
// the walk to it plays three real moves first.
TEST(LegalWorkspaceNavigate, GameEndTargetAlwaysClearsTheCache) {
  Fixture f;
  // Added to the fixture's record before the loop, so the copy each workspace receives already
  // holds the node.
  const NodeId end = *f.kifu.add_action(f.m3, resign(Color::White), {});
  for (auto mode : {NavigationAnimationMode::Natural, NavigationAnimationMode::AlwaysForward,
                    NavigationAnimationMode::Standard}) {
    auto workspace = f.workspace();
    ASSERT_TRUE(workspace.navigate(end, mode));
    EXPECT_FALSE(workspace.board().animation_cache);
    EXPECT_TRUE(workspace.position().game_end());
  }
}

TEST(LegalWorkspaceNavigate, UnknownTarget) {
  Fixture f;
  auto workspace = f.workspace();
  const NodeId missing("no-such-node");
  auto moved = workspace.navigate(missing, NavigationAnimationMode::None);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "棋譜エラー: ノードが見つかりません: no-such-node");
}

// Forces the final consistency check to fail: the position still has Black to move while the start
// node now says White. The call must report this as an error and put back the board and the list.
TEST(LegalWorkspaceNavigate, ConsistencyFailureIsAnErrorAndChangesNothing) {
  Fixture f;
  auto workspace = f.workspace();
  ASSERT_TRUE(workspace.navigate(f.m1, NavigationAnimationMode::None));
  // Going back with `Natural` leaves the reverse step of 7g7f as an animation on the board, so the
  // state to be preserved is more than a plain start position.
  ASSERT_TRUE(workspace.navigate(f.root, NavigationAnimationMode::Natural));
  // Someone edits the record behind the workspace's back: the start now has White to move.
  workspace.kifu_for_edit().reset_start_position(
      *tavum::shogi::BoardSfen::create("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"));
  const Board board = workspace.board();
  const auto list = workspace.move_list();
  tavum::log::ScopedLogCapture capture;
  // The target is already the current node, so no step can fail on the way; the error comes from
  // the check alone.
  auto moved = workspace.navigate(f.root, NavigationAnimationMode::Standard);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "内部エラー: Board and Position mismatch in navigate");
  EXPECT_EQ(workspace.board(), board);
  EXPECT_EQ(workspace.move_list(), list);
  EXPECT_TRUE(workspace.position().rules_position().move_history().empty());
}

// One block for each relation of the removed node to the current one: an ancestor, the node
// itself, a node on another branch, and finally the two refusals, the root and an unknown id. Each
// block makes a new workspace, so the removals do not add up.
TEST(LegalWorkspaceRemove, Cases) {
  Fixture f;
  {
    auto workspace = f.workspace();
    ASSERT_TRUE(workspace.navigate(f.m3, NavigationAnimationMode::None));
    ASSERT_TRUE(workspace.remove_node(f.m2));  // an ancestor of the current node
    // The workspace has to leave the subtree before it is deleted, or the current id would name a
    // node that is gone. It stops at the parent of the removed node, so from `m3` it takes back
    // two moves, not one.
    EXPECT_EQ(workspace.current_node_id(), f.m1);
    EXPECT_EQ(workspace.kifu().node(f.m2), nullptr);
    EXPECT_EQ(workspace.kifu_revision(), 1u);
    EXPECT_TRUE(workspace.is_consistent());
    // The list follows the parent's new first child; no sibling list names the removed move.
    ASSERT_EQ(workspace.move_list().items.size(), 3u);
    EXPECT_EQ(workspace.move_list().items[2].node_id, f.branch);
    EXPECT_TRUE(workspace.move_list().items[2].sibling_ids.empty());
  }
  {
    auto workspace = f.workspace();
    ASSERT_TRUE(workspace.navigate(f.m3, NavigationAnimationMode::None));
    ASSERT_TRUE(workspace.remove_node(f.m3));  // the current node itself: back to its parent
    EXPECT_EQ(workspace.current_node_id(), f.m2);
    EXPECT_EQ(workspace.kifu().node(f.m3), nullptr);
    EXPECT_TRUE(workspace.is_consistent());
    EXPECT_EQ(workspace.position().rules_position().move_history().size(), 2u);
  }
  {
    auto workspace = f.workspace();
    ASSERT_TRUE(workspace.navigate(f.m3, NavigationAnimationMode::None));
    ASSERT_TRUE(workspace.remove_node(f.branch));  // another branch: the current node stays
    EXPECT_EQ(workspace.current_node_id(), f.m3);
    // Row 2 is `m2`, and `branch` was its only sibling. The current node did not move, yet the
    // rows must still be renewed, because they carry sibling ids.
    EXPECT_TRUE(workspace.move_list().items[2].sibling_ids.empty());
  }
  {
    auto workspace = f.workspace();
    auto removed = workspace.remove_node(f.root);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), "ルートノードは削除できません");
    EXPECT_EQ(workspace.remove_node(NodeId("missing")).error().kind_name(), "Kifu");
  }
}

// Returning to the main line stops at the last node shared with it: from `branch` that is `m1`.
// Returning to the previous branch looks for the nearest ancestor with several children: from `m3`
// it passes `m2`, which has one child, and stops at `m1`. With nowhere to go both succeed and stay
// put.
TEST(LegalWorkspaceReturn, MainlineAndBranchPoint) {
  Fixture f;
  auto workspace = f.workspace();
  ASSERT_TRUE(workspace.return_to_mainline());  // on the main line: nothing
  EXPECT_EQ(workspace.current_node_id(), f.root);
  ASSERT_TRUE(workspace.return_to_previous_branch());  // the root has no ancestor
  EXPECT_EQ(workspace.current_node_id(), f.root);

  ASSERT_TRUE(workspace.navigate(f.branch, NavigationAnimationMode::None));
  ASSERT_TRUE(workspace.return_to_mainline());
  EXPECT_EQ(workspace.current_node_id(), f.m1);
  ASSERT_EQ(workspace.move_list().items.size(), 4u);
  EXPECT_EQ(workspace.move_list().items[2].node_id, f.m2);  // the main line is shown again

  ASSERT_TRUE(workspace.navigate(f.m3, NavigationAnimationMode::None));
  ASSERT_TRUE(workspace.return_to_previous_branch());
  EXPECT_EQ(workspace.current_node_id(), f.m1);
}

// The time is held twice, in the node and in its row of the list, and both must change together.
// Row 2 is `m2`, as row 0 is the start position. Setting a time counts as an edit, so the revision
// rises to 1.
TEST(LegalWorkspaceTime, SetsTheNodeAndTheListItem) {
  Fixture f;
  auto workspace = f.workspace();
  ASSERT_TRUE(workspace.navigate(f.m2, NavigationAnimationMode::None));
  (void)workspace.snapshot();
  const tavum::shogi::kifu::KifuTime time{util::time::DurationMS(1000), std::nullopt,
                                          util::time::DurationMS(3)};
  workspace.set_current_node_time(time);
  EXPECT_EQ(workspace.kifu().node(f.m2)->time, time);
  EXPECT_EQ(workspace.move_list().items[2].time, time);
  EXPECT_EQ(workspace.kifu_revision(), 1u);
  EXPECT_TRUE(workspace.changed());
}

TEST(LegalWorkspaceContext, AlwaysStartsAtTheStartNode) {
  Fixture f;
  // The revision is left out here and defaults to 0; the rebuilt record below passes 7. Clearing
  // the unsaved mark must not touch that number.
  auto workspace = LegalWorkspace::from_context(WorkspaceContext{f.kifu, true, true});
  EXPECT_EQ(workspace.current_node_id(), f.root);
  EXPECT_TRUE(workspace.is_flipped());
  EXPECT_TRUE(workspace.changed());
  EXPECT_EQ(workspace.kifu_revision(), 0u);
  // A rebuilt record keeps its revision, so a saved copy of an older revision is never taken as current.
  auto rebuilt = LegalWorkspace::from_context(WorkspaceContext{f.kifu, false, true, 7});
  EXPECT_EQ(rebuilt.kifu_revision(), 7u);
  rebuilt.clear_changed();
  EXPECT_FALSE(rebuilt.changed());
  EXPECT_EQ(rebuilt.kifu_revision(), 7u);
}

// Navigation must keep the cached tree, while adding a node, setting a comment, reordering
// children and removing a node must each renew it. A tree left over from before the edit would
// lack the change looked for after each step.
TEST(MoveTreeCache, HitAfterNavigationEmptiedByEveryTreeChange) {
  Fixture f;
  auto workspace = f.workspace();
  // Returns true when the tree came from the cache. The probe is written through `kifu_for_edit`
  // without `mark_record_changed`, so a kept tree lacks it and a newly built one shows it. The
  // tree must be read before the probe is cleared, or both would look alike.
  const auto stale_comment = [&](const NodeId& id) {
    // An edit the cache is not told about shows only once the cache was emptied.
    (void)workspace.kifu_for_edit().set_comment(id, "probe");
    const auto tree = workspace.move_tree_snapshot(workspace.current_node_id());
    (void)workspace.kifu_for_edit().set_comment(id, "");
    return !tree.nodes->at(id).comment.has_value();
  };
  (void)workspace.move_tree_snapshot(f.root);
  ASSERT_TRUE(workspace.navigate(f.m3, NavigationAnimationMode::Standard));
  EXPECT_TRUE(stale_comment(f.m1));  // navigation kept the cache
  EXPECT_EQ(workspace.move_tree_snapshot(f.m3).current_id, f.m3);

  ASSERT_TRUE(workspace.make_action(move("8b4b"), std::nullopt));  // adds a node
  // The fixture's own record never saw the new move, so it still gives the old count: 7 nodes, and
  // 8 expected in the tree.
  EXPECT_EQ(workspace.move_tree_snapshot(workspace.current_node_id()).nodes->size(),
            f.kifu.nodes().size() + 1);

  ASSERT_TRUE(workspace.set_comment(f.m1, "本譜"));
  EXPECT_EQ(workspace.move_tree_snapshot(workspace.current_node_id()).nodes->at(f.m1).comment, "本譜");
  ASSERT_TRUE(workspace.set_comment(f.m1, ""));
  EXPECT_FALSE(workspace.move_tree_snapshot(workspace.current_node_id()).nodes->at(f.m1).comment);

  ASSERT_TRUE(workspace.set_child_index(f.branch, 0));
  EXPECT_EQ(workspace.move_tree_snapshot(workspace.current_node_id()).nodes->at(f.m1).children.front(),
            f.branch);

  ASSERT_TRUE(workspace.remove_node(f.twin));
  EXPECT_FALSE(workspace.move_tree_snapshot(workspace.current_node_id()).nodes->contains(f.twin));
}

// The snapshot's kept texts of the move list and the tree must be exactly what writing the lists
// afresh gives, through steps (which keep them) and every kind of edit (which must renew them).
TEST(MoveTreeCache, KeptTextsWriteWhatAFreshWriteWrites) {
  Fixture f;
  auto workspace = f.workspace();
  // The steps build on one another in one workspace, so their order matters: the new move is
  // played from `branch`, and the twin can be removed without moving because the current node is
  // not below it. The comment holds a quote, a newline, a backslash and a tab, whose JSON escapes
  // make the written text longer than the comment itself.
  const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
      {"start", [&] { return true; }},
      {"to the end", [&] { return workspace.navigate(f.m3, NavigationAnimationMode::Standard).has_value(); }},
      {"one back", [&] { return workspace.navigate(f.m2, NavigationAnimationMode::Standard).has_value(); }},
      {"into the branch", [&] { return workspace.navigate(f.branch, NavigationAnimationMode::None).has_value(); }},
      {"a new move", [&] { return workspace.make_action(move("2g2f"), std::nullopt).has_value(); }},
      {"a comment to escape", [&] { return workspace.set_comment(f.m1, "\"引用\"\n\\改行\t").has_value(); }},
      {"the branch first", [&] { return workspace.set_child_index(f.branch, 0).has_value(); }},
      {"a time", [&] {
         workspace.set_current_node_time(KifuTime{});
         return true;
       }},
      {"the twin removed", [&] { return workspace.remove_node(f.twin).has_value(); }},
      {"back to the start", [&] { return workspace.navigate(f.root, NavigationAnimationMode::Standard).has_value(); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(step());
    // Measured first, as an opened record is: the measure writes the texts the snapshot then keeps.
    const std::size_t measured = workspace.snapshot_json_size();
    WorkspaceSnapshot snapshot = workspace.snapshot();
    ASSERT_TRUE(snapshot.move_list.items_text);
    ASSERT_TRUE(snapshot.move_tree.nodes_text);
    const auto kept = json::serialize(snapshot);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(json_size(snapshot), kept->size()) << "measured without the kept texts copied";
    EXPECT_EQ(measured, kept->size()) << "measured without the rows copied";
    const json::PiecedText pieced = json::serialize_lossy_paths_in_pieces(snapshot);
    // The pieces come in the order in which the snapshot is written, the list before the tree.
    // Comparing them with the snapshot's own members ties each piece to the text it was kept from.
    ASSERT_EQ(pieced.kept.size(), 2u) << "the list's and the tree's texts left as pieces";
    EXPECT_EQ(pieced.kept[0].text, snapshot.move_list.items_text);
    EXPECT_EQ(pieced.kept[1].text, snapshot.move_tree.nodes_text);
    EXPECT_EQ(pieced.whole(), *kept);
    // The tree's entries are the record's nodes, each with the record's children and comment.
    const Kifu& kifu = workspace.kifu();
    EXPECT_EQ(snapshot.move_tree.nodes->size(), kifu.nodes().size());
    for (const auto& [id, node] : kifu.nodes()) {
      SCOPED_TRACE(id.text());
      const auto entry = snapshot.move_tree.nodes->find(id);
      ASSERT_NE(entry, snapshot.move_tree.nodes->end());
      EXPECT_EQ(entry->second.id, id);
      EXPECT_EQ(entry->second.children, node.children);
      EXPECT_EQ(entry->second.comment, kifu.comment_of(id));
      // Only a node reached by an action has a move text; the root has neither.
      EXPECT_EQ(entry->second.move_text.has_value(), node.last_action.has_value());
    }
    // Without the kept texts the serializer has to write the rows and nodes themselves. This comes
    // last because the checks on the pieces above need both texts.
    snapshot.move_list.items_text.reset();
    snapshot.move_tree.nodes_text.reset();
    EXPECT_EQ(kept, json::serialize(snapshot));
  }
}

// What a snapshot tells of the current line (on the main line or not, a branch point before it, the
// main line's length) is worked out from the line's rows: it must be the record's own answer at every
// node, through the edits that change the lines.
TEST(LegalWorkspaceSnapshot, LineFactsAreTheRecordsAtEveryNode) {
  Fixture f;
  auto workspace = f.workspace();
  const auto to = [&](const NodeId& id) { return workspace.navigate(id, NavigationAnimationMode::None).has_value(); };
  // The edits change which rows are on the main line. Putting `branch` first makes it 7g7f 8c8d
  // 2g2f; putting `twin` first then makes it 7g7f 3c3d through `twin`, which leaves only the root
  // shared with the lines through `m1`; removing `twin` brings the earlier line back.
  const std::vector<std::pair<const char*, std::function<bool()>>> edits = {
      {"as made", [&] { return true; }},
      {"a game end closing the main line",
       [&] { return to(f.m3) && workspace.make_action(resign(Color::Black), std::nullopt).has_value(); }},
      {"a move below the branch", [&] { return to(f.branch) && workspace.make_action(move("2g2f"), std::nullopt); }},
      {"the branch first", [&] { return workspace.set_child_index(f.branch, 0).has_value(); }},
      {"the twin first", [&] { return workspace.set_child_index(f.twin, 0).has_value(); }},
      {"the twin removed", [&] { return workspace.remove_node(f.twin).has_value(); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(edit());
    std::vector<NodeId> ids;
    for (const auto& [id, node] : workspace.kifu().nodes()) ids.push_back(id);
    for (const NodeId& id : ids) {
      SCOPED_TRACE(id.text());
      ASSERT_TRUE(to(id));
      const WorkspaceSnapshot snapshot = workspace.snapshot();
      const Kifu& kifu = workspace.kifu();
      // A node is on the main line exactly when the point where its path leaves that line is the
      // node itself.
      EXPECT_EQ(snapshot.is_on_mainline, kifu.mainline_divergence(id) == id);
      EXPECT_EQ(snapshot.has_previous_branch_point, kifu.previous_branch_point(id).has_value());
      EXPECT_EQ(snapshot.kifu.mainline_length, kifu.mainline_length());
    }
  }
}

// A long record's snapshot builds its tree on a thread of its own beside the list's text: what it
// writes is what a fresh write of a tree built alone writes, for a tree with a variation and a comment,
// from the first snapshot and after an edit emptied the cache.
TEST(MoveTreeCache, ALongRecordsTreeBuiltBesideTheListWritesWhatAFreshWriteWrites) {
  // Both kings step out and back, so the start position returns after four moves and the cycle can
  // be repeated without limit: 24,000 moves are 6,000 rounds. No other piece moves.
  std::vector<shogi::rules::Move> cycle;
  for (const char* usi : {"5i4h", "5a4b", "4h5i", "4b5a"}) {
    cycle.push_back(*shogi::rules::Move::from_usi(usi));
  }
  std::vector<shogi::rules::Move> line;
  while (line.size() < 24'000) line.push_back(cycle[line.size() % cycle.size()]);
  auto kifu = Kifu::from_moves(shogi::BoardSfen(), line);
  ASSERT_TRUE(kifu.has_value());
  // The node after two moves, where Black is to move and the pawn on 7g still stands, so 7g7f is
  // legal there. The line's own third move stays the first child, which makes the added move a
  // variation.
  const NodeId second = kifu->node(kifu->node(kifu->root_id())->children.front())->children.front();
  ASSERT_TRUE(kifu->add_action(second, KifuAction{move("7g7f")}, KifuTime{}).has_value());
  ASSERT_TRUE(kifu->set_comment(second, "分岐").has_value());
  auto workspace = LegalWorkspace::create(std::move(*kifu), false);
  for (const char* name : {"as opened", "after a comment"}) {
    SCOPED_TRACE(name);
    if (std::string_view(name) != "as opened") {
      ASSERT_TRUE(workspace.set_comment(second, "書き換え").has_value());
    }
    const std::size_t measured = workspace.snapshot_json_size();
    WorkspaceSnapshot snapshot = workspace.snapshot();
    const auto kept = json::serialize(snapshot);
    ASSERT_TRUE(kept.has_value());
    // Built directly from the record, past the workspace's cache and its thread, as the reference
    // for the nodes in the snapshot.
    const MoveTreeSnapshot alone = MoveTreeSnapshot::build(workspace.kifu(), snapshot.move_tree.current_id);
    EXPECT_EQ(*snapshot.move_tree.nodes, *alone.nodes);
    EXPECT_EQ(measured, kept->size());
    snapshot.move_list.items_text.reset();
    snapshot.move_tree.nodes_text.reset();
    EXPECT_EQ(kept, json::serialize(snapshot));
  }
}

// The workspace is const because the tree cache may be filled and emptied under shared access.
// Each of the eight threads empties it five times in its 50 rounds, at 0, 10, 20, 30 and 40, while
// the others read, and every tree returned must still equal the reference.
TEST(MoveTreeCache, SharedAccessFromManyThreads) {
  Fixture f;
  const auto workspace = f.workspace();
  const MoveTreeSnapshot expected = MoveTreeSnapshot::build(workspace.kifu(), f.m2);
  std::vector<std::thread> threads;
  // One counter for each thread, each written by its own thread alone, so they need no lock; they
  // are read only after all threads have been joined.
  std::vector<int> mismatches(8, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if (i % 10 == 0) workspace.invalidate_move_tree_cache();
        if (workspace.move_tree_snapshot(f.m2) != expected) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (int count : mismatches)
    EXPECT_EQ(count, 0);
}

}  // namespace legal_workspace_test
}  // namespace
}  // namespace tavum::app::state::workspace::legal
