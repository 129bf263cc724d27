/*
 * Carries out the three window commands on the main window and adds them to the command table.
 * Each body looks the window up afresh, answers a fixed text if there is none, and otherwise
 * passes on the toolkit's failure behind a prefix that names the step.
 */
#include "src/app/commands/internal/window.hpp"

#include "src/app/commands/internal/command_entry.hpp"

namespace tavum::app::commands {

namespace {

constexpr std::string_view kNoMainWindow = "Main window not found";

// Gives null both when the shell supplies no windows at all and when it has none with the main
// label, so the callers need one check for the two cases.
std::shared_ptr<Window> main_window(Windows* windows) {
  return windows ? windows->find(kMainWindowLabel) : nullptr;
}

std::expected<void, std::string> failed(std::string_view prefix, const std::string& reason) {
  return std::unexpected(std::string(prefix) + reason);
}

}  // namespace

std::expected<void, std::string> minimize_window(Windows* windows) {
  const std::shared_ptr<Window> window = main_window(windows);
  if (!window) return std::unexpected(std::string(kNoMainWindow));
  if (auto done = window->minimize(); !done) return failed("Failed to minimize window: ", done.error());
  return {};
}

std::expected<void, std::string> toggle_maximize_window(Windows* windows) {
  const std::shared_ptr<Window> window = main_window(windows);
  if (!window) return std::unexpected(std::string(kNoMainWindow));
  // The state is asked of the window at each call and not remembered here, since it can change
  // without this command. If the question fails, the window is left as it is.
  const std::expected<bool, std::string> maximized = window->is_maximized();
  if (!maximized) return failed("Failed to check maximize state: ", maximized.error());
  if (*maximized) {
    if (auto done = window->unmaximize(); !done) return failed("Failed to unmaximize window: ", done.error());
  } else {
    if (auto done = window->maximize(); !done) return failed("Failed to maximize window: ", done.error());
  }
  return {};
}

std::expected<void, std::string> close_window(Windows* windows) {
  // The shared pointer held here keeps the window object alive until the call has returned, even
  // if closing makes its owner let go of it.
  const std::shared_ptr<Window> window = main_window(windows);
  if (!window) return std::unexpected(std::string(kNoMainWindow));
  if (auto done = window->close(); !done) return failed("Failed to close window: ", done.error());
  return {};
}

namespace internal {

// Not asynchronous, no arguments, nothing on success, a text on failure.
void add_window_commands(std::vector<CommandEntry>& table) {
  // The entries follow the order of TAVUM_WINDOW_COMMANDS. The blank that opens each documentation
  // text belongs to the stored form.
  CommandFamily<WindowCommand> family(table, kCommandsModule);
  family.add_window(WindowCommand::minimize_window, " ウィンドウを最小化する", &minimize_window);
  family.add_window(WindowCommand::toggle_maximize_window, " ウィンドウの最大化状態をトグルする", &toggle_maximize_window);
  family.add_window(WindowCommand::close_window, " ウィンドウを閉じる", &close_window);
}

}  // namespace internal

}  // namespace tavum::app::commands
