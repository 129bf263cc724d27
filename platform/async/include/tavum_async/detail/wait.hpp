// The one waiting mechanism under every wait of the runtime. A wait is a `Waiter` registered with
// the sources of its branches (a channel, a timer, a lock, ...); the first party to claim it wins,
// whether a source with an event or the wait's cancellation, and only the winner takes anything
// out of its source. A value that loses the race therefore stays where it was: this is what makes
// `select` lossless. Sources keep their registrations under their own lock and hand values into the
// branch only after winning the claim.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace tavum::async::detail {

class Waiter : public std::enable_shared_from_this<Waiter> {
 public:
  static constexpr std::size_t kUnclaimed = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t kCancelled = kUnclaimed - 1;

  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;
  virtual ~Waiter() = default;

  // Claims the wait for branch `index`; false when someone else has already claimed it.
  bool try_claim(std::size_t index) noexcept {
    std::size_t expected = kUnclaimed;
    return winner_.compare_exchange_strong(expected, index, std::memory_order_acq_rel);
  }
  bool is_claimed() const noexcept { return winner_.load(std::memory_order_acquire) != kUnclaimed; }
  std::size_t winner() const noexcept { return winner_.load(std::memory_order_acquire); }
  // A probe only looks whether a branch is ready at once: sources let it claim and take, but never
  // register it.
  bool is_probe() const noexcept { return probe_; }

  // Called once by the winner of the claim after it has released its own locks, and once by the
  // code that registered the wait when it has finished registering; the later of the two resumes
  // the waiting task.
  void settle() noexcept {
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) finish();
  }

 protected:
  explicit Waiter(bool probe) : probe_(probe) {}
  void reset_claim() noexcept { winner_.store(kUnclaimed, std::memory_order_relaxed); }
  virtual void finish() noexcept = 0;

 private:
  std::atomic<std::size_t> winner_{kUnclaimed};
  std::atomic<int> pending_{2};
  const bool probe_ = false;
};

using WaiterPtr = std::shared_ptr<Waiter>;

// One branch of a wait: something that can register a waiter with its source.
class Branch {
 public:
  // Under the source's lock: when the source is ready, claims `waiter` for `index` and takes the
  // event into the branch (true); otherwise registers the waiter (false), unless it is a probe.
  // Never settles.
  virtual bool arm(const WaiterPtr& waiter, std::size_t index) = 0;
  // Withdraws the registration of `waiter`, if the source still holds it.
  virtual void disarm(const Waiter& waiter) noexcept = 0;

 protected:
  ~Branch() = default;
};

// Waits until one of `branches` (null entries are left out) wins; yields its index. The order in
// which ready branches are looked at is drawn at random each time. Cancelling the waiting task
// withdraws every registration and throws `operation_aborted` unless a branch had already won.
// The result is a `Task<std::size_t>`, written as the awaitable behind it: the mechanism under the
// public headers includes none of them.
boost::asio::awaitable<std::size_t> wait_any(std::span<Branch* const> branches);

// Registrations sources keep: the waiter, its branch index and where the branch wants its event.
template <class Slot>
struct Registration {
  WaiterPtr waiter;
  std::size_t index;
  Slot* slot;
};

// Wakes the claimed waiters collected under a source's lock, after the lock is released.
class Wakeups {
 public:
  Wakeups() = default;
  Wakeups(const Wakeups&) = delete;
  Wakeups& operator=(const Wakeups&) = delete;
  ~Wakeups() {
    for (std::size_t i = 0; i < count_; ++i) inline_[i]->settle();
    for (const WaiterPtr& waiter : overflow_) waiter->settle();
  }
  void add(WaiterPtr waiter) {
    if (count_ < inline_.size()) {
      inline_[count_++] = std::move(waiter);
    } else {
      overflow_.push_back(std::move(waiter));
    }
  }

 private:
  std::array<WaiterPtr, 4> inline_;
  std::size_t count_ = 0;
  std::vector<WaiterPtr> overflow_;
};

}  // namespace tavum::async::detail
