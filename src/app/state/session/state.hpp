// The session part of the application state: the session settings, the one active session and the
// notifier through which sessions and their tasks announce changes. It is the only place where one
// kind of session turns into another; every switch passes through a `LegalWorkspace`.
//
//   SessionState state(SessionSettings{}, KifuEditSession(LegalWorkspace::create(std::move(kifu), false)),
//                      std::move(session_notifier));
//   co_await state.start_session(SessionType::Analysis, services);   // under the part's write lock
//   SessionSnapshot snapshot = state.snapshot();                      // under its read lock
//
// Saving a record: `current_kifu` gives a copy and its revision; after the file is written,
// `clear_kifu_changed_if_unchanged(revision)` clears the unsaved mark only when neither an edit nor a
// new record came in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "src/app/state/engine_profiles/state.hpp"
#include "src/app/state/session/sessions/analysis/session.hpp"
#include "src/app/state/session/sessions/game/game_session.hpp"
#include "src/app/state/session/sessions/kifu_edit/session.hpp"
#include "src/app/state/session/sessions/session_type.hpp"
#include "src/app/state/session/sessions/start_position_edit/session.hpp"
#include "src/app/state/session/types/session_error.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/app/state/session/types/settings.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session {

using sessions::analysis::AnalysisSession;
using sessions::game::GameSession;
using sessions::start_position_edit::StartPositionEditSession;

// Variants in this order: record editing, start-position editing, analysis, game.
using ActiveSession = std::variant<KifuEditSession, StartPositionEditSession, AnalysisSession, GameSession>;

// Which record and how far it has been edited. Every record that enters a session (loaded, started
// as a game, committed from a start-position edit) gets a new identity, so a revision of one record
// never matches that of another.
struct KifuRevision {
  std::uint64_t identity = 0;
  std::uint64_t revision = 0;

  friend bool operator==(const KifuRevision&, const KifuRevision&) = default;
};

// A copy of the active session's record; the revision is absent during a start-position edit.
struct CurrentKifu {
  tavum::shogi::kifu::Kifu kifu;
  std::optional<KifuRevision> revision;
};

// What starting a session needs from outside the part: the runtime its tasks run on, the registered
// engine the analysis settings name (absent: the analysis fails at once) and the game task's launcher
// (empty: a game with no task, as between two users).
struct SessionStartServices {
  async::Runtime& runtime;
  std::optional<engine_profiles::RegisteredEngine> analysis_engine;
  sessions::game::GameTaskLauncher game_launcher;
};

class SessionState {
 public:
  SessionState(SessionSettings settings, ActiveSession active, SessionNotifier notifier);

  const SessionSettings& settings() const { return settings_; }
  // Replaces all four parts at once; running sessions keep what they started with.
  void update_session_settings(SessionSettings settings);
  void set_game_config(sessions::game::GameConfig config);

  sessions::SessionType session_type() const;
  // Absent only while an operation that switches session kinds holds the part's write lock.
  std::optional<ActiveSession>& active() { return active_; }
  const std::optional<ActiveSession>& active() const { return active_; }
  const SessionNotifier& notifier() const { return notifier_; }

  // ---- Switching (under the part's write lock) ----
  // Interrupts the active session (waiting for its task) and builds one of `target` from its
  // workspace. An illegal start-position edit stays active (InterruptionFailed); a game from the
  // current position without both kings, or from a handicap without a start position, leaves a
  // record-editing session over the interrupted record (StartFailed).
  async::Task<std::expected<void, SessionError>> start_session(sessions::SessionType target,
                                                               SessionStartServices services);
  // Ends the active session without switching through it (a start-position edit is dropped, even an
  // illegal one) and edits `kifu`, unflipped and unchanged.
  async::Task<void> load_kifu(tavum::shogi::kifu::Kifu kifu);
  // The same with the record's workspace made already (what it built for a snapshot is kept). Yields
  // the replaced record's workspace (none after a start-position edit), for the caller to free where
  // its freeing delays no answer: a long record's nodes take a tenth of a second to free.
  async::Task<std::optional<workspace::LegalWorkspace>> load_workspace(workspace::LegalWorkspace workspace);
  // Commits a legal start position into the record and goes back to record editing.
  std::expected<void, SessionError> finish_start_position_edit();
  // Restores the record as it was before the edit; ignored for any other kind.
  void cancel_start_position_edit();

  // ---- Saving ----
  std::optional<CurrentKifu> current_kifu() const;
  std::optional<KifuRevision> kifu_revision() const;
  // Clears the unsaved mark when the active record is still at `saved_revision` (both absent counts
  // as equal); false, with the mark kept, when it changed meanwhile or another record came in.
  bool clear_kifu_changed_if_unchanged(std::optional<KifuRevision> saved_revision);

