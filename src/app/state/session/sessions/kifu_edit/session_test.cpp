/*
 * Tests the resting session on two fronts: the marks its workspace operations leave, and the
 * phases a review passes through. A table of operations runs against a small branched record, each
 * case on a session of its own, and compares success, the changed flag, the revision and the state
 * of the move-tree cache. The review tests swap the engine task for a coroutine that counts its
 * start and end and waits for the cancel signal. A test runtime drives that coroutine, so phases
 * can be read between steps, and every review is waited for before its log goes out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/app/state/session/sessions/kifu_edit/context.hpp"
#include "src/app/state/session/state.hpp"
#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {
namespace {
namespace session_test {

namespace kifu_edit = sessions::kifu_edit;
using kifu_edit::ReviewPhase;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;
using workspace::NavigationAnimationMode;
using workspace::test_support::move;

// A root with one move m1, which has two replies: m2 at index 0, being added first, and branch at
// index 1. The mainline therefore runs root, m1, m2, and a session standing on branch is off it.
struct EditRecord {
  Kifu kifu{tavum::shogi::BoardSfen()};
  NodeId root, m1, m2, branch;
  EditRecord() {
    root = kifu.root_id();
    m1 = *kifu.add_action(root, move("7g7f"), {});
    m2 = *kifu.add_action(m1, move("3c3d"), {});
    branch = *kifu.add_action(m1, move("8c8d"), {});
  }
  // Hands the workspace the record as a const lvalue, so the same EditRecord can serve many
  // sessions. The board starts unflipped, and mode None navigates without an animation. EXPECT is
  // used because gtest's ASSERT macros need a function returning void.
  KifuEditSession session_at(const NodeId& node) const {
    KifuEditSession session(workspace::LegalWorkspace::create(kifu, false));
    EXPECT_TRUE(session.navigate(node, NavigationAnimationMode::None));
    return session;
  }
};

bool went_through(const std::expected<void, SessionError>& done) {
  return done.has_value();
}

// What one operation left on the workspace, in the order of the last three columns of the case
// table.
struct Marks {
  bool changed = false;
  std::uint64_t revision = 0;
  bool tree_cache_dropped = false;
};

// The marks an operation left, and whether the move-tree cache it found filled was emptied: a
// comment the cache was not told about shows only in a rebuilt tree.
Marks marks_after(KifuEditSession& session, const NodeId& probe,
                  const std::function<bool(KifuEditSession&)>& op, bool& succeeded) {
  // Fills the tree cache first, then writes the comment straight into the record, bypassing the
  // session's set_comment. From here on the cached tree lacks "probe" while the record has it, and
  // that gap is what the second half measures. The zero revisions expected in the table also rely
  // on this direct write leaving no mark.
  session.with_workspace([&](workspace::LegalWorkspace& w) {
    (void)w.move_tree_snapshot(w.current_node_id());
    (void)w.kifu_for_edit().set_comment(probe, "probe");
  });
  succeeded = op(session);
  return session.with_workspace([&](workspace::LegalWorkspace& w) {
    // A cache that survived gives back the tree without "probe"; an emptied one is rebuilt from
    // the record and shows it. The current node is asked for again because the operation may have
    // moved or removed it.
    const auto tree = w.move_tree_snapshot(w.current_node_id());
    const auto node = tree.nodes->find(probe);
    const bool dropped =
        node != tree.nodes->end() && node->second.comment == std::optional<std::string>("probe");
    (void)w.kifu_for_edit().set_comment(probe, "");
    return Marks{w.changed(), w.kifu_revision(), dropped};
  });
}

// Each case starts from zero marks, so a revision of 1 means exactly one step. A failed operation
// must leave all three marks untouched.
TEST(KifuEditWorkspaceOperations, MarksOnSuccessAndFailure) {
  EditRecord r;
  const NodeId missing("no-such-node");
  usi_protocol::SearchInfo info;
  // An exact score of 10 gives the stored analysis some content; the marks do not depend on its
  // value.
  info.score = usi_protocol::EvalScore{10, usi_protocol::ScoreKind::CpExact};
  struct Case {
    std::string name;
    std::function<bool(KifuEditSession&)> op;
    bool succeeds;
    bool changed;
    std::uint64_t revision;
    bool tree_cache_dropped;
  };
  // Edits to the tree's shape or comments drop the cache, while edits to the game information,
  // rules, king display or analyses raise the revision and keep it. Navigation and board clicks
  // leave no mark at all. set_child_index takes branch from index 1 to 0, so it is a real
  // reordering.
  const std::vector<Case> cases = {
      {"remove_node", [&](auto& s) { return went_through(s.remove_node(r.branch)); }, true, true, 1, true},
      {"remove_node of a missing node", [&](auto& s) { return went_through(s.remove_node(missing)); }, false,
       false, 0, false},
      {"set_comment", [&](auto& s) { return went_through(s.set_comment(r.m2, "好手")); }, true, true, 1,
       true},
      {"set_comment of a missing node", [&](auto& s) { return went_through(s.set_comment(missing, "x")); },
       false, false, 0, false},
      {"set_flipped",
       [](auto& s) {
         s.set_flipped(true);
         return true;
       },
       true, false, 0, false},
      {"click_square",
       [](auto& s) {
         s.click_square(::shogi::Square{60});
         return true;
       },
       true, false, 0, false},
      {"clear_changed",
       [](auto& s) {
         s.clear_changed();
         return true;
       },
       true, false, 0, false},
      {"click_outside",
       [](auto& s) {
         s.click_outside();
         return true;
       },
       true, false, 0, false},
      {"set_game_info",
       [](auto& s) {
         s.set_game_info({});
         return true;
       },
       true, true, 1, false},
      {"set_game_rules",
       [](auto& s) {
         s.set_game_rules({});
         return true;
       },
       true, true, 1, false},
      {"set_child_index", [&](auto& s) { return went_through(s.set_child_index(r.branch, 0)); }, true, true,
       1, true},
      {"set_child_index of a missing node",
       [&](auto& s) { return went_through(s.set_child_index(missing, 0)); }, false, false, 0, false},
      {"set_king_display",
       [](auto& s) {
         s.set_king_display({});
         return true;
       },
       true, true, 1, false},
      {"return_to_mainline", [](auto& s) { return went_through(s.return_to_mainline()); }, true, false, 0,
       false},
      {"clear_node_analyses without analyses",
       [](auto& s) {
         // The record holds no analyses here, yet the call still counts as an edit: changed is set
         // and the revision goes from 0 to 1.
         s.clear_node_analyses();
         return true;
       },
       true, true, 1, false},
      {"set_review_analysis", [&](auto& s) { return went_through(s.set_review_analysis(r.m1, "E", info)); },
       true, true, 1, false},
      {"set_review_analysis of a missing node",
       [&](auto& s) { return went_through(s.set_review_analysis(missing, "E", info)); }, false, false, 0,
       false},
      {"click_promotion_dialog without a dialog",
       [](auto& s) {
         s.click_promotion_dialog(true);
         return true;
       },
       true, false, 0, false},
      {"return_to_previous_branch", [](auto& s) { return went_through(s.return_to_previous_branch()); }, true,
       false, 0, false},
      {"navigate", [&](auto& s) { return went_through(s.navigate(r.m1, NavigationAnimationMode::Standard)); },
       true, false, 0, false},
      {"navigate to a missing node",
       [&](auto& s) { return went_through(s.navigate(missing, NavigationAnimationMode::None)); }, false,
       false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case stands on branch, so remove_node deletes the current node itself and
    // return_to_mainline has somewhere to go.
    KifuEditSession session = r.session_at(r.branch);
    bool succeeded = false;
    // The probe sits on m1, the parent of branch: no case removes it, and the set_comment case
    // writes to m2, so nothing but a rebuilt tree can make the probe appear.
    const Marks marks = marks_after(session, r.m1, c.op, succeeded);
    EXPECT_EQ(succeeded, c.succeeds);
    EXPECT_EQ(marks.changed, c.changed);
    EXPECT_EQ(marks.revision, c.revision);
    EXPECT_EQ(marks.tree_cache_dropped, c.tree_cache_dropped);
  }
}

TEST(KifuEditWorkspaceOperations, FailuresComeBackAsWorkspaceErrorsAndFlipKeepsTheAnimationWhenUnchanged) {
  EditRecord r;
  KifuEditSession session = r.session_at(r.m2);
  auto failed = session.set_comment(NodeId("gone"), "x");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(std::holds_alternative<workspace::WorkspaceError>(failed.error().variant()));

  // The animation cache of the last navigation survives a flip to the value it already has.
  ASSERT_TRUE(session.navigate(r.m1, NavigationAnimationMode::Standard));
  // Reads the cache through with_workspace, since the session has no accessor of its own for it.
  const auto has_animation = [&] {
    return session.with_workspace(
        [](workspace::LegalWorkspace& w) { return w.board().animation_cache.has_value(); });
  };
  ASSERT_TRUE(has_animation());
  session.set_flipped(false);
  EXPECT_TRUE(has_animation());
  // A real change of side turns the board, and the cached animation has to go with it.
  session.set_flipped(true);
  EXPECT_FALSE(has_animation());
}

// ---- Review control with a stand-in task ----

struct StubTaskLog {
  int started = 0;
  int ended = 0;
  std::shared_ptr<kifu_edit::KifuEditShared> kept;  // a share that outlives the task, when asked
};

// Waits for the cancel signal; with `fail` it first writes an Error phase as a failing task would.
async::Task<void> stub_body(StubTaskLog* log, bool fail, bool keep_share,
                            kifu_edit::ReviewTaskInputs inputs) {
  ++log->started;
  // Holding this pointer keeps the use count above one after the coroutine has ended, which forces
  // the session to copy the workspace on ending.
  if (keep_share) log->kept = inputs.shared;
  if (fail) {
    // Goes through the same ReviewContext as the real task, so the Error phase is written the way
    // the session would meet it in use.
    kifu_edit::ReviewContext context(inputs.shared, inputs.notifier, "E");
    context.set_error("エンジンが終了しました");
  }
  // Even the failing variant waits here, so a review can show Error while its task is still alive.
  co_await inputs.cancel.receive();
  ++log->ended;
}

KifuEditSession::ReviewTaskBody stub_task(StubTaskLog& log, bool fail = false, bool keep_share = false) {
  // The lambda is not a coroutine itself: it passes the pointer and flags as parameters, which
  // live in the frame of stub_body. The running task thus does not need the std::function to
  // survive, only the log.
  return [&log, fail, keep_share](kifu_edit::ReviewTaskInputs inputs) {
    return stub_body(&log, fail, keep_share, std::move(inputs));
  };
}

class KifuEditReview : public ::testing::Test {
 protected:
  KifuEditReview() : channel(async::unbounded_channel<SessionUpdate>()) {}

  // Passes no registered engine, which is fine because the stub never looks at it.
  std::expected<void, SessionError> start(KifuEditSession& session, KifuEditSession::ReviewTaskBody body,
                                          kifu_edit::ReviewSettings settings = {}) {
    auto started = runtime.block_on(
        session.start_review(runtime, std::move(settings), std::nullopt, channel.first, std::move(body)));
    // Lets the spawned stub run up to its wait for the cancel signal, so the counters and an Error
    // phase are settled when start returns.
    runtime.run_until_idle();
    return *started;
  }

  async::TestRuntime runtime;
  std::pair<SessionNotifier, async::Receiver<SessionUpdate>> channel;
  EditRecord record;
};

TEST_F(KifuEditReview, PhasesThroughStartStopAndRestart) {
  StubTaskLog log;
  KifuEditSession session = record.session_at(record.m2);
  EXPECT_FALSE(session.is_reviewing());
  EXPECT_FALSE(session.review_progress_snapshot());
  EXPECT_FALSE(std::get<ActiveSessionSnapshot::KifuEdit>(session.snapshot().variant()).review);
  EXPECT_TRUE(session.stop_review());  // not reviewing: nothing changes

  ASSERT_TRUE(start(session, stub_task(log)));
  EXPECT_EQ(session.review_state().phase, ReviewPhase(ReviewPhase::Starting{}));
  EXPECT_EQ(session.review_state().target_node_id, record.m2);
  EXPECT_TRUE(session.is_reviewing());

  // The refusal must come before any task is spawned: the counter staying at 1 shows the second
  // stub never ran.
  auto again = start(session, stub_task(log));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), SessionError(SessionError::OperationNotAllowed{"既に検討中です"}));
  EXPECT_EQ(log.started, 1);

  kifu_edit::ReviewSettings changed{"別", "/engines/b", {}, 1500, 5};
  ASSERT_TRUE(session.update_review_settings(changed));
  EXPECT_EQ(session.review_state().settings, changed);
  EXPECT_EQ(session.review_state().phase, ReviewPhase(ReviewPhase::Starting{}));
  EXPECT_EQ(session.review_state().target_node_id, record.m2);

  ASSERT_TRUE(session.stop_review());
  // Read without driving the runtime again, so the phase comes from stop_review itself and not
  // from the task.
  EXPECT_EQ(session.review_state().phase, ReviewPhase(ReviewPhase::Stopped{}));
  EXPECT_EQ(session.review_state().settings, changed);  // settings and target stay
  auto refused = session.update_review_settings({});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SessionError(SessionError::OperationNotAllowed{"検討中ではありません"}));

  // The next start waits for the old task first.
  ASSERT_TRUE(start(session, stub_task(log)));
  // One end and two starts: the first stub was only signalled by stop_review, and start_review saw
  // it out before spawning the second.
  EXPECT_EQ(log.ended, 1);
  EXPECT_EQ(log.started, 2);
  runtime.block_on(session.stop_review_async());
  EXPECT_EQ(log.ended, 2);
  EXPECT_EQ(session.review_state().phase, ReviewPhase(ReviewPhase::Stopped{}));
}

TEST_F(KifuEditReview, AnErrorPhaseCountsAsNotReviewingAndIsShown) {
  StubTaskLog log;
  KifuEditSession session = record.session_at(record.m1);
  ASSERT_TRUE(start(session, stub_task(log, /*fail=*/true)));
  const ReviewPhase error(ReviewPhase::Error{"エンジンが終了しました"});
  EXPECT_EQ(session.review_state().phase, error);
  EXPECT_FALSE(session.is_reviewing());
  EXPECT_FALSE(session.update_review_settings({}));
  // Stopping succeeds but must not overwrite the Error phase, or the user would lose the reason
  // for the failure.
  EXPECT_TRUE(session.stop_review());
  EXPECT_EQ(session.review_state().phase, error);
  const auto snapshot = std::get<ActiveSessionSnapshot::KifuEdit>(session.snapshot().variant());
  ASSERT_TRUE(snapshot.review);
  EXPECT_EQ(snapshot.review->phase, error);
  ASSERT_TRUE(session.review_progress_snapshot());

  ASSERT_TRUE(start(session, stub_task(log)));
  // The failed stub was still waiting for its signal; the count of 1 shows that it was ended
  // before the new review took over.
  EXPECT_EQ(log.ended, 1);
  EXPECT_EQ(session.review_state().phase, ReviewPhase(ReviewPhase::Starting{}));
  runtime.block_on(session.stop_review_async());
}

