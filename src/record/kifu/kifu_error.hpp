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
#include <type_traits>
#include <utility>
#include <variant>

#include "src/record/kifu/types.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::shogi::kifu {

// The kinds of `KifuError`. Each carries the ids it is about; an operation that took an id by value
// hands it back here.
struct KifuErrorKinds {
  struct NodeNotFound {
    NodeId node_id;
    friend bool operator==(const NodeNotFound&, const NodeNotFound&) = default;
  };
  struct CannotDeleteRootNode {
    NodeId node_id;
    friend bool operator==(const CannotDeleteRootNode&, const CannotDeleteRootNode&) = default;
  };
  struct ParentNotFound {
    NodeId parent_id;
    friend bool operator==(const ParentNotFound&, const ParentNotFound&) = default;
  };
  struct NodeNotInParentChildren {
    NodeId node_id;
    NodeId parent_id;
    friend bool operator==(const NodeNotInParentChildren&, const NodeNotInParentChildren&) = default;
  };
  struct AlreadyAtTargetIndex {
    NodeId node_id;
    tavum::json::usize index = 0;
    friend bool operator==(const AlreadyAtTargetIndex&, const AlreadyAtTargetIndex&) = default;
  };
  struct CommentUnchanged {
    friend bool operator==(const CommentUnchanged&, const CommentUnchanged&) = default;
  };
  struct IllegalAction {
    NodeId parent_id;
    KifuAction action;
    std::string error;  // the refusal's kind: "GameAlreadyEnded" or "IllegalMove"
    friend bool operator==(const IllegalAction&, const IllegalAction&) = default;
  };
  using Variant = std::variant<NodeNotFound, CannotDeleteRootNode, ParentNotFound, NodeNotInParentChildren,
                               AlreadyAtTargetIndex, CommentUnchanged, IllegalAction>;
  // In the order of `Variant`.
  enum class Kind : std::uint8_t {
    NodeNotFound,
    CannotDeleteRootNode,
    ParentNotFound,
    NodeNotInParentChildren,
    AlreadyAtTargetIndex,
    CommentUnchanged,
    IllegalAction,
  };
};

// The refusal of a tree operation.
class KifuError : public json::OneOf<KifuError, KifuErrorKinds> {
 public:
  using OneOf::OneOf;

  static KifuError node_not_found(NodeId node_id) { return KifuError(NodeNotFound{std::move(node_id)}); }
  static KifuError cannot_delete_root_node(NodeId node_id) {
    return KifuError(CannotDeleteRootNode{std::move(node_id)});
  }
  static KifuError parent_not_found(NodeId parent_id) {
    return KifuError(ParentNotFound{std::move(parent_id)});
  }
  static KifuError node_not_in_parent_children(NodeId node_id, NodeId parent_id) {
    return KifuError(NodeNotInParentChildren{std::move(node_id), std::move(parent_id)});
  }
  static KifuError already_at_target_index(NodeId node_id, std::size_t index) {
    return KifuError(AlreadyAtTargetIndex{std::move(node_id), index});
  }
  static KifuError comment_unchanged() { return KifuError(CommentUnchanged{}); }
  static KifuError illegal_action(NodeId parent_id, KifuAction action, std::string error) {
    return KifuError(IllegalAction{std::move(parent_id), std::move(action), std::move(error)});
  }

  // The text shown to the user.
  std::string message() const;
};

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
    // The start node records an action, which no position could show and no record file could hold.
    RootHasAction,
    // A children list names a node that does not name that list's node as its parent (a node that is
    // not there, a root, a node of another parent, or the list's own parent in a cycle).
    ChildNotLinkedBack,
  };

  Kind kind = Kind::StartNodeMissing;
  NodeId node_id;                    // the node the refusal is about (the child of a broken link)
  NodeId parent_id;                  // BrokenParentLink, DuplicateChild, ChildNotLinkedBack: the node whose
                                     // children are wrong
  std::string error;                 // IllegalNodeAction: the refusal's kind; InvalidStartSfen: the SFEN text
  std::optional<KifuAction> action;  // IllegalNodeAction

  std::string message() const;

  friend bool operator==(const KifuValidationError&, const KifuValidationError&) = default;
};

inline auto describe(json::type_tag<KifuError>) {
  using E = KifuError;
  return json::variants<E>(
      {"KifuError", "tavum_lib::shogi::kifu::error", " エラー型定義"},
      json::struct_variant<E::NodeNotFound>("NodeNotFound", json::field("node_id", &E::NodeNotFound::node_id))
          .documented(" ノードが見つからない"),
      json::struct_variant<E::CannotDeleteRootNode>("CannotDeleteRootNode",
                                                    json::field("node_id", &E::CannotDeleteRootNode::node_id))
          .documented(" ルートノードは削除できない"),
      json::struct_variant<E::ParentNotFound>("ParentNotFound",
                                              json::field("parent_id", &E::ParentNotFound::parent_id))
          .documented(" 親ノードが見つからない"),
      json::struct_variant<E::NodeNotInParentChildren>(
          "NodeNotInParentChildren", json::field("node_id", &E::NodeNotInParentChildren::node_id),
          json::field("parent_id", &E::NodeNotInParentChildren::parent_id))
          .documented(" ノードが親の子リストに含まれていない"),
      json::struct_variant<E::AlreadyAtTargetIndex>("AlreadyAtTargetIndex",
                                                    json::field("node_id", &E::AlreadyAtTargetIndex::node_id),
                                                    json::field("index", &E::AlreadyAtTargetIndex::index))
          .documented(" 既に目標のインデックスにいる"),
      json::unit_variant<E::CommentUnchanged>("CommentUnchanged").documented(" コメントが変更されない"),
      json::struct_variant<E::IllegalAction>(
          "IllegalAction", json::field("parent_id", &E::IllegalAction::parent_id),
          json::field("action", &E::IllegalAction::action), json::field("error", &E::IllegalAction::error))
          .documented(" 非合法な指し手（add_node時）"));
}

}  // namespace tavum::shogi::kifu

// Converters compiled once, in kifu_error.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::kifu::KifuError);
