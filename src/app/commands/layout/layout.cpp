/*
 * Reads and changes the layout preferences. An update logs its argument and then hands a small
 * change function to one shared coroutine, which takes the write lock, applies the change and
 * saves the result. Ratios and expanded flags go through a helper that is told which field to set,
 * while zoom and direction bring their own change. Reading takes the read lock just long enough to
 * copy the preferences.
 */
#include "src/app/commands/layout/layout.hpp"

#include <cmath>
#include <functional>
#include <utility>

#include "src/app/commands/internal/plain_decimal.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::layout {

namespace {

using Change = std::function<void(LayoutPrefs&)>;

// Brings a ratio into the range 0 to 1: -0.2 gives 0, 1.7 gives 1 and 0.35 stays. The first
// comparison is written so that NaN, for which it is false, also ends as 0 and does not reach the
// file.
float clamped_ratio(float ratio) {
  const float at_least = ratio > 0.0F ? ratio : 0.0F;
  return at_least < 1.0F ? at_least : 1.0F;
}

void log_call(const CallContext& call, std::string_view key, std::string_view value) {
  log::trace(kLayoutCommandsModule, "Command: {} - {}: {}", call.name, key, value);
}

// The lock is held through the save: the file then always holds every change made before it.
Outcome change_and_save(CallContext call, Change change) {
  // Checked before the first use of the state, which the lock, the revision and the save all go
  // through.
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  auto prefs = co_await call.state->layout_prefs->write();
  change(*prefs);
  // Taken while the lock is held, so the revisions follow the order in which the changes were
  // made.
  const store::SaveRevision revision = internal::plugin_of(call).next_revision();
  internal::Done saved = internal::save_copy(call, store::kLayoutPrefsStore, *prefs, revision);
  log::trace(kLayoutCommandsModule, "Command: {} - success", call.name);
  co_return saved;
}

// The member pointer chooses the field, so one body serves all the ratio commands. The log shows
// the ratio as it was sent, before it is clamped.
Outcome ratio_command(CallContext call, float ratio, std::optional<float> LayoutPrefs::*field) {
  // Asked first so that the number is turned into text only when the line will be written.
  if (log::enabled(log::Level::Trace, kLayoutCommandsModule))
    log_call(call, "ratio", internal::plain_decimal(ratio));
  // The change runs later, once the lock is held, so it captures its values by copy; a reference
  // to a parameter of this function would be dangling by then.
  return change_and_save(std::move(call),
                         [ratio, field](LayoutPrefs& prefs) { prefs.*field = clamped_ratio(ratio); });
}

Outcome expanded_command(CallContext call, bool expanded, std::optional<bool> LayoutPrefs::*field) {
  log_call(call, "expanded", expanded ? "true" : "false");
  return change_and_save(std::move(call), [expanded, field](LayoutPrefs& prefs) { prefs.*field = expanded; });
}

}  // namespace

async::Task<std::expected<LayoutPrefs, AppError>> get_layout_prefs(CallContext call) {
  log::trace(kLayoutCommandsModule, "Command: {}", call.name);
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  // Declared outside the block so that it outlives the lock: the read lock is released at the
  // closing brace, before the answer is returned.
  std::optional<LayoutPrefs> copy;
  {
    auto prefs = co_await call.state->layout_prefs->read();
    copy = *prefs;
    log::trace(kLayoutCommandsModule, "Command: {} - success", call.name);
  }
  co_return std::move(*copy);
}

Outcome update_sidebar_ratio(CallContext call, float ratio) {
  return ratio_command(std::move(call), ratio, &LayoutPrefs::sidebar_ratio);
}
Outcome update_board_pane_split_ratio(CallContext call, float ratio) {
  return ratio_command(std::move(call), ratio, &LayoutPrefs::board_pane_split_ratio);
}
Outcome update_graph_expanded(CallContext call, bool expanded) {
  return expanded_command(std::move(call), expanded, &LayoutPrefs::graph_expanded);
}
Outcome update_diagram_expanded(CallContext call, bool expanded) {
  return expanded_command(std::move(call), expanded, &LayoutPrefs::diagram_expanded);
}
Outcome update_diagram_zoom(CallContext call, double zoom) {
  if (log::enabled(log::Level::Trace, kLayoutCommandsModule))
    log_call(call, "zoom", internal::plain_decimal(zoom));
  return change_and_save(std::move(call), [zoom](LayoutPrefs& prefs) {
    // A zoom that is zero, negative, infinite or NaN leaves the stored one as it was, and the
    // command still saves and answers as usual. There is no upper limit: 600 is stored as sent.
    if (std::isfinite(zoom) && zoom > 0.0) prefs.diagram_zoom = zoom;
  });
}
Outcome update_diagram_direction(CallContext call, DiagramDirection direction) {
  // As with the numbers, the text of the direction is made only when tracing is on.
  if (log::enabled(log::Level::Trace, kLayoutCommandsModule)) {
    log_call(call, "direction", tavum::json::debug_text(direction));
  }
  return change_and_save(std::move(call),
                         [direction](LayoutPrefs& prefs) { prefs.diagram_direction = direction; });
}
Outcome update_graph_panel_split_ratio(CallContext call, float ratio) {
  return ratio_command(std::move(call), ratio, &LayoutPrefs::graph_panel_split_ratio);
}
Outcome update_diagram_panel_split_ratio(CallContext call, float ratio) {
  return ratio_command(std::move(call), ratio, &LayoutPrefs::diagram_panel_split_ratio);
}

}  // namespace tavum::app::commands::layout
