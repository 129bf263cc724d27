/*
 * Starts engines and talks them through the opening exchange: "usi" until "usiok", the options,
 * "isready" until "readyok", then the position. start() keeps the running engine, get_profile()
 * stops after the first step and ends the process, and set_option() changes a value on an idle
 * engine. Both waiting steps read through next_response, which bounds each line by the receiver's
 * timeout and the exchange as a whole by one overall deadline. Failures come back as UsiError
 * values, and the process is ended when its owner is dropped.
 */
#include "src/engine_client/handshake.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_text/white_space.hpp"

namespace tavum::shogi::usi {
namespace {

using usi_protocol::UsiResponse;

// A deadline that never comes is sorted out first, so that only real points in time are compared.
// Two such deadlines give one that never comes.
async::Deadline earlier(async::Deadline a, async::Deadline b) {
  if (a.is_never()) return b;
  if (b.is_never()) return a;
  return a.time() <= b.time() ? a : b;
}

// `timeout` taken `kHandshakeBudget` times, saturating.
Duration handshake_budget(Duration timeout) {
  // Dividing the maximum instead of multiplying the timeout keeps the check itself from
  // overflowing.
  if (timeout > Duration::max() / kHandshakeBudget) return Duration::max();
  return timeout * kHandshakeBudget;
}

// What the engine says about itself before "usiok". The name is optional here only while lines are
// still arriving; send_usi does not return a Handshake without one.
struct Handshake {
  std::optional<std::string> name;
  std::optional<std::string> author;
  Options options;
};

// The two steps that wait for the engine: "usi" … "usiok" and "isready" … "readyok".
enum class Step { Usi, IsReady };

std::string_view step_name(Step step) { return step == Step::Usi ? "send_usi" : "send_isready"; }

// Turns a wait that brought no line into an error. A closed channel means the process is gone;
// otherwise it is a timeout, and `budget_spent` only selects the log message: an engine that keeps
// writing past the budget reads differently from one that fell silent.
UsiError closed_or_timed_out(Step step, const RecvOutcome& outcome, bool budget_spent, Duration budget) {
  if (outcome.get_if<RecvOutcome::Closed>()) {
    if (step == Step::Usi) {
      log::warn(kLogTarget, "send_usi: process exited during handshake");
    } else {
      log::warn(kLogTarget, "send_isready: process exited while waiting readyok");
    }
    return UsiError(UsiError::ProcessExited{});
  }
  if (budget_spent) {
    log::warn(kLogTarget, "{}: the engine kept writing without finishing the handshake within {}", step_name(step),
              json::debug_text(budget));
  } else {
    log::warn(kLogTarget, "{}: timeout waiting engine response", step_name(step));
  }
  return UsiError(UsiError::Timeout{});
}

// A timed-out wait does not say which limit ran out, so the overall deadline is compared with the
// clock afterwards. One that never comes has not passed.
bool deadline_passed(const async::Clock& clock, async::Deadline deadline) {
  return !deadline.is_never() && clock.now() >= deadline.time();
}

// Sends the step's command; an input that has closed is ProcessExited, the handshake's deadline Timeout.
async::Task<std::expected<void, UsiError>> send_step_command(CommandSender& sender,
                                                             usi_protocol::UsiCommand command,
                                                             async::Deadline overall) {
  auto sent = co_await send_command_until(sender, std::move(command), overall);
  if (!sent && !sent.error().is<UsiError::Timeout>()) co_return std::unexpected(UsiError(UsiError::ProcessExited{}));
  co_return sent;
}

// The next line of a step that parsed, or the step's failure. Empty lines are skipped, unparsable
// ones logged and skipped.
async::Task<std::expected<UsiResponse, UsiError>> next_response(Step step, UsiReceiver& receiver,
                                                                async::Deadline overall, Duration budget) {
  for (;;) {
    // Each pass gets a new per-line timeout, so a slow engine that keeps writing is not cut off
    // early. `overall` stays fixed and stops one that writes forever without finishing.
    RecvOutcome outcome = co_await recv_line_until(receiver, overall);
    if (outcome.get_if<RecvOutcome::Empty>()) continue;
    if (const auto* unparsable = outcome.get_if<RecvOutcome::Unparsable>()) {
      // admit() decides only whether the warning is logged; the line is skipped either way, so an
      // engine that prints a lot of stray text does not fill the log.
      if (receiver.warnings.admit(receiver.clock->now(), kLogTarget)) {
        log::warn(kLogTarget, "{}: ignoring unparsable line: {}", step_name(step), unparsable->line);
      }
      continue;
    }
    if (const auto* line = outcome.get_if<RecvOutcome::Response>()) co_return line->response;
    // What remains is Closed or TimedOut, and both end the step.
    co_return std::unexpected(
        closed_or_timed_out(step, outcome, deadline_passed(*receiver.clock, overall), budget));
  }
}

// Collects id and option lines in whatever order they arrive and returns them at "usiok". A
// repeated name or author replaces the earlier one.
async::Task<std::expected<Handshake, UsiError>> send_usi(CommandSender& sender, UsiReceiver& receiver,
                                                         async::Deadline overall, Duration budget) {
  log::debug(kLogTarget, "send_usi: start");
  if (auto sent = co_await send_step_command(sender, usi_protocol::UsiCommand::usi(), overall); !sent) {
    co_return std::unexpected(sent.error());
  }
  Handshake handshake;
  for (;;) {
    auto response = co_await next_response(Step::Usi, receiver, overall, budget);
    if (!response) co_return std::unexpected(response.error());
    if (const auto* id = response->get_if<UsiResponse::Id>()) {
      if (const auto* name = std::get_if<usi_protocol::IdEntry::Name>(&id->entry.variant()))
        handshake.name = name->text;
      if (const auto* author = std::get_if<usi_protocol::IdEntry::Author>(&id->entry.variant())) {
        handshake.author = author->text;
      }
    } else if (const auto* option = response->get_if<UsiResponse::Option>()) {
      log::trace(kLogTarget, "send_usi: option declared: {} -> {}", option->params.name,
                 json::debug_text(option->params.value));
      handshake.options.declare(OptionKey{option->params.name}, option->params.value);
    } else if (response->get_if<UsiResponse::Info>()) {
      // Info lines may turn up while an engine is loading, so they pass without a warning.
      continue;
    } else if (response->get_if<UsiResponse::UsiOk>()) {
      log::debug(kLogTarget, "send_usi: ok (name={}, author={}, options={})", json::debug_text(handshake.name),
                 json::debug_text(handshake.author), handshake.options.size());
      // Checked only at "usiok", because until then the name could still follow.
      if (!handshake.name) co_return std::unexpected(UsiError(UsiError::IdNameNotReturned{}));
      co_return handshake;
    } else {
      if (receiver.warnings.admit(receiver.clock->now(), kLogTarget)) {
        log::warn(kLogTarget, "send_usi: ignoring unexpected command: {}", json::debug_text(*response));
      }
    }
  }
}

// Sends the values that fit the declared options and returns just those, so the result matches
// what the engine was told. A value that fails validation is logged and left out without failing
// the start; a failed send ends it.
async::Task<std::expected<OptionValues, UsiError>> send_set_options(CommandSender& sender, const Options& options,
                                                                    OptionValues values, async::Deadline overall) {
  // std::map keeps its keys in byte order, the order the options are sent in.
  OptionValues applied;
  for (auto& [key, value] : values) {
    const std::string text = value.to_usi_string();
    if (const auto warning = options.validate(key, value)) {
      log::warn(kLogTarget, "send_set_options: ignored key='{}' value={} reason={}", key.value,
                option_value_log_text(value), option_warning_name(*warning));
      continue;
    }
    log::debug(kLogTarget, "send_set_options: key='{}' value={}", key.value, option_value_log_text(value));
    // USI has no reply to setoption, so nothing is awaited here except the write itself. The error
    // is passed on as it is, unlike in send_step_command.
    auto sent =
        co_await send_command_until(sender, usi_protocol::UsiCommand::set_option(key.value, text), overall);
    if (!sent) co_return std::unexpected(sent.error());
    // Recorded only after the send succeeded. The value is moved last, since the log lines above
    // still read it.
    applied.insert_or_assign(key, std::move(value));
  }
  co_return applied;
}

// Waits for "readyok" after the options have been sent, the point at which a USI engine prepares
// itself with them. Info lines are skipped quietly, and other responses are skipped with a warning
// subject to the same limit as before.
async::Task<std::expected<void, UsiError>> send_isready(CommandSender& sender, UsiReceiver& receiver,
                                                        async::Deadline overall, Duration budget) {
  log::debug(kLogTarget, "send_isready: -> isready");
  if (auto sent = co_await send_step_command(sender, usi_protocol::UsiCommand::is_ready(), overall); !sent) {
    co_return std::unexpected(sent.error());
  }
  for (;;) {
    auto response = co_await next_response(Step::IsReady, receiver, overall, budget);
    if (!response) co_return std::unexpected(response.error());
    if (response->get_if<UsiResponse::Info>()) continue;
    if (response->get_if<UsiResponse::ReadyOk>()) {
      log::debug(kLogTarget, "send_isready: <- readyok");
      co_return std::expected<void, UsiError>();
    }
    if (receiver.warnings.admit(receiver.clock->now(), kLogTarget)) {
      log::warn(kLogTarget, "send_isready: ignoring unexpected response: {}", json::debug_text(*response));
    }
  }
}

// symlink_status looks at the link itself, so a link whose target is missing still counts as
// existing and its failure is left to the launch. The error_code overloads report problems as "not
// found" instead of throwing.
bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error)) ||
         std::filesystem::exists(path, error);
}

}  // namespace

