/*
 * Hands input lines from a reading thread to the caller through one State guarded by a mutex and
 * one condition variable. next() raises requested, the thread reads with the mutex released and
 * raises answered, and next() clears both when it takes the answer. Both sides own State, so a
 * detached thread can still use it once the LineReader is gone.
 */
#include "command_loop/line_reader.hpp"

#include <chrono>
#include <istream>

namespace engine {
namespace {

// How often a waiting loop looks at its condition.
constexpr std::chrono::milliseconds CONDITION_POLL{2};
// How long the destructor lets a read in progress finish before it leaves the reader behind.
constexpr std::chrono::milliseconds READ_GRACE{200};

}  // namespace

LineReader::LineReader(std::istream& input)
    : state_(std::make_shared<State>()), thread_([&input, state = state_] { read_loop(input, state); }) {}

LineReader::~LineReader() {
  std::unique_lock lock(state_->mutex);
  state_->exit = true;
  state_->cv.notify_all();
  const bool finished = state_->cv.wait_for(lock, READ_GRACE, [&] { return !state_->reading; });
  lock.unlock();
  if (finished)
    thread_.join();
  else
    thread_.detach();
}

LineWait LineReader::next(std::string& line, const std::function<bool()>& condition) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  // Still set when the previous call returned Condition: that request is open, so no second one is
  // made.
  if (!s.requested) {
    s.requested = true;
    s.cv.notify_all();
  }
  const auto answered = [&] { return s.answered; };
  if (!condition) {
    s.cv.wait(lock, answered);
  } else {
    while (!s.cv.wait_for(lock, CONDITION_POLL, answered)) {
      // The condition runs unlocked so that the thread can store its answer meanwhile; answered is
      // therefore checked again, and a line wins over the condition.
      lock.unlock();
      const bool holds = condition();
      lock.lock();
      if (holds && !s.answered) return LineWait::Condition;
    }
  }
  s.requested = s.answered = false;
  if (s.end_of_input) return LineWait::EndOfInput;
  line = std::move(s.line);
  return LineWait::Line;
}

void LineReader::read_loop(std::istream& input, const std::shared_ptr<State>& state) {
  State& s = *state;
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.cv.wait(lock, [&] { return s.exit || (s.requested && !s.answered); });
    if (s.exit) return;
    // After a failed read the stream is not touched again; later requests are answered at once.
    if (!s.end_of_input) {
      s.reading = true;
      lock.unlock();
      std::string line;
      const bool read = static_cast<bool>(std::getline(input, line));
      lock.lock();
      s.reading = false;
      s.line = std::move(line);
      s.end_of_input = !read;
    }
    s.answered = true;
    s.cv.notify_all();
  }
}

}  // namespace engine
