/*
 * Runs the background review: it starts the registered engine, searches the current node and
 * stores what the engine reports on that node. A loop wakes on cancel, on the end of the search or
 * on a short tick. On each tick it compares the shared current node, time limit and MultiPV with
 * what the running search was started for, and stops, restarts or pauses the search where they
 * differ. Workspace and phase are reached through ReviewContext, while the engine belongs to the
 * run alone. Once the loop has begun, each way out of it leads through finish().
 */
#include "src/app/state/session/sessions/kifu_edit/task.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <variant>

#include "src/app/state/session/sessions/engine_launch.hpp"
#include "src/app/state/session/sessions/engine_reports.hpp"
#include "src/app/state/session/sessions/kifu_edit/context.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/handshake.hpp"
#include "src/engine_client/search.hpp"
#include "tavum_async/latest.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {

namespace {

namespace usi = tavum::shogi::usi;
using namespace std::chrono_literals;
using sessions::empty_report;

constexpr std::string_view kTaskLogTarget = "tavum_lib::app::state::session::sessions::kifu_edit";
// Serves twice: as the loop's wake-up period, so navigation or new settings are noticed at the
// next tick, and as the interval handed to usi::search.
constexpr async::Duration kTick = 100ms;

// One running search of the review.
struct ThinkingHandle {
  // Keeps the latest report only; a pass that comes late skips the ones in between.
  async::Subscriber<usi_protocol::SearchInfo> info;
  async::SignalReceiver done;
  // Start time for display, taken from the first report's timestamp. Elapsed time is measured from
  // `started`, on the runtime's clock.
  usi_protocol::UnixTime started_at;
  async::TimePoint started;
};

std::string debug_of(const usi::UsiError& error) {
  return tavum::json::debug_text(error);
}

// What a change of position gave: a new search, nothing started, or the text of an engine failure.
using PositionChange = std::variant<ThinkingHandle, std::monostate, std::string>;

// State machine of one review, either thinking or paused on a terminal node. While paused_ is
// false at the start of a pass, thinking_ must be set, because pass() waits on its done signal.
// The usi calls that take the engine by value give it back only on success, so engine_ is reset
// after each such move: a moved-from optional would still test as full.
class ReviewRun {
 public:
  // Keeps a reference to `inputs`, which must outlive the run. Without a registered engine the
  // context gets the profile name from the settings, so the error can still be shown under a name.
  explicit ReviewRun(ReviewTaskInputs& inputs)
      : runtime_(*inputs.runtime),
        inputs_(inputs),
        context_(inputs.shared, inputs.notifier,
                 inputs.engine ? inputs.engine->name : inputs.settings.engine_profile),
        last_multi_pv_(inputs.settings.multi_pv) {}

  async::Task<void> run() {
    log::info(kTaskLogTarget, "Review task started");
    // Target and position are read before the engine starts. If the user navigates during the
    // start, the first tick finds current and target different and moves the search.
    target_ = context_.current_node_id();
    usi_protocol::EnginePosition start_position = context_.current_usi_position();
    if (!inputs_.engine) {
      log::error(kTaskLogTarget, "Failed to start review engine: the path {} is not a registered engine",
                 inputs_.settings.engine_path.string());
      context_.set_error(std::string(kUnregisteredEngineMessage));
      co_return;
    }
    // MultiPV goes in with the start options, so last_multi_pv_ matches the engine from the
    // outset.
    usi::OptionValues values = with_multi_pv(inputs_.settings.engine_options, inputs_.settings.multi_pv);
    // Two layers come back: an empty optional means the start was cancelled, and inside it an
    // expected holds the engine or the start error.
    auto started = co_await start_unless_cancelled(runtime_, inputs_.engine->path, std::move(start_position),
                                                   std::move(values), inputs_.cancel);
    if (!started) {
      log::info(kTaskLogTarget, "Review task cancelled while starting the engine");
      context_.set_stopped();
      co_return;
    }
    if (!*started) {
      log::error(kTaskLogTarget, "Failed to start review engine: {}", debug_of(started->error()));
      context_.set_error(started->error().display_text());
      co_return;
    }
    engine_.emplace(std::move(**started));

    // A terminal node has nothing to search; the engine stays idle and ready for when the user
    // moves away.
    paused_ = context_.is_terminal_node(target_);
    if (paused_) {
      log::info(kTaskLogTarget, "Initial node is GameEnd, starting in paused mode");
      context_.set_terminal_phase(target_);
    } else {
      thinking_.emplace(start_thinking(*engine_));
      context_.set_thinking(std::nullopt, {}, 0, thinking_->started_at);
    }

    for (bool going_on = true; going_on;)
      going_on = co_await pass();
    co_await finish();
  }