  // ---- Operations by kind (under the part's write lock; none waits) ----
  // Each forwards to the active session, works on the start-position edit's free board, or refuses
  // with OperationNotAllowed: "この操作はサポートされていません" (the kind has no such operation),
  // "対局セッションではありません", "棋譜編集セッションではありません", "開始局面編集セッションではありません"
  // or "編集中のルート局面のみ操作できます" (a start-position edit asked about another node).
  using NodeId = tavum::shogi::kifu::NodeId;
  std::expected<void, SessionError> remove_node(const NodeId& node_id);
  std::expected<void, SessionError> resign_game(workspace::Color color);
  std::expected<void, SessionError> declare_win_game(workspace::Color color);
  std::expected<void, SessionError> instant_move();
  std::expected<void, SessionError> take_back_game(std::size_t move_count);
  // Ends a game still in progress as aborted (a finished game keeps its end) and returns the end;
  // the caller then switches to record editing.
  std::expected<tavum::shogi::kifu::GameEnd, SessionError> abort_game();
  // The record being edited moves; in the other kinds nothing moves and the call succeeds.
  std::expected<void, SessionError> navigate(const NodeId& node_id, workspace::NavigationAnimationMode mode);
  std::expected<void, SessionError> return_to_mainline();
  std::expected<void, SessionError> return_to_previous_branch();
  // Hands the settings and a copy of the notifier to the record-editing session's review.
  async::Task<std::expected<void, SessionError>> start_review(
      async::Runtime& runtime, sessions::kifu_edit::ReviewSettings settings,
      std::optional<engine_profiles::RegisteredEngine> engine,
      KifuEditSession::ReviewTaskBody body = KifuEditSession::default_review_task());
  std::expected<void, SessionError> stop_review();
  // Whether the record-editing session's review is starting or thinking; false for any other kind.
  bool is_reviewing() const;
  std::expected<void, SessionError> update_review_settings(sessions::kifu_edit::ReviewSettings settings);
  std::expected<void, SessionError> set_comment(const NodeId& node_id, std::string comment);
  std::expected<void, SessionError> set_review_analysis(const NodeId& node_id,
                                                        tavum::shogi::kifu::EngineProfileName profile_name,
                                                        usi_protocol::SearchInfo info);
  std::expected<void, SessionError> set_child_index(const NodeId& parent_id, const NodeId& child_id,
                                                    std::size_t new_index);
  std::expected<void, SessionError> set_game_info(tavum::shogi::kifu::GameInfo info);
  std::expected<void, SessionError> set_game_rules(tavum::shogi::kifu::GameRules rules);
  std::expected<void, SessionError> set_king_display(tavum::shogi::kifu::KingDisplaySetting setting);
  std::expected<void, SessionError> clear_node_analyses();
  std::expected<void, SessionError> set_flipped(bool flipped);
  void click_outside();
  void click_promotion_dialog(bool promote);
  std::expected<void, SessionError> rotate_piece(workspace::Square square);
  // The start-position edit's set-up.
  std::expected<void, SessionError> click_square(const tavum::shogi::ExtendedSquare& place);
  std::expected<void, SessionError> apply_handicap(tavum::shogi::kifu::Handicap handicap);
  std::expected<void, SessionError> apply_board_preset(tavum::shogi::kifu::BoardPreset preset);
  std::expected<void, SessionError> set_turn(workspace::Color turn);

  // ---- Views ----
  // SFEN of the current position; absent without a session and for an illegal free board.
  std::optional<std::string> current_sfen() const;
  // Panics with "Active session must exist" when there is no active session.
  SessionSnapshot snapshot() const;
  // The running review's progress; absent outside record editing and while the review is stopped.
  std::optional<ReviewProgressSnapshot> review_progress_snapshot() const;
  // The stored engine result of one node as display lines; absent when there is nothing to show.
  // Reads the node under the record's own lock instead of copying the record.
  std::optional<NodeDisplayPvs> display_pvs_for_node(const NodeId& node_id) const;

 private:
  const ActiveSession& active_session() const;
  // Runs `look` on the active session's record under the lock that guards it; absent without one.
  template <class F>
  auto read_kifu(F&& look) const -> std::optional<decltype(look(std::declval<const tavum::shogi::kifu::Kifu&>()))>;
  void activate(ActiveSession session, std::uint64_t identity);
  std::uint64_t new_identity() { return ++last_identity_; }

  SessionSettings settings_;
  std::optional<ActiveSession> active_;
  SessionNotifier notifier_;
  // The identity of the active session's record, and the last one handed out.
  std::uint64_t identity_ = 1;
  std::uint64_t last_identity_ = 1;
};

template <class F>
auto SessionState::read_kifu(F&& look) const
    -> std::optional<decltype(look(std::declval<const tavum::shogi::kifu::Kifu&>()))> {
  if (!active_) return std::nullopt;
  const auto on_workspace = [&](const workspace::LegalWorkspace& workspace) { return look(workspace.kifu()); };
  if (const auto* kifu_edit = std::get_if<KifuEditSession>(&*active_)) return kifu_edit->read_workspace(on_workspace);
  if (const auto* editing = std::get_if<StartPositionEditSession>(&*active_)) return look(editing->workspace().kifu());
  if (const auto* analysis = std::get_if<AnalysisSession>(&*active_)) return analysis->read_workspace(on_workspace);
  return std::get<GameSession>(*active_).shared()->read(
      [&](const sessions::game::GameSharedState& game) { return look(game.workspace.kifu()); });
}

}  // namespace tavum::app::state::session
