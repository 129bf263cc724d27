/*
 * Implements the real and the virtual clock and the timed waits built on them. A branch that is
 * not yet due schedules its waiter and index with a clock, which keeps them in a TimerQueue; when
 * the time comes the clock claims the waiter for that index and settles it. SteadyClock does this
 * on a thread of its own, VirtualClock inside `advance_to`. Both guard the queue with a mutex and
 * fire wakes only after releasing it.
 */
#include "tavum_async/clock.hpp"

#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "tavum_async/detail/wait.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_async/timer.hpp"

namespace tavum::async {
namespace {

// The shared pointer keeps the waiter alive while it is queued or about to fire, even if the
// waiting task has moved on.
struct Wake {
  std::shared_ptr<detail::Waiter> waiter;
  std::size_t index;
};

// Pending timed wakes in order of time, then of scheduling.
class TimerQueue {
 public:
  detail::TimerId add(TimePoint due, Wake wake) {
    // The sequence number makes keys unique, so two wakes due at the same time can coexist and
    // come out in the order they were added.
    detail::TimerId id{due, next_sequence_++};
    entries_.emplace(Key{due, id.sequence}, std::move(wake));
    return id;
  }
  // Yields nothing when the wake was already taken, so cancelling a timer that has fired is
  // harmless.
  std::optional<Wake> remove(const detail::TimerId& id) {
    auto node = entries_.extract(Key{id.due, id.sequence});
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
  }
  std::optional<TimePoint> earliest() const {
    if (entries_.empty()) return std::nullopt;
    return entries_.begin()->first.first;
  }
  // Takes the earliest wake when it is due at or before `time`.
  std::optional<Wake> take_due(TimePoint time) {
    if (entries_.empty() || entries_.begin()->first.first > time) return std::nullopt;
    auto node = entries_.extract(entries_.begin());
    return std::move(node.mapped());
  }

 private:
  using Key = std::pair<TimePoint, std::uint64_t>;
  std::map<Key, Wake> entries_;
  std::uint64_t next_sequence_ = 0;
};

// Another branch may have claimed the waiter first, or a cancel may have come too late to remove
// the wake; then the claim fails and nothing is settled.
void fire(Wake& wake) {
  if (wake.waiter->try_claim(wake.index)) wake.waiter->settle();
}

}  // namespace

Deadline Clock::after(Duration duration) const {
  const TimePoint current = now();
  if (duration <= Duration::zero()) return Deadline::at(*this, current);
  // Compares by subtraction because `current + duration` could overflow. The check above has ruled
  // out negative durations, for which this subtraction would itself overflow.
  if (current.time_since_epoch() > TimePoint::max().time_since_epoch() - duration) return Deadline::never();
  return Deadline::at(*this, current + duration);
}

struct SteadyClock::State {
  std::mutex mutex;
  std::condition_variable changed;
  TimerQueue queue;
  bool stopping = false;
  std::thread thread;

  void run() {
    std::unique_lock lock(mutex);
    // Every wait is followed by a fresh look at `stopping` and the queue, so spurious wake-ups and
    // newly added earlier timers need no special handling.
    while (!stopping) {
      const std::optional<TimePoint> earliest = queue.earliest();
      if (!earliest) {
        changed.wait(lock);
        continue;
      }
      if (*earliest > std::chrono::steady_clock::now()) {
        changed.wait_until(lock, *earliest);
        continue;
      }
      std::vector<Wake> due;
      while (auto wake = queue.take_due(std::chrono::steady_clock::now())) due.push_back(std::move(*wake));
      // Firing happens unlocked so that code run by it can call `schedule` or `cancel` without
      // blocking on this mutex. The wakes are cleared before relocking, so waiters are released
      // outside the lock too.
      lock.unlock();
      for (Wake& wake : due) fire(wake);
      due.clear();
      lock.lock();
    }
  }
};

SteadyClock::SteadyClock() : state_(std::make_unique<State>()) {
  state_->thread = std::thread([state = state_.get()] { state->run(); });
}

SteadyClock::~SteadyClock() {
  {
    std::lock_guard lock(state_->mutex);
    // Set under the mutex so that the thread cannot miss it between testing the flag and starting
    // to wait. Wakes still queued are dropped without firing.
    state_->stopping = true;
  }
  state_->changed.notify_all();
  state_->thread.join();
}

TimePoint SteadyClock::now() const { return std::chrono::steady_clock::now(); }

detail::TimerId SteadyClock::schedule(TimePoint due, std::shared_ptr<detail::Waiter> waiter, std::size_t index) const {
  detail::TimerId id;
  bool earliest = false;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->queue.add(due, Wake{std::move(waiter), index});
    earliest = state_->queue.earliest() == due;
  }
  // The thread needs waking only when its current wait would now end too late; a later timer is
  // found when the queue is next examined.
  if (earliest) state_->changed.notify_all();
  return id;
}

