/*
 * Turns a session error into the Japanese text shown to the user by choosing a handler for the
 * kind it holds. Kinds that carry text put a fixed prefix before it, and the three without any
 * give a fixed sentence. A workspace error is asked for its own message(), so its prefix follows
 * the one added here.
 */
#include "src/app/state/session/types/session_error.hpp"

#include <fmt/format.h>

#include "src/util/overloaded.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session {

using tavum::util::Overloaded;

std::string SessionError::message() const {
  using E = SessionError;
  // There is no catch-all handler, so a kind added to the variant does not compile until it has
  // one here. std::visit needs one return type, hence the explicit std::string around the fixed
  // texts.
  return std::visit(
      Overloaded{
          [](const E::OperationNotAllowed& e) {
            return fmt::format("操作が許可されていません: {}", e.message);
          },
          [](const workspace::WorkspaceError& e) {
            return fmt::format("ワークスペースエラー: {}", e.message());
          },
          [](const E::StartFailed& e) { return fmt::format("セッション開始に失敗しました: {}", e.message); },
          [](const E::InterruptionFailed& e) {
            return fmt::format("セッション中断に失敗しました: {}", e.message);
          },
          [](const E::EditError&) { return std::string("編集操作に失敗しました"); },
          [](const E::NavigationError&) { return std::string("ナビゲーション操作に失敗しました"); },
          [](const E::PieceOperationError&) { return std::string("駒操作に失敗しました"); },
          [](const E::InvalidNodeId& e) { return fmt::format("無効なノードID: {}", e.message); },
          [](const E::GameError& e) { return fmt::format("対局エラー: {}", e.message); },
      },
      variant());
}

}  // namespace tavum::app::state::session

// The sealed converters of session_error.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::state::session::SessionError);