// Uses start_review directly because the start helper passes no registered engine, and the
// engine's name matters here.
TEST_F(KifuEditReview, AReviewHidesTheRecordsAnalysesAndTheProgressNamesTheRunningEngine) {
  StubTaskLog log;
  KifuEditSession session = record.session_at(record.m1);
  usi_protocol::SearchInfo info;
  info.score = usi_protocol::EvalScore{42, usi_protocol::ScoreKind::CpExact};
  ASSERT_TRUE(session.set_review_analysis(record.m1, "保存済み", info));
  const auto analyses = [&] {
    return std::get<ActiveSessionSnapshot::KifuEdit>(session.snapshot().variant())
        .workspace.kifu.node_analyses.size();
  };
  EXPECT_EQ(analyses(), 1u);

  auto started = runtime.block_on(session.start_review(
      runtime, kifu_edit::ReviewSettings{"設定の名前", "/engines/a", {}, 0, 3},
      engine_profiles::RegisteredEngine{{}, "登録名", "/engines/a"}, channel.first, stub_task(log)));
  ASSERT_TRUE(*started);
  // The analysis is hidden from the snapshot, not deleted: the progress below still returns it for
  // the current node, and the count is back to 1 after stopping.
  EXPECT_EQ(analyses(), 0u);
  ASSERT_TRUE(session.update_review_settings(kifu_edit::ReviewSettings{"変更後", "/engines/a", {}, 0, 3}));
  const auto progress = session.review_progress_snapshot();
  ASSERT_TRUE(progress);
  // The name comes from the engine the review was started with, so neither the name in the first
  // settings nor the one in the updated settings shows up.
  EXPECT_EQ(progress->profile_name, tavum::shogi::kifu::EngineProfileName("登録名"));
  EXPECT_EQ(progress->current_node_id, record.m1);
  EXPECT_EQ(progress->current_node_analysis, info);

  ASSERT_TRUE(session.stop_review());
  EXPECT_EQ(analyses(), 1u);
  runtime.block_on(session.stop_review_async());
}

