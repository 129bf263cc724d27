/*
 * Connects the shells to the command dispatcher. A call from the interface becomes an `Invocation`
 * whose responder converts the dispatcher's answer into the shell's form, and the window commands
 * reach the desktop window through small adapters that check that it still exists.
 */
#include "src/program/shell_backend.hpp"

#include "tavum_desktop/desktop_shell.hpp"

namespace tavum::app {
namespace {

// Holds the window by reference, so the `DesktopWindow` object must outlive each shared pointer to
// this adapter. A window that was closed while its object lives on is answered with an error.
class DesktopMainWindow final : public commands::Window {
 public:
  explicit DesktopMainWindow(desktop::DesktopWindow& window) : window_(window) {}
  std::expected<void, std::string> minimize() override { return act([&] { window_.minimize(); }); }
  std::expected<bool, std::string> is_maximized() override {
    if (!window_.exists()) return std::unexpected(std::string{kGone});
    return window_.is_maximized();
  }
  std::expected<void, std::string> maximize() override { return act([&] { window_.maximize(); }); }
  std::expected<void, std::string> unmaximize() override { return act([&] { window_.unmaximize(); }); }
  std::expected<void, std::string> close() override { return act([&] { window_.close(); }); }

 private:
  static constexpr std::string_view kGone = "the window has been closed";
  template <class F>
  std::expected<void, std::string> act(F action) {
    // Checked on each call, since the window may have closed after `find` handed this adapter out.
    if (!window_.exists()) return std::unexpected(std::string{kGone});
    action();
    return {};
  }
  desktop::DesktopWindow& window_;
};

class DesktopWindows final : public commands::Windows {
 public:
  explicit DesktopWindows(desktop::DesktopWindow& window) : main_(std::make_shared<DesktopMainWindow>(window)), window_(window) {}
  std::shared_ptr<commands::Window> find(std::string_view label) override {
    // Null for another label and also for the main window once it has closed.
    return label == commands::kMainWindowLabel && window_.exists() ? main_ : nullptr;
  }

 private:
  std::shared_ptr<DesktopMainWindow> main_;
  desktop::DesktopWindow& window_;
};

}  // namespace

void ShellBackend::invoke(std::string name, json::JsonValue arguments, shell::AnswerCallback answer) {
  commands::Invocation invocation{
      std::move(name), std::move(arguments),
      // The shells send a long answer's kept texts as they are.
      commands::Responder(
          [answer = std::move(answer)](commands::Answer result) {
            // `result` is taken by value, so its texts can be moved on to the shell.
            answer({result.ok, std::move(result.json), std::move(result.kept)});
          },
          commands::AnswerPieces::Kept)};
  commands::invoke_handler(context_, std::move(invocation));
}

std::shared_ptr<commands::Windows> desktop_windows(desktop::DesktopWindow& window) {
  return std::make_shared<DesktopWindows>(window);
}

}  // namespace tavum::app
