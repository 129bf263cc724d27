// The three window commands: not asynchronous, no arguments, nothing on success, a text on failure.
#include "src/app/commands/internal/command_spec.hpp"

namespace tavum::app::commands::internal {

void add_window_commands(std::vector<CommandSpec>& table) {
  table.push_back(window_command(Command::minimize_window, " ウィンドウを最小化する", &minimize_window));
  table.push_back(window_command(Command::toggle_maximize_window, " ウィンドウの最大化状態をトグルする", &toggle_maximize_window));
  table.push_back(window_command(Command::close_window, " ウィンドウを閉じる", &close_window));
}

}  // namespace tavum::app::commands::internal
