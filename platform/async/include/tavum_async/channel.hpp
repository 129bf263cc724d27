// Channels carry values between tasks, in order, to one receiver.
//
//   auto [lines_tx, lines_rx] = tavum::async::bounded_channel<std::string>(100);
//   co_await lines_tx.send("usiok");            // waits while 100 lines are queued
//   while (auto line = co_await lines_rx.receive()) handle(*line);   // empty: closed
//
//   auto [notify_tx, notify_rx] = tavum::async::unbounded_channel<Update>();
//   notify_tx.send(Update::Session);             // never waits
//
// Closure follows the handles: once every sender is gone, the receiver still takes what is queued
// and then sees the channel closed; once the receiver is gone (or `close` is called), sends fail and
// hand the value back. Senders are copyable, the receiver is not. Any thread may use any handle.
// A receive is a `select` branch too (`when_received`, select.hpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <utility>

#include "tavum_async/clock.hpp"
#include "tavum_async/detail/wait.hpp"
#include "tavum_async/task.hpp"
#include "tavum_async/timer.hpp"

namespace tavum::async {

template <class T>
class Sender;
template <class T>
class UnboundedSender;
template <class T>
class Receiver;
template <class T>
class ReceiveBranch;

// Why a receive with a deadline yielded no value.
enum class RecvError { Closed, TimedOut };
// Why a send with a deadline gave its value back.
enum class SendError { Closed, TimedOut };
// Why a send that does not wait gave its value back.
enum class TrySendError { Full, Closed };
// Why a receive that does not wait yielded no value.
enum class TryRecvError { Empty, Closed };

// A value handed back by a failed send, with the reason.
template <class T, class Reason>
struct Refused {
  Reason reason;
  T value;
};

namespace detail {

template <class T>
struct ReceiveSlot {
  std::optional<T> value;
  bool closed = false;
};

template <class T>
struct SendSlot {
  std::optional<T> value;  // emptied once the channel took it
  bool closed = false;
};

template <class T>
class ChannelCore {
 public:
  // `capacity` 0 means unbounded.
  explicit ChannelCore(std::size_t capacity) : capacity_(capacity) {}

  void add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }
  void remove_sender() {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    if (--senders_ == 0 && queue_.empty()) close_receivers(wakeups);
  }
  void drop_receiver() {
    std::deque<T> dropped;  // destroyed after the lock is released: a value may own handles of its own
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    dropped.swap(queue_);
    fail_senders(wakeups);
  }
  void close() {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    fail_senders(wakeups);
    if (queue_.empty()) close_receivers(wakeups);
  }

  bool arm_receive(const WaiterPtr& waiter, std::size_t index, ReceiveSlot<T>& slot) {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      if (!waiter->try_claim(index)) return false;
      slot.value.emplace(std::move(queue_.front()));
      queue_.pop_front();
      refill_from_senders(wakeups);
      return true;
    }
    if (senders_ == 0 || receiver_gone_) {
      if (!waiter->try_claim(index)) return false;
      slot.closed = true;
      return true;
    }
    if (waiter->is_probe()) return false;
    receivers_.push_back({waiter, index, &slot});
    return false;
  }

  bool arm_send(const WaiterPtr& waiter, std::size_t index, SendSlot<T>& slot) {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    if (receiver_gone_) {
      if (!waiter->try_claim(index)) return false;
      slot.closed = true;
      return true;
    }
    if (queue_.size() < capacity_ && senders_waiting_.empty()) {
      if (!waiter->try_claim(index)) return false;
      push(std::move(*slot.value), wakeups);
      slot.value.reset();
      return true;
    }
    if (waiter->is_probe()) return false;
    senders_waiting_.push_back({waiter, index, &slot});
    return false;
  }

  void disarm(const Waiter& waiter) noexcept {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    std::erase_if(receivers_, [&](const auto& entry) { return entry.waiter.get() == &waiter; });
    std::erase_if(senders_waiting_, [&](const auto& entry) { return entry.waiter.get() == &waiter; });
    // A sender that gave up may have been the one holding back room for others.
    refill_from_senders(wakeups);
  }

  // nullopt: sent; otherwise the reason and the value back.
  std::optional<TrySendError> try_send(T& value) {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    if (receiver_gone_) return TrySendError::Closed;
    if (capacity_ != 0 && (queue_.size() >= capacity_ || !senders_waiting_.empty())) return TrySendError::Full;
    push(std::move(value), wakeups);
    return std::nullopt;
  }

