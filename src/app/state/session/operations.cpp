// The operations that look at the kind of the active session: forwarded to it, carried out on the
// start-position edit's free board, or refused with one of five fixed texts.
#include <string_view>

#include "src/app/state/session/state.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {

namespace {

// Both targets are used in this file: lines about SessionState go out under this one, and lines
// written on behalf of the start-position edit under kEditLogTarget. rotate_piece writes one of
// each.
constexpr std::string_view kLogTarget = "tavum_lib::app::state::session";
constexpr std::string_view kEditLogTarget = "tavum_lib::app::state::session::sessions::start_position_edit";

using Done = std::expected<void, SessionError>;

// The text is copied into an owned string, so the error stays valid wherever it travels and any
// view may be passed in.
Done refused(std::string_view text) {
  return std::unexpected(SessionError(SessionError::OperationNotAllowed{std::string(text)}));
}

// The wording is part of the contract: operations_test.cpp spells out the same texts and compares
// the whole error, so a change here has to be made there too.
constexpr std::string_view kNotSupported = "この操作はサポートされていません";
constexpr std::string_view kNotGame = "対局セッションではありません";
constexpr std::string_view kNotKifuEdit = "棋譜編集セッションではありません";
constexpr std::string_view kNotStartPositionEdit = "開始局面編集セッションではありません";
constexpr std::string_view kRootOnly = "編集中のルート局面のみ操作できます";

// Reduces a game error to its message, since the caller gets SessionError::GameError, which is
// built from text alone. Success passes through as an empty result.
Done from_game(std::expected<void, sessions::game::GameError> done) {
  if (!done) return std::unexpected(SessionError(SessionError::GameError{done.error().message()}));
  return {};
}

// The active session as `Kind`, or null (also without a session).
template <class Kind>
Kind* active_as(std::optional<ActiveSession>& active) {
  // The pointer refers to the session stored inside the optional, so it is valid only until the
  // active session is replaced or reset. Fetch it anew in each operation and don't keep it.
  return active ? std::get_if<Kind>(&*active) : nullptr;
}

}  // namespace

// ---- Record edits ----

Done SessionState::remove_node(const NodeId& node_id) {
  // The record edit decides for itself whether the node can go; removing the root, for instance,
  // comes back as its workspace error and not as one of the fixed texts.
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->remove_node(node_id);
  return refused(kNotSupported);
}

Done SessionState::set_comment(const NodeId& node_id, std::string comment) {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->set_comment(node_id, std::move(comment));
  if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    auto& free = editing->workspace();
    // The free board takes record edits on its root node alone. Ids are compared by their text,
    // and the check comes before kifu_for_edit so that a refused call leaves the record and its
    // changed mark untouched.
    if (node_id.text() != free.editing_root_id().text()) return refused(kRootOnly);
    // An unchanged comment is no change; the operation succeeds either way.
    if (free.kifu_for_edit().set_comment(node_id, std::move(comment))) free.mark_record_changed();
    return {};
  }
  return refused(kNotSupported);
}

Done SessionState::set_review_analysis(const NodeId& node_id,
                                       tavum::shogi::kifu::EngineProfileName profile_name,
                                       usi_protocol::SearchInfo info) {
  // The two moves of profile_name and info below can't both happen: this branch returns, so the
  // start-position branch still finds its arguments intact.
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    return kifu_edit->set_review_analysis(node_id, std::move(profile_name), std::move(info));
  }
  if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    auto& free = editing->workspace();
    if (node_id.text() != free.editing_root_id().text()) return refused(kRootOnly);
    // As with a comment, the changed mark follows the record's answer: when the record reports no
    // change, the mark is left alone and the caller still gets success.
    if (free.kifu_for_edit().set_review_analysis(node_id, std::move(profile_name), std::move(info))) {
      free.mark_record_changed();
    }
    return {};
  }
  return refused(kNotSupported);
}

// The parent id is accepted but not used: the record edit receives the child and its new index,
// and its result is returned as it is.
Done SessionState::set_child_index(const NodeId& /*parent_id*/, const NodeId& child_id, std::size_t new_index) {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->set_child_index(child_id, new_index);
  return refused(kNotSupported);
}

Done SessionState::set_game_info(tavum::shogi::kifu::GameInfo info) {
  // This setter gives no result to forward, so success is reported explicitly.
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->set_game_info(std::move(info));
    return {};
  }
  if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    auto& free = editing->workspace();
    free.kifu_for_edit().set_game_info(std::move(info));
    // Explicit game info takes the place of a handicap still pending from apply_handicap. Without
    // this line the pending handicap would outlive the info that was meant to replace it.
    free.forget_pending_handicap();
    // Marked whatever the new value is: unlike set_comment, no comparison with the old info
    // decides it, so setting equal info counts as a change as well.
    free.mark_record_changed();
    return {};
  }
  return refused(kNotSupported);
}

