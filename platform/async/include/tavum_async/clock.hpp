// Time as the runtime's waits see it: a `Clock` says what time it is and wakes timed waits, and a
// `Deadline` is a point on one clock. The runtime runs on a `SteadyClock`; tests run it on a
// `VirtualClock` that moves only when told to, so nothing time-based depends on real time.
//
//   tavum::async::Deadline deadline = runtime.clock().after(30s);  // saturates: never overflows
//   auto line = co_await lines.receive_until(deadline);
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavum::async {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

// What a timed wait yields when its deadline comes first.
struct Elapsed {
  friend bool operator==(Elapsed, Elapsed) = default;
};

class Clock;
class DeadlineBranch;
class IntervalBranch;

namespace detail {
class Waiter;
struct TimerId {
  TimePoint due;
  std::uint64_t sequence = 0;
};
}  // namespace detail

// A point on a clock, or never.
class Deadline {
 public:
  static Deadline never() { return Deadline(); }
  static Deadline at(const Clock& clock, TimePoint time) { return Deadline(&clock, time); }

  bool is_never() const { return clock_ == nullptr; }
  // Only for a deadline that is not never.
  TimePoint time() const { return time_; }
  const Clock& clock() const { return *clock_; }

 private:
  Deadline() = default;
  Deadline(const Clock* clock, TimePoint time) : clock_(clock), time_(time) {}

  const Clock* clock_ = nullptr;
  TimePoint time_{};
};

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  virtual TimePoint now() const = 0;
  // Now plus `duration`; a sum past the clock's range is never, a negative duration is now.
  Deadline after(Duration duration) const;

 protected:
  // Wakes `waiter` as branch `index` once the clock reaches `due` (the runtime's timed waits).
  virtual detail::TimerId schedule(TimePoint due, std::shared_ptr<detail::Waiter> waiter, std::size_t index) const = 0;
  // Withdraws a wake that has not happened yet; one that has is left alone.
  virtual void cancel(const detail::TimerId& id) const = 0;

 private:
  friend class DeadlineBranch;
  friend class IntervalBranch;
};

// The monotonic clock of the machine, with one thread of its own that fires the timed waits.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  ~SteadyClock() override;
  TimePoint now() const override;

 private:
  detail::TimerId schedule(TimePoint due, std::shared_ptr<detail::Waiter> waiter, std::size_t index) const override;
  void cancel(const detail::TimerId& id) const override;

  struct State;
  std::unique_ptr<State> state_;
};

// A clock for tests: time stands still until `advance_to` moves it, firing every timed wait that
// falls due on the way, in the order of their times.
class VirtualClock final : public Clock {
 public:
  VirtualClock();
  ~VirtualClock() override;
  TimePoint now() const override;

  // Moves time forward to `time` (never backwards), firing the due waits one by one.
  void advance_to(TimePoint time);
  // The time of the earliest pending timed wait, if any.
  std::optional<TimePoint> next_due() const;

 private:
  detail::TimerId schedule(TimePoint due, std::shared_ptr<detail::Waiter> waiter, std::size_t index) const override;
  void cancel(const detail::TimerId& id) const override;

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavum::async
