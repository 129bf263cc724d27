/*
 * Turns the record's two refusal types into the Japanese sentences shown to the user. The error of
 * a tree operation holds one of several alternatives and is dispatched by type through a visitor,
 * while the error of a stored record is a flat struct whose `kind` picks both the wording and the
 * fields that are read. Both paths format only what the error already carries, so neither needs
 * the record.
 */
#include "src/record/kifu/kifu_error.hpp"

#include <utility>

#include "tavum_json/json.hpp"

namespace tavum::shogi::kifu {

std::string KifuError::message() const {
  // One overload per alternative and no generic fallback: an alternative added to the variant
  // without a text here stops `std::visit` from compiling.
  struct Text {
    std::string operator()(const NodeNotFound& e) const {
      return fmt::format("ノードが見つかりません: {}", e.node_id.text());
    }
    std::string operator()(const CannotDeleteRootNode& e) const {
      return fmt::format("ルートノードは削除できません: {}", e.node_id.text());
    }
    std::string operator()(const ParentNotFound& e) const {
      return fmt::format("親ノードが見つかりません: {}", e.parent_id.text());
    }
    std::string operator()(const NodeNotInParentChildren& e) const {
      return fmt::format("ノード {} は親ノード {} の子リストに含まれていません", e.node_id.text(),
                         e.parent_id.text());
    }
    std::string operator()(const AlreadyAtTargetIndex& e) const {
      return fmt::format("ノード {} は既にインデックス {} にあります", e.node_id.text(), e.index);
    }
    std::string operator()(const CommentUnchanged&) const { return "コメントは既に同じ内容です"; }
    // Prints only the parent; the action and the refusal's kind stay in the struct, so
    // "GameAlreadyEnded" and "IllegalMove" read the same.
    std::string operator()(const IllegalAction& e) const {
      return fmt::format("ノード {} から指し手を追加できません: 非合法な手です", e.parent_id.text());
    }
  };
  return std::visit(Text{}, variant());
}

std::string KifuValidationError::message() const {
  const std::string& id = node_id.text();
  switch (kind) {
    case Kind::StartNodeMissing:
      return fmt::format("開始局面のノードID {} が存在しません", id);
    case Kind::BrokenParentLink:
      // For child A and parent B the arguments run A, B, B, A.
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
      return fmt::format("開始局面のSFENが不正です: {}", error);
    case Kind::NodeWithoutAction:
      return fmt::format("ノード {} に指し手がありません（ルート以外のノードには指し手が必要です）", id);
    case Kind::DuplicateChild:
      return fmt::format("ノード {} の子リストに {} が重複しています", parent_id.text(), id);
    case Kind::RootHasAction:
      return fmt::format(
          "ルートノード {} が指し手を持っています（ルートノードの指し手はNoneである必要があります）", id);
    case Kind::ChildNotLinkedBack:
      return fmt::format("ノード {} の子リストに {} がありますが、{} は {} を親に持つノードではありません",
                         parent_id.text(), id, id, parent_id.text());
  }
  // Reached only when `kind` holds none of the enumerators, since each of them returns above.
  return {};
}

}  // namespace tavum::shogi::kifu

// The sealed converters of kifu_error.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuError);
