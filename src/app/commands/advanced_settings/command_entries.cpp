// The advanced settings commands of the command list, added beside their bodies (advanced_settings.hpp).
#include "src/app/commands/advanced_settings/advanced_settings.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/advanced_settings.hpp"

namespace tavum::app::commands::internal {

// Adds one entry per command, joining its name, its text, its argument names and the function that
// runs it.
void add_advanced_settings_commands(std::vector<CommandEntry>& table) {
  CommandFamily<AdvancedSettingsCommand> family(table, advanced_settings::kAdvancedCommandsModule);
  // Reading changes nothing, and this is the one entry without an order line; the setters below
  // all name OrderLine::Preferences.
  family.add(
      AdvancedSettingsCommand::get_advanced_settings, {},
      " 高度な設定を取得",
      {}, &advanced_settings::get_advanced_settings);
  family.add(
      AdvancedSettingsCommand::set_advanced_mode, {OrderLine::Preferences},
      " 高度な設定モードを切り替え",
      {param("enabled")}, &advanced_settings::set_advanced_mode);
  // The names given to param are the keys looked up in the JSON payload, so renaming one changes
  // what callers have to send.
  family.add(
      AdvancedSettingsCommand::set_log_level, {OrderLine::Preferences},
      " ログレベルを変更",
      {param("level")}, &advanced_settings::set_log_level);
  // The parameters are listed in the order the function takes them after its CallContext. All
  // three are 32-bit integers, so the compiler would not notice two of them swapped.
  family.add(
      AdvancedSettingsCommand::set_evaluation_thresholds, {OrderLine::Preferences},
      " 形勢判断の閾値を変更",
      {param("even"), param("advantage"), param("superior")}, &advanced_settings::set_evaluation_thresholds);
  family.add(
      AdvancedSettingsCommand::reset_evaluation_thresholds, {OrderLine::Preferences},
      " 形勢判断の閾値をデフォルトに戻す",
      {}, &advanced_settings::reset_evaluation_thresholds);
  family.add(
      AdvancedSettingsCommand::set_win_rate_constant, {OrderLine::Preferences},
      " 勝率変換の定数を変更",
      {param("value")}, &advanced_settings::set_win_rate_constant);
  family.add(
      AdvancedSettingsCommand::reset_win_rate_constant, {OrderLine::Preferences},
      " 勝率変換の定数をデフォルトに戻す",
      {}, &advanced_settings::reset_win_rate_constant);
}

}  // namespace tavum::app::commands::internal
