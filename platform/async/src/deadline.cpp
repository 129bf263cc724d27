#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

#include "tavum_async/oneshot.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"

namespace tavum::async::detail {

namespace asio = boost::asio;

namespace {

// What the parent and the work share; touched only on the parent's strand, where both run.
struct WorkState {
  asio::cancellation_signal cancel;
  bool finished = false;
  bool cancelled = false;

  void cancel_unless_finished() {
    if (finished || cancelled) return;
    cancelled = true;
    cancel.emit(asio::cancellation_type::terminal);
  }
};

void rethrow_unless_cancelled(const WorkState& state, const std::exception_ptr& error) {
  if (!error) return;
  if (state.cancelled) {
    try {
      std::rethrow_exception(error);
    } catch (const boost::system::system_error& failure) {
      if (failure.code() == asio::error::operation_aborted) return;
    } catch (...) {
    }
  }
  std::rethrow_exception(error);
}

}  // namespace

Task<void> run_until(Task<void> work, Deadline deadline) {
  auto executor = co_await asio::this_coro::executor;
  auto state = std::make_shared<WorkState>();
  auto [done_tx, done_rx] = oneshot<std::exception_ptr>();
  asio::co_spawn(executor, std::move(work),
                 asio::bind_cancellation_slot(state->cancel.slot(),
                                              [state, done = std::move(done_tx)](std::exception_ptr error) mutable {
                                                state->finished = true;
                                                done.send(error);
                                              }));
  OneShotBranch<std::exception_ptr> finished(done_rx);
  DeadlineBranch timer(deadline);
  Branch* branches[] = {&finished, &timer};
  std::size_t winner = 0;
  try {
    winner = co_await wait_any(branches);
  } catch (...) {
    // This task is being cancelled itself: the work goes with it.
    state->cancel_unless_finished();
    throw;
  }
  if (winner == 0) {
    rethrow_unless_cancelled(*state, finished.take().value_or(nullptr));
    co_return;
  }
  state->cancel_unless_finished();
  // The work is abandoned at its wait; it unwinds before the deadline's caller goes on.
  std::optional<std::exception_ptr> error = co_await done_rx.receive();
  rethrow_unless_cancelled(*state, error.value_or(nullptr));
}

}  // namespace tavum::async::detail
