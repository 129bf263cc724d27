// The layout preference commands: the getter, and the eight setters that store one remembered value
// of the interface's layout and write "layout_prefs.json" while they still hold the part's lock, so
// that the file always ends with every change (the window watcher saves the same way). They log at
// Trace and announce nothing; a failed save is answered with the Io error, the change kept.
#pragma once

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/state/layout_prefs.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_LAYOUT_COMMANDS(X) \
  X(get_layout_prefs) \
  X(update_sidebar_ratio) \
  X(update_board_pane_split_ratio) \
  X(update_graph_expanded) \
  X(update_diagram_expanded) \
  X(update_diagram_zoom) \
  X(update_diagram_direction) \
  X(update_graph_panel_split_ratio) \
  X(update_diagram_panel_split_ratio)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(LayoutCommand, TAVUM_LAYOUT_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::layout {

inline constexpr std::string_view kLayoutCommandsModule = "tavum_lib::app::commands::layout";

using internal::CallContext;
using Outcome = async::Task<std::expected<void, AppError>>;
using state::layout_prefs::DiagramDirection;
using state::layout_prefs::LayoutPrefs;

async::Task<std::expected<LayoutPrefs, AppError>> get_layout_prefs(CallContext call);
// The ratios are clamped to 0.0..1.0 (a value that is not a number gives 0.0).
Outcome update_sidebar_ratio(CallContext call, float ratio);
Outcome update_board_pane_split_ratio(CallContext call, float ratio);
Outcome update_graph_expanded(CallContext call, bool expanded);
Outcome update_diagram_expanded(CallContext call, bool expanded);
// A zoom that is not a finite number above 0.0 leaves the stored one; the file is written anyway.
Outcome update_diagram_zoom(CallContext call, double zoom);
Outcome update_diagram_direction(CallContext call, DiagramDirection direction);
Outcome update_graph_panel_split_ratio(CallContext call, float ratio);
Outcome update_diagram_panel_split_ratio(CallContext call, float ratio);

}  // namespace tavum::app::commands::layout
