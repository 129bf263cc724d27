// A clipboard for the command tests: it answers at once, on the caller's thread, with the text it
// was given, and keeps what was written to it.
//
//   auto clipboard = std::make_shared<FakeClipboard>();
//   clipboard->holds("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
//   clipboard->refuses("no text");      // every request fails with this reason from now on
#pragma once

#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavum_clipboard/clipboard.hpp"

namespace tavum::app::commands::testing {

class FakeClipboard final : public platform::Clipboard {
 public:
  void holds(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    refusal_.reset();
  }
  void refuses(std::string reason) {
    std::lock_guard lock(mutex_);
    refusal_ = std::move(reason);
  }
  std::vector<std::string> written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }
  int reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
  }

  void read_text(TextAnswer answer) override {
    std::unique_lock lock(mutex_);
    ++reads_;
    std::expected<std::string, std::string> outcome =
        refusal_ ? std::expected<std::string, std::string>(std::unexpected(*refusal_)) : text_;
    lock.unlock();
    answer(std::move(outcome));
  }
  void write_text(std::string text, WriteAnswer answer) override {
    std::unique_lock lock(mutex_);
    std::optional<std::string> refusal = refusal_;
    if (!refusal) {
      written_.push_back(text);
      text_ = std::move(text);
    }
    lock.unlock();
    if (refusal) {
      answer(std::unexpected(std::move(*refusal)));
    } else {
      answer({});
    }
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
  std::optional<std::string> refusal_;
  std::vector<std::string> written_;
  int reads_ = 0;
};

}  // namespace tavum::app::commands::testing
