// The session, navigation, editing and review commands of the command list, added beside their
// bodies (session_commands.hpp).
#include "shogi/json.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/session/session_commands.hpp"
#include "src/app/state/session/sessions/session_type.hpp"
#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "src/app/state/session/types/settings.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/extended_square.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/types.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::commands::internal {

namespace kifu = tavum::shogi::kifu;

// Adds one entry per command to the caller's table. In each call the template arguments give the
// result, the error and then the argument types, and the param list names those arguments in the
// order the body takes them after its CallContext. The names are snake_case here while the
// interface sends camelCase keys, so param("node_id") is read from "nodeId". An argument that is
// missing or of the wrong form is refused before the body runs, so nothing is logged and no lock
// is taken.
void add_session_commands(std::vector<CommandEntry>& table) {
  CommandFamily<SessionCommand> family(table, session::kSessionCommands);
  // The order list is empty here, as for is_reviewing and get_display_pvs_for_node, which answer
  // with a value; the entries that answer void name OrderLine::Session. A new command that changes
  // the session belongs with the second group.
  family.add<std::string, AppError>(
      SessionCommand::get_session_type, {},
      " 現在のセッション種別を取得",
      {}, &session::get_session_type);
  // The body drops the session's own result, so once the square has been read the caller sees an
  // error only when the state is not there yet or the emit fails.
  family.add<void, AppError, tavum::shogi::ExtendedSquare>(
      SessionCommand::click_square, {OrderLine::Session},
      " マス目をクリック（棋譜編集セッション）",
      {param("square")}, &session::click_square);
  family.add<void, AppError, bool>(
      SessionCommand::click_promotion_dialog, {OrderLine::Session},
      " 成り選択ダイアログをクリック",
      {param("promote")}, &session::click_promotion_dialog);
  family.add<void, AppError>(
      SessionCommand::click_outside, {OrderLine::Session},
      " 外部領域をクリック（選択解除）",
      {}, &session::click_outside);
  family.add<void, AppError, kifu::NodeId, state::workspace::NavigationAnimationMode>(
      SessionCommand::navigate, {OrderLine::Session},
      " 指定ノードに移動",
      {param("node_id"), param("animation_mode")}, &session::navigate);
  // Registered with the same types as return_to_previous_branch, so a swapped id or function
  // pointer would still compile. The pairing has to be kept by hand, as it does for finish and
  // cancel of the start-position edit.
  family.add<void, AppError>(
      SessionCommand::return_to_mainline, {OrderLine::Session},
      " 本譜へ戻る（今いる変化の分岐点である本譜ノードへ移動）",
      {}, &session::return_to_mainline);
  family.add<void, AppError>(
      SessionCommand::return_to_previous_branch, {OrderLine::Session},
      " 直前の分岐点へ戻る",
      {}, &session::return_to_previous_branch);
  family.add<void, AppError, kifu::NodeId, std::string>(
      SessionCommand::set_comment, {OrderLine::Session},
      " ノードのコメントを設定",
      {param("node_id"), param("comment")}, &session::set_comment);
  family.add<void, AppError, kifu::NodeId>(
      SessionCommand::remove_node, {OrderLine::Session},
      " ノードを削除",
      {param("node_id")}, &session::remove_node);
  family.add<void, AppError, kifu::GameInfo>(
      SessionCommand::set_game_info, {OrderLine::Session},
      " 対局情報を設定",
      {param("info")}, &session::set_game_info);
  family.add<void, AppError, kifu::GameRules>(
      SessionCommand::set_game_rules, {OrderLine::Session},
      " ルールを設定",
      {param("rules")}, &session::set_game_rules);
  // For {"flipped":true} the log gets "Command: set_flipped - flipped: true", then "Command:
  // set_flipped - success", and only then is the event emitted. If that emit fails the caller gets
  // EventEmit while the board stays flipped, so an error answer does not prove that nothing
  // changed.
  family.add<void, AppError, bool>(
      SessionCommand::set_flipped, {OrderLine::Session},
      " 盤面反転を設定",
      {param("flipped")}, &session::set_flipped);
  family.add<void, AppError, kifu::KingDisplaySetting>(
      SessionCommand::set_king_display, {OrderLine::Session},
      " 玉表示設定",
      {param("setting")}, &session::set_king_display);
  // Starting a Game also clears the current file, and the frame test expects this even when the
  // announcement fails.
  family.add<void, AppError, state::session::sessions::SessionType>(
      SessionCommand::start_session, {OrderLine::Session},
      " セッションを開始",
      {param("session_type")}, &session::start_session);
  family.add<void, AppError, state::session::SessionSettings>(
      SessionCommand::update_session_settings, {OrderLine::Session},
      " セッション設定を更新",
      {param("settings")}, &session::update_session_settings);
  family.add<void, AppError, kifu::NodeId, kifu::EngineProfileName, usi_protocol::SearchInfo>(
      SessionCommand::set_review_analysis, {OrderLine::Session},
      " 解析・検討結果を指定ノードに設定（Review として上書き）",
          {param("node_id"), param("profile_name"), param("analysis")}, &session::set_review_analysis);
  family.add<void, AppError>(
      SessionCommand::clear_node_analyses, {OrderLine::Session},
      " ノードの思考結果を全クリア",
      {}, &session::clear_node_analyses);
  // Both ids are kifu::NodeId, so the compiler cannot catch a swap: the parent comes first in the
  // param names and in the body's arguments alike.
  family.add<void, AppError, kifu::NodeId, kifu::NodeId, tavum::json::usize>(
      SessionCommand::set_child_index, {OrderLine::Session},
      " 子ノードの順序を変更",
      {param("parent_id"), param("child_id"), param("new_index")}, &session::set_child_index);
  family.add<void, AppError, shogi::rules::Color>(
      SessionCommand::set_turn, {OrderLine::Session},
      " 手番を設定（開始局面編集セッション専用）",
      {param("turn")}, &session::set_turn);
  family.add<void, AppError, kifu::Handicap>(
      SessionCommand::apply_handicap, {OrderLine::Session},
      " ハンディキャッププリセットを適用（開始局面編集セッション専用）",
      {param("handicap")}, &session::apply_handicap);
  family.add<void, AppError, kifu::BoardPreset>(
      SessionCommand::apply_board_preset, {OrderLine::Session},
      " ボードプリセットを適用（開始局面編集セッション専用）",
      {param("preset")}, &session::apply_board_preset);
  family.add<void, AppError>(
      SessionCommand::finish_start_position_edit, {OrderLine::Session},
      " 開始局面編集を確定（合法性検証後 KifuEdit に遷移）",
      {}, &session::finish_start_position_edit);
  family.add<void, AppError>(
      SessionCommand::cancel_start_position_edit, {OrderLine::Session},
      " 開始局面編集をキャンセル（編集内容を破棄して KifuEdit に遷移）",
      {}, &session::cancel_start_position_edit);
  // Runs with the default closing lines, unlike the clicks: a refusal is logged at Error and
  // returned, and no event follows because announces_failure stays false.
  family.add<void, AppError, shogi::rules::Square>(
      SessionCommand::rotate_piece, {OrderLine::Session},
      " 盤上の駒の色と成状態をローテーション（StartPositionEdit専用）",
      {param("square")}, &session::rotate_piece);
  family.add<void, AppError, state::session::sessions::kifu_edit::ReviewSettings>(
      SessionCommand::start_review, {OrderLine::Session},
      " 検討を開始",
      {param("settings")}, &session::start_review);
  family.add<void, AppError>(
      SessionCommand::stop_review, {OrderLine::Session},
      " 検討を停止",
      {}, &session::stop_review);
  family.add<void, AppError, state::session::sessions::kifu_edit::ReviewSettings>(
      SessionCommand::update_review_settings, {OrderLine::Session},
      " 検討設定を更新",
      {param("settings")}, &session::update_review_settings);
  family.add<bool, AppError>(
      SessionCommand::is_reviewing, {},
      " 検討中かどうか",
      {}, &session::is_reviewing);
  // The optional keeps "nothing to show for this node" apart from an AppError, so callers must
  // handle an empty success as well as a failure.
  family.add<std::optional<state::session::NodeDisplayPvs>, AppError, kifu::NodeId>(
      SessionCommand::get_display_pvs_for_node, {},
      " 指定ノードの保存済み思考情報を NodeDisplayPvs 形式で取得",
      {param("node_id")}, &session::get_display_pvs_for_node);
}

}  // namespace tavum::app::commands::internal
