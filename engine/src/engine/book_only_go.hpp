// What "go" does until the engine has its search: the book's answer alone. With a book move it prints the
// candidates' lines and, once a pondering or infinite go has been stopped (or, pondering, has had its
// ponderhit), the depth-0 line and the bestmove; without one it says the search is not available yet.
// The search replaces this with its own main-thread flow, which calls the same book hook
// (book/book_at_go.hpp).
//
//   BookOnlyGo go;
//   go.start(chooser, pos, options, callbacks, on_full_info, on_bestmove, limits, pondering, hashfull);
//   go.stop();   // "stop": a waiting answer is reported
//   go.wait();   // until it is
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "book/book_chooser.hpp"
#include "usi/output_lines.hpp"
#include "usi/search_limits.hpp"

namespace engine {

class BookOnlyGo {
 public:
  BookOnlyGo() = default;
  ~BookOnlyGo();
  BookOnlyGo(const BookOnlyGo&) = delete;
  BookOnlyGo& operator=(const BookOnlyGo&) = delete;

  // On the command-loop thread, which alone touches `root`. False when the book has no move for it.
  // `on_full_info` and `on_bestmove` are read when the answer is reported, so that a handler swapped in
  // meanwhile (the ponderhit restart's silent bestmove) is the one that reports; they must outlive this.
  bool start(BookChooser& chooser, Position& root, const OptionsMap& options, const OutputCallbacks& callbacks,
             const OnFullInfo& on_full_info, const OnBestmove& on_bestmove, const SearchLimits& limits,
             const std::atomic<bool>& pondering, int32_t hashfull);
  void stop() { stop_ = true; }
  // Until a started answer has been reported.
  void wait();

 private:
  std::thread waiter_;
  std::atomic<bool> stop_{false};
};

}  // namespace engine
