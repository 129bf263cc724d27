/*
 * Checks the workspace snapshot and its JSON against a small record with one branch, a comment and
 * an analysis. One test drives a workspace into a state with an open promotion dialog and compares
 * the whole text with a stored file; another walks the record node by node and watches the last
 * move, the main line flag and the branch point flag change. The helpers build that record, read
 * the stored file and pull the outer keys out of the JSON.
 */
#include "src/app/state/workspace/workspace_snapshot.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/app/state/workspace/legal/helpers.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {
namespace {
namespace workspace_snapshot_test {

using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::KifuNode;
using tavum::shogi::kifu::RawKifu;
using test_support::move;
using test_support::resign;

// `text` must be a valid square name, because the result is dereferenced unchecked.
Square workspace_sq(const char* text) {
  return *Square::from_sfen(text);
}

// Main line 7g7f 3c3d, a branch 8c8d beside 3c3d, a comment on 3c3d and an analysis on 7g7f.
Kifu small_record() {
  RawKifu raw;
  raw.start_position = {NodeId("root"), std::string(tavum::shogi::hirate_sfen())};
  // Adds one node by hand. Nothing is derived here, so parent, children, ply and turn have to
  // agree between the calls below.
  const auto node = [&](const char* id, std::optional<const char*> parent, std::vector<NodeId> children,
                        std::optional<KifuAction> action, std::uint32_t ply, Color turn) {
    raw.nodes.emplace(NodeId(id), KifuNode{NodeId(id),
                                           parent ? std::optional<NodeId>(NodeId(*parent)) : std::nullopt,
                                           NodeId("root"),
                                           std::move(children),
                                           std::move(action),
                                           ply,
                                           turn,
                                           {}});
  };
  // Ply starts at 1 on the root, and `turn` is the side to move after the node's action: 7g7f
  // gives ply 2 with White to move.
  node("root", std::nullopt, {NodeId("m1")}, std::nullopt, 1, Color::Black);
  // The first child continues the main line, so `m2` lies on it and `b2` is the branch.
  node("m1", "root", {NodeId("m2"), NodeId("b2")}, move("7g7f"), 2, Color::White);
  node("m2", "m1", {}, move("3c3d"), 3, Color::Black);
  node("b2", "m1", {}, move("8c8d"), 3, Color::Black);
  raw.comment.emplace(NodeId("m2"), "角道を開ける");
  usi_protocol::SearchInfo info;
  info.depth = 12;
  // This analysis keeps `node_analyses` from being empty, which the golden test relies on.
  raw.node_analyses.emplace(NodeId("m1"), tavum::shogi::kifu::ReviewAnalysis{"engine", info});
  auto kifu = Kifu::try_from_raw(std::move(raw));
  EXPECT_TRUE(kifu) << kifu.error().message();
  return std::move(*kifu);
}

// A file that cannot be opened gives an empty string, not an error of its own.
std::string read_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Works on compact JSON only, as a key is recognised by the colon directly after its closing
// quote. For `{"a":{"b":1},"c":2}` it returns a and c, since b is met at depth 2.
std::vector<std::string> top_level_keys(const std::string& text) {
  // Keys of the outer object in the order written: each key at nesting depth 1.
  std::vector<std::string> keys;
  int depth = 0;
  bool in_string = false;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Takes the escaped character along with its backslash, so an escaped quote does not end
        // the string.
        current += text[++i];
      } else if (c == '"') {
        in_string = false;
        // A string value at depth 1 is followed by a comma or brace, not a colon, and is left out.
        if (depth == 1 && i + 1 < text.size() && text[i + 1] == ':') keys.push_back(current);
      } else {
        current += c;
      }
    } else if (c == '"') {
      in_string = true;
      // Brackets inside a string never reach the depth count, because the string branch is tested
      // first.
      current.clear();
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return keys;
}

TEST(WorkspaceSnapshot, GoldenJsonOfASmallWorkspace) {
  auto workspace = LegalWorkspace::create(small_record(), false);
  ASSERT_TRUE(workspace.navigate(NodeId("m2"), NavigationAnimationMode::Standard));
  const auto allowed = legal::helpers::UserPieceOperationPolicy::allowed_any();
  ASSERT_TRUE(legal::helpers::click_square(workspace, workspace_sq("8h"), allowed));
  ASSERT_TRUE(
      legal::helpers::click_square(workspace, workspace_sq("2b"), allowed));  // both forms legal: the dialog opens
  // The open dialog is part of the state the golden file records, so a click that failed to open
  // it must stop the test here.
  ASSERT_TRUE(workspace.board().promotion_dialog);

  const std::string text = to_json(workspace.snapshot());
  // The written order is checked on the text itself, apart from the comparison of parsed values
  // below.
  EXPECT_EQ(top_level_keys(text),
            (std::vector<std::string>{"kifu", "board", "move_list", "move_tree", "turn", "current_comment",
                                      "changed", "kifu_revision", "is_flipped", "last_move", "is_on_mainline",
                                      "has_previous_branch_point"}));
  const std::string golden_path =
      std::string(TAVUM_SOURCE_DIR) + "/src/app/state/workspace/testdata/snapshot.json";
  const auto golden = tavum::json::parse(read_file(golden_path));
  ASSERT_TRUE(golden) << golden.error().text();
  const auto actual = tavum::json::parse(text);
  ASSERT_TRUE(actual);
  EXPECT_EQ(*actual, *golden) << tavum::json::write_pretty(*actual);

  const std::string without = to_json(workspace.snapshot_without_analyses());
  EXPECT_NE(without.find(R"("node_analyses":{})"), std::string::npos);
  // The full snapshot must not contain the empty object, which proves the analysis was there to be
  // left out.
  EXPECT_EQ(text.find(R"("node_analyses":{})"), std::string::npos);
}

TEST(WorkspaceSnapshot, LastMoveAndNavigationFlags) {
  auto workspace = LegalWorkspace::create(small_record(), false);
  auto snapshot = workspace.snapshot();
  EXPECT_FALSE(snapshot.last_move);
  EXPECT_TRUE(snapshot.is_on_mainline);
  EXPECT_FALSE(snapshot.has_previous_branch_point);
  EXPECT_FALSE(snapshot.current_comment);
  EXPECT_EQ(snapshot.kifu_revision, 0u);
  // 7g7f and 3c3d count; the branch move 8c8d does not.
  EXPECT_EQ(snapshot.kifu.mainline_length, 2u);

  ASSERT_TRUE(workspace.navigate(NodeId("m1"), NavigationAnimationMode::None));
  snapshot = workspace.snapshot();
  ASSERT_TRUE(snapshot.last_move);
  EXPECT_EQ(snapshot.last_move->as_move_record()->to_usi(), "7g7f");
  // The root has a single child, so nothing branches before `m1`, though `m1` itself has two
  // children.
  EXPECT_FALSE(snapshot.has_previous_branch_point);

  ASSERT_TRUE(workspace.navigate(NodeId("b2"), NavigationAnimationMode::None));
  snapshot = workspace.snapshot();
  EXPECT_FALSE(snapshot.is_on_mainline);
  // Both children of `m1` have the branch point behind them, so `m2` reports it too while staying
  // on the main line.
  EXPECT_TRUE(snapshot.has_previous_branch_point);

  ASSERT_TRUE(workspace.navigate(NodeId("m2"), NavigationAnimationMode::None));
  snapshot = workspace.snapshot();
  EXPECT_TRUE(snapshot.is_on_mainline);
  EXPECT_TRUE(snapshot.has_previous_branch_point);
  EXPECT_EQ(snapshot.current_comment, "角道を開ける");

  ASSERT_TRUE(workspace.make_action(resign(Color::White), std::nullopt));
  const auto ended = workspace.snapshot();
  ASSERT_TRUE(ended.last_move);
  EXPECT_TRUE(ended.last_move->as_game_end() != nullptr);
  // Black was to move at `m2`; after the game end the snapshot reports White.
  EXPECT_EQ(ended.turn, Color::White);
  // `snapshot` still holds the revision from before the resignation, as it is a copy.
  EXPECT_NE(ended.kifu_revision, snapshot.kifu_revision);
  EXPECT_NE(to_json(ended).find(R"("last_move":{"GameEnd":{)"), std::string::npos);

  ASSERT_TRUE(workspace.navigate(workspace.kifu().root_id(), NavigationAnimationMode::None));
  // Back at the root no move led to the position, so the last move is absent again.
  EXPECT_FALSE(workspace.snapshot().last_move);
}

TEST(WorkspaceSnapshot, ModeNames) {
  // A mode is written as a bare quoted name.
  EXPECT_EQ(to_json(NavigationAnimationMode::AlwaysForward), R"("AlwaysForward")");
}

}  // namespace workspace_snapshot_test
}  // namespace
}  // namespace tavum::app::state::workspace