  std::expected<T, TryRecvError> try_receive() {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      return std::unexpected(senders_ == 0 || receiver_gone_ ? TryRecvError::Closed : TryRecvError::Empty);
    }
    T value = std::move(queue_.front());
    queue_.pop_front();
    refill_from_senders(wakeups);
    return value;
  }

  bool is_closed() {
    std::lock_guard lock(mutex_);
    return queue_.empty() && (senders_ == 0 || receiver_gone_);
  }
  bool receiver_gone() {
    std::lock_guard lock(mutex_);
    return receiver_gone_;
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }
  std::size_t capacity() const { return capacity_; }

 private:
  void push(T&& value, Wakeups& wakeups) {
    while (!receivers_.empty()) {
      Registration<ReceiveSlot<T>> entry = std::move(receivers_.front());
      receivers_.pop_front();
      if (entry.waiter->try_claim(entry.index)) {
        entry.slot->value.emplace(std::move(value));
        wakeups.add(std::move(entry.waiter));
        return;
      }
    }
    queue_.push_back(std::move(value));
  }

  void refill_from_senders(Wakeups& wakeups) {
    while (!senders_waiting_.empty() && queue_.size() < capacity_) {
      Registration<SendSlot<T>> entry = std::move(senders_waiting_.front());
      senders_waiting_.pop_front();
      if (entry.waiter->try_claim(entry.index)) {
        push(std::move(*entry.slot->value), wakeups);
        entry.slot->value.reset();
        wakeups.add(std::move(entry.waiter));
      }
    }
  }

  void close_receivers(Wakeups& wakeups) {
    for (Registration<ReceiveSlot<T>>& entry : receivers_) {
      if (entry.waiter->try_claim(entry.index)) {
        entry.slot->closed = true;
        wakeups.add(std::move(entry.waiter));
      }
    }
    receivers_.clear();
  }

  void fail_senders(Wakeups& wakeups) {
    for (Registration<SendSlot<T>>& entry : senders_waiting_) {
      if (entry.waiter->try_claim(entry.index)) {
        entry.slot->closed = true;
        wakeups.add(std::move(entry.waiter));
      }
    }
    senders_waiting_.clear();
  }

  std::mutex mutex_;
  const std::size_t capacity_;
  std::deque<T> queue_;
  std::size_t senders_ = 0;
  bool receiver_gone_ = false;
  std::deque<Registration<ReceiveSlot<T>>> receivers_;
  std::deque<Registration<SendSlot<T>>> senders_waiting_;
};

template <class T>
class SendBranch final : public Branch {
 public:
  SendBranch(ChannelCore<T>& core, T value) : core_(&core) { slot_.value.emplace(std::move(value)); }
  bool arm(const WaiterPtr& waiter, std::size_t index) override { return core_->arm_send(waiter, index, slot_); }
  void disarm(const Waiter& waiter) noexcept override { core_->disarm(waiter); }
  bool sent() const { return !slot_.value.has_value(); }
  T take_back() { return std::move(*slot_.value); }

 private:
  ChannelCore<T>* core_;
  SendSlot<T> slot_;
};

// The end shared by both kinds of sender: counts itself as a sender of the channel.
template <class T>
class SenderHandle {
 public:
  explicit SenderHandle(std::shared_ptr<ChannelCore<T>> core) : core_(std::move(core)) { core_->add_sender(); }
  SenderHandle(const SenderHandle& other) : core_(other.core_) {
    if (core_) core_->add_sender();
  }
  SenderHandle(SenderHandle&& other) noexcept = default;
  SenderHandle& operator=(SenderHandle other) noexcept {
    std::swap(core_, other.core_);
    return *this;
  }
  ~SenderHandle() {
    if (core_) core_->remove_sender();
  }

  ChannelCore<T>& core() const { return *core_; }

 private:
  std::shared_ptr<ChannelCore<T>> core_;
};

}  // namespace detail

// The sending end of a bounded channel.
template <class T>
class Sender {
 public:
  // Waits while the channel is full. Fails, with the value back, once the receiver is gone.
  Task<std::expected<void, T>> send(T value) {
    detail::SendBranch<T> branch(handle_.core(), std::move(value));
    detail::Branch* branches[] = {&branch};
    co_await detail::wait_any(branches);
    if (branch.sent()) co_return std::expected<void, T>();
    co_return std::unexpected(branch.take_back());
  }
  // As `send`, giving up at `deadline`; the value comes back with the reason.
  Task<std::expected<void, Refused<T, SendError>>> send_until(T value, Deadline deadline);
  // Sends only when there is room at once.
  std::expected<void, Refused<T, TrySendError>> try_send(T value) {
    if (auto refused = handle_.core().try_send(value)) return std::unexpected(Refused<T, TrySendError>{*refused, std::move(value)});
    return {};
  }
  // Whether the receiver is gone (later sends will fail).
  bool is_closed() const { return handle_.core().receiver_gone(); }
  std::size_t capacity() const { return handle_.core().capacity(); }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t capacity);
  explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : handle_(std::move(core)) {}

  detail::SenderHandle<T> handle_;
};