 private:
  // One pass of the loop; false when the review goes to its finish.
  async::Task<bool> pass() {
    // Counted anew from the start of each pass, so a slow engine stop in one pass does not cause a
    // burst of ticks afterwards.
    const async::Deadline tick = runtime_.clock().after(kTick);
    if (paused_) {
      // The event index follows the argument order. No search runs while paused, so there is no
      // done signal to wait for.
      auto event = co_await async::select(async::when_received(inputs_.cancel), async::when_reached(tick));
      if (event.index() == 0) {
        log::info(kTaskLogTarget, "Review cancelled (paused)");
        co_return false;
      }
      co_return co_await paused_tick();
    }
    auto event = co_await async::select(async::when_received(inputs_.cancel),
                                        async::when_received(thinking_->done), async::when_reached(tick));
    if (event.index() == 0) {
      log::info(kTaskLogTarget, "Review cancelled");
      co_return false;
    }
    // The search was started without a time limit, so this is the case where it ends by itself.
    // The last report is published before finish() because it may have arrived after the latest
    // tick.
    if (event.index() == 1) {
      log::info(kTaskLogTarget, "Review finished (bestmove received)");
      usi_protocol::SearchInfo report = latest_report();
      context_.prepare_info(report, target_, std::nullopt);
      publish(std::move(report));
      co_return false;
    }
    co_return co_await thinking_tick();
  }

  async::Task<bool> paused_tick() {
    const NodeId current = context_.current_node_id();
    // Still on the node the pause belongs to, so nothing is due until the user navigates.
    if (current == target_) co_return true;
    if (context_.is_terminal_node(current)) {
      target_ = current;
      context_.set_target_node(current);
      context_.set_terminal_phase(current);
      co_return true;
    }
    log::info(kTaskLogTarget, "Resuming review: navigated to non-GameEnd node");
    // `from` is a reference to target_, which is why target_ is assigned only after the call. If
    // the call starts nothing, target_ keeps its old value and the run stays paused, so the next
    // tick tries again.
    PositionChange change = co_await handle_position_change(target_, current);
    if (auto* handle = std::get_if<ThinkingHandle>(&change)) {
      thinking_.emplace(std::move(*handle));
      target_ = current;
      paused_ = false;
      last_info_.reset();
      co_return true;
    }
    if (auto* failure = std::get_if<std::string>(&change)) {
      context_.set_error(std::move(*failure));
      co_return false;
    }
    co_return true;
  }

