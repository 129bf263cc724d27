/*
 * Turns the arguments of a command into a `Change`, a function over the settings record, and runs
 * it through one shared coroutine. The helpers for paths, plain values and levels log the call,
 * bind the value and the setter into the change and pass it to `change_and_save`, which has it
 * applied, saves a copy and sends the event. Apart from the refresh, which has no value to bind,
 * the public functions only choose a helper and a setter, so a rule about saving or answering
 * belongs in `change_and_save`.
 */
#include "src/app/commands/design_profiles/design_profiles.hpp"

#include <functional>
#include <utility>

#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::design_profiles {

namespace {

using Settings = design::BoardDesignSettings;
using Change = std::function<void(Settings&)>;

// "Command: <name> - <key>: <value>", written before the lock is awaited.
template <class T>
void log_call(const CallContext& call, std::string_view key, const T& value) {
  // Checked first so that `debug_text` and the formatting cost nothing while Debug is off.
  if (!log::enabled(log::Level::Debug, kDesignCommandsModule)) return;
  log::write(log::Level::Debug, kDesignCommandsModule,
             fmt::format("Command: {} - {}: {}", call.name, key, tavum::json::debug_text(value)));
}

Settings::OptionalPath path_of(OptionalPathText text) {
  // Absent and empty stay different: no text gives no path, while "" gives a path that is present
  // but empty, which set_background_image stores as not valid.
  if (!text) return std::nullopt;
  return std::filesystem::path(std::move(*text));
}

// The lock is held for the change and the copy only; the file write and the event come after it.
Outcome change_and_save(CallContext call, Change change) {
  // Answers before any change, save or event; the caller's log line has already been written by
  // then.
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  // `call` and `change` are parameters by value, so they live in the coroutine's frame across this
  // wait; a reference to a caller's local could dangle here.
  internal::Done saved = co_await internal::change_and_save_copy<Settings>(
      call, call.state->board_design, store::kBoardDesignStore, std::move(change));
  // `emit` runs whatever `saved` holds, because memory has changed even when the file write
  // failed. `settled` joins both results into one answer: a failed save gives the Io error, a
  // failed emit after a good save gives EventEmit.
  co_return internal::settled(std::move(saved), internal::emit(call, {StateUpdateKind::BoardDesign}));
}

// A plain function, not a coroutine, so the text is converted and logged during the call itself
// and not when the returned task is awaited.
Outcome path_command(CallContext call, OptionalPathText text,
                     void (Settings::*setter)(Settings::OptionalPath)) {
  Settings::OptionalPath path = path_of(std::move(text));
  log_call(call, "path", path);
  // Whatever reads `call` or `path` must come before this line, which moves both. The lambda is
  // `mutable` because it moves the path on into the setter, so the change can deliver its path
  // only once.
  return change_and_save(std::move(call), [path = std::move(path), setter](Settings& settings) mutable {
    (settings.*setter)(std::move(path));
  });
}

// `T` is deduced from the value and again from the setter's parameter; the two must be the same
// type or the call does not compile.
template <class T>
Outcome value_command(CallContext call, std::string_view key, T value, void (Settings::*setter)(T)) {
  log_call(call, key, value);
  return change_and_save(std::move(call), [value, setter](Settings& settings) { (settings.*setter)(value); });
}

// The level is passed on and logged as sent, without a clamp: for 11 the log says `level: 11`
// while the record ends up with 10.
Outcome level_command(CallContext call, std::uint8_t level, void (Settings::*setter)(std::uint8_t)) {
  log::debug(kDesignCommandsModule, "Command: {} - level: {}", call.name, static_cast<unsigned>(level));
  return change_and_save(std::move(call), [level, setter](Settings& settings) { (settings.*setter)(level); });
}

}  // namespace

Outcome refresh_board_design_validity(CallContext call) {
  log::debug(kDesignCommandsModule, "Command: {}", call.name);
  return change_and_save(std::move(call), [](Settings& settings) { settings.refresh_validity(); });
}

Outcome set_piece_source(CallContext call, design::PieceImageSource source) {
  return value_command(std::move(call), "source", source, &Settings::set_piece_source);
}
Outcome set_piece_builtin_design(CallContext call, design::BuiltInPieceDesign design) {
  return value_command(std::move(call), "design", design, &Settings::set_piece_builtin_design);
}
Outcome set_piece_custom_path(CallContext call, OptionalPathText path) {
  return path_command(std::move(call), std::move(path), &Settings::set_piece_custom_path);
}
// This setter goes on to the custom path setter, so one call leaves three Debug lines: the
// command's and one from each setter.
Outcome set_piece_image(CallContext call, OptionalPathText path) {
  return path_command(std::move(call), std::move(path), &Settings::set_piece_image);
}
Outcome set_piece_use_default(CallContext call, bool use_default) {
  return value_command(std::move(call), "use_default", use_default, &Settings::set_piece_use_default);
}
Outcome set_board_image(CallContext call, OptionalPathText path) {
  return path_command(std::move(call), std::move(path), &Settings::set_board_image);
}
Outcome set_board_display_mode(CallContext call, design::ImageDisplayMode mode) {
  return value_command(std::move(call), "mode", mode, &Settings::set_board_display_mode);
}
Outcome set_board_use_default(CallContext call, bool use_default) {
  return value_command(std::move(call), "use_default", use_default, &Settings::set_board_use_default);
}
Outcome set_piece_stand_image(CallContext call, OptionalPathText path) {
  return path_command(std::move(call), std::move(path), &Settings::set_piece_stand_image);
}
Outcome set_piece_stand_display_mode(CallContext call, design::ImageDisplayMode mode) {
  return value_command(std::move(call), "mode", mode, &Settings::set_piece_stand_display_mode);
}
Outcome set_piece_stand_use_default(CallContext call, bool use_default) {
  return value_command(std::move(call), "use_default", use_default, &Settings::set_piece_stand_use_default);
}
Outcome set_background_image(CallContext call, OptionalPathText path) {
  return path_command(std::move(call), std::move(path), &Settings::set_background_image);
}
Outcome set_background_display_mode(CallContext call, design::ImageDisplayMode mode) {
  return value_command(std::move(call), "mode", mode, &Settings::set_background_display_mode);
}
Outcome set_background_use_default(CallContext call, bool use_default) {
  return value_command(std::move(call), "use_default", use_default, &Settings::set_background_use_default);
}
Outcome set_board_level(CallContext call, std::uint8_t level) {
  return level_command(std::move(call), level, &Settings::set_builtin_board_level);
}
Outcome set_piece_level(CallContext call, std::uint8_t level) {
  return level_command(std::move(call), level, &Settings::set_builtin_piece_level);
}
Outcome set_stand_level(CallContext call, std::uint8_t level) {
  return level_command(std::move(call), level, &Settings::set_builtin_stand_level);
}
Outcome set_box_level(CallContext call, std::uint8_t level) {
  return level_command(std::move(call), level, &Settings::set_builtin_box_level);
}
Outcome set_show_board_numbers(CallContext call, bool show) {
  return value_command(std::move(call), "show", show, &Settings::set_show_board_numbers);
}
Outcome set_show_win_rate_bar(CallContext call, bool show) {
  return value_command(std::move(call), "show", show, &Settings::set_show_win_rate_bar);
}
Outcome set_arrow_display_mode(CallContext call, design::ArrowDisplayMode mode) {
  return value_command(std::move(call), "mode", mode, &Settings::set_arrow_display_mode);
}

}  // namespace tavum::app::commands::design_profiles
