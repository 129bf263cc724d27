/*
 * Answers a "go" from the book alone. start probes the book on the caller's thread; a waiter
 * thread then holds the answer while pondering or infinite, and reports it once released.
 */
#include "engine/book_only_go.hpp"

#include <chrono>

#include "book/book_at_go.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

BookOnlyGo::~BookOnlyGo() {
  // stop comes first: joining a waiter held by an infinite go would otherwise never return.
  stop();
  wait();
}

void BookOnlyGo::wait() {
  if (waiter_.joinable()) waiter_.join();
}

bool BookOnlyGo::start(BookChooser& chooser, Position& root, const OptionsMap& options,
                       const OutputCallbacks& callbacks, const OnFullInfo& on_full_info,
                       const OnBestmove& on_bestmove, const SearchLimits& limits,
                       const std::atomic<bool>& pondering, int32_t hashfull) {
  // Joining precedes clearing stop_, or an earlier waiter could miss its stop; assigning over a
  // joinable std::thread would also terminate the program.
  wait();
  stop_ = false;
  const std::optional<BookAnswer> answer = probe_book_at_go(chooser, root, options, callbacks);
  if (!answer) return false;
  const bool infinite = limits.infinite != 0;
  const int64_t start_time = limits.start_time;
  waiter_ = std::thread([this, answer = *answer, infinite, start_time, hashfull, &pondering, &on_full_info,
                         &on_bestmove] {
    while ((pondering || infinite) && !stop_) sleep_ms(1);
    report_book_answer(answer, on_full_info, on_bestmove, hashfull, now_ms() - start_time);
  });
  return true;
}

}  // namespace engine
