// The game commands of the command list. Their bodies come with their subsystem; until then each
// checks its arguments and answers that it is not available yet.
#include "src/app/commands/internal/command_spec.hpp"
#include "shogi/json.hpp"
#include "src/app/state/session/sessions/game/types.hpp"
#include "src/shogi/kifu/types.hpp"
#include "src/shogi/rules.hpp"

namespace tavum::app::commands::internal {

namespace kifu = tavum::shogi::kifu;

void add_game_commands(std::vector<CommandSpec>& table) {
  table.push_back(pending_command<void, state::session::sessions::game::GameConfig>(
      "set_game_config", "tavum_lib::app::commands::session",
      " 対局設定を更新",
      {param("config")}));
  table.push_back(pending_command<kifu::GameEnd>(
      "abort_game", "tavum_lib::app::commands::session",
      " 対局を中断\n"
      " 成功時は GameEnd を返す",
      {}));
  table.push_back(pending_command<void>(
      "instant_move", "tavum_lib::app::commands::session",
      " 即指し\n"
      " エンジンの思考を停止し、現在の最善手を即座に着手する",
      {}));
  table.push_back(pending_command<void, shogi::rules::Color>(
      "resign", "tavum_lib::app::commands::session",
      " 投了\n"
      " 成功時は GameEnd を返す",
      {param("color")}));
  table.push_back(pending_command<void, shogi::rules::Color>(
      "declare_win", "tavum_lib::app::commands::session",
      " 入玉宣言\n"
      " ゲームタスクに入玉宣言を通知する。終局状態はセッションスナップショットから取得可能。",
      {param("color")}));
  table.push_back(pending_command<void, tavum::json::usize>(
      "take_back", "tavum_lib::app::commands::session",
      " 待った（手を戻す）",
      {param("move_count")}));
  table.push_back(pending_command<std::optional<state::session::sessions::game::GameSessionSnapshot>>(
      "get_game_state", "tavum_lib::app::commands::session",
      " 対局状態を取得",
      {}));
}

}  // namespace tavum::app::commands::internal
