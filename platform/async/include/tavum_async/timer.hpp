// Timed waits: sleeping until a deadline and intervals that tick at a fixed period.
//
//   co_await tavum::async::sleep_until(clock.after(50ms));
//
//   tavum::async::Interval ticks(clock, 100ms);   // first tick at once
//   TimePoint due = co_await ticks.tick();         // the time the tick was due
//
// An interval never skips: ticks missed while the task was busy are delivered one after the other as
// soon as it waits again, each with its own due time. Both are `select` branches too
// (`when_reached`, `when_ticked`).
#pragma once

#include <optional>

#include "tavum_async/clock.hpp"
#include "tavum_async/detail/wait.hpp"
#include "tavum_async/task.hpp"

namespace tavum::async {

// The `select` branch of a deadline: yields `Elapsed` once the deadline is reached (never, for
// `Deadline::never()`).
class DeadlineBranch final : public detail::Branch {
 public:
  using Result = Elapsed;
  explicit DeadlineBranch(Deadline deadline) : deadline_(deadline) {}
  bool arm(const detail::WaiterPtr& waiter, std::size_t index) override;
  void disarm(const detail::Waiter& waiter) noexcept override;
  Result take() { return {}; }

 private:
  Deadline deadline_;
  std::optional<detail::TimerId> timer_;
};

inline DeadlineBranch when_reached(Deadline deadline) { return DeadlineBranch(deadline); }

Task<void> sleep_until(Deadline deadline);
Task<void> sleep_for(const Clock& clock, Duration duration);

// Ticks at `period` on `clock`, starting at once. Owned by one task at a time.
class Interval {
 public:
  // `period` must be positive.
  Interval(const Clock& clock, Duration period);

  // Waits for the next tick and yields the time it was due.
  Task<TimePoint> tick();
  TimePoint next_due() const { return next_due_; }
  Duration period() const { return period_; }
  const Clock& clock() const { return *clock_; }

 private:
  friend class IntervalBranch;
  const Clock* clock_;
  Duration period_;
  TimePoint next_due_;
};

// The `select` branch of an interval's next tick: yields the time it was due. The tick counts as
// taken only when this branch wins.
class IntervalBranch final : public detail::Branch {
 public:
  using Result = TimePoint;
  explicit IntervalBranch(Interval& interval) : interval_(&interval) {}
  bool arm(const detail::WaiterPtr& waiter, std::size_t index) override;
  void disarm(const detail::Waiter& waiter) noexcept override;
  Result take();

 private:
  Interval* interval_;
  std::optional<detail::TimerId> timer_;
};

inline IntervalBranch when_ticked(Interval& interval) { return IntervalBranch(interval); }

}  // namespace tavum::async
