/*
 * Moves engine search results into the shared game state and the game record, and closes a game
 * when it ends. A raw report is first turned to Black's view, then expanded into display lines
 * from a record node, placed in that side's thinking slot and stored as analysis under the
 * engine's profile name. show_fresh_thinking has to fill a slot before reports can appear in it,
 * because the report functions update only a slot that already exists. Functions that take the
 * SharedGame change it inside one write callback and notify after it returns, while
 * apply_own_report works on a state its caller already holds and sends no notification.
 */
#include "src/app/state/session/sessions/game/turn_support.hpp"

#include <fmt/format.h>

#include "src/app/state/session/sessions/engine_reports.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/display.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session::sessions::game {

namespace {

// Clears only the flag, so the last info and lines stay in the slot; an empty slot stays empty.
void deactivate(std::optional<EngineThinkingState>& thinking) {
  if (thinking) thinking->is_active = false;
}

// Returns the slot itself, not a copy, so callers can assign to it or fill it. Use the reference
// only while access to the game state is held.
std::optional<EngineThinkingState>& thinking_of(GameSharedState& game, Color side) {
  return side == Color::Black ? game.black_engine_thinking : game.white_engine_thinking;
}

}  // namespace

PlayerType GameTurnContext::player(Color side) const {
  return side == Color::Black ? config.players.black : config.players.white;
}

// Empty when the side has no engine configured; the report functions then still update the display
// but record nothing.
std::optional<EngineProfileName> GameTurnContext::profile_name(Color side) const {
  const auto& engine = side == Color::Black ? config.black_engine : config.white_engine;
  if (!engine) return std::nullopt;
  return engine->profile_name;
}

// Looks up the ponder of the side that is not moving: with Black as mover, it is White's pending
// ponder that is returned, or nothing if White has none.
std::optional<OpponentPonderView> opponent_view(GameTurnContext& turn, Color mover) {
  const Color opponent = tavum::shogi::rules::flip(mover);
  PendingPonder* pending = turn.ponders.find(opponent);
  if (pending == nullptr) return std::nullopt;
  return OpponentPonderView{pending->node_id, turn.profile_name(opponent), pending->info, pending->color,
                            pending->predicted};
}

void show_ponder_report(GameTurnContext& turn, const OpponentPonderView& view,
                        usi_protocol::SearchInfo report,
                        std::optional<usi_protocol::SearchInfo>& last_shown) {
  // Converted before the comparison below, so last_shown must also hold a report in Black's view.
  usi_protocol::SearchInfo shown = in_black_view(std::move(report), view.color);
  // A repeated report ends here, with no write, no record change and no notification.
  if (last_shown && *last_shown == shown) return;
  turn.shared.write([&](GameSharedState& game) {
    // The lines start from the node the ponder searched, whatever the board shows now.
    auto lines = build_ponder_display_pvs(game.workspace.kifu(), view.node_id, shown, view.predicted);
    // Without a slot the display is skipped, but the analysis below is still recorded.
    if (auto& thinking = thinking_of(game, view.color)) {
      thinking->current_info = shown;
      thinking->display_pvs = std::move(lines);
      thinking->is_active = true;
      thinking->is_ponder = true;
    }
    // The predicted move is put in front of the stored lines too, since they are filed under the
    // node before that move.
    if (view.profile_name && !is_empty_report(shown)) {
      (void)record_game_analysis(game.workspace, view.node_id, view.color, *view.profile_name,
                                 prepend_predicted_move(shown, view.predicted), true);
    }
  });
  turn.notify();
  // Moved from last, because the write callback above reads shown by reference.
  last_shown = std::move(shown);
}

// Stores the report as given, so it must already be in Black's view. Lines and analysis are tied
// to the current node, so call this while the board still stands at the searched position; after a
// move they would attach to the wrong node. is_active is left alone, so a late report does not
// revive a stopped display.
void apply_own_report(GameSharedState& game, Color color, const std::optional<EngineProfileName>& profile,
                      const usi_protocol::SearchInfo& shown) {
  const NodeId node = game.workspace.current_node_id();
  auto lines = build_display_pvs(game.workspace.kifu(), node, shown);
  if (auto& thinking = thinking_of(game, color)) {
    thinking->current_info = shown;
    thinking->display_pvs = std::move(lines);
    thinking->is_ponder = false;
  }
  // A report with nothing in it yet would only replace a stored result with nothing.
  if (profile && !is_empty_report(shown)) (void)record_game_analysis(game.workspace, node, color, *profile, shown, false);
}

std::string side_name(Color side) { return std::string(tavum::shogi::rules::name(side)); }

std::string command_text(const GameCommand& command) {
  switch (command.kind) {
    case GameCommand::Kind::HumanMove: {
      // A human move command without an action is printed as "HumanMove(MoveApplied)".
      const HumanAction action = command.action.value_or(HumanAction::MoveApplied);
      const char* name = action == HumanAction::MoveApplied ? "MoveApplied"
                         : action == HumanAction::Resign    ? "Resign"
                                                            : "DeclareWin";
      return fmt::format("HumanMove({})", name);
    }
    case GameCommand::Kind::Abort:
      return "Abort";
    case GameCommand::Kind::InstantMove:
      return "InstantMove";
    case GameCommand::Kind::TakeBack:
      return "TakeBack";
  }
  // Reached only if kind holds a value outside the cases above.
  return "Unknown";
}

std::string error_text(const UsiError& error) { return json::debug_text(error); }

