// The one way into the backend: a shell hands every request of the interface to `invoke_handler`,
// which answers it exactly once. The 125 asynchronous commands each run as a task of their own on
// the runtime; the three window commands run at once on the calling thread, which must be the one
// that owns the windows (the shell's main thread).
//
//   CommandContext context{&runtime, state, windows, clipboard};
//   invoke_handler(context, Invocation{name, std::move(arguments), Responder(send_answer)});
//
// Calls that change the state take effect in the order they were handed over through one context
// (one shell's connection): `call_order.hpp` says how, each command's table entry on which lines
// (`internal/order_lines.hpp`). Reads run at once.
//
// A name that is not one of the commands is refused with "Command {name} not found" (the handler
// then returns false); an argument that cannot be read is refused with
// "invalid args `{key}` for command `{name}`: {reason}" before the command's body runs.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "src/app/commands/call_order.hpp"
#include "src/app/commands/internal/invocation.hpp"
#include "src/app/commands/internal/window.hpp"
#include "tavum_clipboard/clipboard.hpp"

namespace tavum::async {
class Runtime;
}
namespace tavum::app::state {
class AppState;
}
namespace tavum::app::bug_report {
struct DumpEnvironment;
}
namespace tavum::app::commands::feedback {
struct FeedbackConfig;
}

namespace tavum::app::commands {

struct CommandContext {
  // Where the asynchronous commands run; it must outlive every call dispatched to it.
  async::Runtime* runtime = nullptr;
  // Absent until start-up has built it; commands that need it then refuse the call.
  std::shared_ptr<state::AppState> state;
  // Absent where there are no windows: the window commands then find no main window.
  std::shared_ptr<Windows> windows;
  // The shell's clipboard; absent where there is none: the clipboard commands then fail to reach it.
  std::shared_ptr<platform::Clipboard> clipboard = nullptr;
  // What the bug-report dump tells about the program and where it finds the user's folders; absent:
  // a dump without versions, masking or log.
  std::shared_ptr<const ::tavum::app::bug_report::DumpEnvironment> dump_environment = nullptr;
  // Where feedback goes and its signing key; absent: sending is off.
  std::shared_ptr<const feedback::FeedbackConfig> feedback = nullptr;
  // The order of the calls handed over through this context and its copies: one per connection.
  std::shared_ptr<CallOrder> order = std::make_shared<CallOrder>();
};

// True when the name is a command: the call then belongs to it. Calls through one context are handed
// over from one thread at a time, in the order they were received. False for any other name, which is
// answered here with "Command {name} not found".
bool invoke_handler(const CommandContext& context, Invocation invocation);

// The command's position in the command list, matched byte for byte without allocating.
std::optional<std::size_t> command_index(std::string_view name);

}  // namespace tavum::app::commands