async::Task<RecvOutcome> recv_line(UsiReceiver& receiver) {
  // Without an outer deadline the receiver's own timeout is the only limit.
  return recv_line_until(receiver, async::Deadline::never());
}

async::Task<RecvOutcome> recv_line_until(UsiReceiver& receiver, async::Deadline deadline) {
  // The per-line timeout counts from this call. With a timeout of 30 s and 12 s left until
  // `deadline`, the wait ends after 12 s.
  const async::Deadline wait_until = earlier(receiver.clock->after(receiver.timeout), deadline);
  auto line = co_await receiver.lines.receive_until(wait_until);
  if (!line) {
    // Any other receive error means that no more lines will come.
    if (line.error() == async::RecvError::TimedOut) co_return RecvOutcome(RecvOutcome::TimedOut{});
    co_return RecvOutcome(RecvOutcome::Closed{});
  }
  co_return outcome_of_line(*line);
}

RecvOutcome outcome_of_line(std::string_view line) {
  // Taken before parsing, so that the time stands for the arrival of the line and not for the end
  // of the work on it.
  const usi_protocol::UnixTime received = usi_protocol::UnixTime::now();
  const std::string_view trimmed = tavum::text::trim_white_space(line);
  log::trace(kLogTarget, "receiver: <- {}", trimmed);
  auto parsed = usi_protocol::parse_engine_line(trimmed);
  if (trimmed.empty()) return RecvOutcome(RecvOutcome::Empty{});
  // The text is copied because `trimmed` only points into the caller's line.
  if (!parsed) return RecvOutcome(RecvOutcome::Unparsable{std::string(trimmed)});
  return RecvOutcome(RecvOutcome::Response{std::move(*parsed), received});
}

