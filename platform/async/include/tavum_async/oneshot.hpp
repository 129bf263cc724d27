// A one-shot: one value sent once, or a signal without a value. A receiver can tell a sent value
// from a sender that went away without sending.
//
//   auto [finished_tx, finished_rx] = tavum::async::signal();
//   finished_tx.send();                                  // or let it go unsent
//   bool fired = (co_await finished_rx.receive()).has_value();   // false: closed unsent
//
//   auto [reply_tx, reply_rx] = tavum::async::oneshot<Result>();
//
// Both ends are move-only and may be used from any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "tavum_async/channel.hpp"
#include "tavum_async/detail/wait.hpp"
#include "tavum_async/task.hpp"
#include "tavum_async/timer.hpp"

namespace tavum::async {

template <class T>
class OneShotReceiver;

namespace detail {

template <class T>
class OneShotCore {
 public:
  // False when the receiver is gone; the value is dropped.
  bool send(T&& value) {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    sent_ = true;
    if (receiver_gone_) return false;
    if (waiting_ && waiting_->waiter->try_claim(waiting_->index)) {
      waiting_->slot->value.emplace(std::move(value));
      taken_ = true;
      wakeups.add(std::move(waiting_->waiter));
    } else {
      value_.emplace(std::move(value));
    }
    waiting_.reset();
    return true;
  }
  void drop_sender() {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    sender_gone_ = true;
    if (!sent_ && waiting_ && waiting_->waiter->try_claim(waiting_->index)) {
      waiting_->slot->closed = true;
      wakeups.add(std::move(waiting_->waiter));
    }
    if (!sent_) waiting_.reset();
  }
  void drop_receiver() {
    std::optional<T> dropped;
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    dropped.swap(value_);
  }
  bool arm(const WaiterPtr& waiter, std::size_t index, ReceiveSlot<T>& slot) {
    std::lock_guard lock(mutex_);
    if (value_ || (sender_gone_ && !sent_) || taken_) {
      if (!waiter->try_claim(index)) return false;
      if (value_) {
        slot.value = std::move(value_);
        value_.reset();
        taken_ = true;
      } else {
        slot.closed = true;
      }
      return true;
    }
    if (waiter->is_probe()) return false;
    waiting_ = Registration<ReceiveSlot<T>>{waiter, index, &slot};
    return false;
  }
  void disarm(const Waiter& waiter) noexcept {
    std::lock_guard lock(mutex_);
    if (waiting_ && waiting_->waiter.get() == &waiter) waiting_.reset();
  }
  bool is_closed() {
    std::lock_guard lock(mutex_);
    return !value_ && ((sender_gone_ && !sent_) || taken_);
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
  bool sent_ = false;
  bool taken_ = false;
  bool sender_gone_ = false;
  bool receiver_gone_ = false;
  std::optional<Registration<ReceiveSlot<T>>> waiting_;
};

}  // namespace detail

template <class T>
class OneShotSender {
 public:
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      release();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  ~OneShotSender() { release(); }

  // Sends and uses up the sender. False when the receiver is gone.
  bool send(T value) {
    auto core = std::move(core_);
    return core->send(std::move(value));
  }
  bool send()
    requires std::is_same_v<T, std::monostate>
  {
    return send(std::monostate{});
  }
  // Whether this end can still send.
  explicit operator bool() const { return core_ != nullptr; }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> oneshot();
  explicit OneShotSender(std::shared_ptr<detail::OneShotCore<T>> core) : core_(std::move(core)) {}
  void release() {
    if (core_) core_->drop_sender();
    core_.reset();
  }

  std::shared_ptr<detail::OneShotCore<T>> core_;
};

template <class T>
class OneShotBranch;

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
    if (this != &other) {
      release();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  ~OneShotReceiver() { release(); }

  // The value, or empty when the sender went away without sending (or it was already received).
  Task<std::optional<T>> receive();
  Task<std::expected<T, RecvError>> receive_until(Deadline deadline);
  // Whether a receive would yield nothing.
  bool is_closed() const { return core_->is_closed(); }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> oneshot();
  friend class OneShotBranch<T>;
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotCore<T>> core) : core_(std::move(core)) {}
  void release() {
    if (core_) core_->drop_receiver();
    core_.reset();
  }

  std::shared_ptr<detail::OneShotCore<T>> core_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> oneshot() {
  auto core = std::make_shared<detail::OneShotCore<T>>();
  return {OneShotSender<T>(core), OneShotReceiver<T>(core)};
}

using SignalSender = OneShotSender<std::monostate>;
using SignalReceiver = OneShotReceiver<std::monostate>;
inline std::pair<SignalSender, SignalReceiver> signal() { return oneshot<std::monostate>(); }

// The `select` branch of a one-shot: yields the value, or empty when closed unsent.
template <class T>
class OneShotBranch final : public detail::Branch {
 public:
  using Result = std::optional<T>;
  explicit OneShotBranch(OneShotReceiver<T>& receiver) : core_(receiver.core_.get()) {}
  bool arm(const detail::WaiterPtr& waiter, std::size_t index) override { return core_->arm(waiter, index, slot_); }
  void disarm(const detail::Waiter& waiter) noexcept override { core_->disarm(waiter); }
  Result take() { return std::move(slot_.value); }

 private:
  detail::OneShotCore<T>* core_;
  detail::ReceiveSlot<T> slot_;
};

template <class T>
OneShotBranch<T> when_received(OneShotReceiver<T>& receiver) {
  return OneShotBranch<T>(receiver);
}

template <class T>
Task<std::optional<T>> OneShotReceiver<T>::receive() {
  OneShotBranch<T> branch(*this);
  detail::Branch* branches[] = {&branch};
  co_await detail::wait_any(branches);
  co_return branch.take();
}

template <class T>
Task<std::expected<T, RecvError>> OneShotReceiver<T>::receive_until(Deadline deadline) {
  OneShotBranch<T> branch(*this);
  DeadlineBranch timer(deadline);
  detail::Branch* branches[] = {&branch, &timer};
  if (co_await detail::wait_any(branches) == 1) co_return std::unexpected(RecvError::TimedOut);
  auto value = branch.take();
  if (!value) co_return std::unexpected(RecvError::Closed);
  co_return std::move(*value);
}

}  // namespace tavum::async
