// `WorkspaceError`: the one error of both workspaces (the legal one and the free one of start-position
// editing). It carries the errors of the position, the board and the record unchanged and adds the
// kinds only a workspace detects. Its display text is the Japanese message the user sees.
//
//   auto undone = workspace.undo();
//   if (!undone) show(undone.error().message());  // "局面エラー: 戻す手の履歴がありません"
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "src/app/state/workspace/board.hpp"
#include "src/record/kifu/kifu_error.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::app::state::workspace {

// The kinds of `WorkspaceError`: the lower errors as they are, then the workspace's own.
struct WorkspaceErrorKinds {
  struct CannotDeleteCurrentOrAncestor {
    tavum::shogi::kifu::NodeId node_id;
    friend bool operator==(const CannotDeleteCurrentOrAncestor&,
                           const CannotDeleteCurrentOrAncestor&) = default;
  };
  struct CannotDeleteRoot {
    friend bool operator==(const CannotDeleteRoot&, const CannotDeleteRoot&) = default;
  };
  struct NavigationLcaNotFound {
    tavum::shogi::kifu::NodeId from;
    tavum::shogi::kifu::NodeId to;
    friend bool operator==(const NavigationLcaNotFound&, const NavigationLcaNotFound&) = default;
  };
  struct InvalidPosition {
    friend bool operator==(const InvalidPosition&, const InvalidPosition&) = default;
  };
  struct InternalError {
    std::string text;
    friend bool operator==(const InternalError&, const InternalError&) = default;
  };
  // Kinds in declaration order: Position, Board, Kifu, then the workspace's own.
  using Variant = std::variant<tavum::shogi::PositionError, BoardError, tavum::shogi::kifu::KifuError,
                               CannotDeleteCurrentOrAncestor, CannotDeleteRoot, NavigationLcaNotFound,
                               InvalidPosition, InternalError>;
};

class WorkspaceError
    : public tavum::json::OneOf<WorkspaceError, WorkspaceErrorKinds, tavum::json::FromKind::Implicit> {
 public:
  using OneOf::OneOf;

  static WorkspaceError internal(std::string text) { return WorkspaceError(InternalError{std::move(text)}); }

  // "局面エラー: 違法な手です", "ルートノードは削除できません", "内部エラー: …".
  std::string message() const;
};

inline auto describe(tavum::json::type_tag<WorkspaceError>) {
  namespace json = tavum::json;
  using E = WorkspaceError;
  return json::variants<E>(
      {"WorkspaceError", "tavum_lib::app::state::workspace::error",
       " ワークスペース操作のエラー型\n\n LegalWorkspace と FreeWorkspace で共通のエラー型。\n"
       " 下位のエラー（Position, Board, Kifu）をラップし、ワークスペース固有のエラーを定義する。"},
      json::newtype_variant<tavum::shogi::PositionError>("Position")
          .documented(" 局面エラー（LegalWorkspace のみ）\n\n 違法な手、ゲーム終了後の操作、履歴がない場合の "
                      "undo など"),
      json::newtype_variant<BoardError>("Board").documented(
          " 盤面エラー（両ワークスペース）\n\n 駒の移動、持ち駒操作、SFEN 変換などのエラー"),
      json::newtype_variant<tavum::shogi::kifu::KifuError>("Kifu").documented(
          " 棋譜エラー（主に LegalWorkspace）\n\n ノード操作、タグ・注釈の追加/削除、継ぎ盤操作などのエラー"),
      json::struct_variant<E::CannotDeleteCurrentOrAncestor>(
          "CannotDeleteCurrentOrAncestor", json::field("node_id", &E::CannotDeleteCurrentOrAncestor::node_id))
          .documented(" 現在のノードまたはその祖先は削除できない（LegalWorkspace のみ）\n\n"
                      " ノードを削除しようとしたが、それが現在のノードまたは\n"
                      " 現在のノードの祖先（親、祖父、...）である場合に発生"),
      json::unit_variant<E::CannotDeleteRoot>("CannotDeleteRoot")
          .documented(" ルートノードは削除できない（LegalWorkspace のみ）\n\n"
                      " ルートノード（開始局面）を削除しようとした場合に発生"),
      json::struct_variant<E::NavigationLcaNotFound>("NavigationLcaNotFound",
                                                     json::field("from", &E::NavigationLcaNotFound::from),
                                                     json::field("to", &E::NavigationLcaNotFound::to))
          .documented(" ナビゲーション失敗: 最小共通祖先（LCA）が見つからない（LegalWorkspace のみ）\n\n"
                      " ノード間を移動しようとしたが、経路が見つからない場合に発生\n"
                      " （通常は異なるツリーのノード間を移動しようとした場合）"),
      json::unit_variant<E::InvalidPosition>("InvalidPosition")
          .documented(" 不正な局面: 玉が見つからないなど（FreeWorkspace のみ）\n\n"
                      " FreeWorkspace から LegalWorkspace への変換（finish）時に、\n"
                      " 局面が将棋のルール上無効である場合に発生"),
      json::newtype_variant<E::InternalError>("InternalError", &E::InternalError::text)
          .documented(" 内部エラー: boardとpositionの不一致など\n\n"
                      " 通常は発生しないはずの内部的な不整合を検出した場合に発生"));
}

}  // namespace tavum::app::state::workspace

// Converters compiled once, in workspace_error.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::workspace::WorkspaceError);

template <>
struct fmt::formatter<tavum::app::state::workspace::WorkspaceError> : fmt::formatter<std::string_view> {
  auto format(const tavum::app::state::workspace::WorkspaceError& error, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(error.debug(), context);
  }
};
