// The desktop window's size, restored at start and kept in "layout_prefs.json" as the user changes it.
//
//   restore_window_size(window, prefs);                     // in the setup step
//   runtime.spawn(save_window_size(state, reading));        // 500 ms after the last resize
#pragma once

#include <memory>

#include "src/app/state/app_state.hpp"
#include "tavum_async/task.hpp"
#include "tavum_desktop/desktop_shell.hpp"

namespace tavum::app {

// Applies a usable stored size clamped to the window's monitor, or without one the first start's
// size (four fifths of the work area, at least `minimum`), then centres the window.
void restore_window_size(desktop::DesktopWindow& window, const state::layout_prefs::LayoutPrefs& prefs,
                         shell::LogicalSize minimum);

// Stores the window's new logical size and saves the file, under the layout part's write lock,
// unless the window is maximised, has no size or keeps the stored size.
async::Task<void> save_window_size(std::shared_ptr<state::AppState> state, shell::WindowReading reading);

}  // namespace tavum::app
