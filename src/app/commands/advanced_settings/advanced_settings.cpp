/*
 * Reads and changes the advanced settings record for the command dispatcher. Each setter logs its
 * arguments, then passes a small function that edits the record to change_and_save, which has it
 * applied, saved and announced. The getter takes the lock only to copy the record. All of them
 * need call.state, and answer with a not-ready error without it.
 */
#include "src/app/commands/advanced_settings/advanced_settings.hpp"

#include <functional>
#include <utility>

#include "src/app/commands/internal/plain_decimal.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/preference_rules.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::advanced_settings {

namespace {

using Change = std::function<void(AdvancedSettings&)>;

Outcome change_and_save(CallContext call, Change change) {
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  internal::Done saved = co_await internal::change_and_save_copy<AdvancedSettings>(
      call, call.state->advanced_settings, store::kAdvancedSettingsStore, std::move(change));
  // The event is emitted whether or not saved holds an error, since the changed record stays in
  // memory even when the file could not be written.
  co_return internal::settled(std::move(saved), internal::emit(call, {StateUpdateKind::AdvancedSettings}));
}

}  // namespace

async::Task<std::expected<AdvancedSettings, AppError>> get_advanced_settings(CallContext call) {
  log::trace(kAdvancedCommandsModule, "Command: {}", call.name);
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  // The copy is declared outside the inner block so that the read guard is gone before the task
  // returns.
  std::optional<AdvancedSettings> copy;
  {
    auto settings = co_await call.state->advanced_settings->read();
    copy = *settings;
  }
  co_return *copy;
}

Outcome set_advanced_mode(CallContext call, bool enabled) {
  // The setters are plain functions, not coroutines, so this line is logged when the command is
  // called. It reads call.name, so it must stay ahead of the move of call below.
  log::info(kAdvancedCommandsModule, "Command: {} - enabled: {}", call.name, enabled);
  return change_and_save(std::move(call), [enabled](AdvancedSettings& s) {
    s.advanced_mode = enabled;
    state::apply_log_level(s.log_level);
  });
}

Outcome set_log_level(CallContext call, AppLogLevel level) {
  // The level is tested first so that its text is not built when Info is off.
  if (log::enabled(log::Level::Info, kAdvancedCommandsModule)) {
    log::info(kAdvancedCommandsModule, "Command: {} - level: {}", call.name, tavum::json::debug_text(level));
  }
  return change_and_save(std::move(call), [level](AdvancedSettings& s) {
    s.log_level = level;
    // Runs after the Info line above, so a change to Warn still logs itself under the old level.
    state::apply_log_level(level);
  });
}

Outcome set_evaluation_thresholds(CallContext call, std::int32_t even, std::int32_t advantage,
                                  std::int32_t superior) {
  log::info(kAdvancedCommandsModule, "Command: {} - even: {}, advantage: {}, superior: {}", call.name, even,
            advantage, superior);
  return change_and_save(std::move(call), [even, advantage, superior](AdvancedSettings& s) {
    // The three values are taken together or not at all: 800, 800, 1500 fails because even equals
    // advantage, and even the valid 1500 is not stored.
    if (!state::thresholds_in_order(even, advantage, superior)) return;
    s.threshold_even = even;
    s.threshold_advantage = advantage;
    s.threshold_superior = superior;
  });
}

Outcome reset_evaluation_thresholds(CallContext call) {
  log::info(kAdvancedCommandsModule, "Command: {}", call.name);
  return change_and_save(std::move(call), [](AdvancedSettings& s) {
    // A default-constructed record supplies the values, so the defaults are written down in one
    // place, and the other fields of s stay untouched.
    const AdvancedSettings defaults;
    s.threshold_even = defaults.threshold_even;
    s.threshold_advantage = defaults.threshold_advantage;
    s.threshold_superior = defaults.threshold_superior;
  });
}

Outcome set_win_rate_constant(CallContext call, double value) {
  if (log::enabled(log::Level::Info, kAdvancedCommandsModule)) {
    log::info(kAdvancedCommandsModule, "Command: {} - value: {}", call.name, internal::plain_decimal(value));
  }
  return change_and_save(std::move(call), [value](AdvancedSettings& s) {
    if (state::usable_win_rate_constant(value)) s.win_rate_constant = value;
  });
}

Outcome reset_win_rate_constant(CallContext call) {
  log::info(kAdvancedCommandsModule, "Command: {}", call.name);
  return change_and_save(std::move(call), [](AdvancedSettings& s) {
    s.win_rate_constant = AdvancedSettings{}.win_rate_constant;
  });
}

}  // namespace tavum::app::commands::advanced_settings
