#include "src/app/commands/dispatcher.hpp"

#include <fmt/format.h>

#include "src/app/commands/internal/command_entry.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app::commands {

namespace {

// Owns the call for the life of its task; the responder answers even if the task is torn down, and
// the turn lets the next call go even then.
async::Task<void> run_call(internal::AsyncRun run, internal::CallContext call, Arguments arguments,
                           Responder responder, CallTurn turn) {
  co_await turn.wait();
  Answer answer = co_await run(call, std::move(arguments));
  turn.finish();
  responder.answer(std::move(answer));
}

}  // namespace

bool invoke_handler(const CommandContext& context, Invocation invocation) {
  const std::optional<std::size_t> index = command_index(invocation.name);
  if (!index) {
    invocation.responder.answer(Answer::rejected_text(fmt::format("Command {} not found", invocation.name)));
    return false;
  }
  const internal::CommandEntry& entry = internal::command_table()[*index];
  if (entry.window_body != nullptr) {
    const std::expected<void, std::string> done = entry.window_body(context.windows.get());
    invocation.responder.answer(done ? Answer::resolved("null") : Answer::rejected_text(done.error()));
    return true;
  }
  if (context.runtime == nullptr) {
    invocation.responder.answer(
        Answer::rejected_text(fmt::format("Command {} has no runtime to run on", entry.name)));
    return true;
  }
  internal::CallContext call{context.runtime,          context.state,   entry.name, context.clipboard,
                             context.dump_environment, context.feedback};
  // The turn is taken here, on the thread that reads the calls, before any task can overtake another.
  CallTurn turn = context.order ? context.order->take(entry.order) : CallTurn{};
  // Detached: nobody waits for the task and nobody cancels it; it answers through the responder.
  context.runtime->spawn(run_call(entry.run, std::move(call), std::move(invocation.arguments),
                                  std::move(invocation.responder), std::move(turn)));
  return true;
}

}  // namespace tavum::app::commands
