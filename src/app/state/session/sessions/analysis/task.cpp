/*
 * One coroutine drives one engine through the range. AnalysisRun::run picks the nodes, starts the
 * engine and calls analyse for each node in turn; analyse sets the position, follows the reports
 * until the think time, a cancel or the engine's own end, and then stores the final report. Every
 * change to the shared state goes through update, which locks, applies one step and signals
 * afterwards. The engine is moved into each call that takes it and put back from the result, so
 * engine_ is empty after a failure and the run must end there.
 */
#include "src/app/state/session/sessions/analysis/task.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "src/app/state/session/sessions/analysis/range.hpp"
#include "src/app/state/session/sessions/engine_launch.hpp"
#include "src/app/state/session/sessions/engine_reports.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/display.hpp"
#include "src/engine_client/search.hpp"
#include "tavum_async/latest.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::analysis {

namespace {

namespace usi = tavum::shogi::usi;
using namespace std::chrono_literals;

constexpr std::string_view kTaskLogTarget = "tavum_lib::app::state::session::sessions::analysis::task";
constexpr std::string_view kNoNodesMessage = "解析する手がありません（範囲の指定を確認してください）";
// The longest single wait in the search loop. With a think time of 500 ms and no other event the
// waits are 200, 200 and 100 ms.
constexpr async::Duration kWaitSlice = 200ms;
constexpr async::Duration kReportPeriod = 100ms;

// The state of one run. It refers to the inputs instead of owning them, so it must be destroyed
// before they are.
class AnalysisRun {
 public:
  explicit AnalysisRun(AnalysisTaskInputs& inputs) : inputs_(inputs), runtime_(*inputs.runtime) {}

  async::Task<void> run() {
    log::info(kTaskLogTarget, "Analysis task started");
    const std::vector<NodeId> range =
        analysis_range(inputs_.kifu, inputs_.rows, inputs_.settings.start_ply, inputs_.settings.end_ply);
    // The range and the registration are both checked before the launch, so these two errors leave
    // no engine process behind.
    if (range.empty()) {
      log::info(kTaskLogTarget, "No nodes to analyze");
      update([](AnalysisSharedState& state) { state.set_error(std::string(kNoNodesMessage)); });
      co_return;
    }
    if (!inputs_.engine) {
      log::error(kTaskLogTarget, "Failed to start engine: the path {} is not a registered engine",
                 inputs_.settings.engine_path.string());
      update([](AnalysisSharedState& state) { state.set_error(std::string(kUnregisteredEngineMessage)); });
      co_return;
    }
    // The engine is told each node's position before it searches; until then it stands at the start.
    usi_protocol::EnginePosition start_position = *inputs_.kifu.usi_position_at(inputs_.kifu.root_id());
    usi::OptionValues values = with_multi_pv(inputs_.settings.engine_options, inputs_.settings.multi_pv);
    auto started = co_await start_unless_cancelled(runtime_, inputs_.engine->path, std::move(start_position),
                                                   std::move(values), inputs_.cancel);
    // The result has two layers: an empty outer one means the cancel came first, which ends as
    // Completed with a count of 0, while an inner failure ends as Error.
    if (!started) {
      log::info(kTaskLogTarget, "Analysis cancelled while starting the engine");
      update([](AnalysisSharedState& state) { state.finish(0); });
      co_return;
    }
    if (!*started) {
      log::error(kTaskLogTarget, "Failed to start engine: {}", tavum::json::debug_text(started->error()));
      update([&](AnalysisSharedState& state) { state.set_error(started->error().display_text()); });
      co_return;
    }
    engine_.emplace(std::move(**started));

    for (std::size_t index = 0; index < range.size(); ++index) {
      // Nodes that are mated or have no engine position finish without waiting on the cancel
      // signal, so it is also looked at between nodes.
      if (signal_arrived(inputs_.cancel)) {
        log::info(kTaskLogTarget, "Analysis cancelled");
        end_with_finish();
        co_return;
      }
      const bool analysed = co_await analyse(range, index);
      // analyse has already written the Error phase, and a finish here would replace it with
      // Completed.
      if (!analysed) co_return;
      if (cancelled_) {
        end_with_finish();
        co_return;
      }
    }
    // This count covers the whole range, including a node passed over for want of an engine
    // position, which analysed_ leaves out.
    update([&](AnalysisSharedState& state) { state.finish(static_cast<std::uint32_t>(range.size())); });
    log::info(kTaskLogTarget, "Analysis task completed: analyzed {} nodes", analysed_);
    engine_.reset();
  }

