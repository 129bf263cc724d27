// The bodies of the 36 session commands, which the command table names: the session's kind and
// lifecycle, navigation, board input, record editing, the start-position edit, games and review.
//
//   family.add<void, AppError, NodeId>(SessionCommand::remove_node, ..., &session::remove_node);
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "src/app/commands/internal/command_names.hpp"
#include "src/app/commands/session/frame.hpp"
#include "src/app/state/session/sessions/session_type.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "src/app/state/session/types/settings.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/extended_square.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/types.hpp"
#include "usi/search_info.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_SESSION_COMMANDS(X) \
  X(get_session_type) \
  X(click_square) \
  X(click_promotion_dialog) \
  X(click_outside) \
  X(navigate) \
  X(return_to_mainline) \
  X(return_to_previous_branch) \
  X(set_comment) \
  X(remove_node) \
  X(set_game_info) \
  X(set_game_rules) \
  X(set_flipped) \
  X(set_king_display) \
  X(start_session) \
  X(update_session_settings) \
  X(set_review_analysis) \
  X(clear_node_analyses) \
  X(set_child_index) \
  X(set_turn) \
  X(apply_handicap) \
  X(apply_board_preset) \
  X(finish_start_position_edit) \
  X(cancel_start_position_edit) \
  X(rotate_piece) \
  X(start_review) \
  X(stop_review) \
  X(update_review_settings) \
  X(is_reviewing) \
  X(get_display_pvs_for_node) \
  X(set_game_config) \
  X(abort_game) \
  X(instant_move) \
  X(resign) \
  X(declare_win) \
  X(take_back) \
  X(get_game_state)

namespace tavum::app::commands {
// Turns the list above into SessionCommand, whose members (SessionCommand::remove_node, for
// example) the table pairs with the functions declared below. A new command therefore needs a line
// in the list as well as a declaration here; the declaration alone leaves the table no member to
// name.
TAVUM_COMMAND_FAMILY(SessionCommand, TAVUM_SESSION_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::session {

namespace kifu = tavum::shogi::kifu;
using kifu::NodeId;
using state::session::sessions::SessionType;
using state::session::sessions::game::GameConfig;
using state::session::sessions::game::GameSessionSnapshot;
using state::session::sessions::kifu_edit::ReviewSettings;

// ---- Kind, lifecycle and settings ----
async::Task<Outcome<void>> start_session(CallContext call, SessionType session_type);
// Answers text, while start_session takes a SessionType, so the answer cannot be handed back to
// start_session without a conversion.
async::Task<Outcome<std::string>> get_session_type(CallContext call);
// The bool sits inside the Outcome: a caller has to tell a failed call from a successful answer of
// false.
async::Task<Outcome<bool>> is_reviewing(CallContext call);
async::Task<Outcome<void>> update_session_settings(CallContext call,
                                                   state::session::SessionSettings settings);
async::Task<Outcome<void>> set_game_config(CallContext call, GameConfig config);
async::Task<Outcome<void>> set_game_rules(CallContext call, kifu::GameRules rules);
// Two layers to check: the Outcome tells whether the call succeeded, and within a success the
// optional may still be empty.
async::Task<Outcome<std::optional<GameSessionSnapshot>>> get_game_state(CallContext call);

// ---- Navigation and the board's orientation ----
async::Task<Outcome<void>> navigate(CallContext call, NodeId node_id,
                                    state::workspace::NavigationAnimationMode mode);
async::Task<Outcome<void>> return_to_mainline(CallContext call);
async::Task<Outcome<void>> return_to_previous_branch(CallContext call);
// Parent and child are named by id and only the target position by number, so the caller need not
// know the child's present index.
async::Task<Outcome<void>> set_child_index(CallContext call, NodeId parent_id, NodeId child_id,
                                           tavum::json::usize new_index);
async::Task<Outcome<void>> set_flipped(CallContext call, bool flipped);

// ---- Board input ----
async::Task<Outcome<void>> click_square(CallContext call, tavum::shogi::ExtendedSquare square);
async::Task<Outcome<void>> click_promotion_dialog(CallContext call, bool promote);
async::Task<Outcome<void>> click_outside(CallContext call);
// Takes the rules' Square, not the ExtendedSquare of click_square, so the two commands' arguments
// are not interchangeable.
async::Task<Outcome<void>> rotate_piece(CallContext call, shogi::rules::Square square);

// ---- Record editing and stored analyses ----
async::Task<Outcome<void>> set_comment(CallContext call, NodeId node_id, std::string comment);
// The table's entry spells out these types as <void, AppError, NodeId>, so a change to the result
// or the parameters has to be made there as well.
async::Task<Outcome<void>> remove_node(CallContext call, NodeId node_id);
async::Task<Outcome<void>> set_game_info(CallContext call, kifu::GameInfo info);
async::Task<Outcome<void>> set_king_display(CallContext call, kifu::KingDisplaySetting setting);
// The analysis comes with both a node and an engine profile's name; clear_node_analyses below
// takes neither and so cannot be narrowed to one of them.
async::Task<Outcome<void>> set_review_analysis(CallContext call, NodeId node_id,
                                               kifu::EngineProfileName profile_name,
                                               usi_protocol::SearchInfo analysis);
async::Task<Outcome<void>> clear_node_analyses(CallContext call);
// As with get_game_state, an empty optional is a successful answer and not an error.
async::Task<Outcome<std::optional<state::session::NodeDisplayPvs>>> get_display_pvs_for_node(CallContext call,
                                                                                             NodeId node_id);

// ---- The start-position edit ----
async::Task<Outcome<void>> set_turn(CallContext call, shogi::rules::Color turn);
// A plain function that returns change_session's task rather than a coroutine of its own. Its
// locals are gone once it returns, so the closure it passes on captures the handicap by value; a
// capture by reference would dangle if the task ran later.
async::Task<Outcome<void>> apply_handicap(CallContext call, kifu::Handicap handicap);
// Built like apply_handicap: the preset is captured by value, and what the session's own method
// returns is handed back through change_session, so a refusal there is not swallowed here.
async::Task<Outcome<void>> apply_board_preset(CallContext call, kifu::BoardPreset preset);
// Passes a Frame with no arguments and its three switches on, where cancel_start_position_edit
// turns on the first alone. The two ways out therefore cannot share one Frame.
async::Task<Outcome<void>> finish_start_position_edit(CallContext call);
// The closure drops whatever the session's method gives and returns an empty SessionDone, so this
// step has no failure to report. It names its return type because a bare {} gives the compiler
// nothing to deduce from.
async::Task<Outcome<void>> cancel_start_position_edit(CallContext call);

// ---- Games ----
async::Task<Outcome<kifu::GameEnd>> abort_game(CallContext call);
async::Task<Outcome<void>> instant_move(CallContext call);
// The side is an explicit argument, as in declare_win; instant_move takes none.
async::Task<Outcome<void>> resign(CallContext call, shogi::rules::Color color);
async::Task<Outcome<void>> declare_win(CallContext call, shogi::rules::Color color);
async::Task<Outcome<void>> take_back(CallContext call, tavum::json::usize move_count);

// ---- Review ----
async::Task<Outcome<void>> start_review(CallContext call, ReviewSettings settings);
async::Task<Outcome<void>> stop_review(CallContext call);
// Takes the same ReviewSettings type as start_review, so a field added to that type reaches both
// commands.
async::Task<Outcome<void>> update_review_settings(CallContext call, ReviewSettings settings);

}  // namespace tavum::app::commands::session
