#include "tavum_async/rw_lock.hpp"

namespace tavum::async::detail {

bool RwLockState::can_take(Kind kind) const { return kind == Kind::Read ? !writer_ : !writer_ && readers_ == 0; }

void RwLockState::take(Kind kind) {
  if (kind == Kind::Read) {
    ++readers_;
  } else {
    writer_ = true;
  }
}

bool RwLockState::try_lock(Kind kind) {
  std::lock_guard lock(mutex_);
  if (!queue_.empty() || !can_take(kind)) return false;
  take(kind);
  return true;
}

void RwLockState::unlock(Kind kind) {
  Wakeups wakeups;
  std::lock_guard lock(mutex_);
  if (kind == Kind::Read) {
    --readers_;
  } else {
    writer_ = false;
  }
  grant_waiting(wakeups);
}

bool RwLockState::arm(Kind kind, const WaiterPtr& waiter, std::size_t index) {
  std::lock_guard lock(mutex_);
  // Someone queued before this wait goes first, even when the lock could be shared at once.
  if (queue_.empty() && can_take(kind)) {
    if (!waiter->try_claim(index)) return false;
    take(kind);
    return true;
  }
  if (waiter->is_probe()) return false;
  queue_.push_back({kind, waiter, index});
  return false;
}

void RwLockState::disarm(const Waiter& waiter) noexcept {
  Wakeups wakeups;
  std::lock_guard lock(mutex_);
  std::erase_if(queue_, [&](const Waiting& entry) { return entry.waiter.get() == &waiter; });
  // A writer that gave up at the front may have been holding back readers behind it.
  grant_waiting(wakeups);
}

void RwLockState::grant_waiting(Wakeups& wakeups) {
  while (!queue_.empty() && can_take(queue_.front().kind)) {
    Waiting entry = std::move(queue_.front());
    queue_.pop_front();
    if (entry.waiter->try_claim(entry.index)) {
      take(entry.kind);
      wakeups.add(std::move(entry.waiter));
    }
  }
}

}  // namespace tavum::async::detail
