// What the game task's turns share: the per-side tables of engines and of running ponder searches,
// the context a turn works in, and the small steps every turn takes (recording the end, showing and
// storing a report, the record position the engine is told about).
//
//   GameTurnContext turn{runtime, shared, notifier, commands, config, engines, ponders, limits};
//   finish_game(shared, notifier, GameEnd{GameResult::draw(), GameEndReason::Aborted});
//
// The tables belong to the game task alone and are used one operation at a time: no lock guards
// them. The shared state is locked only for short sections, never across a wait.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/app/state/session/sessions/game/command.hpp"
#include "src/app/state/session/sessions/game/shared_state.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu.hpp"
#include "src/engine_client/engine.hpp"
#include "src/engine_client/usi_error.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/latest.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "usi/position.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::state::session::sessions::game {

using tavum::shogi::kifu::EngineProfileName;
using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::NodeId;
using tavum::shogi::usi::UsiEngine;
using tavum::shogi::usi::UsiError;
using GameMove = tavum::shogi::rules::Move;
using ReportReceiver = async::Subscriber<usi_protocol::SearchInfo>;

// At most one value per side.
template <class T>
class SideTable {
 public:
  bool contains(Color side) const { return slot(side).has_value(); }
  T* find(Color side) { return slot(side) ? &*slot(side) : nullptr; }
  std::optional<T> take(Color side) {
    std::optional<T> taken = std::move(slot(side));
    slot(side).reset();
    return taken;
  }
  // Replaces (and drops) what the side held.
  void put(Color side, T value) {
    slot(side).reset();
    slot(side).emplace(std::move(value));
  }
  std::vector<Color> sides() const {
    std::vector<Color> held;
    for (Color side : {Color::Black, Color::White})
      if (contains(side)) held.push_back(side);
    return held;
  }

 private:
  std::optional<T>& slot(Color side) { return slots_[tavum::shogi::rules::index(side)]; }
  const std::optional<T>& slot(Color side) const { return slots_[tavum::shogi::rules::index(side)]; }
  std::array<std::optional<T>, 2> slots_;
};

// A ponder search in progress: the node that was current when it started (the position before the
// predicted move), its report and done receivers, and whether "ponderhit" has been sent. Dropping it
// does not stop the search.
struct PendingPonder {
  NodeId node_id;
  ReportReceiver info;
  async::SignalReceiver done;
  Color color = Color::Black;
  bool hit = false;
  GameMove predicted;
};

using EngineTable = SideTable<UsiEngine>;
using PonderTable = SideTable<PendingPonder>;

// The waits of a game, shortened in tests.
struct GameTimings {
  async::Duration engine_start = std::chrono::seconds(30);
  async::Duration tick = std::chrono::milliseconds(100);
  async::Duration report_interval = std::chrono::milliseconds(100);
  // The opening prediction's search and the longest wait for its answer.
  async::Duration prediction_search = std::chrono::seconds(1);
  async::Duration prediction_wait = std::chrono::seconds(5);
};

struct GameTurnContext {
  async::Runtime& runtime;
  SharedGame& shared;
  SessionNotifier& notifier;
  async::Receiver<GameCommand>& commands;
  const GameConfig& config;
  EngineTable& engines;
  PonderTable& ponders;
  GameTimings timings;

  void notify() { session::notify(notifier, SessionUpdate::Session); }
  PlayerType player(Color side) const;
  std::optional<EngineProfileName> profile_name(Color side) const;
};

// The opponent's running ponder search as a waiting turn watches it, with its own report receiver.
struct OpponentPonderView {
  NodeId node_id;
  std::optional<EngineProfileName> profile_name;  // none: shown, not stored
  ReportReceiver info;
  Color color = Color::Black;
  GameMove predicted;
};

// The view of the ponder search of `mover`'s opponent, when it has one.
std::optional<OpponentPonderView> opponent_view(GameTurnContext& turn, Color mover);

// A changed report of the opponent's ponder search: in Black's view, dropped when equal to the last
// one shown; else it becomes the opponent's thinking (active, pondering) and, with a profile name,
// its ponder analysis on the ponder's node, and Session is notified.
void show_ponder_report(GameTurnContext& turn, const OpponentPonderView& view,
                        usi_protocol::SearchInfo report, std::optional<usi_protocol::SearchInfo>& last_shown);

// The write section of an engine's own report (scores already in Black's view), at the node it
// searches (the current one: nobody moves while an engine thinks on its turn): the side's display
// lines and thinking state, and, with a profile name, its game analysis there.
void apply_own_report(GameSharedState& game, Color color, const std::optional<EngineProfileName>& profile,
                      const usi_protocol::SearchInfo& shown);

// "Black" or "White".
std::string side_name(Color side);
// A command in its debug form: "HumanMove(MoveApplied)", "Abort", "InstantMove", "TakeBack".
std::string command_text(const GameCommand& command);
// The client's error in its debug form, the variant by name.
std::string error_text(const UsiError& error);

// Records the end (replacing an earlier one), freezes the clock, marks both engines' thinking
// inactive and notifies Session.
void finish_game(SharedGame& shared, SessionNotifier& notifier, GameEnd end);
// As finish_game, unless the game has already ended.
void finish_game_unless_ended(SharedGame& shared, SessionNotifier& notifier, GameEnd end);
bool game_has_ended(const SharedGame& shared);

// The move that led to the current node; none at the root or after a game end.
std::optional<GameMove> current_node_move(const SharedGame& shared);

// The record position of the workspace's current node as the engine is told it; none when the
// record cannot build it (the caller ends the game: an engine never plays from a guessed position).
std::optional<usi_protocol::EnginePosition> current_engine_position(const GameSharedState& game);
// The position after `predicted` played from `position`: " moves " and the move, or the move after a
// blank when the text already lists moves.
usi_protocol::EnginePosition ponder_position(const usi_protocol::EnginePosition& position,
                                             const GameMove& predicted);

// Stores the report as the side's game analysis on the node; a success marks the record changed.
std::expected<void, tavum::shogi::kifu::KifuError> record_game_analysis(
    workspace::legal::LegalWorkspace& workspace, const NodeId& node_id, Color color,
    EngineProfileName profile_name, usi_protocol::SearchInfo info, bool is_ponder);

// Scores from Black's point of view: negated for a report of White's engine.
usi_protocol::SearchInfo in_black_view(usi_protocol::SearchInfo report, Color engine_side);
// Each variation begins with the predicted move; everything else is copied.
usi_protocol::SearchInfo prepend_predicted_move(usi_protocol::SearchInfo report, const GameMove& predicted);
// The display lines of a report searched at `node_id`.
std::vector<usi_protocol::DisplayPv> build_display_pvs(const tavum::shogi::kifu::Kifu& record,
                                                       const NodeId& node_id,
                                                       const usi_protocol::SearchInfo& report);
// The display lines of a ponder report searched at `node_id` on `predicted`: they start before the
// predicted move, which leads each of them.
std::vector<usi_protocol::DisplayPv> build_ponder_display_pvs(const tavum::shogi::kifu::Kifu& record,
                                                              const NodeId& node_id,
                                                              const usi_protocol::SearchInfo& report,
                                                              const GameMove& predicted);

// A fresh thinking state for the side: active, empty, pondering or not.
void show_fresh_thinking(SharedGame& shared, SessionNotifier& notifier, Color side, bool is_ponder);
// Marks the side's thinking state inactive (and, with `ponder_too`, not pondering), if there is one.
void deactivate_thinking(SharedGame& shared, SessionNotifier& notifier, Color side, bool ponder_too);

}  // namespace tavum::app::state::session::sessions::game
