// The clipboard awaited from a task: the answer as the clipboard gave it, on whatever thread, and a
// failure when there is no clipboard or it never answers.
#include "src/app/clipboard/clipboard_text.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "src/app/commands/testing/fake_clipboard.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app::clipboard {
namespace {
namespace clipboard_text_test {

// Answers from a thread of its own, or drops the request unanswered.
class ThreadedClipboard final : public platform::Clipboard {
 public:
  // With answers false both requests return at once, which destroys the callback and with it the
  // last hold on the one-shot's sender.
  explicit ThreadedClipboard(bool answers) : answers_(answers) {}
  ~ThreadedClipboard() override {
    // A std::thread destroyed while still joinable ends the program, so each one is joined before
    // the vector goes.
    for (std::thread& thread : threads_) thread.join();
  }
  void read_text(TextAnswer answer) override {
    if (!answers_) return;
    threads_.emplace_back([answer = std::move(answer)] { answer(std::string{"from another thread"}); });
  }
  void write_text(std::string, WriteAnswer answer) override {
    if (!answers_) return;
    // The empty braces make a std::expected<void, std::string> that holds success.
    threads_.emplace_back([answer = std::move(answer)] { answer({}); });
  }

 private:
  bool answers_;
  std::vector<std::thread> threads_;
};

// The inner result is what the clipboard said, so block_on's own wrapper is dereferenced first.
// The refusal is set after the successful calls and must come back word for word from both the
// read and the write.
TEST(ClipboardText, AnswersComeBackToTheTask) {
  async::TestRuntime runtime;
  auto fake = std::make_shared<commands::testing::FakeClipboard>();
  fake->holds("held");
  EXPECT_EQ(*runtime.block_on(read_clipboard_text(fake)), std::string{"held"});
  EXPECT_TRUE(runtime.block_on(write_clipboard_text(fake, "new"))->has_value());
  EXPECT_EQ(fake->written(), std::vector<std::string>{"new"});
  fake->refuses("locked by another program");
  EXPECT_EQ(*runtime.block_on(read_clipboard_text(fake)), std::unexpected(std::string{"locked by another program"}));
  EXPECT_EQ(*runtime.block_on(write_clipboard_text(fake, "x")), std::unexpected(std::string{"locked by another program"}));

}

TEST(ClipboardText, AnAnswerFromAnotherThreadWakesTheTask) {
  // The answer is sent from a std::thread while block_on waits here, so the wake-up has to cross
  // threads for the call to return.
  async::Runtime runtime;
  auto threaded = std::make_shared<ThreadedClipboard>(true);
  EXPECT_EQ(*runtime.block_on(read_clipboard_text(threaded)), std::string{"from another thread"});
  EXPECT_TRUE(runtime.block_on(write_clipboard_text(threaded, "x"))->has_value());
}

// The two failures keep separate texts: a null pointer is refused before any request is made,
// while the silent clipboard takes the request and drops it, so the wait ends on a closed
// one-shot.
TEST(ClipboardText, NoClipboardOrNoAnswerFails) {
  async::TestRuntime runtime;
  EXPECT_EQ(*runtime.block_on(read_clipboard_text(nullptr)), std::unexpected(std::string{"this shell has no clipboard"}));
  auto silent = std::make_shared<ThreadedClipboard>(false);
  EXPECT_EQ(*runtime.block_on(read_clipboard_text(silent)),
            std::unexpected(std::string{"the clipboard went away without answering"}));
  EXPECT_EQ(*runtime.block_on(write_clipboard_text(silent, "x")),
            std::unexpected(std::string{"the clipboard went away without answering"}));
}

}  // namespace clipboard_text_test
}  // namespace
}  // namespace tavum::app::clipboard