// The sending end of an unbounded channel: sending never waits.
template <class T>
class UnboundedSender {
 public:
  // Fails, with the value back, once the receiver is gone.
  std::expected<void, T> send(T value) {
    if (handle_.core().try_send(value)) return std::unexpected(std::move(value));
    return {};
  }
  bool is_closed() const { return handle_.core().receiver_gone(); }

 private:
  template <class U>
  friend std::pair<UnboundedSender<U>, Receiver<U>> unbounded_channel();
  explicit UnboundedSender(std::shared_ptr<detail::ChannelCore<T>> core) : handle_(std::move(core)) {}

  detail::SenderHandle<T> handle_;
};

// The receiving end of either kind of channel; one owner at a time.
template <class T>
class Receiver {
 public:
  Receiver(Receiver&& other) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { release(); }

  // The next value; empty once every sender is gone and the queue is drained.
  Task<std::optional<T>> receive();
  // As `receive`, giving up at `deadline`.
  Task<std::expected<T, RecvError>> receive_until(Deadline deadline);
  std::expected<T, TryRecvError> try_receive() { return core_->try_receive(); }
  // Refuses further sends; what is queued can still be received.
  void close() { core_->close(); }
  // Whether a receive would report the channel closed (every sender gone, nothing queued).
  bool is_closed() const { return core_->is_closed(); }
  std::size_t size() const { return core_->size(); }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t capacity);
  template <class U>
  friend std::pair<UnboundedSender<U>, Receiver<U>> unbounded_channel();
  friend class ReceiveBranch<T>;
  explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
  void release() {
    if (core_) core_->drop_receiver();
    core_.reset();
  }

  std::shared_ptr<detail::ChannelCore<T>> core_;
};

// A channel that holds at most `capacity` values (at least 1).
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
  auto core = std::make_shared<detail::ChannelCore<T>>(std::max<std::size_t>(capacity, 1));
  return {Sender<T>(core), Receiver<T>(core)};
}

template <class T>
std::pair<UnboundedSender<T>, Receiver<T>> unbounded_channel() {
  auto core = std::make_shared<detail::ChannelCore<T>>(0);
  return {UnboundedSender<T>(core), Receiver<T>(core)};
}

// The `select` branch of a receive: yields the value, or empty when the channel is closed.
template <class T>
class ReceiveBranch final : public detail::Branch {
 public:
  using Result = std::optional<T>;
  explicit ReceiveBranch(Receiver<T>& receiver) : core_(receiver.core_.get()) {}
  bool arm(const detail::WaiterPtr& waiter, std::size_t index) override {
    return core_->arm_receive(waiter, index, slot_);
  }
  void disarm(const detail::Waiter& waiter) noexcept override { core_->disarm(waiter); }
  Result take() { return std::move(slot_.value); }
  bool closed() const { return slot_.closed; }

 private:
  detail::ChannelCore<T>* core_;
  detail::ReceiveSlot<T> slot_;
};

template <class T>
ReceiveBranch<T> when_received(Receiver<T>& receiver) {
  return ReceiveBranch<T>(receiver);
}

template <class T>
Task<std::optional<T>> Receiver<T>::receive() {
  ReceiveBranch<T> branch(*this);
  detail::Branch* branches[] = {&branch};
  co_await detail::wait_any(branches);
  co_return branch.take();
}

template <class T>
Task<std::expected<T, RecvError>> Receiver<T>::receive_until(Deadline deadline) {
  ReceiveBranch<T> branch(*this);
  DeadlineBranch timer(deadline);
  detail::Branch* branches[] = {&branch, &timer};
  if (co_await detail::wait_any(branches) == 1) co_return std::unexpected(RecvError::TimedOut);
  if (branch.closed()) co_return std::unexpected(RecvError::Closed);
  co_return std::move(*branch.take());
}

template <class T>
Task<std::expected<void, Refused<T, SendError>>> Sender<T>::send_until(T value, Deadline deadline) {
  detail::SendBranch<T> branch(handle_.core(), std::move(value));
  DeadlineBranch timer(deadline);
  detail::Branch* branches[] = {&branch, &timer};
  const bool timed_out = co_await detail::wait_any(branches) == 1;
  if (branch.sent()) co_return std::expected<void, Refused<T, SendError>>();
  co_return std::unexpected(
      Refused<T, SendError>{timed_out ? SendError::TimedOut : SendError::Closed, branch.take_back()});
}

}  // namespace tavum::async
