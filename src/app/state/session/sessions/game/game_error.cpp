/*
 * Turns a refused game operation into the text shown to the user, by visiting the error's variant
 * with one handler for each kind.
 */
#include "src/app/state/session/sessions/game/game_error.hpp"

#include "src/util/overloaded.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session::sessions::game {

// The two kinds with a detail put a fixed prefix before it; the others give fixed text.
std::string GameError::message() const {
  using E = GameError;
  // All handlers must return the same type, hence the explicit std::string around the plain
  // literals. A new kind without a handler does not compile.
  return std::visit(tavum::util::Overloaded{
                        [](const E::NotInProgress&) { return std::string("対局が進行中ではありません"); },
                        [](const E::NotYourTurn&) { return std::string("あなたの手番ではありません"); },
                        [](const E::ImpasseNotSatisfied&) { return std::string("入玉宣言の条件を満たしていません"); },
                        [](const E::Workspace& e) { return "ワークスペースエラー: " + e.detail; },
                        [](const E::Internal& e) { return "内部エラー: " + e.detail; },
                    },
                    variant());
}

}  // namespace tavum::app::state::session::sessions::game

// The sealed converters of game_error.hpp's error (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::GameError);
