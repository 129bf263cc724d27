/*
 * Drives one search on a running USI engine, from "go" to its best move or mate answer. search
 * moves the engine's sender and receiver into a spawned run_search task, and stop_search joins
 * that task and puts both streams back. In between, requests travel to the task over a bounded
 * command channel, while reports and the finished signal travel the other way. A single SearchInfo
 * gathers the engine's info lines, is published at every tick and ends up in the result. search
 * and set_position need an idle engine, stop_search and send_ponderhit a searching one.
 */
#include "src/engine_client/search.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/handshake.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {
namespace {

using usi_protocol::UsiCommand;
using usi_protocol::UsiResponse;

// GoParams times of a clock.
void set_clock(usi_protocol::GoParams& params, const TimeLimit<SearchClock>& limit) {
  // Without a limit the time fields stay as GoParams made them; what that means for the search is
  // for go_params to say.
  if (!limit.limit()) return;
  if (const auto* byoyomi = std::get_if<Byoyomi>(&*limit.limit())) {
    params.btime = byoyomi->black_time;
    params.wtime = byoyomi->white_time;
    params.byoyomi = byoyomi->byoyomi;
  } else {
    const auto& fischer = std::get<FischerClock>(*limit.limit());
    params.btime = fischer.black_time;
    params.wtime = fischer.white_time;
    params.binc = fischer.black_inc;
    params.winc = fischer.white_inc;
  }
}

std::string clock_debug_text(const TimeLimit<SearchClock>& limit) {
  if (!limit.limit()) return "Infinite";
  if (const auto* byoyomi = std::get_if<Byoyomi>(&*limit.limit())) {
    return fmt::format("Finite(Byoyomi {{ black_time: {}, white_time: {}, byoyomi: {} }})",
                       json::debug_text(byoyomi->black_time), json::debug_text(byoyomi->white_time),
                       json::debug_text(byoyomi->byoyomi));
  }
  const auto& fischer = std::get<FischerClock>(*limit.limit());
  return fmt::format("Finite(FischerClock {{ black_time: {}, white_time: {}, black_inc: {}, white_inc: {} }})",
                     json::debug_text(fischer.black_time), json::debug_text(fischer.white_time),
                     json::debug_text(fischer.black_inc), json::debug_text(fischer.white_inc));
}

void publish_copy(async::Publisher<SearchInfo>& reports, const SearchInfo& report) {
  // Nobody watching is no reason to stop searching; the copy is simply dropped.
  reports.publish(report);
  log::trace(kLogTarget, "search_impl: tick depth={} seldepth={} time={} nodes={} nps={}",
             json::debug_text(report.depth), json::debug_text(report.seldepth), json::debug_text(report.time),
             json::debug_text(report.nodes), json::debug_text(report.nps));
}

// The end of a search that the owner learns of through the finished signal.
SearchOutput end_with(SearchTaskParts& parts, SearchOutput output) {
  // By now the output is complete: callers move the streams and the result into it while building
  // the argument, and only parts.finished is still needed here.
  parts.finished.send();
  log::debug(kLogTarget, "search_impl: finished");
  return output;
}

// Wraps an error as a search output and sends no signal itself; the ends that are announced pass
// it on to end_with.
SearchOutput failed(UsiError error) { return std::unexpected(std::move(error)); }

}  // namespace

// A normal search without a limit becomes "infinite", while a ponder search without one only sets
// the ponder flag and no times. For example, Normal with Byoyomi{0s, 0s, 1s} gives infinite =
// false, btime and wtime 0 and byoyomi 1 s.
usi_protocol::GoParams go_params(const SearchMode& mode) {
  usi_protocol::GoParams params;
  if (const auto* normal = std::get_if<SearchMode::Normal>(&mode.variant())) {
    params.infinite = !normal->limit.limit().has_value();
    set_clock(params, normal->limit);
  } else if (const auto* ponder = std::get_if<SearchMode::Ponder>(&mode.variant())) {
    params.ponder = true;
    set_clock(params, ponder->limit);
  } else {
    const auto& mate = std::get<SearchMode::Mate>(mode.variant());
    // A mate search has a single time budget instead of a clock, so set_clock is not used; no
    // limit must be passed on explicitly as infinite.
    params.mate =
        mate.limit.limit()
            ? usi_protocol::MateLimit::timeout(std::chrono::milliseconds(mate.limit.limit()->millis))
            : usi_protocol::MateLimit::infinite();
  }
  return params;
}

