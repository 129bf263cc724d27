// The plugin calls the browser shell answers itself, where the desktop window has a toolkit or a
// system service behind them:
//
//   "plugin:opener|open_url"    the address is held to the opener's scope; the page then opens it
//                               in a new tab of its own browser (the backend's machine may have none)
//   "plugin:app|version"        the program's version
//   "plugin:updater|…", "plugin:process|restart"
//                               refused with `kUnavailableInBrowser`: the program in a terminal is
//                               updated the way it was installed
//   "plugin:window|close"       the page is asked to close, as the window's close button asks it
//   "plugin:window|destroy", "plugin:process|exit"
//                               the program stops (its engines with it)
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "tavum_shell/bridge.hpp"

namespace tavum::shell {

inline constexpr std::string_view kCloseRequestedEvent = "window-close-requested";
inline constexpr std::string_view kUnavailableInBrowser = "not available in the browser shell";

struct BrowserCallHooks {
  std::string_view version;
  // Sends the close request to the page that asked.
  std::function<void()> request_close;
  // Stops the program once the answer has gone to the page.
  std::function<void()> quit;
};

// None for a call the browser shell leaves to others.
std::optional<Answer> answer_browser_call(std::string_view name, std::string_view args_json,
                                          const BrowserCallHooks& hooks);

}  // namespace tavum::shell
