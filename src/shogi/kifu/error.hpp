// The errors of the record: `KifuError`, the refusal of a tree operation, and `KifuValidationError`, the
// refusal of a stored record whose links, start position or actions do not check out. Both carry the
// Japanese message shown to the user.
//
//   auto error = KifuError::node_not_found(id);
//   error.message();  // "ノードが見つかりません: …"
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "src/shogi/kifu/types.hpp"

namespace tavum::shogi::kifu {

struct KifuError {
  enum class Kind : std::uint8_t {
    NodeNotFound,
    CannotDeleteRootNode,
    ParentNotFound,
    NodeNotInParentChildren,
    AlreadyAtTargetIndex,
    CommentUnchanged,
    IllegalAction,
  };

  Kind kind = Kind::NodeNotFound;
  NodeId node_id;         // NodeNotFound, CannotDeleteRootNode, NodeNotInParentChildren, AlreadyAtTargetIndex
  NodeId parent_id;       // ParentNotFound, NodeNotInParentChildren, IllegalAction
  std::size_t index = 0;  // AlreadyAtTargetIndex
  std::optional<KifuAction> action;  // IllegalAction
  std::string error;                 // IllegalAction: "GameAlreadyEnded" or "IllegalMove"

  static KifuError node_not_found(NodeId node_id);
  static KifuError cannot_delete_root_node(NodeId node_id);
  static KifuError parent_not_found(NodeId parent_id);
  static KifuError node_not_in_parent_children(NodeId node_id, NodeId parent_id);
  static KifuError already_at_target_index(NodeId node_id, std::size_t index);
  static KifuError comment_unchanged();
  static KifuError illegal_action(NodeId parent_id, KifuAction action, std::string error);

  std::string message() const;

  friend bool operator==(const KifuError&, const KifuError&) = default;
};

std::string_view kifu_error_kind_name(KifuError::Kind kind);

struct KifuValidationError {
  enum class Kind : std::uint8_t {
    StartNodeMissing,
    BrokenParentLink,
    OrphanComment,
    OrphanAnalysis,
    RootHasParent,
    UnreachableNode,
    IllegalNodeAction,
    // The start SFEN is not a valid start position; nothing can be replayed from it.
    InvalidStartSfen,
    // A node below the root records no action, so its position could not be told.
    NodeWithoutAction,
    // A children list names the same node twice.
    DuplicateChild,
  };

  Kind kind = Kind::StartNodeMissing;
  NodeId node_id;                    // the node the refusal is about (the child of a broken link)
  NodeId parent_id;                  // BrokenParentLink, DuplicateChild: the node whose children are wrong
  std::string error;                 // IllegalNodeAction: the refusal's kind; InvalidStartSfen: the SFEN text
  std::optional<KifuAction> action;  // IllegalNodeAction

  std::string message() const;

  friend bool operator==(const KifuValidationError&, const KifuValidationError&) = default;
};

}  // namespace tavum::shogi::kifu
