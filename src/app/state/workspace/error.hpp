// `WorkspaceError`: the one error of both workspaces (the legal one and the free one of start-position
// editing). It carries the errors of the position, the board and the record unchanged and adds the
// kinds only a workspace detects. Its display text is the Japanese message the user sees.
//
//   auto undone = workspace.undo();
//   if (!undone) show(undone.error().message());  // "局面エラー: 戻す手の履歴がありません"
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "src/app/state/workspace/board.hpp"
#include "src/shogi/kifu/error.hpp"
#include "src/shogi/kifu/types.hpp"
#include "src/shogi/position.hpp"

namespace tavum::app::state::workspace {

struct WorkspaceError {
  struct CannotDeleteCurrentOrAncestor {
    tavum::shogi::kifu::NodeId node_id;
  };
  struct CannotDeleteRoot {};
  struct NavigationLcaNotFound {
    tavum::shogi::kifu::NodeId from;
    tavum::shogi::kifu::NodeId to;
  };
  struct InvalidPosition {};
  struct InternalError {
    std::string text;
  };
  // Kinds in declaration order: Position, Board, Kifu, then the workspace's own.
  using Variant = std::variant<tavum::shogi::PositionError, BoardError, tavum::shogi::kifu::KifuError,
                               CannotDeleteCurrentOrAncestor, CannotDeleteRoot, NavigationLcaNotFound,
                               InvalidPosition, InternalError>;

  Variant value;

  template <class Kind>
  requires(!std::is_same_v<std::decay_t<Kind>, WorkspaceError> && std::is_constructible_v<Variant, Kind>)
      WorkspaceError(Kind kind)
      : value(std::move(kind)) {}  // NOLINT(google-explicit-constructor): wrapping

  const Variant& variant() const { return value; }

  static WorkspaceError internal(std::string text) { return WorkspaceError(InternalError{std::move(text)}); }

  std::string_view kind_name() const;
  // "局面エラー: 違法な手です", "ルートノードは削除できません", "内部エラー: …".
  std::string message() const;
  // "Position(IllegalMove)", "NavigationLcaNotFound { from: NodeId(\"a\"), to: NodeId(\"b\") }".
  std::string debug() const;

  template <class Kind>
  const Kind* as() const {
    return std::get_if<Kind>(&value);
  }
};

bool operator==(const WorkspaceError& a, const WorkspaceError& b);

}  // namespace tavum::app::state::workspace

template <>
struct fmt::formatter<tavum::app::state::workspace::WorkspaceError> : fmt::formatter<std::string_view> {
  auto format(const tavum::app::state::workspace::WorkspaceError& error, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(error.debug(), context);
  }
};
