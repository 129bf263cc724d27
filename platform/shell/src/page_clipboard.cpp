/*
 * Passes clipboard reads and writes to a page as messages and matches the replies, which may
 * arrive on another thread, to the waiting callbacks. ask files a request in pending_ under a
 * fresh id; a reply, a closed page, a failed send or the destructor takes it out again. Whoever
 * removes the entry under mutex_ owns its callback, so it runs at most once. Callbacks run after
 * the lock is released, so they can call back into this object without deadlock.
 */
#include "tavum_shell/page_clipboard.hpp"

#include <utility>
#include <vector>

#include "tavum_log/log.hpp"
#include "tavum_shell/bridge.hpp"

namespace tavum::shell {
namespace {

constexpr std::string_view kClipboardTarget = "tavum_shell::clipboard";

}  // namespace

PageClipboard::~PageClipboard() {
  std::map<std::uint64_t, Request> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(pending_);
  }
  for (auto& [id, request] : left) fail(request.answer, "the browser shell stopped");
}

void PageClipboard::connect(Sender send) {
  std::lock_guard lock(mutex_);
  send_ = std::move(send);
}

// The visit calls just the one callback held, so moving the reason out is fine; the error converts
// to the result type of a read or a write alike.
void PageClipboard::fail(Waiting& answer, std::string reason) {
  std::visit([&](auto& callback) { callback(std::unexpected(std::move(reason))); }, answer);
}

void PageClipboard::ask(Waiting answer, const std::function<std::string(std::uint64_t)>& message_for) {
  std::unique_lock lock(mutex_);
  const std::uint64_t id = next_request_++;
  // Copied under the lock so that a connect on another thread can't replace it during the call
  // below.
  Sender send = send_;
  // Registered before it is sent: the reply may come back on another thread before `send` returns.
  pending_.emplace(id, Request{nullptr, std::move(answer)});
  lock.unlock();
  std::optional<Page> page = send ? send(message_for(id)) : std::nullopt;
  lock.lock();
  // Looked up afresh because the lock was open during the send: a quick reply may already have
  // answered and erased the request.
  auto found = pending_.find(id);
  if (found == pending_.end()) return;
  if (page) {
    found->second.page = *page;
    return;
  }
  Waiting unanswered = std::move(found->second.answer);
  pending_.erase(found);
  lock.unlock();
  fail(unanswered, "no page is open to reach the clipboard");
}

void PageClipboard::read_text(TextAnswer answer) {
  ask(std::move(answer), [](std::uint64_t id) { return clipboard_read_request(id); });
}

void PageClipboard::write_text(std::string text, WriteAnswer answer) {
  // The text can be captured by reference because ask builds the message before it returns.
  ask(std::move(answer), [&text](std::uint64_t id) { return clipboard_write_request(id, text); });
}

void PageClipboard::take_reply(Page page, std::string_view message) {
  auto reply = parse_clipboard_reply(message);
  if (!reply) {
    log::warn(kClipboardTarget, "{}", reply.error());
    return;
  }
  std::optional<Waiting> answer;
  {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(reply->request);
    // A page's reply counts only for a request it was asked (one still being sent has no page yet
    // and is only ever answered by the page it goes to).
    if (found != pending_.end() && (found->second.page == page || found->second.page == nullptr)) {
      answer = std::move(found->second.answer);
      pending_.erase(found);
    }
  }
  if (!answer) {
    log::warn(kClipboardTarget, "clipboard reply {} answers no open request of this page", reply->request);
    return;
  }
  if (auto* text = std::get_if<TextAnswer>(&*answer)) {
    (*text)(std::move(reply->outcome));
  } else if (reply->outcome) {
    // A write reports only success, so any text in the reply is dropped.
    std::get<WriteAnswer>(*answer)({});
  } else {
    std::get<WriteAnswer>(*answer)(std::unexpected(std::move(reply->outcome.error())));
  }
}

void PageClipboard::page_gone(Page page) {
  std::vector<Waiting> gone;
  {
    std::lock_guard lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.page == page) {
        gone.push_back(std::move(it->second.answer));
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Waiting& answer : gone) fail(answer, "the page closed before it answered");
}

std::size_t PageClipboard::pending_count() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace tavum::shell