void SteadyClock::cancel(const detail::TimerId& id) const {
  std::optional<Wake> removed;  // released outside the lock
  std::lock_guard lock(state_->mutex);
  removed = state_->queue.remove(id);
}

struct VirtualClock::State {
  mutable std::mutex mutex;
  TimePoint now{std::chrono::hours(24 * 365)};
  TimerQueue queue;
};

VirtualClock::VirtualClock() : state_(std::make_unique<State>()) {}
VirtualClock::~VirtualClock() = default;

TimePoint VirtualClock::now() const {
  std::lock_guard lock(state_->mutex);
  return state_->now;
}

// Steps through due wakes one at a time: with wakes at 10s and 30s, advancing to 40s fires at 10s,
// then at 30s, and only then sets 40s. The queue is read anew each round, so a wake added by
// firing is included if it is due by `time`. The clock never moves back.
void VirtualClock::advance_to(TimePoint time) {
  while (true) {
    std::optional<Wake> wake;
    {
      std::lock_guard lock(state_->mutex);
      // Each wake fires with the clock standing at its own time.
      const std::optional<TimePoint> earliest = state_->queue.earliest();
      wake = state_->queue.take_due(time);
      if (!wake) {
        if (time > state_->now) state_->now = time;
        return;
      }
      if (*earliest > state_->now) state_->now = *earliest;
    }
    fire(*wake);
  }
}

std::optional<TimePoint> VirtualClock::next_due() const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.earliest();
}

detail::TimerId VirtualClock::schedule(TimePoint due, std::shared_ptr<detail::Waiter> waiter, std::size_t index) const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.add(due, Wake{std::move(waiter), index});
}

void VirtualClock::cancel(const detail::TimerId& id) const {
  std::optional<Wake> removed;  // released outside the lock
  std::lock_guard lock(state_->mutex);
  removed = state_->queue.remove(id);
}

// True only if the deadline has already passed and this branch won the claim. A probe asks just
// that and leaves no timer behind.
bool DeadlineBranch::arm(const detail::WaiterPtr& waiter, std::size_t index) {
  if (deadline_.is_never()) return false;
  const Clock& clock = deadline_.clock();
  if (clock.now() >= deadline_.time()) return waiter->try_claim(index);
  if (waiter->is_probe()) return false;
  timer_ = clock.schedule(deadline_.time(), waiter, index);
  return false;
}

void DeadlineBranch::disarm(const detail::Waiter&) noexcept {
  if (timer_) deadline_.clock().cancel(*timer_);
}

Task<void> sleep_until(Deadline deadline) {
  DeadlineBranch branch(deadline);
  detail::Branch* branches[] = {&branch};
  co_await detail::wait_any(branches);
}

// Not a coroutine, so the deadline is fixed when this is called, not when the task is awaited.
Task<void> sleep_for(const Clock& clock, Duration duration) { return sleep_until(clock.after(duration)); }

Interval::Interval(const Clock& clock, Duration period) : clock_(&clock), period_(period), next_due_(clock.now()) {
  assert_that(period > Duration::zero(), "period > Duration::zero()");
}

Task<TimePoint> Interval::tick() {
  IntervalBranch branch(*this);
  detail::Branch* branches[] = {&branch};
  co_await detail::wait_any(branches);
  co_return branch.take();
}

bool IntervalBranch::arm(const detail::WaiterPtr& waiter, std::size_t index) {
  const Clock& clock = *interval_->clock_;
  if (clock.now() >= interval_->next_due_) return waiter->try_claim(index);
  if (waiter->is_probe()) return false;
  timer_ = clock.schedule(interval_->next_due_, waiter, index);
  return false;
}

void IntervalBranch::disarm(const detail::Waiter&) noexcept {
  if (timer_) interval_->clock_->cancel(*timer_);
}

TimePoint IntervalBranch::take() {
  const TimePoint due = interval_->next_due_;
  // Moves on from the due time and not from the current time, so delays do not accumulate. With a
  // 100ms period and a task busy until 250ms, the ticks due at 0, 100 and 200ms come at once and
  // the next waits for 300ms.
  interval_->next_due_ += interval_->period_;
  return due;
}

}  // namespace tavum::async
