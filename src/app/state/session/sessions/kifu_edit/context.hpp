// What a review task may do with the record-editing session's shared state: read the current node,
// positions and live settings, publish the review's phase, and turn an engine report into what the
// review shows and stores (its conclusion, Black's-view scores, KI2 variations, the node's analysis).
// Every operation takes the shared lock once for a short stretch and never waits while holding it.
//
//   ReviewContext context(shared, notifier, registered.name);
//   context.prepare_info(report, target, std::nullopt);       // conclusion, then Black's view
//   auto [pvs, conversion_failed] = context.build_display_pvs(report, target);
//   context.set_thinking(report, std::move(pvs), elapsed_ms, started_at);   // signals ReviewProgress
//   context.save_analysis(target, report);                    // the first store signals Session
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/app/state/session/sessions/kifu_edit/shared.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/display.hpp"
#include "src/engine_client/info_merge.hpp"
#include "usi/position.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {

using tavum::shogi::kifu::EngineProfileName;
using tavum::shogi::kifu::NodeId;

class ReviewContext {
 public:
  // `profile_name` names the engine that runs; every stored analysis carries it.
  ReviewContext(std::shared_ptr<KifuEditShared> shared, SessionNotifier notifier,
                EngineProfileName profile_name);

  const EngineProfileName& profile_name() const { return profile_name_; }

  NodeId current_node_id() const;
  usi_protocol::EnginePosition current_usi_position() const;
  // Absent when the record lacks the node or its position cannot be built.
  std::optional<usi_protocol::EnginePosition> usi_position_at(const NodeId& node) const;
  // A game end, or a side to move without a legal move; an unknown node is not terminal.
  bool is_terminal_node(const NodeId& node) const;

  std::uint32_t current_multi_pv() const;
  // Absent for a think time of 0 (no limit).
  std::optional<std::chrono::milliseconds> think_time_limit() const;

  void set_target_node(const NodeId& node);
  // Signals ReviewProgress.
  void set_thinking(std::optional<usi_protocol::SearchInfo> info,
                    std::vector<usi_protocol::DisplayPv> display_pvs, std::uint32_t elapsed_ms,
                    std::optional<usi_protocol::UnixTime> started_at);
  // What the review shows at a terminal node: nothing, or the mate that ends the game there.
  void set_terminal_phase(const NodeId& node);
  // Keeps an Error phase.
  void set_stopped();
  // Signals Session.
  void set_error(std::string message);

  // Sets the report's conclusion from the engine's own signs, then turns its scores to Black's view.
  void prepare_info(usi_protocol::SearchInfo& report, const NodeId& node,
                    const std::optional<tavum::shogi::usi::BestMoveKind>& best_move) const;
  // The report's variations in KI2 text from the node's position.
  tavum::shogi::usi::DisplayPvs build_display_pvs(const usi_protocol::SearchInfo& report,
                                                  const NodeId& node) const;
  // Stores a non-empty report as the node's review analysis; the first one signals Session.
  void save_analysis(const NodeId& node, const usi_protocol::SearchInfo& report);

 private:
  std::shared_ptr<KifuEditShared> shared_;
  SessionNotifier notifier_;
  EngineProfileName profile_name_;
  bool session_notified_ = false;
};

}  // namespace tavum::app::state::session::sessions::kifu_edit
