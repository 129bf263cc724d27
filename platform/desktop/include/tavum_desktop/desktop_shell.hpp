// The desktop shell: one undecorated GTK window "main" holding a web view on tavum://localhost/,
// served from the embedded asset table, with the sealed call bridge of bridge.hpp.
//
//   DesktopShell shell(context, backend, {.setup = restore_size, .window_settled = save_size});
//   bus->add_sink(adapter_calling(shell.emit_event));
//   int status = shell.run(argc, argv);   // a second launch presents the first window and returns
//
// One instance per user: GApplication's own on the session bus; without a bus, the socket of
// tavum_shell/single_instance.hpp in $XDG_RUNTIME_DIR.
//
// The bridge admits messages only while the view shows a page of our own origin; navigation to
// any other address and new windows are refused (links of the opener's schemes go to the system's
// handler), dropped files do nothing, and there are no developer tools, zoom or context menu.
//
// The page's updater calls ("plugin:updater|check", "plugin:updater|download_and_install") go to
// the update facility on a thread of their own; the download's progress reaches the page as the
// event "updater-download-event" ({"event":"Started","data":{"contentLength":n|null}}, then
// "Progress" with {"chunkLength":n}, then "Finished"). "plugin:process|restart" ends the loop as
// closing the window does, after telling the caller, who starts the program again.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavum_shell/app_context.hpp"
#include "tavum_updater/updater.hpp"
#include "tavum_shell/bridge.hpp"
#include "tavum_shell/window_size.hpp"

namespace tavum::desktop {

// The main window as the start-up code sees it; main thread only.
class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;
  // The work area of the monitor the window is on (the screen less the panels); none when it is not
  // known.
  virtual std::optional<shell::Monitor> monitor() const = 0;
  virtual void resize(shell::LogicalSize size) = 0;
  virtual void centre() = 0;
  // False once the window has been closed; the actions below then do nothing.
  virtual bool exists() const = 0;
  virtual void minimize() = 0;
  virtual bool is_maximized() const = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  // Asks to close: the page is told and decides (it may ask about unsaved changes first).
  virtual void close() = 0;
  // Ends the window without asking.
  virtual void destroy() = 0;
  virtual std::string title() const = 0;
};

struct DesktopHooks {
  // Where the page's local storage is kept between starts; none: nothing is kept.
  std::optional<std::filesystem::path> web_data_folder = std::nullopt;
  // Once on the main thread, after the window exists and before its page loads.
  std::function<void(DesktopWindow&)> setup = {};
  // On the main thread, 500 ms after the last of a run of resizes of the window.
  std::function<void(const shell::WindowReading&)> window_settled = {};
  // The update facility behind the page's updater calls; none: those calls are not found.
  std::shared_ptr<const updater::Updater> updater = nullptr;
  // On the main thread when the page asks for a restart; the loop ends right after. None: the
  // call is not found.
  std::function<void()> restart_requested = {};
};

// The event that carries the download's progress to the page.
inline constexpr std::string_view kUpdaterDownloadEvent = "updater-download-event";

class DesktopShell {
 public:
  DesktopShell(const shell::ApplicationContext& context, std::shared_ptr<shell::Backend> backend, DesktopHooks hooks);
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // Runs the window's event loop until the window is closed; the process's exit status.
  int run(int argc, char** argv);
  // From any thread; dropped while no page of ours is shown.
  void emit_event(std::string_view name, std::string_view payload);
  // The main window (main thread only); valid for the shell's life.
  DesktopWindow& window();
  // Runs `script` in the page (main thread only); `done` gets the value as text, or the error.
  // The tests drive the page with it.
  void evaluate_script(std::string script, std::function<void(std::expected<std::string, std::string>)> done);

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// Whether a display to open a window on is named in the environment.
bool display_available();

}  // namespace tavum::desktop
