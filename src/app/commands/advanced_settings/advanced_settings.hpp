// The advanced settings commands: the getter, and six setters that change the record under the
// part's lock (the log level put in force there, so the levels in force always follow the stored
// one), copy it there, and after the release write "advanced_settings.json" and announce
// AdvancedSettings. Their one log line is at Info; a failed save is answered with the Io error, the
// change kept, announced and (for the level) in force.
#pragma once

#include <cstdint>

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/state/advanced_settings.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_ADVANCED_SETTINGS_COMMANDS(X) \
  X(get_advanced_settings) \
  X(set_advanced_mode) \
  X(set_log_level) \
  X(set_evaluation_thresholds) \
  X(reset_evaluation_thresholds) \
  X(set_win_rate_constant) \
  X(reset_win_rate_constant)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(AdvancedSettingsCommand, TAVUM_ADVANCED_SETTINGS_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::advanced_settings {

inline constexpr std::string_view kAdvancedCommandsModule = "tavum_lib::app::commands::advanced_settings";

using internal::CallContext;
using Outcome = async::Task<std::expected<void, AppError>>;
using state::advanced_settings::AdvancedSettings;
using state::advanced_settings::AppLogLevel;

async::Task<std::expected<AdvancedSettings, AppError>> get_advanced_settings(CallContext call);
// Puts the stored level in force again, whatever the mode.
Outcome set_advanced_mode(CallContext call, bool enabled);
Outcome set_log_level(CallContext call, AppLogLevel level);
// Three values out of the order 0 < even < advantage < superior leave the thresholds as they were;
// the record is saved and announced all the same.
Outcome set_evaluation_thresholds(CallContext call, std::int32_t even, std::int32_t advantage,
                                  std::int32_t superior);
Outcome reset_evaluation_thresholds(CallContext call);
// A constant of 0.0 or less leaves the stored one; saved and announced all the same.
Outcome set_win_rate_constant(CallContext call, double value);
Outcome reset_win_rate_constant(CallContext call);

}  // namespace tavum::app::commands::advanced_settings
