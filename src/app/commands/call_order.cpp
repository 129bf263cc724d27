/*
 * Chains the calls on each line through one-shot signals: `take` gives a turn the receiver left by
 * the line's last call and leaves a new one for the next.
 */
#include "src/app/commands/call_order.hpp"

#include <utility>

namespace tavum::app::commands {

async::Task<void> CallTurn::wait() {
  // A closed end (the earlier call's task torn down) counts as finished.
  for (async::SignalReceiver& earlier : earlier_) (void)co_await earlier.receive();
  earlier_.clear();
}

void CallTurn::finish() {
  for (async::SignalSender& done : done_) {
    if (done) done.send();
  }
  done_.clear();
}

CallTurn CallOrder::take(OrderLines lines) {
  CallTurn turn;
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < kOrderLineCount; ++i) {
    if (!lines.contains(static_cast<OrderLine>(i))) continue;
    auto [done_tx, done_rx] = async::signal();
    if (last_[i]) turn.earlier_.push_back(std::move(*last_[i]));
    // Replaces the moved-from receiver, so each line holds just the newest call's end.
    last_[i].emplace(std::move(done_rx));
    turn.done_.push_back(std::move(done_tx));
  }
  return turn;
}

}  // namespace tavum::app::commands
