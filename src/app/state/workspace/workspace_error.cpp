/*
 * Turns a workspace error into the Japanese text the user sees and compiles the type's JSON
 * converters. The message is chosen by visiting the held kind: lower errors get a prefix before
 * their own text, and the workspace's own kinds get a sentence here, with node ids filled in where
 * they carry them.
 */
#include "src/app/state/workspace/workspace_error.hpp"

#include <fmt/format.h>

#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

using tavum::shogi::PositionError;
using tavum::shogi::kifu::KifuError;

std::string WorkspaceError::message() const {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        // `if constexpr` drops the branches that don't match, so each body may use members only
        // its own kind has.
        if constexpr (std::is_same_v<T, PositionError>) {
          return fmt::format("局面エラー: {}", tavum::shogi::position_error_message(e));
        } else if constexpr (std::is_same_v<T, BoardError>) {
          return fmt::format("盤面エラー: {}", e.message());
        } else if constexpr (std::is_same_v<T, KifuError>) {
          return fmt::format("棋譜エラー: {}", e.message());
        } else if constexpr (std::is_same_v<T, CannotDeleteCurrentOrAncestor>) {
          return fmt::format("現在のノードまたはその祖先は削除できません: {}", e.node_id.text());
        } else if constexpr (std::is_same_v<T, CannotDeleteRoot>) {
          return "ルートノードは削除できません";
        } else if constexpr (std::is_same_v<T, NavigationLcaNotFound>) {
          return fmt::format("ナビゲーション失敗: {} と {} の間で最小共通祖先（LCA）が見つかりません",
                             e.from.text(), e.to.text());
        } else if constexpr (std::is_same_v<T, InvalidPosition>) {
          return "不正な局面: 将棋のルール上無効な局面です";
        } else {
          // Reached by `InternalError`; a kind added to the variant without its own branch would
          // land here and compile only if it has a `text`.
          return fmt::format("内部エラー: {}", e.text);
        }
      },
      variant());
}

}  // namespace tavum::app::state::workspace

// The sealed converters of workspace_error.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::state::workspace::WorkspaceError);
