// The session, navigation, editing and review commands of the command list; their bodies are in
// src/app/commands/session/.
#include "shogi/json.hpp"
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/session/bodies.hpp"
#include "src/app/state/session/sessions/session_type.hpp"
#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "src/app/state/session/types/settings.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "src/app/state/workspace/mod.hpp"
#include "src/shogi/core/extended_square.hpp"
#include "src/shogi/core/rules.hpp"
#include "src/shogi/core/usi_protocol.hpp"
#include "src/shogi/kifu/types.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::commands::internal {

namespace kifu = tavum::shogi::kifu;

// Appends the session commands to the caller's table, each entry joining a Command value to its
// module path, description, parameter names and a body in the session namespace. The template
// arguments spell out the body's result, then AppError, then one type for each param, in the same
// order, so a changed signature has to be followed in both lists. The module path is the same text
// as kSessionCommandsTarget, by which the test fixture picks out log records. Entries are only
// appended, so the function should run once per table.
void add_session_commands(std::vector<CommandSpec>& table) {
  // The result is a std::string, while start_session takes the SessionType enum, so the two
  // directions do not share a type.
  table.push_back(async_command<std::string, AppError>(
      Command::get_session_type, "tavum_lib::app::commands::session",
      " 現在のセッション種別を取得",
      {}, &session::get_session_type));
  // ExtendedSquare is wider than the plain Square of rotate_piece, and its JSON has one more
  // level: square 40 is sent as {"Square":{"inner":40}}, not {"inner":40}.
  table.push_back(async_command<void, AppError, tavum::shogi::ExtendedSquare>(
      Command::click_square, "tavum_lib::app::commands::session",
      " マス目をクリック（棋譜編集セッション）",
      {param("square")}, &session::click_square));
  table.push_back(async_command<void, AppError, bool>(
      Command::click_promotion_dialog, "tavum_lib::app::commands::session",
      " 成り選択ダイアログをクリック",
      {param("promote")}, &session::click_promotion_dialog));
  table.push_back(async_command<void, AppError>(
      Command::click_outside, "tavum_lib::app::commands::session",
      " 外部領域をクリック（選択解除）",
      {}, &session::click_outside));
  // Parameter names are written in snake case here but arrive in camel case: a call sends nodeId
  // and animationMode, for example {"nodeId":"...","animationMode":"None"}. Renaming a param
  // therefore changes the key that callers must send.
  table.push_back(async_command<void, AppError, kifu::NodeId, state::workspace::NavigationAnimationMode>(
      Command::navigate, "tavum_lib::app::commands::session",
      " 指定ノードに移動",
      {param("node_id"), param("animation_mode")}, &session::navigate));
  table.push_back(async_command<void, AppError>(
      Command::return_to_mainline, "tavum_lib::app::commands::session",
      " 本譜へ戻る（今いる変化の分岐点である本譜ノードへ移動）",
      {}, &session::return_to_mainline));
  table.push_back(async_command<void, AppError>(
      Command::return_to_previous_branch, "tavum_lib::app::commands::session",
      " 直前の分岐点へ戻る",
      {}, &session::return_to_previous_branch));
  // The second argument is the user's own text. The expected entry line in the frame rows names
  // only the node and leaves this text out of the log.
  table.push_back(async_command<void, AppError, kifu::NodeId, std::string>(
      Command::set_comment, "tavum_lib::app::commands::session",
      " ノードのコメントを設定",
      {param("node_id"), param("comment")}, &session::set_comment));
  table.push_back(async_command<void, AppError, kifu::NodeId>(
      Command::remove_node, "tavum_lib::app::commands::session",
      " ノードを削除",
      {param("node_id")}, &session::remove_node));
  table.push_back(async_command<void, AppError, kifu::GameInfo>(
      Command::set_game_info, "tavum_lib::app::commands::session",
      " 対局情報を設定",
      {param("info")}, &session::set_game_info));
  table.push_back(async_command<void, AppError, kifu::GameRules>(
      Command::set_game_rules, "tavum_lib::app::commands::session",
      " ルールを設定",
      {param("rules")}, &session::set_game_rules));
  table.push_back(async_command<void, AppError, bool>(
      Command::set_flipped, "tavum_lib::app::commands::session",
      " 盤面反転を設定",
      {param("flipped")}, &session::set_flipped));
  // Only the argument's own name turns to camel case. The members inside the value keep their
  // spelling, as in {"setting":{"black_is_gyoku":false,"white_is_gyoku":true}}.
  table.push_back(async_command<void, AppError, kifu::KingDisplaySetting>(
      Command::set_king_display, "tavum_lib::app::commands::session",
      " 玉表示設定",
      {param("setting")}, &session::set_king_display));
  // The void result reaches the caller as the JSON value null, which is what the test fixture
  // checks when it enters a session kind through this command.
  table.push_back(async_command<void, AppError, state::session::sessions::SessionType>(
      Command::start_session, "tavum_lib::app::commands::session",
      " セッションを開始",
      {param("session_type")}, &session::start_session));
  table.push_back(async_command<void, AppError, state::session::SessionSettings>(
      Command::update_session_settings, "tavum_lib::app::commands::session",
      " セッション設定を更新",
      {param("settings")}, &session::update_session_settings));
  // Three arguments of three different types: the node, the engine profile's name and the search
  // result to store there. The name travels as a plain JSON string such as "Fake".
  table.push_back(
      async_command<void, AppError, kifu::NodeId, kifu::EngineProfileName, usi_protocol::SearchInfo>(
          Command::set_review_analysis, "tavum_lib::app::commands::session",
          " 解析・検討結果を指定ノードに設定（Review として上書き）",
          {param("node_id"), param("profile_name"), param("analysis")}, &session::set_review_analysis));
  table.push_back(async_command<void, AppError>(
      Command::clear_node_analyses, "tavum_lib::app::commands::session",
      " ノードの思考結果を全クリア",
      {}, &session::clear_node_analyses));
  // Parent and child are both NodeId, so swapping the two names would still compile and would hand
  // the body the ids the wrong way round. The index is an unsigned size counted from 0: parent m1,
  // child v2 and index 0 in the sample record ask for the variation to come before 3四歩.
  table.push_back(async_command<void, AppError, kifu::NodeId, kifu::NodeId, tavum::json::usize>(
      Command::set_child_index, "tavum_lib::app::commands::session",
      " 子ノードの順序を変更",
      {param("parent_id"), param("child_id"), param("new_index")}, &session::set_child_index));
  // The colour is sent by name, "Black" or "White"; another string such as "Red" is a wrong value
  // for it.
  table.push_back(async_command<void, AppError, shogi::rules::Color>(
      Command::set_turn, "tavum_lib::app::commands::session",
      " 手番を設定（開始局面編集セッション専用）",
      {param("turn")}, &session::set_turn));
  table.push_back(async_command<void, AppError, kifu::Handicap>(
      Command::apply_handicap, "tavum_lib::app::commands::session",
      " ハンディキャッププリセットを適用（開始局面編集セッション専用）",
      {param("handicap")}, &session::apply_handicap));
  table.push_back(async_command<void, AppError, kifu::BoardPreset>(
      Command::apply_board_preset, "tavum_lib::app::commands::session",
      " ボードプリセットを適用（開始局面編集セッション専用）",
      {param("preset")}, &session::apply_board_preset));
  // Finishing and cancelling both end the start position edit and take nothing from the caller,
  // because the edited position is already held by the session. Only finishing checks that the
  // position is legal.
  table.push_back(async_command<void, AppError>(
      Command::finish_start_position_edit, "tavum_lib::app::commands::session",
      " 開始局面編集を確定（合法性検証後 KifuEdit に遷移）",
      {}, &session::finish_start_position_edit));
  table.push_back(async_command<void, AppError>(
      Command::cancel_start_position_edit, "tavum_lib::app::commands::session",
      " 開始局面編集をキャンセル（編集内容を破棄して KifuEdit に遷移）",
      {}, &session::cancel_start_position_edit));
  // Takes a plain board Square, so the JSON is {"inner":40} without the outer level that
  // click_square needs.
  table.push_back(async_command<void, AppError, shogi::rules::Square>(
      Command::rotate_piece, "tavum_lib::app::commands::session",
      " 盤上の駒の色と成状態をローテーション（StartPositionEdit専用）",
      {param("square")}, &session::rotate_piece));
  // Shares the ReviewSettings type with update_review_settings, so a new member in it changes the
  // JSON of both commands.
  table.push_back(async_command<void, AppError, state::session::sessions::kifu_edit::ReviewSettings>(
      Command::start_review, "tavum_lib::app::commands::session",
      " 検討を開始",
      {param("settings")}, &session::start_review));
  table.push_back(async_command<void, AppError>(
      Command::stop_review, "tavum_lib::app::commands::session",
      " 検討を停止",
      {}, &session::stop_review));
  table.push_back(async_command<void, AppError, state::session::sessions::kifu_edit::ReviewSettings>(
      Command::update_review_settings, "tavum_lib::app::commands::session",
      " 検討設定を更新",
      {param("settings")}, &session::update_review_settings));
  table.push_back(async_command<bool, AppError>(
      Command::is_reviewing, "tavum_lib::app::commands::session",
      " 検討中かどうか",
      {}, &session::is_reviewing));
  // The optional result lets the body answer that it has nothing for the node without turning that
  // into an AppError.
  table.push_back(async_command<std::optional<state::session::NodeDisplayPvs>, AppError, kifu::NodeId>(
      Command::get_display_pvs_for_node, "tavum_lib::app::commands::session",
      " 指定ノードの保存済み思考情報を NodeDisplayPvs 形式で取得",
      {param("node_id")}, &session::get_display_pvs_for_node));
}

}  // namespace tavum::app::commands::internal
