/*
 * Keeps the single active session and replaces it when a record is loaded or a start-position edit
 * ends. A switch takes the workspace out of the old session, then activates a new one together
 * with the identity of its record. That identity and the workspace's own revision form the pair by
 * which a save is later matched to the record it wrote. The saving and view functions visit the
 * session variant and read each kind's record through that kind's own access path.
 */
#include "src/app/state/session/state.hpp"

#include "tavum_async/panic.hpp"
#include "src/util/overloaded.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::session";

using tavum::shogi::kifu::Kifu;
using workspace::LegalWorkspace;

using tavum::util::Overloaded;

}  // namespace

SessionState::SessionState(SessionSettings settings, ActiveSession active, SessionNotifier notifier)
    : settings_(std::move(settings)), active_(std::move(active)), notifier_(std::move(notifier)) {}

void SessionState::update_session_settings(SessionSettings settings) {
  settings_ = std::move(settings);
}

void SessionState::set_game_config(sessions::game::GameConfig config) {
  settings_.game = std::move(config);
}

const ActiveSession& SessionState::active_session() const {
  if (!active_) async::panic("Active session must exist");
  return *active_;
}

// Session and identity are set together, because a revision means something only next to the
// record it counts for. The previous session is destroyed here, so whatever is still needed from
// it must be taken out first.
void SessionState::activate(ActiveSession session, std::uint64_t identity) {
  active_.emplace(std::move(session));
  identity_ = identity;
}

sessions::SessionType SessionState::session_type() const {
  using sessions::SessionType;
  // There is no catch-all case, so a new kind added to the variant does not compile until it is
  // handled here.
  return std::visit(Overloaded{[](const KifuEditSession&) { return SessionType::KifuEdit; },
                               [](const StartPositionEditSession&) { return SessionType::StartPositionEdit; },
                               [](const AnalysisSession&) { return SessionType::Analysis; },
                               [](const GameSession&) { return SessionType::Game; }},
                    active_session());
}

// ---- Loading and the start-position edit's end ----

async::Task<void> SessionState::load_kifu(Kifu kifu) {
  (void)co_await load_workspace(LegalWorkspace::create(std::move(kifu), /*is_flipped=*/false));
}

// Ends the old session before the new one exists, and waits for that end. Meanwhile there is no
// active session, so `current_kifu` and `current_sfen` give nothing and `snapshot` panics.
async::Task<std::optional<LegalWorkspace>> SessionState::load_workspace(LegalWorkspace workspace) {
  SessionNotifier notifier = notifier_;
  std::optional<ActiveSession> old = std::move(active_);
  // Moving from an optional leaves it engaged with a moved-from session, so without this reset
  // readers would still find one during the waits below.
  active_.reset();
  std::optional<LegalWorkspace> replaced;
  if (old) {
    if (auto* kifu_edit = std::get_if<KifuEditSession>(&*old)) {
      replaced = co_await KifuEditSession::into_workspace_async(std::move(*kifu_edit));
    } else if (auto* analysis = std::get_if<AnalysisSession>(&*old)) {
      replaced = co_await AnalysisSession::into_workspace_async(std::move(*analysis), notifier);
    } else if (auto* game = std::get_if<GameSession>(&*old)) {
      replaced = co_await GameSession::into_workspace_async(std::move(*game));
    }
    // A start-position edit is dropped as it is, legal or not: the new record replaces it.
  }
  // Destroys what is left of the old session before the new one starts; a start-position edit goes
  // here together with its workspace.
  old.reset();
  // The new identity applies even when the same record is loaded again, so a save begun before the
  // load no longer matches.
  activate(KifuEditSession(std::move(workspace)), new_identity());
  co_return replaced;
}

// Returns an error without changing anything when another kind, or none, is active.
std::expected<void, SessionError> SessionState::finish_start_position_edit() {
  log::info(kLogTarget, "SessionState::finish_start_position_edit");
  auto* editing = active_ ? std::get_if<StartPositionEditSession>(&*active_) : nullptr;
  if (editing == nullptr) {
    return std::unexpected(SessionError(SessionError::OperationNotAllowed{"開始局面編集セッションではありません"}));
  }
  // This empties the session still sitting in `active_`, so both paths below must activate a new
  // one. A failed commit hands the workspace back inside its error, which keeps the user's board.
  auto committed = std::move(*editing).into_workspace().commit();
  if (!committed) {
    log::warn(kLogTarget, "finish_start_position_edit: failed: {}", committed.error().error.debug());
    // The identity stays the same, as the edit goes on over the same record.
    activate(StartPositionEditSession(std::move(committed.error().workspace)), identity_);
    return std::unexpected(SessionError(std::move(committed.error().error)));
  }
  // A new start position makes a new record: a save of the old one must not clear its mark.
  activate(KifuEditSession(std::move(*committed)), new_identity());
  log::info(kLogTarget, "finish_start_position_edit: succeeded");
  return {};
}

void SessionState::cancel_start_position_edit() {
  log::info(kLogTarget, "SessionState::cancel_start_position_edit");
  auto* editing = active_ ? std::get_if<StartPositionEditSession>(&*active_) : nullptr;
  if (editing == nullptr) {
    log::debug(kLogTarget, "cancel_start_position_edit: not editing, ignored");
    return;
  }
  // The rolled-back workspace counts its revisions afresh, so it is a record of its own.
  LegalWorkspace restored = std::move(*editing).into_workspace().rollback();
  activate(KifuEditSession(std::move(restored)), new_identity());
  log::info(kLogTarget, "cancel_start_position_edit: succeeded");
}

