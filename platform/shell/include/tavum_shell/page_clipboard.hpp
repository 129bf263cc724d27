// The clipboard of the browser shell: the backend runs on another machine's behalf as far as the
// clipboard goes, so it asks the page, which reads and writes its own clipboard and replies over
// the same socket (bridge.hpp has the messages).
//
//   auto clipboard = std::make_shared<PageClipboard>();
//   clipboard->connect([](std::string message) -> std::optional<PageClipboard::Page> { ... });
//   clipboard->read_text(answer);              // sent to the page the sender picks
//   clipboard->take_reply(page, message);      // the page's {"clipboardReply":…} answers it
//   clipboard->page_gone(page);                // its questions still open fail
//
// A request answers once: with the page's reply, or with a failure when there is no page to ask,
// the page's connection closes first or the clipboard is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tavum_clipboard/clipboard.hpp"

namespace tavum::shell {

class PageClipboard final : public platform::Clipboard {
 public:
  // Which page a request went to; only that page's reply is taken.
  using Page = const void*;
  // Sends the message to a page and names it; none when no page is open.
  using Sender = std::function<std::optional<Page>(std::string message)>;

  PageClipboard() = default;
  ~PageClipboard() override;
  PageClipboard(const PageClipboard&) = delete;
  PageClipboard& operator=(const PageClipboard&) = delete;

  void connect(Sender send);

  void read_text(TextAnswer answer) override;
  void write_text(std::string text, WriteAnswer answer) override;

  // A message of `page` that `is_clipboard_reply` recognised. A reply to no open request of that
  // page is dropped with a log record.
  void take_reply(Page page, std::string_view message);
  void page_gone(Page page);

  std::size_t pending_count() const;

 private:
  using Waiting = std::variant<TextAnswer, WriteAnswer>;
  struct Request {
    Page page;
    Waiting answer;
  };
  void ask(Waiting answer, const std::function<std::string(std::uint64_t)>& message_for);
  static void fail(Waiting& answer, std::string reason);

  mutable std::mutex mutex_;
  Sender send_;
  std::uint64_t next_request_ = 1;
  std::map<std::uint64_t, Request> pending_;
};

}  // namespace tavum::shell
