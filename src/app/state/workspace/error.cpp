/*
 * Builds the two texts of a workspace error: the Japanese message shown to the user and a debug
 * string that begins with the name of the kind. Both visit the variant and choose a branch at
 * compile time by the type it holds. Equality rests on the debug string, so changing that format
 * can also change which errors compare equal.
 */
#include "src/app/state/workspace/error.hpp"

#include <fmt/format.h>

#include <array>

#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

namespace {

using tavum::shogi::PositionError;
using tavum::shogi::kifu::KifuError;

std::string kifu_error_debug(const KifuError& error) {
  return tavum::json::debug_text(error);
}

}  // namespace

std::string_view WorkspaceError::kind_name() const {
  // index() picks the name, so this order must match the alternatives of Variant. An alternative
  // added without a name still compiles and leaves an empty name at the end.
  static constexpr std::array<std::string_view, std::variant_size_v<Variant>> kNames = {
      "Position",
      "Board",
      "Kifu",
      "CannotDeleteCurrentOrAncestor",
      "CannotDeleteRoot",
      "NavigationLcaNotFound",
      "InvalidPosition",
      "InternalError"};
  return kNames[value.index()];
}

std::string WorkspaceError::message() const {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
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
          // InternalError is the one kind left here; a new kind without a text member stops the
          // build at this line.
          return fmt::format("内部エラー: {}", e.text);
        }
      },
      value);
}

std::string WorkspaceError::debug() const {
  const std::string_view kind = kind_name();
  return std::visit(
      [kind](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, PositionError>) {
          return fmt::format("{}({})", kind, tavum::shogi::position_error_name(e));
        } else if constexpr (std::is_same_v<T, BoardError>) {
          return fmt::format("{}({})", kind, e.debug());
        } else if constexpr (std::is_same_v<T, KifuError>) {
          return fmt::format("{}({})", kind, kifu_error_debug(e));
        } else if constexpr (std::is_same_v<T, CannotDeleteCurrentOrAncestor>) {
          return fmt::format("{} {{ node_id: {} }}", kind, e.node_id);
        } else if constexpr (std::is_same_v<T, NavigationLcaNotFound>) {
          return fmt::format("{} {{ from: {}, to: {} }}", kind, e.from, e.to);
        } else if constexpr (std::is_same_v<T, InternalError>) {
          return fmt::format("{}(\"{}\")", kind, e.text);
        } else {
          // CannotDeleteRoot and InvalidPosition carry no data, so the name is enough. A new kind
          // with data needs its own branch above, or values with different data would compare
          // equal.
          return std::string(kind);
        }
      },
      value);
}

bool operator==(const WorkspaceError& a, const WorkspaceError& b) {
  // Comparing the index first avoids formatting two strings when the kinds differ.
  return a.value.index() == b.value.index() && a.debug() == b.debug();
}

}  // namespace tavum::app::state::workspace
