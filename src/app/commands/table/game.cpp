// The game commands of the command list; their bodies are in src/app/commands/session/.
#include "src/app/state/session/types/game.hpp"

#include "shogi/json.hpp"
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/session/bodies.hpp"
#include "src/shogi/core/rules.hpp"
#include "src/shogi/kifu/types.hpp"

namespace tavum::app::commands::internal {

namespace kifu = tavum::shogi::kifu;

// The argument and result types come from the session state and the shogi rules, so a change to
// one of those types also changes what these commands accept or return.
void add_game_commands(std::vector<CommandSpec>& table) {
  table.push_back(async_command<void, AppError, state::session::sessions::game::GameConfig>(
      Command::set_game_config, "tavum_lib::app::commands::session",
      " 対局設定を更新",
      {param("config")}, &session::set_game_config));
  // Returns the GameEnd itself, so the caller has the outcome without asking for the state again.
  table.push_back(async_command<kifu::GameEnd, AppError>(
      Command::abort_game, "tavum_lib::app::commands::session",
      " 対局を中断\n"
      " 成功時は GameEnd を返す",
      {}, &session::abort_game));
  // Stops the engine's thinking and plays its best move so far at once. It takes no arguments
  // because the move comes from the search, not from the caller.
  table.push_back(async_command<void, AppError>(
      Command::instant_move, "tavum_lib::app::commands::session",
      " 即指し\n"
      " エンジンの思考を停止し、現在の最善手を即座に着手する",
      {}, &session::instant_move));
  table.push_back(async_command<void, AppError, shogi::rules::Color>(
      Command::resign, "tavum_lib::app::commands::session",
      " 投了\n"
      " 成功時は GameEnd を返す",
      {param("color")}, &session::resign));
  // Passes the declaration on to the game task and returns no outcome. The caller reads how the
  // game ended from the session snapshot.
  table.push_back(async_command<void, AppError, shogi::rules::Color>(
      Command::declare_win, "tavum_lib::app::commands::session",
      " 入玉宣言\n"
      " ゲームタスクに入玉宣言を通知する。終局状態はセッションスナップショットから取得可能。",
      {param("color")}, &session::declare_win));
  // The count is an unsigned size, so a negative number of moves has no representation.
  table.push_back(async_command<void, AppError, tavum::json::usize>(
      Command::take_back, "tavum_lib::app::commands::session",
      " 待った（手を戻す）",
      {param("move_count")}, &session::take_back));
  // The optional result leaves room for having no game to report, which is then a normal answer
  // and not an error.
  table.push_back(async_command<std::optional<state::session::sessions::game::GameSessionSnapshot>, AppError>(
      Command::get_game_state, "tavum_lib::app::commands::session",
      " 対局状態を取得",
      {}, &session::get_game_state));
}

}  // namespace tavum::app::commands::internal
