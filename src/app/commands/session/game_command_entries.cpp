// The game commands of the command list, added beside their bodies (session_commands.hpp).
#include "shogi/json.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/session/session_commands.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::commands::internal {

namespace kifu = tavum::shogi::kifu;

// Fills the command table through one family bound to the session command names. Each add ties a
// command id and its order line to a help text, the parameter names and the function that runs it.
// The template arguments give the answer type, the error type and then the argument types, which
// have to follow the order of the parameter names. The commands that change the session name the
// Session order line; the state query names none.
void add_game_commands(std::vector<CommandEntry>& table) {
  CommandFamily<SessionCommand> family(table, session::kSessionCommands);
  family.add<void, AppError, state::session::sessions::game::GameConfig>(
      SessionCommand::set_game_config, {OrderLine::Session},
      " 対局設定を更新",
      {param("config")}, &session::set_game_config);
  family.add<kifu::GameEnd, AppError>(
      SessionCommand::abort_game, {OrderLine::Session},
      " 対局を中断\n"
      " 成功時は GameEnd を返す",
      {}, &session::abort_game);
  family.add<void, AppError>(
      SessionCommand::instant_move, {OrderLine::Session},
      " 即指し\n"
      " エンジンの思考を停止し、現在の最善手を即座に着手する",
      {}, &session::instant_move);
  family.add<void, AppError, shogi::rules::Color>(
      SessionCommand::resign, {OrderLine::Session},
      " 投了\n"
      " 成功時は GameEnd を返す",
      {param("color")}, &session::resign);
  family.add<void, AppError, shogi::rules::Color>(
      SessionCommand::declare_win, {OrderLine::Session},
      " 入玉宣言\n"
      " ゲームタスクに入玉宣言を通知する。終局状態はセッションスナップショットから取得可能。",
      {param("color")}, &session::declare_win);
  family.add<void, AppError, tavum::json::usize>(
      SessionCommand::take_back, {OrderLine::Session},
      " 待った（手を戻す）",
      {param("move_count")}, &session::take_back);
  // The optional is empty when the active session is not a game, so asking outside a game succeeds
  // with null.
  family.add<std::optional<state::session::sessions::game::GameSessionSnapshot>, AppError>(
      SessionCommand::get_game_state, {},
      " 対局状態を取得",
      {}, &session::get_game_state);
}

}  // namespace tavum::app::commands::internal
