// An asynchronous read/write lock that holds its value: any number of readers or one writer.
//
//   tavum::async::RwLock<Settings> settings(load_settings());
//   {
//     auto guard = co_await settings.write();   // waits without blocking a thread
//     guard->volume = 3;
//     co_await save(*guard);                   // a guard may be held across co_await
//   }                                          // released here
//   Settings copy = *co_await settings.read();
//
// Waiters are served in the order they came: a writer waiting behind readers holds back every
// reader that comes after it, so writers are never starved. A run of waiting readers is let in
// together. A wait that is abandoned (its task aborted, its deadline reached) leaves the queue
// without taking the lock. Guards must not outlive their lock.
//
// A lock may be given a rank in a lock order (lock_order.hpp); where assertions are on, `read` and
// `write` then panic when the calling task holds a lock of a later rank.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "tavum_async/detail/wait.hpp"
#include "tavum_async/lock_order.hpp"
#include "tavum_async/task.hpp"

namespace tavum::async {

namespace detail {

// The lock's queue and counts, apart from the value it guards.
class RwLockState {
 public:
  enum class Kind { Read, Write };

  bool try_lock(Kind kind);
  void unlock(Kind kind);
  bool arm(Kind kind, const WaiterPtr& waiter, std::size_t index);
  void disarm(const Waiter& waiter) noexcept;

 private:
  struct Waiting {
    Kind kind;
    WaiterPtr waiter;
    std::size_t index;
  };
  bool can_take(Kind kind) const;
  void take(Kind kind);
  void grant_waiting(Wakeups& wakeups);

  std::mutex mutex_;
  std::size_t readers_ = 0;
  bool writer_ = false;
  std::deque<Waiting> queue_;
};

class LockBranch final : public Branch {
 public:
  LockBranch(RwLockState& state, RwLockState::Kind kind) : state_(&state), kind_(kind) {}
  bool arm(const WaiterPtr& waiter, std::size_t index) override { return state_->arm(kind_, waiter, index); }
  void disarm(const Waiter& waiter) noexcept override { state_->disarm(waiter); }

 private:
  RwLockState* state_;
  RwLockState::Kind kind_;
};

}  // namespace detail

template <class T>
class RwLock;

template <class T>
class ReadGuard {
 public:
  ReadGuard(ReadGuard&& other) noexcept
      : lock_(std::exchange(other.lock_, nullptr))
#if TAVUM_LOCK_ORDER_CHECKS
        ,
        counted_(std::move(other.counted_))
#endif
  {
  }
  ReadGuard& operator=(ReadGuard&&) = delete;
  ~ReadGuard() {
    if (lock_) lock_->state_.unlock(detail::RwLockState::Kind::Read);
  }
  const T& operator*() const { return lock_->value_; }
  const T* operator->() const { return &lock_->value_; }

 private:
  friend class RwLock<T>;
  explicit ReadGuard(RwLock<T>& lock) : lock_(&lock) {}
#if TAVUM_LOCK_ORDER_CHECKS
  ReadGuard(RwLock<T>& lock, detail::CountedLock counted) : lock_(&lock), counted_(std::move(counted)) {}
#endif
  RwLock<T>* lock_;
#if TAVUM_LOCK_ORDER_CHECKS
  detail::CountedLock counted_;
#endif
};

template <class T>
class WriteGuard {
 public:
  WriteGuard(WriteGuard&& other) noexcept
      : lock_(std::exchange(other.lock_, nullptr))
#if TAVUM_LOCK_ORDER_CHECKS
        ,
        counted_(std::move(other.counted_))
#endif
  {
  }
  WriteGuard& operator=(WriteGuard&&) = delete;
  ~WriteGuard() {
    if (lock_) lock_->state_.unlock(detail::RwLockState::Kind::Write);
  }
  T& operator*() const { return lock_->value_; }
  T* operator->() const { return &lock_->value_; }

 private:
  friend class RwLock<T>;
  explicit WriteGuard(RwLock<T>& lock) : lock_(&lock) {}
#if TAVUM_LOCK_ORDER_CHECKS
  WriteGuard(RwLock<T>& lock, detail::CountedLock counted) : lock_(&lock), counted_(std::move(counted)) {}
#endif
  RwLock<T>* lock_;
#if TAVUM_LOCK_ORDER_CHECKS
  detail::CountedLock counted_;
#endif
};

template <class T>
class RwLock {
 public:
  explicit RwLock(T value, [[maybe_unused]] LockRank rank = {})
      : value_(std::move(value))
#if TAVUM_LOCK_ORDER_CHECKS
        ,
        rank_(rank)
#endif
  {
  }
  RwLock(const RwLock&) = delete;
  RwLock& operator=(const RwLock&) = delete;

  Task<ReadGuard<T>> read() {
#if TAVUM_LOCK_ORDER_CHECKS
    std::shared_ptr<detail::HeldLocks> held;
    if (rank_.order != 0) held = co_await detail::check_lock_order(rank_);
#endif
    detail::LockBranch branch(state_, detail::RwLockState::Kind::Read);
    detail::Branch* branches[] = {&branch};
    co_await detail::wait_any(branches);
#if TAVUM_LOCK_ORDER_CHECKS
    if (held) co_return ReadGuard<T>(*this, detail::CountedLock(std::move(held), rank_));
#endif
    co_return ReadGuard<T>(*this);
  }
  Task<WriteGuard<T>> write() {
#if TAVUM_LOCK_ORDER_CHECKS
    std::shared_ptr<detail::HeldLocks> held;
    if (rank_.order != 0) held = co_await detail::check_lock_order(rank_);
#endif
    detail::LockBranch branch(state_, detail::RwLockState::Kind::Write);
    detail::Branch* branches[] = {&branch};
    co_await detail::wait_any(branches);
#if TAVUM_LOCK_ORDER_CHECKS
    if (held) co_return WriteGuard<T>(*this, detail::CountedLock(std::move(held), rank_));
#endif
    co_return WriteGuard<T>(*this);
  }
  // Take the lock only when that is possible at once and nobody is queued before.
  std::optional<ReadGuard<T>> try_read() {
    if (!state_.try_lock(detail::RwLockState::Kind::Read)) return std::nullopt;
    return ReadGuard<T>(*this);
  }
  std::optional<WriteGuard<T>> try_write() {
    if (!state_.try_lock(detail::RwLockState::Kind::Write)) return std::nullopt;
    return WriteGuard<T>(*this);
  }

 private:
  friend class ReadGuard<T>;
  friend class WriteGuard<T>;
  detail::RwLockState state_;
  T value_;
#if TAVUM_LOCK_ORDER_CHECKS
  LockRank rank_;
#endif
};

}  // namespace tavum::async
