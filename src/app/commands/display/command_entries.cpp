// The display settings commands of the command list, added beside their bodies (display.hpp).
#include "src/app/commands/display/display.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/display_settings.hpp"

namespace tavum::app::commands::internal {

// The argument types are not spelled out here, so they come from the body's signature. `param`
// gives the JSON key under which the interface sends the value.
void add_display_commands(std::vector<CommandEntry>& table) {
  CommandFamily<DisplayCommand> family(table, display::kDisplayCommandsModule);
  family.add(
      DisplayCommand::get_display_settings, {},
      " グローバル表示設定を取得",
      {}, &display::get_display_settings);
  // The three setters share one order line although they change different fields: they save the
  // same record to the same file, so a later call must not be overtaken by an earlier one.
  family.add(
      DisplayCommand::set_global_animation_enabled, {OrderLine::Preferences},
      " グローバルアニメーション有効化を設定",
      {param("enabled")}, &display::set_global_animation_enabled);
  family.add(
      DisplayCommand::set_animation_duration, {OrderLine::Preferences},
      " アニメーション時間を設定",
      {param("duration")}, &display::set_animation_duration);
  family.add(
      DisplayCommand::set_piece_sound_volume, {OrderLine::Preferences},
      " 駒音の音量を設定（0〜10、0 で無音）",
      {param("volume")}, &display::set_piece_sound_volume);
}

}  // namespace tavum::app::commands::internal
