// The review task against the scripted fake engine, on real time: what the engine receives and the
// phases the session shows.

#include "src/app/state/session/sessions/kifu_edit/task.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/app/state/session/state.hpp"
#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/testing.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {
namespace {
namespace task_test {

namespace kifu_edit = sessions::kifu_edit;
using kifu_edit::ReviewPhase;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;
using tavum::shogi::usi::testing::FakeEngineFolder;
using workspace::NavigationAnimationMode;
using workspace::test_support::move;

// Runs review sessions against an engine that plays a script, and compares the commands it
// received, the phase the session shows and the report stored on the node with what the script
// should cause. A test writes a script, opens a session on a node with session_at, calls start,
// polls until the expected state appears and calls finish. The review runs on the fixture's
// runtime while the test thread polls, so expectations follow a wait on a condition. Scripted
// scores are from the side to move; the session shows and stores Black's view.
constexpr std::string_view kWithMultiPv =
    "pidfile pid\nexpect usi\nsend id name Fake\nsend option name MultiPV type spin default 1 min 1 max 10\n"
    "send usiok\nawait isready\nsend readyok\n";
// With no MultiPV option declared in this handshake, the review must not send a setoption for it.
constexpr std::string_view kWithoutOptions =
    "pidfile pid\nexpect usi\nsend id name Fake\nsend usiok\nawait isready\nsend readyok\n";

// Compares whole lines, so counting "stop" or "go infinite" is not disturbed by longer lines that
// contain those words.
std::size_t count_of(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}
// For commands whose tail varies, such as "position " followed by the moves played.
bool has_line_starting(const std::vector<std::string>& lines, std::string_view start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
}

// Holds a record with a single line: root, 7g7f, 3c3d, then a resignation. That gives the tests
// nodes with Black to move (root, m2), one with White to move (m1) and a game end (resigned).
class ReviewTaskTest : public ::testing::Test {
 protected:
  ReviewTaskTest() : channel(async::unbounded_channel<SessionUpdate>()) {
    root = kifu.root_id();
    // Each new node is added under the one before it, so the order of these three calls fixes the
    // shape of the record.
    m1 = *kifu.add_action(root, move("7g7f"), {});
    m2 = *kifu.add_action(m1, move("3c3d"), {});
    resigned = *kifu.add_action(m2, workspace::test_support::resign(::shogi::Color::White), {});
  }

  KifuEditSession& session_at(const NodeId& node) {
    // emplace destroys the session of an earlier block or loop pass, so references from a previous
    // session_at end here. Those blocks call finish first, so no review is still running at that
    // point.
    session.emplace(workspace::LegalWorkspace::create(kifu, false));
    EXPECT_TRUE(session->navigate(node, NavigationAnimationMode::None));
    return *session;
  }

  // The default of 3 lines is the value the first test looks for in the setoption command. With
  // the default think time of 0, the tests expect a search to run until something else ends it.
  void start(const FakeEngineFolder& folder, std::uint32_t think_time_ms = 0, std::uint32_t multi_pv = 3,
             bool registered = true) {
    kifu_edit::ReviewSettings settings{"Fake", folder.engine(), {}, think_time_ms, multi_pv};
    std::optional<engine_profiles::RegisteredEngine> engine;
    // The settings name the same path either way; only the registered profile is left out, so a
    // refusal can be put down to that alone.
    if (registered) engine = engine_profiles::RegisteredEngine{{}, "Fake", folder.engine()};
    // Both the call and the flag it returns must be good. It has to return without waiting for the
    // handshake, since the last test starts an engine that never answers "usi". After it, a test
    // must still wait for the phase it needs.
    auto started = runtime.block_on(session->start_review(runtime, settings, engine, channel.first));
    ASSERT_TRUE(started && *started);
  }

