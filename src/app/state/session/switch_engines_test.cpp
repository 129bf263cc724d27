// Switching away from a running review or analysis against the scripted fake engine, on real time:
// the switch waits for the task, and the engine is told to stop and to quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "src/app/state/session/state.hpp"
#include "src/engine_client/testing.hpp"

namespace tavum::app::state::session {
namespace {
namespace switch_engines_test {

using sessions::SessionType;
using tavum::shogi::usi::testing::FakeEngineFolder;

// The script answers the handshake, reports one line of search and then holds "bestmove" back
// until it reads "stop". A switch that forgot to stop the engine would leave the search open.
constexpr std::string_view kSwitchHandshake =
    "pidfile pid\nexpect usi\nsend id name Fake\nsend usiok\nawait isready\nsend readyok\n"
    "await go infinite\nsend info depth 1 score cp 12 pv 7g7f\nawait stop\nsend bestmove 7g7f\n";

// Like StateRig, but on a real runtime, because the engine is a separate process. Members are
// destroyed in reverse order, so the state goes before the runtime it ran tasks on, and the
// engine's folder goes last.
struct EngineSwitchRig {
  EngineSwitchRig() {
    auto [sender, receiver] = async::unbounded_channel<SessionUpdate>();
    updates.emplace(std::move(receiver));
    state.emplace(SessionSettings{},
                  KifuEditSession(workspace::LegalWorkspace::create(
                      tavum::shogi::kifu::Kifu(tavum::shogi::BoardSfen()), false)),
                  std::move(sender));
  }
  engine_profiles::RegisteredEngine engine() const { return {{}, "Fake", folder.engine()}; }
  // Polls every 5 ms until the time limit and returns false once it has passed. It compares
  // beginnings, so "go" also finds "go infinite".
  bool engine_heard(std::string_view line) const {
    const auto give_up = std::chrono::steady_clock::now() + tavum::shogi::usi::testing::kPatient;
    while (std::chrono::steady_clock::now() < give_up) {
      const auto lines = folder.received();
      if (std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(line); })) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Ends with the engine gone, having read "stop" and then "quit".
  void expect_stopped_and_quit() const {
    // Waiting for the exit comes first: only then is the list of received lines complete and its
    // last line final.
    ASSERT_TRUE(tavum::shogi::usi::testing::wait_for_exit_of(*folder.pid_in("pid")));
    const auto lines = folder.received();
    const auto stop = std::find(lines.begin(), lines.end(), "stop");
    ASSERT_NE(stop, lines.end());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "quit");
    // "quit" is the last line, so "stop" must stand somewhere before it.
    EXPECT_LT(stop, lines.end() - 1);
  }

  FakeEngineFolder folder{kSwitchHandshake};
  async::Runtime runtime;
  std::optional<async::Receiver<SessionUpdate>> updates;
  std::optional<SessionState> state;
};

TEST(SessionSwitchWithEngines, ARunningReviewEnds) {
  for (const SessionType target : {SessionType::KifuEdit, SessionType::StartPositionEdit}) {
    EngineSwitchRig rig;
    sessions::kifu_edit::ReviewSettings settings{"Fake", rig.folder.engine(), {}, 0, 1};
    auto started = rig.runtime.block_on(rig.state->start_review(rig.runtime, settings, rig.engine()));
    // The outer value tells whether the task finished, the inner one whether the session accepted
    // the request. Both must hold.
    ASSERT_TRUE(started && *started);
    // Without this wait the switch could come before the search began, and there would be no
    // running search to stop.
    ASSERT_TRUE(rig.engine_heard("go"));
    auto switched = rig.runtime.block_on(
        rig.state->start_session(target, SessionStartServices{rig.runtime, std::nullopt, {}}));
    ASSERT_TRUE(switched && *switched);
    EXPECT_EQ(rig.state->session_type(), target);
    rig.expect_stopped_and_quit();
    EXPECT_FALSE(rig.state->review_progress_snapshot());
  }
}

TEST(SessionSwitchWithEngines, ARunningAnalysisEnds) {
  EngineSwitchRig rig;
  SessionSettings settings;
  settings.analysis.engine_path = rig.folder.engine();
  // A minute per position keeps the engine searching when the switch comes, so the "stop" is due
  // to the switch and not to the think time running out.
  settings.analysis.think_time_ms = 60'000;
  // Must precede the start, since an analysis gets its settings when it is created.
  rig.state->update_session_settings(settings);
  auto analysing = rig.runtime.block_on(
      rig.state->start_session(SessionType::Analysis, SessionStartServices{rig.runtime, rig.engine(), {}}));
  ASSERT_TRUE(analysing && *analysing);
  ASSERT_TRUE(rig.engine_heard("go"));
  auto back = rig.runtime.block_on(
      rig.state->start_session(SessionType::KifuEdit, SessionStartServices{rig.runtime, std::nullopt, {}}));
  ASSERT_TRUE(back && *back);
  EXPECT_EQ(rig.state->session_type(), SessionType::KifuEdit);
  rig.expect_stopped_and_quit();
}

}  // namespace switch_engines_test
}  // namespace
}  // namespace tavum::app::state::session