namespace {

// The conversation of `start` once the process runs. Every failure drops `launched`, whose child
// handle kills the process.
async::Task<std::expected<UsiEngine, UsiError>> bring_up(async::Runtime& runtime, LaunchedProcess launched,
                                                         std::filesystem::path path, EnginePosition position,
                                                         OptionValues option_values) {
  const Duration timeout = launched.timeout;
  const Duration budget = handshake_budget(timeout);
  // One deadline is computed up front and shared by both waiting steps and the options between
  // them, so together they cannot use the budget more than once.
  const async::Deadline overall = runtime.clock().after(budget);
  // The receiver borrows the lines for the handshake; `launched` keeps the child and the sender.
  UsiReceiver receiver{std::move(launched.lines), timeout, &runtime.clock()};
  auto handshake = co_await send_usi(launched.sender, receiver, overall, budget);
  if (!handshake) co_return std::unexpected(handshake.error());
  auto applied = co_await send_set_options(launched.sender, handshake->options, std::move(option_values), overall);
  if (!applied) co_return std::unexpected(applied.error());
  if (auto ready = co_await send_isready(launched.sender, receiver, overall, budget); !ready) {
    co_return std::unexpected(ready.error());
  }
  // The lines go back because the UsiEngine constructor builds its own receiver from
  // `launched.lines`. Without this the engine would be left with a moved-from channel.
  launched.lines = std::move(receiver.lines);
  // From here on the engine owns the process. The name can be dereferenced because send_usi
  // succeeds only with one.
  UsiEngine engine(runtime,
                   UsiEngine::Parts{EngineInstanceId::generate(), std::move(path), std::move(*handshake->name),
                                    std::move(handshake->author), std::move(handshake->options), std::move(*applied),
                                    std::move(position), timeout},
                   std::move(launched));
  log::info(kLogTarget, "engine started: id={}, name={}, author={}", engine.id.log_form(), engine.name,
            json::debug_text(engine.author));
  // The position follows "readyok", as USI expects, and is sent from the engine's own copy so that
  // `position` and what was sent agree.
  if (auto sent =
          co_await send_command(*engine.sender, usi_protocol::UsiCommand::position(engine.position.sfen));
      !sent) {
    co_return std::unexpected(sent.error());  // dropping the engine schedules its exit
  }
  co_return std::move(engine);
}

}  // namespace

