#include "src/engine_client/process.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/line_decoder.hpp"
#include "tavum_async/pipe.hpp"
#include "tavum_async/select.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {
namespace {

// A command as the trace shows it: a "setoption" without its value, which may be a password.
std::string command_log_text(std::string_view command) {
  constexpr std::string_view kValue = " value ";
  if (!command.starts_with("setoption ")) return std::string(command);
  const std::size_t at = command.find(kValue);
  if (at == std::string_view::npos) return std::string(command);
  const std::size_t value_bytes = command.size() - at - kValue.size();
  return fmt::format("{}{}({} bytes)", command.substr(0, at), kValue, value_bytes);
}

async::Task<void> stdin_task(pid_t pid, process::UniqueFd pipe, LineReceiver commands) {
  log::trace(kLogTarget, "[pid={}] stdin task started", pid);
  async::Pipe input = co_await async::Pipe::open(pipe.get());
  (void)pipe.release();  // the pipe's now
  while (std::optional<std::string> text = co_await commands.receive()) {
    log::trace(kLogTarget, "[pid={}] stdin: {}", pid, command_log_text(*text));
    text->push_back('\n');
    // A failed write ends the task at once; the released receiver makes later sends fail.
    if (!(co_await input.write_all(*text))) co_return;
  }
  log::trace(kLogTarget, "[pid={}] stdin task ended", pid);
}

// Reads one output stream of the engine into lines: into the output channel (stdout) or only into the
// log (stderr, `lines` absent).
async::Task<void> read_task(pid_t pid, std::string_view stream, process::UniqueFd pipe,
                            std::optional<CommandSender> lines) {
  log::trace(kLogTarget, "[pid={}] {} task started", pid, stream);
  async::Pipe output = co_await async::Pipe::open(pipe.get());
  (void)pipe.release();  // the pipe's now
  EngineLineDecoder decoder;
  std::vector<DecodedLine> decoded;
  std::array<char, 8192> buffer{};
  bool reading = true;
  while (reading) {
    auto got = co_await output.read_some(buffer);
    if (!got) {
      using Kind = async::PipeReadError::Kind;
      if (got.error().kind == Kind::Abandoned) co_return;
      if (got.error().kind == Kind::EndOfFile) {
        log::trace(kLogTarget, "[pid={}] {} EOF", pid, stream);
      } else {
        log::error(kLogTarget, "[pid={}] {} read error: {}", pid, stream, got.error().reason);
      }
      break;
    }
    decoder.feed(std::string_view(buffer.data(), *got), decoded);
    for (DecodedLine& line : decoded) {
      if (line.cut) {
        log::warn(kLogTarget, "[pid={}] {}: line longer than {} bytes, cut there and the rest of it discarded", pid,
                  stream, EngineLineDecoder::kMaxLineBytes);
      }
      log::trace(kLogTarget, "[pid={}] {}: {}", pid, stream, line.text);
      if (lines && !(co_await lines->send(std::move(line.text)))) {
        log::trace(kLogTarget, "[pid={}] {} channel closed", pid, stream);
        reading = false;
        break;
      }
    }
    decoded.clear();
  }
  log::trace(kLogTarget, "[pid={}] {} task ended", pid, stream);
}

std::expected<std::string, UsiError> checked_text(const usi_protocol::UsiCommand& command) {
  auto text = usi_protocol::command_text(command);
  if (!text) {
    log::warn(kLogTarget, "sender: refused a command text holding a line break: {}",
              json::debug_text(text.error().text));
    return std::unexpected(UsiError(UsiError::ParseError{std::move(text.error().text)}));
  }
  log::trace(kLogTarget, "sender: -> {}", command_log_text(*text));
  return std::move(*text);
}

}  // namespace

std::expected<LaunchedProcess, UsiError> launch_process(async::Runtime& runtime, const std::filesystem::path& path,
                                                        Duration timeout) {
  const std::filesystem::path folder = path.parent_path();
  log::debug(kLogTarget, "launch_process: path={}, cwd={}, timeout={}", json::debug_text(path),
             json::debug_text(folder), json::debug_text(timeout));
  // No shell and no arguments; the system's reason for a failure is not passed on. Linux needs no
  // counterpart of CREATE_NO_WINDOW, and the job object's place is taken by what spawn does for every
  // child: its own process group and the death signal tied to the application, so there is no
  // separate assignment step that could fail.
  auto spawned = process::spawn(path, folder);
  if (!spawned) return std::unexpected(UsiError(UsiError::LaunchProcessFailed{}));
  const pid_t pid = spawned->child.pid();
  log::trace(kLogTarget, "process spawned: pid={}", pid);
  auto [command_sender, command_receiver] = async::bounded_channel<std::string>(kLineChannelCapacity);
  auto [line_sender, line_receiver] = async::bounded_channel<std::string>(kLineChannelCapacity);
  runtime.spawn(stdin_task(pid, std::move(spawned->stdin_pipe), std::move(command_receiver)));
  runtime.spawn(read_task(pid, "stdout", std::move(spawned->stdout_pipe), std::move(line_sender)));
  runtime.spawn(read_task(pid, "stderr", std::move(spawned->stderr_pipe), std::nullopt));
  return LaunchedProcess{std::move(spawned->child), std::move(command_sender), std::move(line_receiver), timeout};
}

async::Task<std::expected<void, UsiError>> send_command(CommandSender& sender,
                                                        usi_protocol::UsiCommand command) {
  auto text = checked_text(command);
  if (!text) co_return std::unexpected(text.error());
  if (!(co_await sender.send(std::move(*text)))) co_return std::unexpected(UsiError(UsiError::ProcessExited{}));
  co_return std::expected<void, UsiError>();
}

async::Task<std::expected<void, UsiError>> send_command_until(CommandSender& sender,
                                                              usi_protocol::UsiCommand command,
                                                              async::Deadline deadline) {
  auto text = checked_text(command);
  if (!text) co_return std::unexpected(text.error());
  auto sent = co_await sender.send_until(std::move(*text), deadline);
  if (!sent) {
    if (sent.error().reason == async::SendError::TimedOut) co_return std::unexpected(UsiError(UsiError::Timeout{}));
    co_return std::unexpected(UsiError(UsiError::ProcessExited{}));
  }
  co_return std::expected<void, UsiError>();
}

async::Task<bool> wait_for_process_end(process::ChildProcess& child, async::Deadline deadline) {
  if (child.try_wait()) co_return true;
  auto ended = co_await async::with_deadline(async::wait_readable(child.pidfd()), deadline);
  co_return ended.has_value() && child.try_wait().has_value();
}

async::Task<void> exit(const async::Clock& clock, process::ChildProcess child, CommandSender sender,
                       Duration timeout) {
  log::debug(kLogTarget, "exit: sending quit and awaiting process");
  const async::Deadline deadline = clock.after(std::min(timeout, kEngineGrace));
  // Bounded too: an engine that stopped reading its input must not hold the exit up for ever.
  co_await send_command_until(sender, usi_protocol::UsiCommand::quit(), deadline);
  if (co_await wait_for_process_end(child, deadline)) {
    log::debug(kLogTarget, "exit: process terminated normally");
  } else {
    log::warn(kLogTarget, "exit: process kill issued due to timeout or error");
  }
  { CommandSender closing = std::move(sender); }
  // Where the process still runs this kills it (SIGKILL to its group, in place of TerminateProcess
  // with exit code 1) and reaps it either way.
  { process::ChildProcess ending = std::move(child); }
}

}  // namespace tavum::shogi::usi
