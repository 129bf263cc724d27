// The order in which the calls of one connection change the state. A shell reads the calls of a
// connection one after another; the dispatcher takes each call's turn as it reads it, before the
// call's task exists, so no task can overtake another however the runtime schedules them. A call
// that changes a part of the state waits, in its own task, until every earlier call on the same
// line has finished; calls on other lines and reads do not wait.
//
//   CallTurn turn = order.take(entry.order);   // on the dispatching thread: set_comment's lines
//   co_await turn.wait();          // in the call's task: the earlier set_comment, save, ... are done
//   ... the body ...
//   turn.finish();                 // or let it go: the next call on the line may start
//
// A turn dropped without `finish` (its task torn down) lets the next call go all the same.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

#include "src/app/commands/internal/order_lines.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::commands {

// One call's place: what it waits for and what it lets go. Move-only.
class CallTurn {
 public:
  CallTurn() = default;
  CallTurn(CallTurn&&) noexcept = default;
  CallTurn& operator=(CallTurn&&) noexcept = default;

  // Until every earlier call on the turn's lines has finished (or was torn down).
  async::Task<void> wait();
  // Lets the next call on each line go. Once; later calls do nothing.
  void finish();

 private:
  friend class CallOrder;
  std::vector<async::SignalReceiver> earlier_;
  std::vector<async::SignalSender> done_;
};

class CallOrder {
 public:
  // Called in the order the calls were read, from one thread at a time. Never waits.
  CallTurn take(OrderLines lines);

 private:
  std::mutex mutex_;
  // Per line, the end of the last call taken on it, which the next one waits for.
  std::array<std::optional<async::SignalReceiver>, kOrderLineCount> last_;
};

}  // namespace tavum::app::commands
