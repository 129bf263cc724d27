// The display settings commands: the getter, and three setters that change one field under the
// part's lock, copy the record there, and after the release write "display_settings.json" and
// announce DisplaySettings. They log at Trace; a failed save is answered with the Io error, the
// change kept and announced.
#pragma once

#include <cstdint>

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/state/display_settings.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_DISPLAY_COMMANDS(X) \
  X(get_display_settings) \
  X(set_global_animation_enabled) \
  X(set_animation_duration) \
  X(set_piece_sound_volume)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(DisplayCommand, TAVUM_DISPLAY_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::display {

inline constexpr std::string_view kDisplayCommandsModule = "tavum_lib::app::commands::display";

using internal::CallContext;
using Outcome = async::Task<std::expected<void, AppError>>;
using state::display_settings::DisplaySettings;

async::Task<std::expected<DisplaySettings, AppError>> get_display_settings(CallContext call);
Outcome set_global_animation_enabled(CallContext call, bool enabled);
// Stored within 0.01 to 1.0 seconds; logged as received.
Outcome set_animation_duration(CallContext call, float duration);
// Stored as at most 10; logged as received.
Outcome set_piece_sound_volume(CallContext call, std::uint8_t volume);

}  // namespace tavum::app::commands::display
