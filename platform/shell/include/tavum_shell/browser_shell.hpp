// The browser shell: the interface served on 127.0.0.1 to any browser holding this start's token,
// with one WebSocket ("/ws") for calls and events.
//
//   auto shell = BrowserShell::start({.port = 0}, context, backend);   // 0: any free port
//   fmt::print("{}\n", (*shell)->url());                                // http://127.0.0.1:P/?token=…
//   (*shell)->broadcast_event("state-updated-event", R"({"updates":["File"]})");
//   (*shell)->stop();
//
// The server runs on a thread of its own; calls are handed to the backend as they arrive and their
// answers, given on any thread, go back to the socket they came from.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tavum_shell/app_context.hpp"
#include "tavum_shell/bridge.hpp"
#include "tavum_shell/page_clipboard.hpp"

namespace tavum::shell {

struct BrowserShellOptions {
  std::uint16_t port = 0;
  // Connections that have not yet shown the token: past this many the oldest is closed, so idle
  // connections, which anyone can open, cannot take every file descriptor.
  std::size_t max_waiting_connections = 64;
  // Bytes of answers and events waiting to be sent on one WebSocket: a client that sends calls but
  // reads nothing is closed past it, not held in memory without end.
  std::size_t max_queued_bytes = 64u * 1024 * 1024;
  // The log gets at most one refusal line in this time, the others counted into a summary; zero
  // writes every refusal's line.
  std::chrono::milliseconds refusal_quiet{1000};
  // Asks the page that called last (else the newest one open) for the clipboard; none: the pages'
  // clipboard replies are dropped.
  std::shared_ptr<PageClipboard> clipboard = nullptr;
  // The page asked the program to stop (its quit, after the unsaved-changes question); called on the
  // server's thread once the answer has been written. None: the call does nothing.
  std::function<void()> quit_requested = nullptr;
  // Where the file dialog's "~" leads.
  std::filesystem::path home = "/";
};

class BrowserShell {
 public:
  static std::expected<std::unique_ptr<BrowserShell>, std::string> start(const BrowserShellOptions& options,
                                                                         const ApplicationContext& context,
                                                                         std::shared_ptr<Backend> backend);
  ~BrowserShell();
  BrowserShell(const BrowserShell&) = delete;
  BrowserShell& operator=(const BrowserShell&) = delete;

  std::uint16_t port() const;
  const std::string& token() const;
  std::string url() const;
  // The User-Agent of the page that opened the newest WebSocket: the browser the user runs. Empty
  // before any.
  std::string user_agent() const;
  // To every open WebSocket.
  void broadcast_event(std::string_view name, std::string_view payload);
  // Closes the listener and every connection and joins the thread; also done by the destructor.
  void stop();

  class Impl;

 private:
  explicit BrowserShell(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace tavum::shell
