// The command loop's reader of its input: a thread of its own reads one line at a time, on request, so
// that the loop can wait for the next line and, at the same time, for a condition of its own (a search
// that ends while commands wait for it).
//
//   LineReader reader(std::cin);
//   LineWait w = reader.next(line, [&] { return !deferred.empty() && !engine.is_searching(); });
//   if (w == LineWait::EndOfInput) ...   // the read failed: treated as "quit"
//
// A request stays open until its line has been taken, so the reader never reads ahead of the loop. The
// destructor ends an idle reader and waits for it; a reader still blocked in a read (the loop ended
// while a line was asked for) is left to the end of the process, with the state it shares.
#pragma once

#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

enum class LineWait { Line, EndOfInput, Condition };

class LineReader {
 public:
  explicit LineReader(std::istream& input);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Waits for the next line. Without a condition it waits for the line alone; with one it also returns
  // Condition as soon as the condition holds (tested every few milliseconds), keeping the request open.
  LineWait next(std::string& line, const std::function<bool()>& condition = {});

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool requested = false;
    bool answered = false;
    bool reading = false;
    bool end_of_input = false;
    bool exit = false;
    std::string line;
  };
  static void read_loop(std::istream& input, const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace engine
