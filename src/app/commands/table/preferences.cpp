// The display and advanced settings commands of the command list; their bodies are in display.cpp and
// advanced_settings.cpp.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/advanced_settings/advanced_settings.hpp"
#include "src/app/commands/display/display.hpp"
#include "src/app/state/advanced_settings.hpp"
#include "src/app/state/display_settings.hpp"

namespace tavum::app::commands::internal {

// Appends the display commands and then the advanced settings commands to the caller's table, each
// entry tying a Command value to a module path, a description, its parameter names and the body
// that runs. No template arguments are written, so async_command takes the types from the body's
// pointer; the names in braces must follow the body's parameters in number and order. The function
// only appends and looks for no duplicates, so a second call on the same table would list each
// command twice.
void add_preference_commands(std::vector<CommandSpec>& table) {
  table.push_back(async_command(
      Command::get_display_settings, "tavum_lib::app::commands::display",
      " グローバル表示設定を取得",
      {}, &display::get_display_settings));
  table.push_back(async_command(
      Command::set_global_animation_enabled, "tavum_lib::app::commands::display",
      " グローバルアニメーション有効化を設定",
      {param("enabled")}, &display::set_global_animation_enabled));
  table.push_back(async_command(
      Command::set_animation_duration, "tavum_lib::app::commands::display",
      " アニメーション時間を設定",
      {param("duration")}, &display::set_animation_duration));
  // The description tells callers that the volume runs from 0 to 10 with 0 as mute; nothing in
  // this entry enforces it, so the text must change together with the range.
  table.push_back(async_command(
      Command::set_piece_sound_volume, "tavum_lib::app::commands::display",
      " 駒音の音量を設定（0〜10、0 で無音）",
      {param("volume")}, &display::set_piece_sound_volume));
  table.push_back(async_command(
      Command::get_advanced_settings, "tavum_lib::app::commands::advanced_settings",
      " 高度な設定を取得",
      {}, &advanced_settings::get_advanced_settings));
  table.push_back(async_command(
      Command::set_advanced_mode, "tavum_lib::app::commands::advanced_settings",
      " 高度な設定モードを切り替え",
      {param("enabled")}, &advanced_settings::set_advanced_mode));
  table.push_back(async_command(
      Command::set_log_level, "tavum_lib::app::commands::advanced_settings",
      " ログレベルを変更",
      {param("level")}, &advanced_settings::set_log_level));
  // The only entry here with several arguments. Names are paired by position, so the order even,
  // advantage, superior has to match the body's signature.
  table.push_back(async_command(
      Command::set_evaluation_thresholds, "tavum_lib::app::commands::advanced_settings",
      " 形勢判断の閾値を変更",
      {param("even"), param("advantage"), param("superior")}, &advanced_settings::set_evaluation_thresholds));
  // Takes no arguments: the caller never sends the default thresholds.
  table.push_back(async_command(
      Command::reset_evaluation_thresholds, "tavum_lib::app::commands::advanced_settings",
      " 形勢判断の閾値をデフォルトに戻す",
      {}, &advanced_settings::reset_evaluation_thresholds));
  table.push_back(async_command(
      Command::set_win_rate_constant, "tavum_lib::app::commands::advanced_settings",
      " 勝率変換の定数を変更",
      {param("value")}, &advanced_settings::set_win_rate_constant));
  table.push_back(async_command(
      Command::reset_win_rate_constant, "tavum_lib::app::commands::advanced_settings",
      " 勝率変換の定数をデフォルトに戻す",
      {}, &advanced_settings::reset_win_rate_constant));
}

}  // namespace tavum::app::commands::internal
