// The application's windows as the window commands see them. The desktop shell implements these
// over its toolkit window; the browser shell has no window of its own and finds none; tests use a
// fake. Every operation runs on the thread that dispatches the calls (the shell's main thread).
//
//   class ToolkitWindow final : public Window { ... };
//   class ShellWindows final : public Windows {
//     std::shared_ptr<Window> find(std::string_view label) override { return label == "main" ? main_ : nullptr; }
//   };
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "src/app/commands/internal/command_names.hpp"

// The window commands, in their order of the command list (added by window.cpp).
#define TAVUM_WINDOW_COMMANDS(X) \
  X(minimize_window)             \
  X(toggle_maximize_window)      \
  X(close_window)

namespace tavum::app::commands {

TAVUM_COMMAND_FAMILY(WindowCommand, TAVUM_WINDOW_COMMANDS)

// Each failure carries the toolkit's own text.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::expected<void, std::string> minimize() = 0;
  virtual std::expected<bool, std::string> is_maximized() = 0;
  virtual std::expected<void, std::string> maximize() = 0;
  // Back to the normal size from the maximised state.
  virtual std::expected<void, std::string> unmaximize() = 0;
  virtual std::expected<void, std::string> close() = 0;
};

class Windows {
 public:
  virtual ~Windows() = default;
  // The window with this label, or nullptr.
  virtual std::shared_ptr<Window> find(std::string_view label) = 0;
};

// The label of the application's one window.
inline constexpr std::string_view kMainWindowLabel = "main";

// The window commands' bodies: nothing on success, the error text otherwise.
std::expected<void, std::string> minimize_window(Windows* windows);
std::expected<void, std::string> toggle_maximize_window(Windows* windows);
std::expected<void, std::string> close_window(Windows* windows);

}  // namespace tavum::app::commands