  // Handles at most one change per tick, in the order time limit, navigation, MultiPV, new report.
  // A navigation and a MultiPV change made together therefore take two ticks.
  async::Task<bool> thinking_tick() {
    const std::uint32_t elapsed = elapsed_ms();
    // The limit is asked for on each tick, so new settings apply to the running search. With a
    // limit of 1500 ms, 1499 goes on and 1500 ends the review. Time counts from the start of the
    // current search, so moving to another node starts it again.
    if (const auto limit = context_.think_time_limit();
        limit && std::chrono::milliseconds(elapsed) >= *limit) {
      log::info(kTaskLogTarget, "Review time limit reached: {}ms", elapsed);
      co_return false;
    }

    const NodeId current = context_.current_node_id();
    if (current != target_) {
      if (!context_.is_terminal_node(current)) {
        // Drops the old search's receivers first, so none of its late reports can be stored on the
        // new node.
        thinking_.reset();
        PositionChange change = co_await handle_position_change(target_, current);
        if (auto* handle = std::get_if<ThinkingHandle>(&change)) {
          thinking_.emplace(std::move(*handle));
          target_ = current;
          last_info_.reset();
        } else if (auto* failure = std::get_if<std::string>(&change)) {
          context_.set_error(std::move(*failure));
          co_return false;
        } else {
          // No new position was set, so the search resumes on the one the engine already has and
          // target_ stays with it.
          restart_thinking();
        }
        co_return true;
      }
      log::info(kTaskLogTarget, "Navigated to GameEnd node, pausing review");
      // Must come before thinking_.reset() and the change of target_: afterwards latest_report()
      // would be empty and the save would go to the wrong node.
      usi_protocol::SearchInfo report = latest_report();
      context_.prepare_info(report, target_, std::nullopt);
      context_.save_analysis(target_, report);
      thinking_.reset();
      if (engine_ && engine_->is_searching()) {
        const bool kept = co_await stop_keeping_engine(/*for_multi_pv=*/false);
        if (!kept) co_return false;
      }
      target_ = current;
      context_.set_target_node(current);
      paused_ = true;
      context_.set_terminal_phase(current);
      last_info_.reset();
      co_return true;
    }

    const std::uint32_t multi_pv = context_.current_multi_pv();
    // For a change from 3 to 5 the search is stopped, the option set to 5 and the same position
    // searched afresh. last_multi_pv_ becomes 5 only after the engine has accepted it.
    if (multi_pv != last_multi_pv_) {
      thinking_.reset();
      log::info(kTaskLogTarget, "MultiPV changed: {} -> {}", last_multi_pv_, multi_pv);
      if (engine_ && engine_->is_searching()) {
        const bool kept = co_await stop_keeping_engine(/*for_multi_pv=*/true);
        if (!kept) co_return false;
      }
      if (engine_) {
        usi::OptionKey key{"MultiPV"};
        usi::OptionValue value = multi_pv_option(multi_pv);
        auto changed = co_await usi::set_option(std::move(*engine_), std::move(key), std::move(value));
        engine_.reset();
        if (!changed) {
          log::error(kTaskLogTarget, "Failed to set MultiPV option: {}", debug_of(changed.error()));
          context_.set_error(changed.error().display_text());
          co_return false;
        }
        engine_.emplace(std::move(*changed));
        thinking_.emplace(start_thinking(*engine_));
        context_.set_thinking(std::nullopt, {}, 0, thinking_->started_at);
        last_multi_pv_ = multi_pv;
        last_info_.reset();
      } else {
        restart_thinking();
      }
      co_return true;
    }

    usi_protocol::SearchInfo report = latest_report();
    context_.prepare_info(report, target_, std::nullopt);
    // Both sides have been through prepare_info, so like is compared with like. An unchanged
    // report is not published again, and its elapsed time is not refreshed either.
    if (!last_info_ || *last_info_ != report) publish(std::move(report));
    co_return true;
  }

  // Shows the report with its variations and stores it on the target.
  void publish(usi_protocol::SearchInfo report) {
    // Moves that cannot be converted only cause a warning; the variations that were built are
    // still shown and the report is stored.
    auto display = context_.build_display_pvs(report, target_);
    if (display.conversion_failed)
      log::warn(kTaskLogTarget, "PV conversion error: some moves could not be converted");
    context_.set_thinking(report, std::move(display.pvs), elapsed_ms(),
                          thinking_ ? std::optional(thinking_->started_at) : std::nullopt);
    context_.save_analysis(target_, report);
    last_info_ = std::move(report);
  }

  // Stops the running search and keeps the engine, discarding the outcome; on failure the engine is
  // gone and the phase is Error.
  async::Task<bool> stop_keeping_engine(bool for_multi_pv) {
    auto stopped = co_await usi::stop_search(std::move(*engine_));
    engine_.reset();
    if (!stopped) {
      if (for_multi_pv) {
        log::error(kTaskLogTarget, "Failed to stop search for MultiPV change: {}", debug_of(stopped.error()));
      } else {
        log::error(kTaskLogTarget, "Failed to stop search: {}", debug_of(stopped.error()));
      }
      context_.set_error(stopped.error().display_text());
      co_return false;
    }
    engine_.emplace(std::move(stopped->engine));
    co_return true;
  }

  // Returns a handle when a new search runs, a text when the engine failed, and monostate when
  // nothing was started: same node, unknown node or no engine. The caller owns the follow-up,
  // including target_ and thinking_.
  async::Task<PositionChange> handle_position_change(const NodeId& from, const NodeId& to) {
    if (from == to) co_return std::monostate{};
    log::info(kTaskLogTarget, "Position changed: {} -> {}", from, to);
    if (engine_ && engine_->is_searching()) {
      auto stopped = co_await usi::stop_search(std::move(*engine_));
      engine_.reset();
      if (!stopped) {
        log::error(kTaskLogTarget, "Failed to stop search: {}", debug_of(stopped.error()));
        co_return stopped.error().display_text();
      }
      engine_.emplace(std::move(stopped->engine));
    }
    // Looked up after the wait for the stop, since the node can be removed from the record
    // meanwhile. In that case the engine is left idle, not lost.
    auto position = context_.usi_position_at(to);
    if (!position) {
      log::warn(kTaskLogTarget, "handle_position_change: node not found: {}", to);
      co_return std::monostate{};
    }
    if (!engine_) co_return std::monostate{};
    auto positioned = co_await usi::set_position(std::move(*engine_), std::move(*position));
    engine_.reset();
    if (!positioned) {
      log::error(kTaskLogTarget, "Failed to set position: {}", debug_of(positioned.error()));
      co_return positioned.error().display_text();
    }
    engine_.emplace(std::move(*positioned));
    ThinkingHandle handle = start_thinking(*engine_);
    // The shared target moves only once the new search is running, so a failure above leaves it on
    // the old node. The empty report then clears the old node's figures from the display.
    context_.set_target_node(to);
    context_.set_thinking(std::nullopt, {}, 0, handle.started_at);
    co_return std::move(handle);
  }