Done SessionState::set_game_rules(tavum::shogi::kifu::GameRules rules) {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->set_game_rules(std::move(rules));
    return {};
  }
  if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    auto& free = editing->workspace();
    // Rules have no pending counterpart on the free board, so there is nothing to forget here, in
    // contrast to the game info and the king display.
    free.kifu_for_edit().set_game_rules(std::move(rules));
    free.mark_record_changed();
    return {};
  }
  return refused(kNotSupported);
}

Done SessionState::set_king_display(tavum::shogi::kifu::KingDisplaySetting setting) {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->set_king_display(setting);
    return {};
  }
  if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    auto& free = editing->workspace();
    free.kifu_for_edit().set_king_display(setting);
    // A preset or handicap may have left a king notation pending; an explicit setting wins over
    // it, so the pending one is dropped once the record holds the new value.
    free.forget_pending_king_display();
    free.mark_record_changed();
    return {};
  }
  return refused(kNotSupported);
}

Done SessionState::clear_node_analyses() {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->clear_node_analyses();
    return {};
  }
  if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    auto& free = editing->workspace();
    free.kifu_for_edit().clear_node_analyses();
    // Marked even when the record had no analyses to clear.
    free.mark_record_changed();
    return {};
  }
  return refused(kNotSupported);
}

// ---- Navigation ----

// Only a record being edited is walked through; the other kinds show their own position, and the
// move is a success that changes nothing.
Done SessionState::navigate(const NodeId& node_id, workspace::NavigationAnimationMode mode) {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->navigate(node_id, mode);
  return {};
}

// Like navigate, this succeeds without doing anything for the other kinds and also when there is
// no session, so callers needn't check the kind first.
Done SessionState::return_to_mainline() {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->return_to_mainline();
  return {};
}

Done SessionState::return_to_previous_branch() {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->return_to_previous_branch();
  return {};
}

// ---- The board ----

Done SessionState::set_flipped(bool flipped) {
  // All four kinds can be turned, each through its own setter, and so there is no refusal here.
  // With no session the chain falls through and the call still succeeds.
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->set_flipped(flipped);
  } else if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    editing->workspace().set_flipped(flipped);
  } else if (auto* analysis = active_as<AnalysisSession>(active_)) {
    analysis->set_flipped(flipped);
  } else if (auto* game = active_as<GameSession>(active_)) {
    game->set_flipped(flipped);
  }
  return {};
}

// With no return value there is nothing to refuse with: an analysis session, or no session at all,
// ignores the click silently.
void SessionState::click_outside() {
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->click_outside();
  } else if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    log::debug(kEditLogTarget, "StartPositionEditSession::click_outside");
    editing->workspace().clear_selection();
  } else if (auto* game = active_as<GameSession>(active_)) {
    game->click_outside();
  }
}

void SessionState::click_promotion_dialog(bool promote) {
  // The answer matters to the record edit and the game only. The game's result is discarded on
  // purpose, as this method has no way to hand it on.
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->click_promotion_dialog(promote);
  } else if (auto* editing = active_as<StartPositionEditSession>(active_)) {
    // No piece is promoted by a dialog here: the answer only closes it.
    log::debug(kEditLogTarget, "StartPositionEditSession::click_promotion_dialog");
    editing->workspace().clear_selection();
  } else if (auto* game = active_as<GameSession>(active_)) {
    (void)game->click_promotion_dialog(promote);
  }
}

Done SessionState::click_square(const tavum::shogi::ExtendedSquare& place) {
  // A click on the record edit counts as a success here whatever it did, while the start-position
  // edit's own result is returned unchanged.
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) {
    kifu_edit->click_square(place);
    return {};
  }
  if (auto* editing = active_as<StartPositionEditSession>(active_)) return editing->click_square(place);
  if (auto* game = active_as<GameSession>(active_)) {
    auto clicked = game->click_square(place);
    // The same reduction to a message that from_game makes, written out for the result of a click.
    if (!clicked) return std::unexpected(SessionError(SessionError::GameError{clicked.error().message()}));
    return {};
  }
  return refused(kNotSupported);
}

Done SessionState::rotate_piece(workspace::Square square) {
  // Logged before the kind is checked, so a refused request leaves a trace too. The debug line
  // further down appears only once a start-position edit is known to be active.
  log::info(kLogTarget, "SessionState::rotate_piece: square={}", json::debug_text(square));
  auto* editing = active_as<StartPositionEditSession>(active_);
  // This operation has its own refusal text, where the other board operations of the
  // start-position edit answer with kNotSupported.
  if (editing == nullptr) return refused(kNotStartPositionEdit);
  log::debug(kEditLogTarget, "StartPositionEditSession::rotate_piece: square={}", json::debug_text(square));
  // An empty square, for example, is reported by the workspace as an error, which is moved into
  // the SessionError with its type kept and not flattened to text.
  if (auto rotated = editing->workspace().rotate_piece(square); !rotated) {
    return std::unexpected(SessionError(std::move(rotated.error())));
  }
  return {};
}