std::string debug_text(const SearchMode& mode) {
  if (const auto* normal = std::get_if<SearchMode::Normal>(&mode.variant())) {
    return "Normal(" + clock_debug_text(normal->limit) + ")";
  }
  if (const auto* ponder = std::get_if<SearchMode::Ponder>(&mode.variant())) {
    return "Ponder(" + clock_debug_text(ponder->limit) + ")";
  }
  const auto& mate = std::get<SearchMode::Mate>(mode.variant());
  if (!mate.limit.limit()) return "Mate(Infinite)";
  return "Mate(Finite(" + json::debug_text(*mate.limit.limit()) + "))";
}

// The parts are taken by value so that the task's own frame holds the engine's streams after
// search has returned. On failure they are not handed back but go with the frame.
async::Task<SearchOutput> run_search(SearchTaskParts parts) {
  // This refers to the clock object itself, not to the receiver's pointer, so moving the receiver
  // out at the end does not affect it. The pointer must not be null.
  const async::Clock& clock = *parts.receiver.clock;
  SearchInfo report;
  report.timestamp = usi_protocol::UnixTime::now();
  async::Interval ticks(clock, parts.interval);
  std::optional<async::TimePoint> stop_deadline;
  // stop_search drops its sender right after Stop, so the command channel usually closes while the
  // engine still owes its answer. The flag then takes the closed channel out of the select, where
  // it would be ready on every pass, and the loop goes on waiting for the answer.
  bool commands_open = true;

  log::debug(kLogTarget, "search_impl: -> go {}", debug_text(parts.mode));
  if (auto sent = co_await send_command(parts.sender, UsiCommand::go(go_params(parts.mode))); !sent) {
    co_return failed(sent.error());
  }
  for (;;) {
    // A line wait that a command or a tick cut short starts afresh in the next pass, so a silent engine
    // fails the search only when nothing else happens for the whole time-out. Once "stop" is sent the
    // wait ends at the stop's deadline instead.
    const async::Deadline line_deadline = stop_deadline ? async::Deadline::at(clock, *stop_deadline)
                                                        : clock.after(parts.receiver.timeout);
    // The order of the arguments fixes the indices tested below: 0 command, 1 tick, 2 line, 3
    // deadline. With a 100 ms interval and a 60 s time-out, each tick moves the line deadline on
    // before it is reached; after a stop the deadline is fixed and ticks no longer move it.
    auto event = co_await async::select(async::only_if(commands_open, async::when_received(parts.commands)),
                                        async::when_ticked(ticks), async::when_received(parts.receiver.lines),
                                        async::when_reached(line_deadline));
    if (event.index() == 0) {
      const std::optional<SearchCommand> command = std::get<0>(event);
      if (!command) {
        commands_open = false;
      } else if (*command == SearchCommand::Stop) {
        // A repeated Stop is sent to the engine again but does not extend the first deadline. That
        // deadline is the shorter of the line time-out and the two-second grace: a 60 s time-out
        // gives 2 s, a 1 s time-out gives 1 s.
        log::debug(kLogTarget, "search_impl: stop requested");
        if (auto sent = co_await send_command(parts.sender, UsiCommand::stop()); !sent) co_return failed(sent.error());
        // An engine that ignores "stop" fails the search after the grace, which kills it.
        if (!stop_deadline) stop_deadline = clock.now() + std::min(parts.receiver.timeout, kEngineGrace);
      } else {
        // The search carries on in the same loop with the report gathered while pondering; only
        // the engine is told of the change.
        log::debug(kLogTarget, "search_impl: ponderhit");
        if (auto sent = co_await send_command(parts.sender, UsiCommand::ponder_hit()); !sent) {
          co_return failed(sent.error());
        }
      }
      continue;
    }
    if (event.index() == 1) {
      // The stop's deadline is checked on ticks as well, so giving up does not depend on the
      // select picking the deadline when several events are ready together.
      if (stop_deadline && clock.now() >= *stop_deadline) {
        log::warn(kLogTarget, "search_impl: engine did not answer stop; giving up");
        co_return end_with(parts, failed(UsiError(UsiError::Timeout{})));
      }
      publish_copy(parts.reports, report);
      continue;
    }
    if (event.index() == 3) {
      if (stop_deadline) {
        log::warn(kLogTarget, "search_impl: engine did not answer stop; giving up");
        co_return end_with(parts, failed(UsiError(UsiError::Timeout{})));
      }
      log::warn(kLogTarget, "search_impl: timeout");
      co_return end_with(parts, failed(UsiError(UsiError::Timeout{})));
    }
    const std::optional<std::string>& line = std::get<2>(event);
    // No line means that the output channel has closed, so no answer can come any more, whether or
    // not a stop was requested.
    if (!line) {
      log::warn(kLogTarget, "search_impl: process exited");
      co_return end_with(parts, failed(UsiError(UsiError::ProcessExited{})));
    }
    const RecvOutcome outcome = outcome_of_line(*line);
    if (const auto* unparsable = outcome.get_if<RecvOutcome::Unparsable>()) {
      // admit decides only whether the line gets a warning; the line is skipped either way and the
      // search goes on.
      if (parts.receiver.warnings.admit(clock.now(), kLogTarget)) {
        log::warn(kLogTarget, "search_impl: ignoring unparsable line: {}", unparsable->line);
      }
      continue;
    }
    const auto* received = outcome.get_if<RecvOutcome::Response>();
    if (!received) continue;  // an empty line
    const UsiResponse& response = received->response;
    if (const auto* info = response.get_if<UsiResponse::Info>()) {
      if (info->items.empty()) continue;
      // Items are merged into the one report that ticks publish, so nothing is published here and
      // several info lines between two ticks show up as one report. A merge that fails ends the
      // search.
      if (auto merged = handle_info(report, info->items); !merged) co_return failed(merged.error());
      log::trace(kLogTarget, "search_impl: info updated depth={} seldepth={} currmove={}",
                 json::debug_text(report.depth), json::debug_text(report.seldepth),
                 json::debug_text(report.currmove));
    } else if (const auto* bestmove = response.get_if<UsiResponse::BestMove>()) {
      auto kind = bestmove_kind(bestmove->reply);
      if (!kind) co_return failed(kind.error());
      log::info(kLogTarget, "search_impl: bestmove -> {}", json::debug_text(*kind));
      // The report can be moved out because the loop ends here. A result carries either a best
      // move or a mate answer, the other staying empty, and the time at which the deciding line
      // was received rather than the time now.
      SearchResult result{std::move(report), std::move(*kind), std::nullopt, received->received.millis};
      co_return end_with(parts, FinishedSearch{std::move(parts.receiver), std::move(parts.sender), std::move(result)});
    } else if (const auto* checkmate = response.get_if<UsiResponse::Checkmate>()) {
      auto mate = checkmate_result(checkmate->reply);
      if (!mate) co_return failed(mate.error());
      log::info(kLogTarget, "search_impl: checkmate -> {}", json::debug_text(*mate));
      SearchResult result{std::move(report), std::nullopt, std::move(*mate), received->received.millis};
      co_return end_with(parts, FinishedSearch{std::move(parts.receiver), std::move(parts.sender), std::move(result)});
    } else {
      log::warn(kLogTarget, "search_impl: ignoring unexpected command: {}", json::debug_text(response));
    }
  }
}

