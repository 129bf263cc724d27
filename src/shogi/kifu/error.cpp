/*
 * Builds the refusals of tree operations and words them, along with those of stored records, for
 * the user. A KifuError factory fills only the fields its kind uses and leaves the rest at their
 * defaults, so two errors made from the same inputs compare equal. The message functions choose a
 * text by kind and read the fields meant for that kind. A new kind therefore needs its fields, its
 * message case and, for KifuError, its name added together.
 */
#include "src/shogi/kifu/error.hpp"

#include <utility>

namespace tavum::shogi::kifu {

KifuError KifuError::node_not_found(NodeId node_id) {
  KifuError e;
  e.kind = Kind::NodeNotFound;
  e.node_id = std::move(node_id);
  return e;
}

KifuError KifuError::cannot_delete_root_node(NodeId node_id) {
  KifuError e;
  e.kind = Kind::CannotDeleteRootNode;
  e.node_id = std::move(node_id);
  return e;
}

KifuError KifuError::parent_not_found(NodeId parent_id) {
  KifuError e;
  e.kind = Kind::ParentNotFound;
  e.parent_id = std::move(parent_id);
  return e;
}

KifuError KifuError::node_not_in_parent_children(NodeId node_id, NodeId parent_id) {
  KifuError e;
  e.kind = Kind::NodeNotInParentChildren;
  e.node_id = std::move(node_id);
  e.parent_id = std::move(parent_id);
  return e;
}

KifuError KifuError::already_at_target_index(NodeId node_id, std::size_t index) {
  KifuError e;
  e.kind = Kind::AlreadyAtTargetIndex;
  e.node_id = std::move(node_id);
  e.index = index;
  return e;
}

KifuError KifuError::comment_unchanged() {
  KifuError e;
  e.kind = Kind::CommentUnchanged;
  return e;
}

// The action and the refusal text travel with the error for callers to inspect; message() shows
// only the parent node.
KifuError KifuError::illegal_action(NodeId parent_id, KifuAction action, std::string error) {
  KifuError e;
  e.kind = Kind::IllegalAction;
  e.parent_id = std::move(parent_id);
  e.action = std::move(action);
  e.error = std::move(error);
  return e;
}

std::string KifuError::message() const {
  switch (kind) {
    case Kind::NodeNotFound:
      return fmt::format("ノードが見つかりません: {}", node_id.text());
    case Kind::CannotDeleteRootNode:
      return fmt::format("ルートノードは削除できません: {}", node_id.text());
    case Kind::ParentNotFound:
      return fmt::format("親ノードが見つかりません: {}", parent_id.text());
    case Kind::NodeNotInParentChildren:
      return fmt::format("ノード {} は親ノード {} の子リストに含まれていません", node_id.text(),
                         parent_id.text());
    case Kind::AlreadyAtTargetIndex:
      return fmt::format("ノード {} は既にインデックス {} にあります", node_id.text(), index);
    case Kind::CommentUnchanged:
      return "コメントは既に同じ内容です";
    case Kind::IllegalAction:
      return fmt::format("ノード {} から指し手を追加できません: 非合法な手です", parent_id.text());
  }
  // Reached only when `kind` holds a value outside the enumerators. With no default label, a
  // compiler can warn about a kind that has no case.
  return {};
}

// Gives the enumerator's own spelling, apart from the Japanese message. The views point at string
// literals, so they stay valid for the whole run.
std::string_view kifu_error_kind_name(KifuError::Kind kind) {
  switch (kind) {
    case KifuError::Kind::NodeNotFound:
      return "NodeNotFound";
    case KifuError::Kind::CannotDeleteRootNode:
      return "CannotDeleteRootNode";
    case KifuError::Kind::ParentNotFound:
      return "ParentNotFound";
    case KifuError::Kind::NodeNotInParentChildren:
      return "NodeNotInParentChildren";
    case KifuError::Kind::AlreadyAtTargetIndex:
      return "AlreadyAtTargetIndex";
    case KifuError::Kind::CommentUnchanged:
      return "CommentUnchanged";
    case KifuError::Kind::IllegalAction:
      return "IllegalAction";
  }
  return {};
}

std::string KifuValidationError::message() const {
  const std::string& id = node_id.text();
  switch (kind) {
    case Kind::StartNodeMissing:
      return fmt::format("開始局面のノードID {} が存在しません", id);
    case Kind::BrokenParentLink:
      // node_id is the child and parent_id the parent it claims; each appears twice in the
      // sentence.
      return fmt::format("ノード {} の親は {} ですが、親ノード {} の子リストに {} が含まれていません", id,
                         parent_id.text(), parent_id.text(), id);
    case Kind::OrphanComment:
      return fmt::format("存在しないノード {} へのコメントが存在します", id);
    case Kind::OrphanAnalysis:
      return fmt::format("存在しないノード {} への思考結果が存在します", id);
    case Kind::RootHasParent:
      return fmt::format(
          "ルートノード {} が親ノードを持っています（ルートノードの親はNoneである必要があります）", id);
    case Kind::UnreachableNode:
      return fmt::format("ノード {} はルートから到達不可能です", id);
    case Kind::IllegalNodeAction:
      return fmt::format("ノード {} の指し手が非合法です", id);
    case Kind::InvalidStartSfen:
      // The one case that shows `error`, which holds the SFEN text here; no node is to blame.
      return fmt::format("開始局面のSFENが不正です: {}", error);
    case Kind::NodeWithoutAction:
      return fmt::format("ノード {} に指し手がありません（ルート以外のノードには指し手が必要です）", id);
    case Kind::DuplicateChild:
      return fmt::format("ノード {} の子リストに {} が重複しています", parent_id.text(), id);
  }
  return {};
}

}  // namespace tavum::shogi::kifu