  // Waits until the review state satisfies `holds`; bounded only so a broken run fails.
  bool wait_until(const std::function<bool(const kifu_edit::ReviewState&)>& holds) {
    const auto give_up = std::chrono::steady_clock::now() + tavum::shogi::usi::testing::kPatient;
    // The condition is tested before the deadline, so a state that already holds succeeds at once
    // and the state is looked at again after each sleep.
    while (!holds(session->review_state())) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  bool wait_for_received(const FakeEngineFolder& folder, std::string_view line, std::size_t times = 1) {
    const auto give_up = std::chrono::steady_clock::now() + tavum::shogi::usi::testing::kPatient;
    while (count_of(folder.received(), line) < times) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // False until the first report arrives, as current_info is empty before that. Scripts with two
  // searches give each its own score, 10 then 30 for instance, so the value also tells which
  // search is being shown.
  static bool thinking_with_score(const kifu_edit::ReviewState& state, std::int32_t value) {
    const auto* thinking = std::get_if<ReviewPhase::Thinking>(&state.phase.variant());
    return thinking && thinking->current_info && thinking->current_info->score &&
           thinking->current_info->score->value == value;
  }
  // Looks the report up inside with_workspace and hands it out as an optional by value. The return
  // type is spelled out because the two return statements have different types. A stored analysis
  // of another kind than ReviewAnalysis makes std::get throw.
  std::optional<usi_protocol::SearchInfo> stored_on(const NodeId& node) {
    return session->with_workspace(
        [&](workspace::LegalWorkspace& w) -> std::optional<usi_protocol::SearchInfo> {
          const auto& analyses = w.kifu().node_analyses();
          auto found = analyses.find(node);
          if (found == analyses.end()) return std::nullopt;
          return std::get<tavum::shogi::kifu::ReviewAnalysis>(found->second).search_info;
        });
  }
  // Blocks until the stop has completed, so the final phase can be read straight after. Some tests
  // call it when the review has already ended by itself, so stopping must also work then.
  void finish() { runtime.block_on(session->stop_review_async()); }

  log::ScopedLogCapture logs;
  async::Runtime runtime;
  // The receiving end is kept but not read; the tests look at the session's state instead of its
  // notifications.
  std::pair<SessionNotifier, async::Receiver<SessionUpdate>> channel;
  Kifu kifu{tavum::shogi::BoardSfen()};
  NodeId root, m1, m2, resigned;
  // Optional because the starting node differs between tests. Declared last, it is destroyed
  // first, while the runtime, the channel and the log capture still exist.
  std::optional<KifuEditSession> session;
};

TEST_F(ReviewTaskTest, StartPublishesBlacksViewStoresAndFinishesWithStopAndQuit) {
  for (const std::string_view handshake : {kWithMultiPv, kWithoutOptions}) {
    const bool declares = handshake == kWithMultiPv;
    SCOPED_TRACE(declares ? "MultiPV declared" : "no options declared");
    // The engine reports once and then waits for "stop", so the bestmove can only follow the stop
    // sent by finish.
    FakeEngineFolder folder(std::string(handshake) +
                            "await go infinite\nsend info depth 4 score cp 80 pv 3c3d 2g2f\nawait stop\n"
                            "send bestmove 3c3d\n");
    session_at(m1);  // White to move: the engine's +80 is Black's -80
    start(folder);
    ASSERT_TRUE(wait_until([](const auto& s) { return thinking_with_score(s, -80); }));
    // One copy serves the checks below, so the pointer taken from it stays valid while the task
    // goes on publishing.
    const kifu_edit::ReviewState shown = session->review_state();
    const auto* thinking = std::get_if<ReviewPhase::Thinking>(&shown.phase.variant());
    ASSERT_FALSE(thinking->display_pvs.empty());
    // White moves first from m1, hence the white mark on 3c3d and the black one on 2g2f.
    EXPECT_EQ(thinking->display_pvs[0].move_texts, (std::vector<std::string>{"☖３四歩", "☗２六歩"}));
    EXPECT_TRUE(thinking->started_at);
    // Checked before finish: the report must be on the node while the search is still running.
    ASSERT_TRUE(stored_on(m1));
    EXPECT_EQ(stored_on(m1)->score->value, -80);

    finish();
    EXPECT_EQ(session->review_state().phase, ReviewPhase(ReviewPhase::Stopped{}));
    // Once the process has gone, nothing more can be added to what it received, so "quit" can be
    // required as the last line.
    ASSERT_TRUE(tavum::shogi::usi::testing::wait_for_exit_of(*folder.pid_in("pid")));
    const auto received = folder.received();
    EXPECT_EQ(count_of(received, "setoption name MultiPV value 3"), declares ? 1u : 0u);
    EXPECT_TRUE(has_line_starting(received, "position "));
    EXPECT_EQ(count_of(received, "go infinite"), 1u);
    EXPECT_EQ(count_of(received, "stop"), 1u);
    EXPECT_EQ(received.back(), "quit");
    EXPECT_TRUE(logs.contains(log::Level::Info, "Review task ended"));
  }
}

TEST_F(ReviewTaskTest, NavigationRestartsTheSearchOnTheNewNode) {
  // The second "go infinite" is awaited only after the first bestmove, so the old search must be
  // ended before the new one is answered.
  FakeEngineFolder folder(
      std::string(kWithMultiPv) +
      "await go infinite\nsend info depth 1 score cp 10 pv 7g7f\nawait stop\nsend bestmove 7g7f\n"
      "await go infinite\nsend info depth 2 score cp 30 pv 2g2f\nawait stop\nsend bestmove 2g2f\n");
  session_at(root);
  start(folder);
  ASSERT_TRUE(wait_until([](const auto& s) { return thinking_with_score(s, 10); }));
  ASSERT_TRUE(session->navigate(m2, NavigationAnimationMode::None));
  // Both conditions are tested on one state, so the score of 30 must be shown together with the
  // new target.
  ASSERT_TRUE(
      wait_until([&](const auto& s) { return s.target_node_id == m2 && thinking_with_score(s, 30); }));
  EXPECT_TRUE(logs.contains(log::Level::Info, "Position changed: NodeId("));
  EXPECT_EQ(stored_on(root)->score->value, 10);  // the old search's final report is not stored on m2
  EXPECT_EQ(stored_on(m2)->score->value, 30);
  finish();
  const auto received = folder.received();
  EXPECT_EQ(count_of(received, "go infinite"), 2u);
  EXPECT_TRUE(has_line_starting(received, "position ") &&
              std::any_of(received.begin(), received.end(), [](const std::string& l) {
                // The search must restart from the moves that lead to m2, not merely from a second
                // copy of the root position.
                return l.starts_with("position ") && l.ends_with("7g7f 3c3d");
              }));
}

TEST_F(ReviewTaskTest, AMultiPvChangeStopsSetsTheOptionAndSearchesAgain) {
  FakeEngineFolder folder(
      std::string(kWithMultiPv) +
      "await go infinite\nsend info depth 1 score cp 10 pv 7g7f\nawait stop\nsend bestmove 7g7f\n"
      "await go infinite\nsend info depth 1 score cp 20 pv 7g7f\nawait stop\nsend bestmove 7g7f\n");
  session_at(root);
  start(folder);
  ASSERT_TRUE(wait_until([](const auto& s) { return thinking_with_score(s, 10); }));
  // Repeats the values given to start except for the line count, 3 before and 5 now, so only
  // MultiPV changes.
  ASSERT_TRUE(session->update_review_settings(kifu_edit::ReviewSettings{"Fake", folder.engine(), {}, 0, 5}));
  ASSERT_TRUE(wait_until([](const auto& s) { return thinking_with_score(s, 20); }));
  EXPECT_TRUE(logs.contains(log::Level::Info, "MultiPV changed: 3 -> 5"));
  finish();
  const auto received = folder.received();
  const auto at = [&](std::string_view line) { return std::find(received.begin(), received.end(), line); };
  // find returns end() for a missing line, and any found "stop" would compare as earlier than
  // end(). This check keeps the order test below from passing without the option.
  ASSERT_NE(at("setoption name MultiPV value 5"), received.end());
  // find gives the first "stop", the one ending the first search; the later one from finish plays
  // no part.
  EXPECT_LT(at("stop"), at("setoption name MultiPV value 5"));
  EXPECT_EQ(count_of(received, "go infinite"), 2u);
}

TEST_F(ReviewTaskTest, TheThinkTimeEndsTheReviewWithTheFinalReportStored) {
  // The engine sends a deeper report, 15 instead of 10, between "stop" and bestmove. Finding 15 on
  // the node shows that reports in that gap still count.
  FakeEngineFolder folder(std::string(kWithMultiPv) +
                          "await go infinite\nsend info depth 1 score cp 10 pv 7g7f\nawait stop\n"
                          "send info depth 2 score cp 15 pv 7g7f\nsend bestmove 7g7f\n");
  session_at(root);
  start(folder, /*think_time_ms=*/300);
  // finish has not been called yet, so only the limit can have led to Stopped. The store is read
  // right after, so the final report must be in place before this phase shows.
  ASSERT_TRUE(wait_until([](const auto& s) { return s.phase == ReviewPhase(ReviewPhase::Stopped{}); }));
  EXPECT_TRUE(logs.contains(log::Level::Info, "Review time limit reached: "));
  EXPECT_EQ(stored_on(root)->score->value, 15);
  finish();
}

TEST_F(ReviewTaskTest, AGameEndPausesWithoutASearchUntilTheUserLeavesIt) {
  FakeEngineFolder folder(
      std::string(kWithMultiPv) +
      "await go infinite\nsend info depth 1 score cp 5 pv 7g7f\nawait stop\nsend bestmove 7g7f\n");
  session_at(resigned);
  start(folder);
  // A paused review also shows as Thinking; the missing started_at checked below is what sets it
  // apart.
  ASSERT_TRUE(wait_until(
      [](const auto& s) { return std::holds_alternative<ReviewPhase::Thinking>(s.phase.variant()); }));
  EXPECT_TRUE(logs.contains(log::Level::Info, "Initial node is GameEnd, starting in paused mode"));
  const kifu_edit::ReviewState paused = session->review_state();
  EXPECT_FALSE(std::get<ReviewPhase::Thinking>(paused.phase.variant()).started_at);
  EXPECT_EQ(count_of(folder.received(), "go infinite"), 0u);

  // Moving to an ordinary node must start the script's only search.
  ASSERT_TRUE(session->navigate(root, NavigationAnimationMode::None));
  ASSERT_TRUE(wait_until([](const auto& s) { return thinking_with_score(s, 5); }));
  EXPECT_TRUE(logs.contains(log::Level::Info, "Resuming review: navigated to non-GameEnd node"));
  EXPECT_EQ(session->review_state().target_node_id, root);
  finish();
}

TEST_F(ReviewTaskTest, LeavingForAGameEndStoresTheLastReportOfTheNodeLeft) {
  FakeEngineFolder folder(std::string(kWithMultiPv) +
                          "await go infinite\nsend info depth 3 score cp 25 pv 2g2f\nawait stop\nsend bestmove 2g2f\n");
  session_at(m2);
  start(folder);
  ASSERT_TRUE(wait_until([](const auto& s) { return thinking_with_score(s, 25); }));
  ASSERT_TRUE(session->navigate(resigned, NavigationAnimationMode::None));
  ASSERT_TRUE(wait_until([&](const auto& s) { return s.target_node_id == resigned; }));
  // Read before finish, so the value on m2 cannot come from the final stop. The game end gets no
  // search of its own.
  ASSERT_TRUE(stored_on(m2));
  EXPECT_EQ(stored_on(m2)->score->value, 25);
  finish();
}

TEST_F(ReviewTaskTest, EndingsOfTheEnginesOwn) {
  {
    SCOPED_TRACE("bestmove resign");
    // Here bestmove comes without a "stop" before it, so the engine itself ends the review.
    FakeEngineFolder folder(
        std::string(kWithMultiPv) +
        "await go infinite\nsend info depth 3 score cp -900 pv 7g7f\nsend bestmove resign\n");
    session_at(root);
    start(folder);
    ASSERT_TRUE(wait_until([](const auto& s) { return s.phase == ReviewPhase(ReviewPhase::Stopped{}); }));
    EXPECT_TRUE(logs.contains(log::Level::Info, "Review finished (bestmove received)"));
    const auto stored = stored_on(root);
    ASSERT_TRUE(stored && stored->terminal);
    EXPECT_EQ(stored->terminal->kind, usi_protocol::TerminalKind::Resign);
    // Black is to move at the root, so Black's resignation makes White the winner.
    EXPECT_EQ(stored->terminal->winner, ::shogi::Color::White);
    finish();
  }
  {
    SCOPED_TRACE("the engine exits");
    // An exit code of 0 in the middle of a search must still count as an error.
    FakeEngineFolder folder(std::string(kWithMultiPv) +
                            "await go infinite\nsend info depth 1 score cp 1 pv 7g7f\nexit 0\n");
    session_at(root);
    start(folder);
    ASSERT_TRUE(wait_until(
        [](const auto& s) { return std::holds_alternative<ReviewPhase::Error>(s.phase.variant()); }));
    // The expected text is built from the error itself, so a change of its wording needs no change
    // here.
    EXPECT_EQ(session->review_state().phase,
              ReviewPhase(ReviewPhase::Error{
                  tavum::shogi::usi::UsiError(tavum::shogi::usi::UsiError::ProcessExited{}).display_text()}));
    finish();
  }
}

TEST_F(ReviewTaskTest, ACancelDuringTheStartLeavesNoProcessAndAnUnregisteredPathStartsNothing) {
  {
    // The script writes its pid and then never sends "usiok", which holds the review inside the
    // handshake.
    FakeEngineFolder folder("pidfile pid\nexpect usi\nhang\n");
    session_at(root);
    start(folder);
    // Waiting for the log and then for the pid file puts the cancel after the process has started;
    // an earlier one would not test that the process is removed.
    ASSERT_TRUE(tavum::shogi::usi::testing::wait_for_log(logs, log::Level::Info, "Review task started"));
    while (!folder.pid_in("pid"))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    finish();
    EXPECT_EQ(session->review_state().phase, ReviewPhase(ReviewPhase::Stopped{}));
    EXPECT_TRUE(tavum::shogi::usi::testing::wait_for_exit_of(*folder.pid_in("pid")));
  }
  {
    FakeEngineFolder folder{std::string(kWithMultiPv)};
    session_at(root);
    start(folder, 0, 3, /*registered=*/false);
    ASSERT_TRUE(wait_until(
        [](const auto& s) { return std::holds_alternative<ReviewPhase::Error>(s.phase.variant()); }));
    EXPECT_EQ(session->review_state().phase,
              ReviewPhase(ReviewPhase::Error{"登録されていないエンジンは起動できません"}));
    // Writing the pid file is the script's first step, so its absence shows that the engine was
    // not started.
    EXPECT_FALSE(folder.pid_in("pid"));
    finish();
  }
}

}  // namespace task_test
}  // namespace
}  // namespace tavum::app::state::session
