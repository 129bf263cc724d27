/*
 * Turns a clipboard that answers through callbacks into tasks that can be awaited. Reading and
 * writing both refuse a null clipboard first, then go through ask, which hands out a callback and
 * suspends until a one-shot carries the result back. A refusal and a dropped request both reach
 * the caller as error text.
 */
#include "src/app/clipboard/clipboard_text.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "tavum_async/oneshot.hpp"

namespace tavum::app::clipboard {

namespace {

constexpr std::string_view kNoClipboard = "this shell has no clipboard";
constexpr std::string_view kNoAnswer = "the clipboard went away without answering";

// The answer's callback must be copyable and the one-shot's sender is not: the callback shares it.
template <class T>
async::Task<std::expected<T, std::string>> ask(const std::function<void(std::function<void(std::expected<T, std::string>)>)>& send) {
  auto [tx, rx] = async::oneshot<std::expected<T, std::string>>();
  // Only the callback holds the sender: a clipboard that drops the callback unanswered closes the
  // one-shot, and the wait ends.
  send([sender = std::make_shared<async::OneShotSender<std::expected<T, std::string>>>(std::move(tx))](
           std::expected<T, std::string> outcome) {
    if (*sender) sender->send(std::move(outcome));
  });
  // An empty optional means the sender was destroyed unused, which is distinct from an answer that
  // holds an error.
  std::optional<std::expected<T, std::string>> answer = co_await rx.receive();
  if (!answer) co_return std::unexpected(std::string{kNoAnswer});
  co_return std::move(*answer);
}

}  // namespace

async::Task<std::expected<std::string, std::string>> read_clipboard_text(std::shared_ptr<platform::Clipboard> clipboard) {
  if (!clipboard) co_return std::unexpected(std::string{kNoClipboard});
  // Capturing by reference holds because this coroutine's frame, with its clipboard parameter,
  // stays alive while ask is awaited.
  co_return co_await ask<std::string>(
      [&clipboard](platform::Clipboard::TextAnswer answer) { clipboard->read_text(std::move(answer)); });
}

async::Task<std::expected<void, std::string>> write_clipboard_text(std::shared_ptr<platform::Clipboard> clipboard,
                                                                   std::string text) {
  if (!clipboard) co_return std::unexpected(std::string{kNoClipboard});
  // The write has no value to give, so success travels through ask as std::monostate and becomes a
  // void expected again at the end.
  auto written = co_await ask<std::monostate>([&clipboard, &text](std::function<void(std::expected<std::monostate, std::string>)> answer) {
    clipboard->write_text(std::move(text), [answer = std::move(answer)](std::expected<void, std::string> done) {
      if (done) {
        answer(std::monostate{});
      } else {
        answer(std::unexpected(std::move(done.error())));
      }
    });
  });
  if (!written) co_return std::unexpected(std::move(written.error()));
  co_return std::expected<void, std::string>{};
}

}  // namespace tavum::app::clipboard
