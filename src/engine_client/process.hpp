// The engine process: launching an engine with its three I/O tasks, sending it one command line, and
// ending it politely ("quit" and a bounded wait) or by force.
//
//   auto launched = launch_process(runtime, "/usr/games/gpsusi", 5s);
//   co_await send_command(launched->sender, usi_protocol::UsiCommand::usi());
//   std::optional<std::string> line = co_await launched->lines.receive();   // "id name ..."
//   co_await exit(runtime.clock(), std::move(launched->child), std::move(launched->sender), 5s);
//
// Each engine has a stdin task (command channel → pipe, one line feed after each text), a stdout task
// (pipe → decoded lines → output channel) and a stderr task (pipe → log); both channels hold 100 lines,
// so a slow reader holds the engine back instead of filling memory. Dropping the child handle kills the
// process group and reaps the process. On Linux the process is tied to the application by its death
// signal and its own process group (tavum_process), which stand in for the Windows job object.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/line_warnings.hpp"
#include "src/engine_client/usi_error.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/clock.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"
#include "tavum_process/process.hpp"
#include "usi/command.hpp"

namespace tavum::shogi::usi {

inline constexpr std::string_view kLogTarget = "tavum_lib::shogi::usi";
inline constexpr std::size_t kLineChannelCapacity = 100;

using Duration = async::Duration;
using CommandSender = async::Sender<std::string>;
using LineReceiver = async::Receiver<std::string>;

// What recv_line reads: the engine's output lines, and how long one wait for a line may last.
struct UsiReceiver {
  LineReceiver lines;
  Duration timeout{};
  const async::Clock* clock = nullptr;
  // The engine's odd lines that still get a warning of their own.
  LineWarnings warnings{};
};

struct LaunchedProcess {
  process::ChildProcess child;  // dropping it while the process runs kills the process
  CommandSender sender;         // to the stdin task
  LineReceiver lines;           // from the stdout task
  Duration timeout{};
};

// Starts the executable with no arguments in its own folder, with the three I/O tasks on `runtime`.
// Synchronous: the result says whether the program runs.
std::expected<LaunchedProcess, UsiError> launch_process(async::Runtime& runtime, const std::filesystem::path& path,
                                                        Duration timeout);

// Queues one command line, waiting while 100 are queued. ProcessExited once the stdin task has ended;
// ParseError with the text for a command that would span several lines (it is not sent).
async::Task<std::expected<void, UsiError>> send_command(CommandSender& sender,
                                                        usi_protocol::UsiCommand command);
// As send_command, giving up with Timeout at `deadline`.
async::Task<std::expected<void, UsiError>> send_command_until(CommandSender& sender,
                                                              usi_protocol::UsiCommand command,
                                                              async::Deadline deadline);

// How long an engine is given to answer "stop" with its best move, or to end after "quit", before it
// is killed. An engine that listens answers well within it; one that ignores the command must not
// keep the user waiting at the end of a game or an analysis, nor at the program's exit.
inline constexpr Duration kEngineGrace = std::chrono::seconds(2);

// Sends "quit", waits at most `timeout` (and never longer than the grace) for the process to end, then releases the sender (the engine's
// input closes) and the child (which kills the process if it still runs).
async::Task<void> exit(const async::Clock& clock, process::ChildProcess child, CommandSender sender,
                       Duration timeout);

// Waits until the process has ended or `deadline` has come; true when it ended. Reaps it when it did.
async::Task<bool> wait_for_process_end(process::ChildProcess& child, async::Deadline deadline);

}  // namespace tavum::shogi::usi