// ---- Saving ----

std::optional<CurrentKifu> SessionState::current_kifu() const {
  if (!active_) return std::nullopt;
  const std::uint64_t identity = identity_;
  // Runs inside the session's read, so the copy and its revision belong to the same moment. Read
  // one after the other, an edit in between could pair an old copy with a newer revision.
  auto of_workspace = [identity](const LegalWorkspace& workspace) {
    return CurrentKifu{workspace.kifu(), KifuRevision{identity, workspace.kifu_revision()}};
  };
  return std::visit(
      Overloaded{
          [&](const KifuEditSession& session) { return session.read_workspace(of_workspace); },
          [](const StartPositionEditSession& session) {
            return CurrentKifu{session.workspace().kifu(), std::nullopt};
          },
          [&](const AnalysisSession& session) { return session.read_workspace(of_workspace); },
          [&](const GameSession& session) {
            // A game's record lives in the state it shares, so it is reached through that state's
            // `read`.
            return session.shared()->read(
                [&](const sessions::game::GameSharedState& game) { return of_workspace(game.workspace); });
          }},
      *active_);
}

// Builds the same pair as `current_kifu` without copying the record. The two have to agree for
// every kind, because a pair from one is later compared with a pair from the other.
std::optional<KifuRevision> SessionState::kifu_revision() const {
  if (!active_) return std::nullopt;
  auto revision_of = [this](const LegalWorkspace& workspace) {
    return std::optional<KifuRevision>(KifuRevision{identity_, workspace.kifu_revision()});
  };
  return std::visit(
      Overloaded{[&](const KifuEditSession& session) { return session.read_workspace(revision_of); },
                 [](const StartPositionEditSession&) { return std::optional<KifuRevision>(); },
                 [&](const AnalysisSession& session) { return session.read_workspace(revision_of); },
                 [&](const GameSession& session) {
                   return std::optional<KifuRevision>(KifuRevision{identity_, session.kifu_revision()});
                 }},
      *active_);
}

bool SessionState::clear_kifu_changed_if_unchanged(std::optional<KifuRevision> saved_revision) {
  // With a saved pair of identity 3 and revision 12, an edit gives 3 and 13, and a newly loaded
  // record has identity 4; either one keeps the mark. During a start-position edit both sides are
  // absent and so equal, and the mark is cleared.
  if (kifu_revision() != saved_revision) {
    log::info(kLogTarget, "clear_kifu_changed_if_unchanged: kifu changed while saving; keeping the mark");
    return false;
  }
  // Reached when there is no session and no saved revision either: nothing needs clearing, and
  // that counts as success.
  if (!active_) return true;
  std::visit(Overloaded{[](KifuEditSession& session) { session.clear_changed(); },
                        [](StartPositionEditSession& session) { session.workspace().clear_changed(); },
                        [](AnalysisSession& session) { session.clear_changed(); },
                        [](GameSession& session) { session.clear_kifu_changed(); }},
             *active_);
  return true;
}

// ---- Views ----

std::optional<std::string> SessionState::current_sfen() const {
  if (!active_) return std::nullopt;
  // Names the optional type outright because all branches of the visit must return the same type.
  auto sfen_of = [](const LegalWorkspace& workspace) {
    return std::optional<std::string>(workspace.position().to_board_sfen().text());
  };
  return std::visit(
      Overloaded{[&](const KifuEditSession& session) { return session.read_workspace(sfen_of); },
                 [](const StartPositionEditSession& session) -> std::optional<std::string> {
                   const auto& free = session.workspace();
                   // A board being set up need not be a valid position, so its text goes through
                   // `create`, and a refusal becomes an absent result. The move number is fixed at
                   // 1.
                   auto sfen = tavum::shogi::BoardSfen::create(workspace::sfen_from_board(free.board(), free.turn(), 1));
                   if (!sfen) return std::nullopt;
                   return sfen->text();
                 },
                 [&](const AnalysisSession& session) { return session.read_workspace(sfen_of); },
                 [](const GameSession& session) { return std::optional<std::string>(session.current_sfen()); }},
      *active_);
}

SessionSnapshot SessionState::snapshot() const {
  const ActiveSession& active = active_session();
  ActiveSessionSnapshot view = std::visit(
      Overloaded{[](const KifuEditSession& session) {
                   // While a review is starting or thinking, the form without analyses is taken.
                   return session.is_reviewing() ? session.snapshot_without_analyses() : session.snapshot();
                 },
                 [](const StartPositionEditSession& session) {
                   // The validation errors travel with the workspace, so a reader of the snapshot
                   // learns what is wrong with the position without checking it again.
                   auto free = session.workspace().snapshot();
                   return ActiveSessionSnapshot(ActiveSessionSnapshot::StartPositionEdit{
                       std::move(free.workspace), std::move(free.validation_errors)});
                 },
                 [](const AnalysisSession& session) { return ActiveSessionSnapshot(session.snapshot()); },
                 [](const GameSession& session) { return ActiveSessionSnapshot(session.snapshot()); }},
      active);
  // The settings are copied, so later changes to them do not reach a snapshot already taken.
  return SessionSnapshot{settings_, std::move(view)};
}

}  // namespace tavum::app::state::session