void search(UsiEngine& engine, SearchMode mode, async::SignalSender finished, async::Publisher<SearchInfo> reports,
            Duration interval) {
  // Both this check and the one on the interval come before any stream is moved.
  async::assert_that(!engine.is_searching(), "!self.is_searching()");
  // A zero period would tick without end and starve the engine's lines; checked before the engine
  // lends anything, so it stays idle and whole.
  if (interval <= Duration::zero()) async::panic("the report interval must be longer than zero");
  log::info(kLogTarget, "search: start (id={}) mode={} interval={}", engine.id.log_form(), debug_text(mode),
            json::debug_text(interval));
  async::assert_that(engine.sender.has_value() && engine.receiver.has_value(), "an idle engine holds its streams");
  CommandSender sender = std::move(*engine.sender);
  // A moved-from optional still counts as holding a value, so the reset is what makes has_value()
  // false while the task has the stream. The same goes for the receiver below, and for the task
  // handle in stop_search.
  engine.sender.reset();
  UsiReceiver receiver = std::move(*engine.receiver);
  engine.receiver.reset();
  auto [commands_tx, commands_rx] = async::bounded_channel<SearchCommand>(kSearchCommandCapacity);
  // Only the streams go to the task; the child handle stays with the engine, so the owner must
  // keep the engine for as long as the search is to run.
  engine.search_task = engine.runtime().spawn(run_search(SearchTaskParts{std::move(mode), interval,
                                                                         std::move(receiver), std::move(sender),
                                                                         std::move(commands_rx), std::move(finished),
                                                                         std::move(reports)}));
  engine.search_commands = std::move(commands_tx);
}

