/*
 * Drives a SessionState through the rig of the support header and checks what saving, loading,
 * start-position editing and new settings leave behind. The save tests follow one path:
 * current_kifu gives the record with its revision, something happens meanwhile, and
 * clear_kifu_changed_if_unchanged gets that revision back and may drop the changed mark only if it
 * still matches. The load and edit tests switch the kind of session first, then compare type,
 * board and mark. Each test builds its own rigs, so no state passes between tests or table cases.
 */
#include "src/app/state/session/state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/state/session/state_test_support.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {
namespace {
namespace state_test {

using sessions::SessionType;
using test_support::kifu_of;
using test_support::StateRig;
using tavum::shogi::kifu::Kifu;

// A lone Black king on 5i. It differs from the even start, so reading it back proves that the
// record was replaced, and kifu_of can still build a record from it although White has no king.
constexpr const char* kStateNoWhiteKing = "9/9/9/9/9/9/9/9/4K4 b - 1";

// Two users, so that a game needs no task and moves by clicks.
sessions::game::GameConfig human_game() {
  return sessions::game::GameConfig{};
}

// One move is two clicks, the piece's square and then its target. A failed ASSERT here leaves only
// this helper, not the calling test, so callers check the outcome themselves; the same holds for
// the lambdas in the tables below.
void play_human_move(StateRig& rig, const char* from, const char* to) {
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen(from)));
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen(to)));
}

