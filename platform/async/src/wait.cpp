/*
 * Waits until one of several branches fires and returns its index. A wait first goes through
 * take_ready, which offers the branches a probe and returns without suspending if one can fire
 * now. Otherwise a HandlerWaiter arms the branches in random order, and whoever claims it first, a
 * branch or a cancellation, decides the outcome. The losers are then disarmed and the coroutine is
 * resumed through its executor.
 */
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>
#include <optional>
#include <cstdint>
#include <random>

#include "tavum_async/detail/wait.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_async/task.hpp"

namespace tavum::async::detail {
namespace {

namespace asio = boost::asio;

constexpr std::size_t kMaxBranches = 16;

// A small fast generator per thread: the order of branches only needs to be unpredictable enough
// that no branch has a fixed priority.
std::uint32_t next_random() {
  thread_local std::uint32_t state = [] {
    std::random_device device;
    std::uint32_t seed = device();
    // A zero state would stay zero through the shifts and xors below, so a zero seed is replaced.
    return seed == 0 ? 0x9e3779b9U : seed;
  }();
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

struct Order {
  std::array<std::uint8_t, kMaxBranches> indexes{};
  std::size_t count = 0;
};

// The branches that take part, in a fresh random order.
Order shuffled(std::span<Branch* const> branches) {
  Order order;
  for (std::size_t i = 0; i < branches.size(); ++i) {
    // A null pointer marks a branch that is left out. The others keep their original index: with
    // the middle one of three null, the list holds 0 and 2.
    if (branches[i] != nullptr) order.indexes[order.count++] = static_cast<std::uint8_t>(i);
  }
  // Fisher-Yates shuffle: each step swaps the last open position with one drawn from those up to
  // and including it.
  for (std::size_t i = order.count; i > 1; --i) std::swap(order.indexes[i - 1], order.indexes[next_random() % i]);
  return order;
}

// Stands in for a waiter when nobody is suspended, so finish has nothing to do. A branch that
// cannot fire at once must not queue it, as RwLockState::arm shows.
class Probe final : public Waiter {
 public:
  Probe() : Waiter(true) {}
  void reset() noexcept { reset_claim(); }

 private:
  void finish() noexcept override {}
};

// A branch that is ready at once is taken without suspending. After a run of such waits the task
// suspends anyway, so that one task that always finds its channel ready cannot hold its worker.
constexpr int kImmediateRun = 64;

std::optional<std::size_t> take_ready(std::span<Branch* const> branches) {
  thread_local int immediate_run = 0;
  thread_local std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  if (immediate_run >= kImmediateRun) {
    // After 64 immediate wins on this thread, the next wait skips the check and goes the
    // suspending way, even with a branch ready.
    immediate_run = 0;
    return std::nullopt;
  }
  const Order order = shuffled(branches);
  for (std::size_t k = 0; k < order.count; ++k) {
    probe->reset();
    const std::size_t index = order.indexes[k];
    if (branches[index]->arm(probe, index)) {
      ++immediate_run;
      return index;
    }
  }
  immediate_run = 0;
  return std::nullopt;
}

// The span is not a copy: the branches must stay alive until the handler has been called.
template <class Handler>
class HandlerWaiter final : public Waiter {
 public:
  HandlerWaiter(Handler handler, std::span<Branch* const> branches)
      : Waiter(false),
        handler_(std::move(handler)),
        branches_(branches),
        slot_(asio::get_associated_cancellation_slot(handler_)) {}

  void start() {
    const Order shuffled_order = shuffled(branches_);
    const auto& order = shuffled_order.indexes;
    const std::size_t count = shuffled_order.count;
    bool fired = false;
    // Another thread may claim the waiter through a branch armed earlier, and arming the rest
    // would then be pointless.
    for (std::size_t k = 0; k < count && !fired && !is_claimed(); ++k) {
      const std::size_t index = order[k];
      armed_[armed_count_++] = order[k];
      fired = branches_[index]->arm(shared_from_this(), index);
    }
    if (slot_.is_connected()) {
      // The slot holds the waiter weakly, so it does not prolong its life, and the claim makes a
      // cancellation that comes after a win do nothing.
      slot_.assign([weak = std::weak_ptr<Waiter>(shared_from_this())](asio::cancellation_type) {
        if (auto self = weak.lock(); self && self->try_claim(kCancelled)) self->settle();
      });
    }
    // One settle belongs to the claim, made here if a branch fired during arming. The one after it
    // marks the end of arming and is made in either case.
    if (fired) settle();
    settle();
  }

 private:
  void finish() noexcept override {
    const std::size_t won = winner();
    for (std::size_t k = 0; k < armed_count_; ++k) {
      // After a cancellation the winner matches no index, so each armed branch is disarmed.
      if (armed_[k] != won) branches_[armed_[k]]->disarm(*this);
    }
    auto executor = asio::get_associated_executor(handler_);
    auto self = std::static_pointer_cast<HandlerWaiter>(shared_from_this());
    // Posting resumes the task on its own executor, whichever thread settled the wait, and the
    // captured pointer keeps the waiter alive until then.
    asio::post(executor, [self = std::move(self)]() mutable { self->complete(); });
  }

  void complete() {
    if (slot_.is_connected()) slot_.clear();
    Handler handler = std::move(handler_);
    const std::size_t won = winner();
    if (won == kCancelled) {
      // The awaiting coroutine sees this error code as a thrown system_error.
      std::move(handler)(boost::system::error_code(asio::error::operation_aborted), std::size_t{0});
    } else {
      std::move(handler)(boost::system::error_code(), won);
    }
  }

  Handler handler_;
  std::span<Branch* const> branches_;
  asio::cancellation_slot slot_;
  std::array<std::uint8_t, kMaxBranches> armed_{};
  std::size_t armed_count_ = 0;
};

}  // namespace

Task<std::size_t> wait_any(std::span<Branch* const> branches) {
  // The index arrays have a fixed size, so this check must come before any shuffling.
  if (branches.size() > kMaxBranches) panic("select: more than 16 branches");
  bool any = false;
  for (Branch* branch : branches) any = any || branch != nullptr;
  if (!any) panic("select: every branch is left out");
  if (std::optional<std::size_t> ready = take_ready(branches)) co_return *ready;
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(boost::system::error_code, std::size_t)>(
      [branches](auto handler) {
        auto waiter = std::make_shared<HandlerWaiter<decltype(handler)>>(std::move(handler), branches);
        waiter->start();
      },
      asio::use_awaitable);
}

}  // namespace tavum::async::detail
