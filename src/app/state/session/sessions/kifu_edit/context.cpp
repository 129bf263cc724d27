/*
 * Gives a review task locked access to the record-editing session's state. Reads copy their result
 * out under a shared lock, writes take the lock exclusively, and the signals go out after it has
 * been released. A report goes through prepare_info first, because the display lines, the shown
 * phase and the stored analysis all work with the conclusion and scores it leaves behind. The node
 * is passed in with each report, since the user may move elsewhere while the engine searches.
 */
#include "src/app/state/session/sessions/kifu_edit/context.hpp"

#include <mutex>
#include <shared_mutex>
#include <utility>
#include <variant>

#include "src/app/state/session/sessions/engine_reports.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {

namespace {

using sessions::arrival_square;
using sessions::is_empty_report;
using sessions::is_terminal_in;
using sessions::position_of;

constexpr std::string_view kLogTarget = "tavum_lib::app::state::session::sessions::kifu_edit";

using tavum::shogi::kifu::Kifu;

usi_protocol::EnginePosition engine_position_of(const tavum::shogi::Position& position) {
  std::string text = position.rules_position().to_usi_position();
  // Resolved before the next line moves the text away.
  std::string resolved = tavum::shogi::resolve_startpos(text);
  return usi_protocol::EnginePosition{std::move(text), std::move(resolved), {}};
}

}  // namespace

ReviewContext::ReviewContext(std::shared_ptr<KifuEditShared> shared, SessionNotifier notifier,
                             EngineProfileName profile_name)
    : shared_(std::move(shared)), notifier_(std::move(notifier)), profile_name_(std::move(profile_name)) {}

NodeId ReviewContext::current_node_id() const {
  std::shared_lock lock(shared_->mutex);
  return shared_->workspace.current_node_id();
}

usi_protocol::EnginePosition ReviewContext::current_usi_position() const {
  std::shared_lock lock(shared_->mutex);
  return engine_position_of(shared_->workspace.position());
}

std::optional<usi_protocol::EnginePosition> ReviewContext::usi_position_at(const NodeId& node) const {
  std::shared_lock lock(shared_->mutex);
  return shared_->workspace.kifu().usi_position_at(node);
}

bool ReviewContext::is_terminal_node(const NodeId& node) const {
  std::shared_lock lock(shared_->mutex);
  return is_terminal_in(shared_->workspace.kifu(), node);
}

std::uint32_t ReviewContext::current_multi_pv() const {
  std::shared_lock lock(shared_->mutex);
  return shared_->review.settings.multi_pv;
}

std::optional<std::chrono::milliseconds> ReviewContext::think_time_limit() const {
  std::shared_lock lock(shared_->mutex);
  const std::uint32_t think_time = shared_->review.settings.think_time_ms;
  if (think_time == 0) return std::nullopt;
  return std::chrono::milliseconds(think_time);
}

void ReviewContext::set_target_node(const NodeId& node) {
  std::unique_lock lock(shared_->mutex);
  shared_->review.target_node_id = node;
}

void ReviewContext::set_thinking(std::optional<usi_protocol::SearchInfo> info,
                                 std::vector<usi_protocol::DisplayPv> display_pvs, std::uint32_t elapsed_ms,
                                 std::optional<usi_protocol::UnixTime> started_at) {
  // Built before the lock is taken, so that only the final move into the shared state happens
  // under it.
  ReviewPhase phase(ReviewPhase::Thinking{std::move(info), std::move(display_pvs), elapsed_ms, started_at});
  {
    std::unique_lock lock(shared_->mutex);
    shared_->review.phase = std::move(phase);
  }
  // Sent once the inner block has released the lock, so a receiver that reads the phase at once is
  // not held up by this call.
  notify(notifier_, SessionUpdate::ReviewProgress);
}

