// The settings reset command of the command list, added beside its body (settings_reset.hpp).
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/settings_reset/settings_reset.hpp"

namespace tavum::app::commands::internal {

void add_settings_reset_commands(std::vector<CommandEntry>& table) {
  CommandFamily<SettingsResetCommand> family(table, settings_reset::kSettingsResetModule);
  // Every part goes back to its default.
  family.add(
      SettingsResetCommand::reset_all_settings, OrderLines::all(),
      " すべての設定を初期化",
      {param("include_engine_profiles")}, &settings_reset::reset_all_settings);
}

}  // namespace tavum::app::commands::internal