Done SessionState::apply_handicap(tavum::shogi::kifu::Handicap handicap) {
  auto* editing = active_as<StartPositionEditSession>(active_);
  if (editing == nullptr) return refused(kNotSupported);
  // Goes through the session and not straight to its workspace. Afterwards a pending handicap may
  // be set, which set_game_info forgets again.
  editing->apply_handicap(handicap);
  return {};
}

Done SessionState::apply_board_preset(tavum::shogi::kifu::BoardPreset preset) {
  auto* editing = active_as<StartPositionEditSession>(active_);
  if (editing == nullptr) return refused(kNotSupported);
  editing->apply_board_preset(preset);
  return {};
}

Done SessionState::set_turn(workspace::Color turn) {
  auto* editing = active_as<StartPositionEditSession>(active_);
  if (editing == nullptr) return refused(kNotSupported);
  editing->set_turn(turn);
  return {};
}

// ---- Games ----

Done SessionState::resign_game(workspace::Color color) {
  log::info(kLogTarget, "SessionState::resign_game: color={}", ::shogi::name(color));
  // The game may refuse by itself, and that refusal arrives as GameError; OperationNotAllowed
  // means that no game was active at all. The same split holds for the next three operations.
  if (auto* game = active_as<GameSession>(active_)) return from_game(game->resign(color));
  return refused(kNotGame);
}

Done SessionState::declare_win_game(workspace::Color color) {
  log::info(kLogTarget, "SessionState::declare_win_game: color={}", ::shogi::name(color));
  if (auto* game = active_as<GameSession>(active_)) return from_game(game->declare_win(color));
  return refused(kNotGame);
}

Done SessionState::instant_move() {
  log::info(kLogTarget, "SessionState::instant_move");
  if (auto* game = active_as<GameSession>(active_)) return from_game(game->instant_move());
  return refused(kNotGame);
}

Done SessionState::take_back_game(std::size_t move_count) {
  log::info(kLogTarget, "SessionState::take_back_game: move_count={}", move_count);
  // The count is passed on unchecked; whether that many moves can be taken back is for the game to
  // answer.
  if (auto* game = active_as<GameSession>(active_)) return from_game(game->take_back(move_count));
  return refused(kNotGame);
}

std::expected<tavum::shogi::kifu::GameEnd, SessionError> SessionState::abort_game() {
  log::info(kLogTarget, "SessionState::abort_game");
  if (auto* game = active_as<GameSession>(active_)) return game->abort();
  // Built by hand because refused() yields an expected without a value, and this method returns a
  // GameEnd on success.
  return std::unexpected(SessionError(SessionError::OperationNotAllowed{std::string(kNotGame)}));
}

// ---- Review ----

bool SessionState::is_reviewing() const {
  // active_as takes a mutable optional, so const methods repeat its null check and get_if here.
  const auto* kifu_edit = active_ ? std::get_if<KifuEditSession>(&*active_) : nullptr;
  return kifu_edit != nullptr && kifu_edit->is_reviewing();
}

// A coroutine: the settings, engine and body are taken by value and live in its frame, but the
// runtime is a reference and this is a plain pointer, so both must outlive the task.
async::Task<Done> SessionState::start_review(async::Runtime& runtime, sessions::kifu_edit::ReviewSettings settings,
                                              std::optional<engine_profiles::RegisteredEngine> engine,
                                              KifuEditSession::ReviewTaskBody body) {
  log::info(kLogTarget, "SessionState::start_review");
  auto* kifu_edit = active_as<KifuEditSession>(active_);
  if (kifu_edit == nullptr) co_return refused(kNotKifuEdit);
  // The session notifier is handed over so that the review can announce its progress while it
  // runs.
  co_return co_await kifu_edit->start_review(runtime, std::move(settings), std::move(engine), notifier_,
                                             std::move(body));
}

std::optional<ReviewProgressSnapshot> SessionState::review_progress_snapshot() const {
  const auto* kifu_edit = active_ ? std::get_if<KifuEditSession>(&*active_) : nullptr;
  // No snapshot for the other kinds. For a record edit the answer is its own, so an empty result
  // doesn't tell which kind is active.
  if (kifu_edit == nullptr) return std::nullopt;
  return kifu_edit->review_progress_snapshot();
}

Done SessionState::stop_review() {
  log::info(kLogTarget, "SessionState::stop_review");
  // Whether a review is running isn't checked here; the record edit's answer is returned as it
  // stands.
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->stop_review();
  return refused(kNotKifuEdit);
}

Done SessionState::update_review_settings(sessions::kifu_edit::ReviewSettings settings) {
  log::info(kLogTarget, "SessionState::update_review_settings");
  if (auto* kifu_edit = active_as<KifuEditSession>(active_)) return kifu_edit->update_review_settings(std::move(settings));
  return refused(kNotKifuEdit);
}

}  // namespace tavum::app::state::session