TEST_F(KifuEditReview, EndingTheSessionKeepsTheMarksEvenWhenAShareOutlivesTheTask) {
  // Runs both ways of ending: with false the session holds the last share, with true log.kept
  // holds another, and the workspace must come out the same.
  for (const bool keep_share : {false, true}) {
    SCOPED_TRACE(keep_share ? "a share outlives the task" : "the task lets go");
    log::ScopedLogCapture logs;
    StubTaskLog log;
    KifuEditSession session = record.session_at(record.m2);
    ASSERT_TRUE(session.set_comment(record.m2, "注"));
    ASSERT_TRUE(start(session, stub_task(log, false, keep_share)));
    auto ended = runtime.block_on(KifuEditSession::into_workspace_async(std::move(session)));
    ASSERT_TRUE(ended);
    EXPECT_EQ(log.ended, 1);
    EXPECT_TRUE(ended->changed());
    // The one set_comment gives revision 1; the navigation in session_at and the review add
    // nothing.
    EXPECT_EQ(ended->kifu_revision(), 1u);
    EXPECT_EQ(ended->current_node_id(), record.m2);
    EXPECT_EQ(ended->kifu().comment_of(record.m2), std::optional<std::string_view>("注"));
    // The error is logged exactly when a share is left over. Before `::` the name log is looked up
    // among namespaces and types, so the local variable of that name does not get in the way.
    EXPECT_EQ(logs.contains(log::Level::Error, "workspace still referenced by a running task"), keep_share);
  }
}

}  // namespace session_test
}  // namespace
}  // namespace tavum::app::state::session
