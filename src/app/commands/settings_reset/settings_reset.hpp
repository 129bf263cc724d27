// `reset_all_settings`: the file switches, the board design, the display and the advanced settings
// (whose default log level is put in force at once) back to their defaults, and on request the
// engine profiles (the built-in profile alone). Each part is locked, reset and copied, released,
// and then its file saved, one part after the other in the order of AppState's parts, so the reset
// never holds two locks. A failed save does not stop the later steps; the answer names the first
// file that was not saved. One event announces every part that was reset.
#pragma once

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_SETTINGS_RESET_COMMANDS(X) \
  X(reset_all_settings)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(SettingsResetCommand, TAVUM_SETTINGS_RESET_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::settings_reset {

inline constexpr std::string_view kSettingsResetModule = "tavum_lib::app::commands::settings_reset";

async::Task<std::expected<void, AppError>> reset_all_settings(internal::CallContext call,
                                                              bool include_engine_profiles);

}  // namespace tavum::app::commands::settings_reset
