/*
 * Applies the stored window size at start and writes a changed one back. The choice of size is
 * left to the shell's functions; this code orders the steps and holds the lock.
 */
#include "src/program/window_layout.hpp"

#include "src/app/state/settings_files.hpp"

namespace tavum::app {

void restore_window_size(desktop::DesktopWindow& window, const state::layout_prefs::LayoutPrefs& prefs,
                         shell::LogicalSize minimum) {
  const auto monitor = window.monitor();
  auto size = shell::restored_window_size(prefs.window_width, prefs.window_height, monitor);
  if (!size) size = shell::first_window_size(monitor, minimum);
  if (!size) return;
  // Resized first, because the centred position depends on the size.
  window.resize(*size);
  window.centre();
}

async::Task<void> save_window_size(std::shared_ptr<state::AppState> state, shell::WindowReading reading) {
  // The guard lives until the coroutine ends, so comparing, changing and saving happen under one
  // write lock.
  auto prefs = co_await state->layout_prefs->write();
  auto size = shell::size_to_store(reading, prefs->window_width, prefs->window_height);
  if (!size) co_return;
  prefs->window_width = size->width;
  prefs->window_height = size->height;
  // The store logs its own failures; the next resize tries again.
  (void)store::save_settings(*state->app_handle->store, *prefs);
}

}  // namespace tavum::app