 private:
  // One node; false when the run has ended in Error.
  async::Task<bool> analyse(const std::vector<NodeId>& range, std::size_t index) {
    // The reference stays valid across the waits because the range lives in run's frame, which
    // awaits this call.
    const NodeId& node = range[index];
    update([&](AnalysisSharedState& state) { state.start_node(range.size(), index, node); });

    const std::optional<tavum::shogi::Position> position = position_of(inputs_.kifu, node);
    if (position && !position->has_legal_move()) {
      // Mated: the engine is not asked.
      usi_protocol::SearchInfo mated = empty_report();
      // The side named is the one that is not to move: with Black to move and no legal move, it is
      // White.
      mated.terminal =
          usi_protocol::TerminalResult{usi_protocol::TerminalKind::Mate, ::shogi::flip(position->turn()), 0};
      update([&](AnalysisSharedState& state) { state.record_result(node, std::move(mated)); });
      ++analysed_;
      co_return true;
    }
    auto usi_position = inputs_.kifu.usi_position_at(node);
    if (!usi_position) {
      log::warn(kTaskLogTarget, "Failed to get SFEN for node {}", node);
      // True lets the run go on to the next node; nothing is stored and the node is not added to
      // analysed_.
      co_return true;
    }
    auto positioned = co_await usi::set_position(std::move(*engine_), std::move(*usi_position));
    // The old value has been moved from. Clearing it keeps engine_ empty unless the call hands an
    // engine back.
    engine_.reset();
    if (!positioned) {
      log::error(kTaskLogTarget, "Failed to set position: {}", tavum::json::debug_text(positioned.error()));
      update([&](AnalysisSharedState& state) { state.set_error(positioned.error().display_text()); });
      co_return false;
    }
    engine_.emplace(std::move(*positioned));

    // Both channels are made anew for each node, so a late report or end signal of an earlier
    // search cannot be taken for this one's.
    auto [finished_tx, finished_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<usi_protocol::SearchInfo>();
    reports_tx.publish(empty_report());
    // The engine is given no time limit of its own; the loop below measures the think time and the
    // stop after it ends the search.
    usi::search(*engine_, usi::SearchMode::normal(usi::TimeLimit<usi::SearchClock>::infinite()),
                std::move(finished_tx), std::move(reports_tx), kReportPeriod);
    update([](AnalysisSharedState& state) {
      // This wall clock time goes into the progress, while the loop measures with the runtime's
      // clock. It is set only now, so the time spent on setting the position is not counted.
      state.progress.current_started_at = usi_protocol::UnixTime::now();
    });
    const async::TimePoint search_start = runtime_.clock().now();
    const async::Duration think_time = std::chrono::milliseconds(inputs_.settings.think_time_ms);

    // A first report equal to the previous node's last one would otherwise be dropped, although
    // start_node has just cleared the one on show.
    last_report_.reset();
    for (;;) {
      const async::Duration elapsed = runtime_.clock().now() - search_start;
      // A think time of 0 leaves before the first wait, so the search is stopped at once and only
      // the final result counts.
      if (elapsed >= think_time) break;
      const async::Deadline slice = runtime_.clock().after(std::min(think_time - elapsed, kWaitSlice));
      auto event =
          co_await async::select(async::when_received(inputs_.cancel), async::when_received(finished_rx),
                                 async::when_reached(slice), async::when_published(reports_rx));
      // The cancel signal comes first and the engine's own end second, whatever won the draw.
      if (event.index() == 0 || signal_arrived(inputs_.cancel)) {
        log::info(kTaskLogTarget, "Analysis cancelled during search");
        // The loop is left by break, not by return, so the search is still stopped and its partial
        // result stored before run sees the flag.
        cancelled_ = true;
        break;
      }
      if (event.index() == 1 || signal_arrived(finished_rx)) {
        log::debug(kTaskLogTarget, "Engine finished search early");
        break;
      }
      if (event.index() == 3) {
        auto& published = std::get<3>(event);
        if (!published) break;
        follow(node, std::move(*published));
      } else {
        // The slice ran out without a new report; follow ignores the latest one if it is already
        // shown.
        follow(node, reports_rx.latest().value_or(empty_report()));
      }
    }

    auto stopped = co_await usi::stop_search(std::move(*engine_));
    engine_.reset();
    if (!stopped) {
      log::error(kTaskLogTarget, "Failed to stop search: {}", tavum::json::debug_text(stopped.error()));
      update([&](AnalysisSharedState& state) { state.set_error(stopped.error().display_text()); });
      co_return false;
    }
    engine_.emplace(std::move(stopped->engine));
    usi_protocol::SearchInfo final_report = std::move(stopped->result.info);
    // Only here is the best move known, so the final report may reach a conclusion that the
    // running ones could not.
    conclude(final_report, node, stopped->result.bestmove);
    if (is_empty_report(final_report)) {
      log::info(kTaskLogTarget, "Analysis: skipping empty result for {}", node);
      // Nothing is stored, so an analysis already on the node stays. The signal is sent by hand
      // because no update runs.
      notify(inputs_.notifier, SessionUpdate::Session);
    } else {
      update([&](AnalysisSharedState& state) { state.record_result(node, std::move(final_report)); });
    }
    ++analysed_;
    co_return true;
  }

  // Shows a running report unless it equals the last one shown.
  void follow(const NodeId& node, usi_protocol::SearchInfo report) {
    conclude(report, node, std::nullopt);
    // Both sides of the comparison have been through conclude. A raw White score of 120 would
    // never match the -120 kept from the last report.
    if (last_report_ && *last_report_ == report) return;
    std::vector<usi_protocol::DisplayPv> display_pvs = display_pvs_at(report, node);
    last_report_ = report;
    update([&](AnalysisSharedState& state) {
      state.set_current_info(std::move(report), std::move(display_pvs));
    });
  }

  // The report's conclusion from the engine's own signs, then its scores from Black's view, whenever
  // the node's position is known.
  void conclude(usi_protocol::SearchInfo& report, const NodeId& node,
                const std::optional<usi::BestMoveKind>& best_move) const {
    const auto position = position_of(inputs_.kifu, node);
    // Without a position the side to move is unknown, so the report keeps the engine's own view.
    if (!position) return;
    usi::resolve_terminal(report, position->turn(), best_move);
    usi::normalize_to_black_view(report, position->turn());
  }

  std::vector<usi_protocol::DisplayPv> display_pvs_at(const usi_protocol::SearchInfo& report,
                                                      const NodeId& node) const {
    const auto position = position_of(inputs_.kifu, node);
    if (position) {
      return usi::display_pvs_for_info(report, *position, arrival_square(inputs_.kifu, node)).pvs;
    }
    // Moves cannot be laid out without a position, so at most one line comes back, carrying the
    // conclusion and the score; without a conclusion the list is empty.
    std::vector<usi_protocol::DisplayPv> conclusion_only;
    if (report.terminal) {
      usi_protocol::DisplayPv conclusion;
      conclusion.score = report.score;
      conclusion.terminal = report.terminal;
      conclusion_only.push_back(std::move(conclusion));
    }
    return conclusion_only;
  }

  // Counts the nodes worked through, not the range: a cancel during the third of ten searches ends
  // as 3 of 3, since the interrupted node is counted too.
  void end_with_finish() {
    update([&](AnalysisSharedState& state) { state.finish(static_cast<std::uint32_t>(analysed_)); });
    engine_.reset();
  }

  // One step on the shared state under its lock, then the Session signal.
  template <class Step>
  void update(Step&& step) {
    {
      std::unique_lock lock(inputs_.shared->mutex);
      std::forward<Step>(step)(inputs_.shared->state);
    }
    // Sent after the lock is released, so a listener that reads the session at once does not wait
    // on a mutex this thread still holds.
    notify(inputs_.notifier, SessionUpdate::Session);
  }

  AnalysisTaskInputs& inputs_;
  async::Runtime& runtime_;
  // Empty before the launch, while a call has the engine, and after a failed call.
  std::optional<usi::UsiEngine> engine_;
  std::optional<usi_protocol::SearchInfo> last_report_;
  std::uint64_t analysed_ = 0;
  bool cancelled_ = false;
};

}  // namespace

// The inputs live in this coroutine's frame, and the inner scope ends the run, with its engine and
// its reference to them, before the share is given up.
async::Task<void> run_analysis_task(AnalysisTaskInputs inputs) {
  {
    AnalysisRun run(inputs);
    co_await run.run();
  }
  // The share goes before the task counts as ended, so the session that joins it holds the only one.
  inputs.shared.reset();
}

}  // namespace tavum::app::state::session::sessions::analysis
