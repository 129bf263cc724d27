/*
 * Reads and changes the display settings held in the application state. A setter logs the value as
 * received, packs the change into a function and passes it to `change_and_save`, which applies it,
 * saves the record and announces it. The getter copies the record under the read lock. Without a
 * state, getter and setters alike refuse the call.
 */
#include "src/app/commands/display/display.hpp"

#include <functional>
#include <utility>

#include "src/app/commands/internal/plain_decimal.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/preference_rules.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::display {

namespace {

using Change = std::function<void(DisplaySettings&)>;

// Takes both parameters by value because they must live in the coroutine's frame: the setters are
// plain functions that return this task and are gone before it finishes.
Outcome change_and_save(CallContext call, Change change) {
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  internal::Done saved = co_await internal::change_and_save_copy<DisplaySettings>(
      call, call.state->display_settings, store::kDisplaySettingsStore, std::move(change));
  log::trace(kDisplayCommandsModule, "Command: {} - success", call.name);
  // The event goes out whatever `saved` holds, since the change stays in memory even when the file
  // could not be written; `settled` then turns the save's result into the answer.
  co_return internal::settled(std::move(saved), internal::emit(call, {StateUpdateKind::DisplaySettings}));
}

}  // namespace

async::Task<std::expected<DisplaySettings, AppError>> get_display_settings(CallContext call) {
  log::trace(kDisplayCommandsModule, "Command: {}", call.name);
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  // Declared outside the block so that the copy outlives the read guard, which is released before
  // the answer is returned.
  std::optional<DisplaySettings> copy;
  {
    auto settings = co_await call.state->display_settings->read();
    copy = *settings;
    log::trace(kDisplayCommandsModule, "Command: {} - success", call.name);
  }
  co_return *copy;
}

Outcome set_global_animation_enabled(CallContext call, bool enabled) {
  log::trace(kDisplayCommandsModule, "Command: {} - enabled: {}", call.name, enabled);
  return change_and_save(std::move(call), [enabled](DisplaySettings& s) { s.animation_enabled = enabled; });
}

Outcome set_animation_duration(CallContext call, float duration) {
  // The level is asked first so that the decimal text is built just when it will be logged.
  if (log::enabled(log::Level::Trace, kDisplayCommandsModule)) {
    log::trace(kDisplayCommandsModule, "Command: {} - duration: {}", call.name,
               internal::plain_decimal(duration));
  }
  return change_and_save(std::move(call), [duration](DisplaySettings& s) {
    // The bound is applied here, after logging: -1 is logged as -1 and stored as 0.01.
    s.animation_duration = state::bounded_animation_duration(duration);
  });
}

Outcome set_piece_sound_volume(CallContext call, std::uint8_t volume) {
  log::trace(kDisplayCommandsModule, "Command: {} - volume: {}", call.name, static_cast<unsigned>(volume));
  return change_and_save(std::move(call), [volume](DisplaySettings& s) {
    s.piece_sound_volume = state::bounded_piece_sound_volume(volume);
  });
}

}  // namespace tavum::app::commands::display
