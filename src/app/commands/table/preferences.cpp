// The display and advanced settings commands of the command list. Their bodies come with their subsystem; until then each
// checks its arguments and answers that it is not available yet.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/state/advanced_settings.hpp"
#include "src/app/state/display_settings.hpp"

namespace tavum::app::commands::internal {

void add_preference_commands(std::vector<CommandSpec>& table) {
  table.push_back(pending_command<state::display_settings::DisplaySettings>(
      "get_display_settings", "tavum_lib::app::commands::display",
      " グローバル表示設定を取得",
      {}));
  table.push_back(pending_command<void, bool>(
      "set_global_animation_enabled", "tavum_lib::app::commands::display",
      " グローバルアニメーション有効化を設定",
      {param("enabled")}));
  table.push_back(pending_command<void, float>(
      "set_animation_duration", "tavum_lib::app::commands::display",
      " アニメーション時間を設定",
      {param("duration")}));
  table.push_back(pending_command<void, std::uint8_t>(
      "set_piece_sound_volume", "tavum_lib::app::commands::display",
      " 駒音の音量を設定（0〜10、0 で無音）",
      {param("volume")}));
  table.push_back(pending_command<state::advanced_settings::AdvancedSettings>(
      "get_advanced_settings", "tavum_lib::app::commands::advanced_settings",
      " 高度な設定を取得",
      {}));
  table.push_back(pending_command<void, bool>(
      "set_advanced_mode", "tavum_lib::app::commands::advanced_settings",
      " 高度な設定モードを切り替え",
      {param("enabled")}));
  table.push_back(pending_command<void, state::advanced_settings::AppLogLevel>(
      "set_log_level", "tavum_lib::app::commands::advanced_settings",
      " ログレベルを変更",
      {param("level")}));
  table.push_back(pending_command<void, std::int32_t, std::int32_t, std::int32_t>(
      "set_evaluation_thresholds", "tavum_lib::app::commands::advanced_settings",
      " 形勢判断の閾値を変更",
      {param("even"), param("advantage"), param("superior")}));
  table.push_back(pending_command<void>(
      "reset_evaluation_thresholds", "tavum_lib::app::commands::advanced_settings",
      " 形勢判断の閾値をデフォルトに戻す",
      {}));
  table.push_back(pending_command<void, double>(
      "set_win_rate_constant", "tavum_lib::app::commands::advanced_settings",
      " 勝率変換の定数を変更",
      {param("value")}));
  table.push_back(pending_command<void>(
      "reset_win_rate_constant", "tavum_lib::app::commands::advanced_settings",
      " 勝率変換の定数をデフォルトに戻す",
      {}));
}

}  // namespace tavum::app::commands::internal