TEST(SessionSave, TheMarkIsClearedOnlyWhenNothingCameInBetween) {
  struct Case {
    std::string name;
    // Runs between reading the record and clearing the mark.
    std::function<void(StateRig&)> meanwhile;
    // The expected return value. It also decides whether the log line about keeping the mark must
    // appear.
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"nothing happened", [](StateRig&) {}, true},
      {"an edit", [](StateRig& rig) { rig.edit("後から"); }, false},
      {"a switch through analysis and back",
       [](StateRig& rig) {
         // start_session carries the identity over to both kinds, so the revision read before the
         // round trip still matches after it.
         ASSERT_TRUE(rig.start(SessionType::Analysis));
         ASSERT_TRUE(rig.start(SessionType::KifuEdit));
       },
       true},
      {"a restart of record editing", [](StateRig& rig) { ASSERT_TRUE(rig.start(SessionType::KifuEdit)); }, true},
      {"a record loaded with an edit of its own",
       [](StateRig& rig) {
         // The saved record and the loaded one have one edit each, so the number of edits cannot
         // tell them apart. The revision must differ by the record it belongs to.
         rig.load(Kifu(tavum::shogi::BoardSfen()));
         rig.edit("新しい棋譜");
       },
       false},
      {"a start-position edit entered and cancelled",
       [](StateRig& rig) {
         // Cancelling brings the record back, yet the revision read earlier no longer counts as
         // current. The mark therefore stays, even though no comment was edited in between.
         ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
         rig.state->cancel_start_position_edit();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateRig rig;
    rig.edit("保存する注釈");
    const auto saved = rig.state->current_kifu();
    ASSERT_TRUE(saved && saved->revision);
    EXPECT_EQ(saved->kifu.comment_of(saved->kifu.root_id()), std::optional<std::string_view>("保存する注釈"));
    c.meanwhile(rig);
    // Read before the clearing call, because a refused call must leave the mark exactly as it
    // stood, whichever value that was.
    const bool was_changed = rig.changed();
    // Opened after the intermediate step, so that the log check below sees the clearing call and
    // not the switches before it.
    log::ScopedLogCapture logs;
    EXPECT_EQ(rig.state->clear_kifu_changed_if_unchanged(saved->revision), c.cleared);
    EXPECT_EQ(rig.changed(), c.cleared ? false : was_changed);
    EXPECT_EQ(logs.contains(log::Level::Info,
                            "clear_kifu_changed_if_unchanged: kifu changed while saving; keeping the mark"),
              !c.cleared);
  }
}

// Guards against comparing the edit count alone. The old record and the new game both reach 2, but
// start_session gives the game a new identity, so the save of the old record must not clear the
// game's mark.
TEST(SessionSave, AGameStartedDuringTheWriteKeepsItsOwnMarkAtAnEqualRevision) {
  StateRig rig;
  rig.edit("一手目の前");
  rig.edit("一手目の前に二度");
  const auto saved = rig.state->current_kifu();
  ASSERT_TRUE(saved && saved->revision);
  ASSERT_EQ(saved->revision->revision, 2u);
  // Has to come before the start, since start_session reads the game settings when it builds the
  // game.
  rig.state->set_game_config(human_game());
  ASSERT_TRUE(rig.start(SessionType::Game));
  play_human_move(rig, "7g", "7f");
  // Makes sure the collision really happens. If the counts differed here, the refusal below would
  // prove nothing about identity.
  ASSERT_EQ(rig.state->kifu_revision()->revision, saved->revision->revision);
  ASSERT_TRUE(rig.changed());
  EXPECT_FALSE(rig.state->clear_kifu_changed_if_unchanged(saved->revision));
  EXPECT_TRUE(rig.changed());
  // The game's own save clears it.
  EXPECT_TRUE(rig.state->clear_kifu_changed_if_unchanged(rig.state->current_kifu()->revision));
  EXPECT_FALSE(rig.changed());
}

TEST(SessionSave, AStartPositionEditGivesItsRecordWithoutARevision) {
  StateRig rig;
  rig.edit("編集前");
  ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
  const auto current = rig.state->current_kifu();
  ASSERT_TRUE(current);
  EXPECT_FALSE(current->revision);
  EXPECT_FALSE(rig.state->kifu_revision());
  EXPECT_EQ(current->kifu.comment_of(current->kifu.root_id()), std::optional<std::string_view>("編集前"));
  ASSERT_TRUE(rig.changed());
  // While a start position is edited there is no current revision, so a revision with a value
  // cannot match and the mark stays.
  EXPECT_FALSE(rig.state->clear_kifu_changed_if_unchanged(KifuRevision{1, 1}));
  EXPECT_TRUE(rig.changed());
  // The empty revision that current_kifu handed out equals the current empty one, so this counts
  // as unchanged and clears the mark.
  EXPECT_TRUE(rig.state->clear_kifu_changed_if_unchanged(std::nullopt));
  EXPECT_FALSE(rig.active_as<StartPositionEditSession>().workspace().changed());
}

TEST(SessionSave, WithoutASessionThereIsNothingToSave) {
  StateRig rig;
  // Same state as in the middle of start_session, which empties the active session before it
  // awaits the interruption.
  rig.state->active().reset();
  EXPECT_FALSE(rig.state->current_kifu());
  EXPECT_FALSE(rig.state->kifu_revision());
  EXPECT_FALSE(rig.state->current_sfen());
  // No revision matches no session, so the call succeeds with nothing to clear; a revision with a
  // value is refused.
  EXPECT_TRUE(rig.state->clear_kifu_changed_if_unchanged(std::nullopt));
  EXPECT_FALSE(rig.state->clear_kifu_changed_if_unchanged(KifuRevision{1, 0}));
}

TEST(SessionLoad, TheNewRecordReplacesEveryKindUnflippedAndUnchanged) {
  struct Case {
    std::string name;
    std::function<void(StateRig&)> before;
  };
  const std::vector<Case> cases = {
      {"record editing", [](StateRig&) {}},
      {"a legal start-position edit", [](StateRig& rig) { ASSERT_TRUE(rig.start(SessionType::StartPositionEdit)); }},
      {"an illegal start-position edit",
       [](StateRig& rig) {
         ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
         // Two Black pawns on file 7.
         ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("8g")));
         ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
         // Confirms that the case is really illegal: a board that cannot become a legal position
         // gives no SFEN.
         ASSERT_FALSE(rig.state->current_sfen());
       }},
      {"an analysis", [](StateRig& rig) { ASSERT_TRUE(rig.start(SessionType::Analysis)); }},
      {"a game", [](StateRig& rig) { ASSERT_TRUE(rig.start(SessionType::Game)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Flipped and then edited, so that the unflipped, unchanged view expected after loading can
    // only come from the load.
    StateRig rig(Kifu(tavum::shogi::BoardSfen()), /*flipped=*/true);
    rig.edit("古い棋譜");
    c.before(rig);
    // Empty for the two start-position cases. That is why the new revision is first required to
    // have a value before the two are compared.
    const auto before = rig.state->kifu_revision();
    rig.load(kifu_of(kStateNoWhiteKing));
    EXPECT_EQ(rig.type(), SessionType::KifuEdit);
    const auto shown = rig.shown();
    EXPECT_FALSE(shown.is_flipped);
    EXPECT_FALSE(shown.changed);
    EXPECT_EQ(rig.state->current_sfen(), std::optional<std::string>(kStateNoWhiteKing));
    ASSERT_TRUE(rig.state->kifu_revision());
    EXPECT_NE(rig.state->kifu_revision(), before);
  }
}

TEST(StartPositionEditEnd, FinishAndCancel) {
  {
    StateRig rig;
    log::ScopedLogCapture logs;
    const auto refused = rig.state->finish_start_position_edit();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), SessionError(SessionError::OperationNotAllowed{"開始局面編集セッションではありません"}));
    rig.state->cancel_start_position_edit();
    EXPECT_EQ(rig.type(), SessionType::KifuEdit);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "cancel_start_position_edit: not editing, ignored"));
  }
  {
    // An illegal board stays in the edit with its board as it was.
    StateRig rig;
    ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
    ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("8g")));
    ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
    // Kept to show that a failed finish hands back the very board the user had, doubled pawn
    // included.
    const auto board = rig.shown().board;
    log::ScopedLogCapture logs;
    const auto finished = rig.state->finish_start_position_edit();
    ASSERT_FALSE(finished);
    // The board itself was refused, unlike the OperationNotAllowed error above, which means that
    // no start position was being edited.
    EXPECT_TRUE(std::holds_alternative<workspace::WorkspaceError>(finished.error().variant()));
    EXPECT_TRUE(logs.contains(log::Level::Warn, "finish_start_position_edit: failed: "));
    EXPECT_EQ(rig.type(), SessionType::StartPositionEdit);
    EXPECT_EQ(rig.shown().board, board);
    EXPECT_FALSE(rig.state->current_sfen());
    // Cancelling restores the record.
    rig.state->cancel_start_position_edit();
    EXPECT_EQ(rig.type(), SessionType::KifuEdit);
    EXPECT_EQ(rig.state->current_sfen(), std::optional<std::string>(std::string(tavum::shogi::hirate_sfen())));
  }
  {
    StateRig rig;
    ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
    ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7g")));
    ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
    // The even start with the pawn of 7g on 7f: "2P6" skips files 9 and 8, and "PP1PPPPPP" has the
    // gap it left. Black is still to move at number 1, because setting up a piece is not a move of
    // the game.
    const char* edited = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1";
    EXPECT_EQ(rig.state->current_sfen(), std::optional<std::string>(edited));
    log::ScopedLogCapture logs;
    ASSERT_TRUE(rig.state->finish_start_position_edit());
    EXPECT_TRUE(logs.contains(log::Level::Info, "finish_start_position_edit: succeeded"));
    EXPECT_EQ(rig.type(), SessionType::KifuEdit);
    EXPECT_EQ(rig.state->current_kifu()->kifu.start_position().sfen.text(), edited);
    // No comment or move was edited, but the new start position alone makes the record one to
    // save.
    EXPECT_TRUE(rig.changed());
  }
}

TEST(SessionSettingsState, UpdateReplacesTheWholeValueAndRunningAnalysesKeepTheirs) {
  StateRig rig;
  EXPECT_EQ(rig.state->snapshot().settings, SessionSettings{});
  ASSERT_TRUE(rig.start(SessionType::Analysis));
  SessionSettings changed;
  changed.analysis.think_time_ms = 500;
  changed.analysis.multi_pv = 3;
  rig.state->update_session_settings(changed);
  EXPECT_EQ(rig.state->settings(), changed);
  // 3000 is the default this analysis was started with; the update to 500 does not reach it.
  EXPECT_EQ(rig.active_as<AnalysisSession>().settings().think_time_ms, 3000u);
  // Switching from analysis to analysis is a full interruption and restart, and the new session
  // takes the settings as they are now.
  ASSERT_TRUE(rig.start(SessionType::Analysis));
  EXPECT_EQ(rig.active_as<AnalysisSession>().settings().multi_pv, 3u);
}

}  // namespace state_test
}  // namespace
}  // namespace tavum::app::state::session