// Checks the path and the position text before launching, so bad arguments never start a process.
// Later failures end the process that was started.
async::Task<std::expected<UsiEngine, UsiError>> start(async::Runtime& runtime, std::filesystem::path path,
                                                      EnginePosition position, OptionValues option_values,
                                                      Duration timeout) {
  if (!path_exists(path)) co_return std::unexpected(UsiError(UsiError::PathNotFound{}));
  // Refused before anything starts: such a text could not be sent as one command line.
  if (has_control_character(position.sfen)) {
    log::warn(kLogTarget, "engine start: refused a position text holding a control character: {}",
              json::debug_text(position.sfen));
    co_return std::unexpected(UsiError(UsiError::ParseError{position.sfen}));
  }
  // Needed only for the log line; the engine works out its own turn from the same text.
  const rules::Color turn = turn_of(position.sfen);
  log::debug(kLogTarget, "engine start: path={}, sfen={}, timeout={}, turn={}", json::debug_text(path),
             position.sfen, json::debug_text(timeout), turn == rules::Color::White ? "White" : "Black");
  auto launched = launch_process(runtime, path, timeout);
  if (!launched) co_return std::unexpected(launched.error());
  co_return co_await bring_up(runtime, std::move(*launched), std::move(path), std::move(position),
                              std::move(option_values));
}

// Runs only the "usi" step, since name, author and options are complete at "usiok". No option,
// "isready" or position is sent.
async::Task<std::expected<EngineProfile, UsiError>> get_profile(async::Runtime& runtime, std::filesystem::path path,
                                                                Duration timeout) {
  if (!path_exists(path)) co_return std::unexpected(UsiError(UsiError::PathNotFound{}));
  log::debug(kLogTarget, "get_profile: path={}, timeout={}", json::debug_text(path), json::debug_text(timeout));
  auto launched = launch_process(runtime, path, timeout);
  if (!launched) co_return std::unexpected(launched.error());
  const Duration budget = handshake_budget(timeout);
  UsiReceiver receiver{std::move(launched->lines), timeout, &runtime.clock()};
  // The deadline starts here, after the launch, and covers this single step.
  auto handshake = co_await send_usi(launched->sender, receiver, runtime.clock().after(budget), budget);
  // Returning drops `launched`, and with it the child handle.
  if (!handshake) co_return std::unexpected(handshake.error());
  { LineReceiver done = std::move(receiver.lines); }
  // Awaited rather than spawned as in the engine's destructor, so the process has been dealt with
  // by the time the profile is returned.
  co_await exit(runtime.clock(), std::move(launched->child), std::move(launched->sender), timeout);
  EngineProfile profile{std::move(*handshake->name), std::move(handshake->author), std::move(handshake->options)};
  log::info(kLogTarget, "get_profile: name={}, author={}, options={}", profile.name, json::debug_text(profile.author),
            profile.options.size());
  co_return profile;
}

// Takes the engine by value and hands it back on success. A failed send returns only the error, so
// the caller no longer has an engine after it.
async::Task<std::expected<UsiEngine, UsiError>> set_option(UsiEngine engine, OptionKey key, OptionValue value) {
  // During a search the sender belongs to the search task, so calling this on a searching engine
  // is a programming error rather than a UsiError.
  async::assert_that(!engine.is_searching(), "!self.is_searching()");
  const std::string text = value.to_usi_string();
  const std::string id = engine.id.log_form();
  if (const auto warning = engine.options.validate(key, value)) {
    log::warn(kLogTarget, "set_option: ignored (id={}) key='{}' value={} reason={}", id, key.value,
              option_value_log_text(value), option_warning_name(*warning));
    // An unsuitable value is not a failure: the engine comes back unchanged, with nothing sent and
    // `option_values` as before.
    co_return std::move(engine);
  }
  log::debug(kLogTarget, "set_option: applying (id={}) key='{}' value={}", id, key.value,
             option_value_log_text(value));
  async::assert_that(engine.sender.has_value(), "self.sender.is_some()");
  if (auto sent =
          co_await send_command(*engine.sender, usi_protocol::UsiCommand::set_option(key.value, text));
      !sent) {
    co_return std::unexpected(sent.error());  // `engine` is dropped here, which schedules its exit
  }
  // Stored only once the command has gone out, which keeps `option_values` equal to what was sent;
  // a repeated key replaces its earlier value.
  engine.option_values.insert_or_assign(key, value);
  log::debug(kLogTarget, "set_option: applied (id={}) key='{}' value={}", id, key.value,
             option_value_log_text(value));
  co_return std::move(engine);
}

}  // namespace tavum::shogi::usi
