// What the shells hand the interface's calls to: the command dispatcher, over the application's
// state and, in the desktop shell, its window.
#pragma once

#include <memory>

#include "src/app/commands/dispatcher.hpp"
#include "tavum_shell/bridge.hpp"

namespace tavum::desktop {
class DesktopWindow;
}

namespace tavum::app {

class ShellBackend final : public shell::Backend {
 public:
  explicit ShellBackend(commands::CommandContext context) : context_(std::move(context)) {}

  // On the thread that owns the windows for the window commands (the desktop shell's main thread).
  void invoke(std::string name, json::JsonValue arguments, shell::AnswerCallback answer) override;

 private:
  commands::CommandContext context_;
};

// The desktop shell's window as the window commands see it.
std::shared_ptr<commands::Windows> desktop_windows(desktop::DesktopWindow& window);

}  // namespace tavum::app