// Replaces any end already stored; finish_game_unless_ended keeps the earlier one. The result, the
// clock and both thinking slots change in the same write.
void finish_game(SharedGame& shared, SessionNotifier& notifier, GameEnd end) {
  shared.write([&](GameSharedState& game) {
    game.game_end = end;
    game.freeze_clock();
    deactivate(game.black_engine_thinking);
    deactivate(game.white_engine_thinking);
  });
  notify(notifier, SessionUpdate::Session);
}

void finish_game_unless_ended(SharedGame& shared, SessionNotifier& notifier, GameEnd end) {
  if (game_has_ended(shared)) return;
  finish_game(shared, notifier, end);
}

bool game_has_ended(const SharedGame& shared) {
  return shared.read([](const GameSharedState& game) { return game.game_end.has_value(); });
}

// Empty for a root node, a missing node, or a node reached by an action that is not a move. The
// move is returned by value, so no pointer into the record outlives the read.
std::optional<GameMove> current_node_move(const SharedGame& shared) {
  return shared.read([](const GameSharedState& game) -> std::optional<GameMove> {
    const auto* node = game.workspace.kifu().node(game.workspace.current_node_id());
    if (node == nullptr || !node->parent_id || !node->last_action) return std::nullopt;
    if (const auto* move = std::get_if<GameMove>(&*node->last_action)) return *move;
    return std::nullopt;
  });
}

std::optional<usi_protocol::EnginePosition> current_engine_position(const GameSharedState& game) {
  return game.workspace.kifu().usi_position_at(game.workspace.current_node_id());
}

// Appends the predicted move to the position text. "startpos" with 7g7f becomes "startpos moves
// 7g7f"; adding 3c3d to that finds " moves " already there and gives "startpos moves 7g7f 3c3d".
usi_protocol::EnginePosition ponder_position(const usi_protocol::EnginePosition& position,
                                             const GameMove& predicted) {
  std::string text = position.sfen;
  text += text.find(" moves ") != std::string::npos ? " " : " moves ";
  text += predicted.to_usi();
  // Must be computed before text is moved into the result below.
  std::string resolved = tavum::shogi::resolve_startpos(text);
  return usi_protocol::EnginePosition{std::move(text), std::move(resolved), {}};
}

std::expected<void, tavum::shogi::kifu::KifuError> record_game_analysis(
    workspace::legal::LegalWorkspace& workspace, const NodeId& node_id, Color color,
    EngineProfileName profile_name, usi_protocol::SearchInfo info, bool is_ponder) {
  auto stored =
      workspace.kifu_for_edit().set_game_analysis(node_id, color, std::move(profile_name), std::move(info), is_ponder);
  // The record is marked only after a successful store; on failure the error goes back to the
  // caller and the mark is untouched.
  if (stored) workspace.mark_record_changed(false);
  return stored;
}

usi_protocol::SearchInfo in_black_view(usi_protocol::SearchInfo report, Color engine_side) {
  tavum::shogi::usi::normalize_to_black_view(report, engine_side);
  return report;
}

// Changes the moves of each line and nothing else in the report. With 3c3d predicted, the line
// "2g2f 8c8d" becomes "3c3d 2g2f 8c8d", and an empty line becomes just "3c3d".
usi_protocol::SearchInfo prepend_predicted_move(usi_protocol::SearchInfo report, const GameMove& predicted) {
  for (usi_protocol::Pv& pv : report.pv)
    pv.moves.insert(pv.moves.begin(), predicted);
  return report;
}

std::vector<usi_protocol::DisplayPv> build_display_pvs(const tavum::shogi::kifu::Kifu& record,
                                                       const NodeId& node_id,
                                                       const usi_protocol::SearchInfo& report) {
  auto position = position_of(record, node_id);
  // A node that yields no position gives an empty list, not an error.
  if (!position) return {};
  return tavum::shogi::usi::to_display_pvs(report.pv, *position, arrival_square(record, node_id)).pvs;
}

// A ponder's own lines begin after the predicted move, while node_id is the position before it, so
// the move is added first to make them playable from that node.
std::vector<usi_protocol::DisplayPv> build_ponder_display_pvs(const tavum::shogi::kifu::Kifu& record,
                                                              const NodeId& node_id,
                                                              const usi_protocol::SearchInfo& report,
                                                              const GameMove& predicted) {
  return build_display_pvs(record, node_id, prepend_predicted_move(report, predicted));
}

// Replaces the whole slot, so info and lines from an earlier search disappear, and creates the
// slot if the side had none.
void show_fresh_thinking(SharedGame& shared, SessionNotifier& notifier, Color side, bool is_ponder) {
  shared.write([&](GameSharedState& game) {
    EngineThinkingState fresh;
    fresh.thinking_for = side;
    fresh.is_active = true;
    fresh.is_ponder = is_ponder;
    thinking_of(game, side) = std::move(fresh);
  });
  notify(notifier, SessionUpdate::Session);
}

// Keeps the last info and lines visible. With ponder_too false, is_ponder keeps its value, so the
// stopped display still counts as a ponder if it was one.
void deactivate_thinking(SharedGame& shared, SessionNotifier& notifier, Color side, bool ponder_too) {
  shared.write([&](GameSharedState& game) {
    auto& thinking = thinking_of(game, side);
    // Leaves only the callback; the notification below is sent even when there was no slot.
    if (!thinking) return;
    thinking->is_active = false;
    if (ponder_too) thinking->is_ponder = false;
  });
  notify(notifier, SessionUpdate::Session);
}

}  // namespace tavum::app::state::session::sessions::game
