// A latest-value channel: the publisher replaces the one value it holds, and each subscriber learns
// of the newest value it has not seen yet. Publishing never waits.
//
//   auto [reports_tx, reports_rx] = tavum::async::latest_channel<SearchInfo>();
//   reports_tx.publish(report);                    // replaces an unread report
//   while (auto report = co_await reports_rx.next()) show(*report);   // empty: publisher gone
//
// A subscriber that is slower than the publisher skips intermediate values, never the newest one: it
// sees the last value published before the publisher went away, then the closure. Subscribers are
// copyable (each keeps its own place); the publisher is move-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tavum_async/detail/wait.hpp"
#include "tavum_async/task.hpp"

namespace tavum::async {

template <class T>
class Subscriber;
template <class T>
class LatestBranch;

namespace detail {

// Registrations carry no value: a woken subscriber reads the newest value when it resumes, so a
// value published meanwhile replaces the one that woke it.
struct LatestSlot {};

template <class T>
class LatestCore {
 public:
  bool publish(T&& value) {
    Wakeups wakeups;
    std::optional<T> replaced;
    std::lock_guard lock(mutex_);
    if (subscribers_ == 0) return false;
    replaced.swap(value_);
    value_.emplace(std::move(value));
    ++version_;
    for (Registration<LatestSlot>& entry : waiting_) {
      if (entry.waiter->try_claim(entry.index)) wakeups.add(std::move(entry.waiter));
    }
    waiting_.clear();
    return true;
  }
  void drop_publisher() {
    Wakeups wakeups;
    std::lock_guard lock(mutex_);
    publisher_gone_ = true;
    for (Registration<LatestSlot>& entry : waiting_) {
      if (entry.waiter->try_claim(entry.index)) wakeups.add(std::move(entry.waiter));
    }
    waiting_.clear();
  }
  void add_subscriber() {
    std::lock_guard lock(mutex_);
    ++subscribers_;
  }
  void drop_subscriber() {
    std::lock_guard lock(mutex_);
    --subscribers_;
  }
  bool arm(const WaiterPtr& waiter, std::size_t index, std::uint64_t seen) {
    std::lock_guard lock(mutex_);
    if (version_ > seen || publisher_gone_) return waiter->try_claim(index);
    if (waiter->is_probe()) return false;
    waiting_.push_back({waiter, index, nullptr});
    return false;
  }
  // The newest value when it is newer than `seen`, moving `seen` up to it.
  std::optional<T> newest_after(std::uint64_t& seen) {
    std::lock_guard lock(mutex_);
    if (version_ <= seen) return std::nullopt;
    seen = version_;
    return value_;
  }
  void disarm(const Waiter& waiter) noexcept {
    std::lock_guard lock(mutex_);
    std::erase_if(waiting_, [&](const auto& entry) { return entry.waiter.get() == &waiter; });
  }
  std::optional<T> latest() {
    std::lock_guard lock(mutex_);
    return value_;
  }
  std::uint64_t version() {
    std::lock_guard lock(mutex_);
    return version_;
  }
  bool has_subscribers() {
    std::lock_guard lock(mutex_);
    return subscribers_ > 0;
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
  std::uint64_t version_ = 0;
  std::size_t subscribers_ = 0;
  bool publisher_gone_ = false;
  std::vector<Registration<LatestSlot>> waiting_;
};

}  // namespace detail

template <class T>
class Publisher {
 public:
  Publisher(Publisher&&) noexcept = default;
  Publisher& operator=(Publisher&& other) noexcept {
    if (this != &other) {
      release();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  ~Publisher() { release(); }

  // Replaces the value. False (and the value dropped) when no subscriber is left.
  bool publish(T value) { return core_->publish(std::move(value)); }
  bool has_subscribers() const { return core_->has_subscribers(); }

 private:
  template <class U>
  friend std::pair<Publisher<U>, Subscriber<U>> latest_channel();
  explicit Publisher(std::shared_ptr<detail::LatestCore<T>> core) : core_(std::move(core)) {}
  void release() {
    if (core_) core_->drop_publisher();
    core_.reset();
  }

  std::shared_ptr<detail::LatestCore<T>> core_;
};

template <class T>
class Subscriber {
 public:
  Subscriber(const Subscriber& other) : core_(other.core_), seen_(other.seen_) { core_->add_subscriber(); }
  Subscriber(Subscriber&& other) noexcept : core_(std::move(other.core_)), seen_(other.seen_) {}
  Subscriber& operator=(Subscriber other) noexcept {
    std::swap(core_, other.core_);
    std::swap(seen_, other.seen_);
    return *this;
  }
  ~Subscriber() {
    if (core_) core_->drop_subscriber();
  }

  // Waits for a value newer than the last one this subscriber took; empty once the publisher is gone
  // and nothing newer is left.
  Task<std::optional<T>> next();
  // The newest value, without waiting and without marking it seen.
  std::optional<T> latest() const { return core_->latest(); }
  // Whether a value newer than the last one taken is there.
  bool has_changed() const { return core_->version() > seen_; }

 private:
  template <class U>
  friend std::pair<Publisher<U>, Subscriber<U>> latest_channel();
  friend class LatestBranch<T>;
  explicit Subscriber(std::shared_ptr<detail::LatestCore<T>> core) : core_(std::move(core)) {
    core_->add_subscriber();
  }

  std::shared_ptr<detail::LatestCore<T>> core_;
  std::uint64_t seen_ = 0;
};

template <class T>
std::pair<Publisher<T>, Subscriber<T>> latest_channel() {
  auto core = std::make_shared<detail::LatestCore<T>>();
  return {Publisher<T>(core), Subscriber<T>(core)};
}

// The `select` branch of a subscriber: yields the newest unseen value, or empty when closed.
template <class T>
class LatestBranch final : public detail::Branch {
 public:
  using Result = std::optional<T>;
  explicit LatestBranch(Subscriber<T>& subscriber) : subscriber_(&subscriber) {}
  bool arm(const detail::WaiterPtr& waiter, std::size_t index) override {
    return subscriber_->core_->arm(waiter, index, subscriber_->seen_);
  }
  void disarm(const detail::Waiter& waiter) noexcept override { subscriber_->core_->disarm(waiter); }
  Result take() { return subscriber_->core_->newest_after(subscriber_->seen_); }

 private:
  Subscriber<T>* subscriber_;
};

template <class T>
LatestBranch<T> when_published(Subscriber<T>& subscriber) {
  return LatestBranch<T>(subscriber);
}

template <class T>
Task<std::optional<T>> Subscriber<T>::next() {
  LatestBranch<T> branch(*this);
  detail::Branch* branches[] = {&branch};
  co_await detail::wait_any(branches);
  co_return branch.take();
}

}  // namespace tavum::async
