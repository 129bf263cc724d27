/*
 * Pins the three renderings of a workspace error: the user's message, the debug text and the JSON.
 * One table holds the cases, from wrapped position, board and record errors to the workspace's own
 * kinds, and a single loop runs every row through `message()`, `debug()` and `to_json`.
 */
#include "src/app/state/workspace/workspace_error.hpp"

#include <gtest/gtest.h>

#include "src/app/state/workspace/workspace_snapshot.hpp"

namespace tavum::app::state::workspace {
namespace {
namespace workspace_error_test {

using tavum::shogi::PositionError;
using tavum::shogi::kifu::KifuError;

TEST(WorkspaceError, TextsDebugAndJson) {
  const struct {
    // Rows give the plain kind, such as `PositionError::NoMoveHistory`; the implicit conversion to
    // `WorkspaceError` picks the matching alternative.
    WorkspaceError error;
    std::string message;
    // A wrapped error nests in parentheses, a kind with named fields uses braces, and a kind
    // without data is its bare name.
    std::string debug;
    // A kind with data is an object with the kind's name as its one key; one without is just a
    // quoted string, as `CannotDeleteRoot` shows.
    std::string json;
  } cases[] = {
      {PositionError::NoMoveHistory, "局面エラー: 戻す手の履歴がありません", "Position(NoMoveHistory)",
       R"({"Position":"NoMoveHistory"})"},
      {PositionError::GameAlreadyEnded, "局面エラー: ゲームは既に終了しています",
       "Position(GameAlreadyEnded)", R"({"Position":"GameAlreadyEnded"})"},
      {BoardError(BoardError::KingCannotBeHeld{}), "盤面エラー: 王/玉は持ち駒にできません",
       "Board(KingCannotBeHeld)", R"({"Board":"KingCannotBeHeld"})"},
      {KifuError::node_not_found(NodeId("x")), "棋譜エラー: ノードが見つかりません: x",
       "Kifu(NodeNotFound { node_id: NodeId(\"x\") })", R"({"Kifu":{"NodeNotFound":{"node_id":"x"}}})"},
      {KifuError::comment_unchanged(), "棋譜エラー: コメントは既に同じ内容です", "Kifu(CommentUnchanged)",
       R"({"Kifu":"CommentUnchanged"})"},
      {WorkspaceError::CannotDeleteCurrentOrAncestor{NodeId("c")},
       "現在のノードまたはその祖先は削除できません: c",
       "CannotDeleteCurrentOrAncestor { node_id: NodeId(\"c\") }",
       R"({"CannotDeleteCurrentOrAncestor":{"node_id":"c"}})"},
      {WorkspaceError::CannotDeleteRoot{}, "ルートノードは削除できません", "CannotDeleteRoot",
       R"("CannotDeleteRoot")"},
      {WorkspaceError::NavigationLcaNotFound{NodeId("a"), NodeId("b")},
       "ナビゲーション失敗: a と b の間で最小共通祖先（LCA）が見つかりません",
       "NavigationLcaNotFound { from: NodeId(\"a\"), to: NodeId(\"b\") }",
       R"({"NavigationLcaNotFound":{"from":"a","to":"b"}})"},
      {WorkspaceError::InvalidPosition{}, "不正な局面: 将棋のルール上無効な局面です", "InvalidPosition",
       R"("InvalidPosition")"},
      {WorkspaceError::internal("Board and Position mismatch in navigate"),
       "内部エラー: Board and Position mismatch in navigate",
       "InternalError(\"Board and Position mismatch in navigate\")",
       R"({"InternalError":"Board and Position mismatch in navigate"})"},
  };
  for (const auto& c : cases) {
    // Names the failing row by its debug text, since all rows share the same three checks.
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.debug(), c.debug);
    // This `to_json` overload is declared in workspace_snapshot.hpp, which is why that header is
    // included.
    EXPECT_EQ(to_json(c.error), c.json);
  }
}

}  // namespace workspace_error_test
}  // namespace
}  // namespace tavum::app::state::workspace