// The engine is taken by value and returned only on success. The wait is bounded once the task has
// taken the Stop, since run_search then gives up at the stop's deadline.
async::Task<std::expected<StoppedSearch, UsiError>> stop_search(UsiEngine engine) {
  async::assert_that(engine.is_searching(), "self.is_searching()");
  log::info(kLogTarget, "stop_search: id={}", engine.id.log_form());
  if (engine.search_commands) {
    // A search that ended already has let go of its end of the channel; the Stop then goes nowhere.
    static_cast<void>(co_await engine.search_commands->send(SearchCommand::Stop));
    engine.search_commands.reset();
  }
  async::JoinHandle<SearchOutput> task = std::move(*engine.search_task);
  engine.search_task.reset();
  // If the search ended on its own earlier, the join yields the output it left, so both cases
  // share this path.
  auto joined = co_await task.join();
  if (!joined) async::panic("the search task did not run to its end");
  SearchOutput output = std::move(*joined);
  // On a failure the engine goes with this frame; holding no sender, it is killed at once.
  if (!output) co_return std::unexpected(std::move(output.error()));
  // With both streams back in place the engine meets the assertions of search and set_position
  // again.
  engine.receiver = std::move(output->receiver);
  engine.sender = std::move(output->sender);
  co_return StoppedSearch{std::move(engine), std::move(output->result)};
}

async::Task<void> send_ponderhit(const UsiEngine& engine) {
  async::assert_that(engine.is_searching(), "self.is_searching()");
  log::info(kLogTarget, "send_ponderhit: id={}", engine.id.log_form());
  if (engine.search_commands) {
    // Sending through a copy leaves the const engine untouched, and a wait for room in the channel
    // does not read the engine again. Nothing here checks that the search is a ponder search; that
    // is up to the caller.
    async::Sender<SearchCommand> commands = *engine.search_commands;
    static_cast<void>(co_await commands.send(SearchCommand::PonderHit));
  }
}

async::Task<std::expected<UsiEngine, UsiError>> set_position(UsiEngine engine, EnginePosition position) {
  async::assert_that(!engine.is_searching(), "!self.is_searching()");
  log::debug(kLogTarget, "set_position: id={}, from='{}' to='{}'", engine.id.log_form(), engine.position.sfen,
             position.sfen);
  async::assert_that(engine.sender.has_value(), "an idle engine holds its sender");
  // Success means that the command was queued, not that the engine has read it; no reply is
  // awaited. The new position is recorded only afterwards, so engine.position does not run ahead
  // of what was sent.
  if (auto sent = co_await send_command(*engine.sender, UsiCommand::position(position.sfen)); !sent) {
    co_return std::unexpected(sent.error());
  }
  engine.set_position(position);
  co_return std::move(engine);
}

}  // namespace tavum::shogi::usi