  void restart_thinking() {
    if (!engine_) {
      log::warn(kTaskLogTarget, "restart_thinking: engine is gone; pausing review");
      // Pausing keeps pass() from waiting on a search that does not exist.
      paused_ = true;
      return;
    }
    thinking_.emplace(start_thinking(*engine_));
    last_info_.reset();
  }

  // Needs an idle engine that already has its position. Each search gets channels of its own, so
  // reports of an earlier one cannot mix with it.
  ThinkingHandle start_thinking(usi::UsiEngine& engine) {
    auto [done_tx, done_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<usi_protocol::SearchInfo>();
    usi_protocol::SearchInfo first = empty_report();
    const usi_protocol::UnixTime started_at = first.timestamp;
    // Published before the search begins, so a reader finds an empty report with the right start
    // time even before the engine has said anything.
    reports_tx.publish(std::move(first));
    // Infinite on purpose: the user's time limit is enforced in thinking_tick(), where it can
    // change during the search.
    usi::search(engine, usi::SearchMode::normal(usi::TimeLimit<usi::SearchClock>::infinite()),
                std::move(done_tx), std::move(reports_tx), kTick);
    return ThinkingHandle{std::move(reports_rx), std::move(done_rx), started_at, runtime_.clock().now()};
  }

  async::Task<void> finish() {
    if (!engine_) {
      context_.set_stopped();
    } else if (!engine_->is_searching()) {
      context_.set_stopped();
      engine_.reset();
    } else {
      auto stopped = co_await usi::stop_search(std::move(*engine_));
      engine_.reset();
      if (!stopped) {
        log::error(kTaskLogTarget, "Failed to stop search: {}", debug_of(stopped.error()));
        context_.set_error(stopped.error().display_text());
      } else {
        // Stopping yields the final info and the best move, which the other calls of prepare_info
        // do not have. It is saved on target_, the node searched, even if the user has just moved
        // elsewhere.
        usi_protocol::SearchInfo report = std::move(stopped->result.info);
        context_.prepare_info(report, target_, stopped->result.bestmove);
        context_.save_analysis(target_, report);
        // The engine goes with `stopped` after the final store: "quit", and the process ends in the
        // background.
        context_.set_stopped();
      }
    }
    notify(inputs_.notifier, SessionUpdate::Session);
    log::info(kTaskLogTarget, "Review task ended");
  }

  usi_protocol::SearchInfo latest_report() const {
    // Callers can rely on getting a report in any state; without a search it is the empty one.
    if (!thinking_) return empty_report();
    return thinking_->info.latest().value_or(empty_report());
  }

  std::uint32_t elapsed_ms() const {
    if (!thinking_) return 0;
    return whole_milliseconds(runtime_.clock().now() - thinking_->started);
  }

  async::Runtime& runtime_;
  // Refers to the parameter of run_review_task, which lives in that coroutine's frame.
  ReviewTaskInputs& inputs_;
  ReviewContext context_;
  // The node being searched or paused on, where reports are stored. It trails the workspace's
  // current node until a tick catches up.
  NodeId target_;
  std::optional<usi::UsiEngine> engine_;
  std::optional<ThinkingHandle> thinking_;
  bool paused_ = false;
  // The last published report, reset with each new search so that its first report is shown even
  // if it equals the old one.
  std::optional<usi_protocol::SearchInfo> last_info_;
  std::uint32_t last_multi_pv_;
};

}  // namespace

async::Task<void> run_review_task(ReviewTaskInputs inputs) {
  {
    // The inner scope destroys the run, with its engine and the context built from the share,
    // before the inputs let go of theirs. A share left over would make the session copy the
    // workspace on ending.
    ReviewRun run(inputs);
    co_await run.run();
  }
  // The shares go before the task counts as ended, so whoever joins it holds the only one.
  inputs.shared.reset();
}

}  // namespace tavum::app::state::session::sessions::kifu_edit