void ReviewContext::set_terminal_phase(const NodeId& node) {
  std::vector<usi_protocol::DisplayPv> display_pvs;
  {
    // Held for the inner block only: set_thinking below takes the same mutex exclusively, and this
    // thread must not still hold it then.
    std::shared_lock lock(shared_->mutex);
    const Kifu& kifu = shared_->workspace.kifu();
    // An unknown node, a game end and a position that cannot be built all leave the list empty;
    // only a position without a legal move yields a line.
    if (kifu.node(node) != nullptr && !sessions::ends_in_game_end(kifu, node)) {
      auto position = position_of(kifu, node);
      if (position && !position->has_legal_move()) {
        usi_protocol::DisplayPv mate;
        // The side to move is the one mated, so the winner is the other side: with Black to move
        // the mate is White's, 0 plies away.
        mate.terminal = usi_protocol::TerminalResult{usi_protocol::TerminalKind::Mate,
                                                     ::shogi::flip(position->turn()), 0};
        display_pvs.push_back(std::move(mate));
      }
    }
  }
  set_thinking(std::nullopt, std::move(display_pvs), 0, std::nullopt);
}

void ReviewContext::set_stopped() {
  std::unique_lock lock(shared_->mutex);
  // The test and the write share one exclusive lock, so an error cannot arrive between them and be
  // overwritten.
  if (std::holds_alternative<ReviewPhase::Error>(shared_->review.phase.variant())) {
    log::debug(kLogTarget, "set_stopped: keeping error phase");
    return;
  }
  shared_->review.phase = ReviewPhase(ReviewPhase::Stopped{});
}

void ReviewContext::set_error(std::string message) {
  {
    std::unique_lock lock(shared_->mutex);
    shared_->review.phase = ReviewPhase(ReviewPhase::Error{std::move(message)});
  }
  notify(notifier_, SessionUpdate::Session);
}

void ReviewContext::prepare_info(usi_protocol::SearchInfo& report, const NodeId& node,
                                 const std::optional<tavum::shogi::usi::BestMoveKind>& best_move) const {
  ::shogi::Color side;
  {
    std::shared_lock lock(shared_->mutex);
    // The scores belong to the side to move at the searched node. When that node is gone, the
    // current position supplies the side.
    auto position = position_of(shared_->workspace.kifu(), node);
    side = position ? position->turn() : shared_->workspace.position().turn();
  }
  // The order matters: the conclusion is read from scores as the engine gave them, for the side to
  // move. With White to move, MateExact 5 is White's mate; turned to Black's view first, it would
  // read as -5 and be credited to Black.
  tavum::shogi::usi::resolve_terminal(report, side, best_move);
  tavum::shogi::usi::normalize_to_black_view(report, side);
}

tavum::shogi::usi::DisplayPvs ReviewContext::build_display_pvs(const usi_protocol::SearchInfo& report,
                                                               const NodeId& node) const {
  std::optional<tavum::shogi::Position> position;
  std::optional<::shogi::Square> previous_to;
  {
    std::shared_lock lock(shared_->mutex);
    const Kifu& kifu = shared_->workspace.kifu();
    // The variations start from the reviewed node, which the user may have left meanwhile.
    position = position_of(kifu, node);
    if (position) {
      // Must come from the same node as the position, because KI2 writes a move to the square of
      // the previous move as 同 instead of naming the square.
      previous_to = arrival_square(kifu, node);
    } else {
      position = shared_->workspace.position();
      previous_to = arrival_square(kifu, shared_->workspace.current_node_id());
    }
  }
  // The conversion works on copies, so it runs without the lock.
  return tavum::shogi::usi::display_pvs_for_info(report, *position, previous_to);
}

void ReviewContext::save_analysis(const NodeId& node, const usi_protocol::SearchInfo& report) {
  if (is_empty_report(report)) {
    log::debug(kLogTarget, "save_analysis: skipping empty info for {}", node);
    return;
  }
  {
    std::unique_lock lock(shared_->mutex);
    workspace::LegalWorkspace& workspace = shared_->workspace;
    // A node the record no longer has stores nothing, and the record is then not marked as
    // changed.
    if (workspace.kifu_for_edit().set_review_analysis(node, profile_name_, report)) {
      workspace.mark_record_changed(/*tree_changed=*/false);
    }
  }
  // Later reports stay silent. The flag belongs to this context and lies outside the lock, so
  // saves through one context must not overlap.
  if (!session_notified_) {
    session_notified_ = true;
    notify(notifier_, SessionUpdate::Session);
  }
}

}  // namespace tavum::app::state::session::sessions::kifu_edit
