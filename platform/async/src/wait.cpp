#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>
#include <cstdint>
#include <random>

#include "tavum_async/detail/wait.hpp"
#include "tavum_async/panic.hpp"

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
    return seed == 0 ? 0x9e3779b9U : seed;
  }();
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

template <class Handler>
class HandlerWaiter final : public Waiter {
 public:
  HandlerWaiter(Handler handler, std::span<Branch* const> branches)
      : handler_(std::move(handler)), branches_(branches), slot_(asio::get_associated_cancellation_slot(handler_)) {}

  void start() {
    std::array<std::uint8_t, kMaxBranches> order{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < branches_.size(); ++i) {
      if (branches_[i] != nullptr) order[count++] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t i = count; i > 1; --i) {
      std::swap(order[i - 1], order[next_random() % i]);
    }
    bool fired = false;
    for (std::size_t k = 0; k < count && !fired && !is_claimed(); ++k) {
      const std::size_t index = order[k];
      armed_[armed_count_++] = order[k];
      fired = branches_[index]->arm(shared_from_this(), index);
    }
    if (slot_.is_connected()) {
      slot_.assign([weak = std::weak_ptr<Waiter>(shared_from_this())](asio::cancellation_type) {
        if (auto self = weak.lock(); self && self->try_claim(kCancelled)) self->settle();
      });
    }
    if (fired) settle();
    settle();
  }

 private:
  void finish() noexcept override {
    const std::size_t won = winner();
    for (std::size_t k = 0; k < armed_count_; ++k) {
      if (armed_[k] != won) branches_[armed_[k]]->disarm(*this);
    }
    auto executor = asio::get_associated_executor(handler_);
    auto self = std::static_pointer_cast<HandlerWaiter>(shared_from_this());
    asio::post(executor, [self = std::move(self)]() mutable { self->complete(); });
  }

  void complete() {
    if (slot_.is_connected()) slot_.clear();
    Handler handler = std::move(handler_);
    const std::size_t won = winner();
    if (won == kCancelled) {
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
  if (branches.size() > kMaxBranches) panic("select: more than 16 branches");
  bool any = false;
  for (Branch* branch : branches) any = any || branch != nullptr;
  if (!any) panic("select: every branch is left out");
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(boost::system::error_code, std::size_t)>(
      [branches](auto handler) {
        auto waiter = std::make_shared<HandlerWaiter<decltype(handler)>>(std::move(handler), branches);
        waiter->start();
      },
      asio::use_awaitable);
}

}  // namespace tavum::async::detail
