// The analysis range, and the analysis task against the scripted fake engine on real time.

#include "src/app/state/session/sessions/analysis/task.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/app/state/session/sessions/analysis/range.hpp"
#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/testing.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::analysis {
namespace {
namespace task_test {

using tavum::shogi::kifu::Kifu;
using tavum::shogi::usi::testing::FakeEngineFolder;
using workspace::test_support::move;

// The opening shared by every script: it writes the process id to a file and answers the handshake
// with a MultiPV option. Each test appends the lines for its searches.
constexpr std::string_view kEngine =
    "pidfile pid\nexpect usi\nsend id name Fake\nsend option name MultiPV type spin default 1 min 1 max 10\n"
    "send usiok\nawait isready\nsend readyok\n";

// Counts whole lines only, so "stop" does not match a longer line that contains it.
std::size_t lines_equal(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// A main line of `moves`, and the rows of its move list.
struct Line {
  Kifu kifu;
  // The root comes first, so rows[n] is the position after n moves.
  std::vector<NodeId> rows;
  explicit Line(Kifu k) : kifu(std::move(k)) { rows.push_back(kifu.root_id()); }
  NodeId add(tavum::shogi::kifu::KifuAction action) {
    // Each action is added below the last row, which keeps a single line without branches. The
    // action must be one the record accepts, since the result is dereferenced unchecked.
    rows.push_back(*kifu.add_action(rows.back(), std::move(action), {}));
    return rows.back();
  }
};

// Takes 0 to 8 plies, the length of the table; 0 gives the root alone.
Line even_game(int plies) {
  Line line{Kifu(tavum::shogi::BoardSfen())};
  const char* moves[] = {"7g7f", "3c3d", "2g2f", "8c8d", "2f2e", "8d8e", "6i7h", "4a3b"};
  for (int i = 0; i < plies; ++i)
    line.add(move(moves[i]));
  return line;
}

// The line has six rows: the root, four moves and a resignation. An open end therefore stops at
// rows[4], before the game end.
TEST(AnalysisRange, FromTheStartPlyToTheEndPlyCutBeforeAGameEnd) {
  Line line = even_game(4);
  line.add(workspace::test_support::resign(::shogi::Color::Black));
  const auto& rows = line.rows;
  struct Case {
    std::string name;
    std::uint32_t start;
    std::optional<std::uint32_t> end;
    std::vector<NodeId> expected;
  };
  const std::vector<Case> cases = {
      {"the whole line: a game end cuts it", 0, std::nullopt, {rows[0], rows[1], rows[2], rows[3], rows[4]}},
      {"from 2 to 3", 2, 3, {rows[2], rows[3]}},
      {"a start beyond the end", 9, std::nullopt, {}},
      {"an end below the start", 3, 2, {}},
      {"one node", 1, 1, {rows[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(analysis_range(line.kifu, rows, c.start, c.end), c.expected);
  }
  // A row the record lacks is skipped.
  std::vector<NodeId> with_unknown = {NodeId("gone"), rows[1]};
  // Only the known row is left, and it is still counted by its own move number, not by its place
  // in the list.
  EXPECT_EQ(analysis_range(line.kifu, with_unknown, 0, std::nullopt), std::vector<NodeId>{rows[1]});

  // A record that starts at move 37: its start is node 36, as the analysis dialog counts.
  Line late{Kifu(
      *tavum::shogi::BoardSfen::create("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 37"))};
  const NodeId first = late.add(move("7g7f"));
  // The root stands before move 37, so its number is 37 - 1 = 36, and the first move added is 37.
  EXPECT_EQ(analysis_range(late.kifu, late.rows, 36, 36), std::vector<NodeId>{late.kifu.root_id()});
  EXPECT_EQ(analysis_range(late.kifu, late.rows, 37, std::nullopt), std::vector<NodeId>{first});
}

// Runs a real session against a scripted engine and keeps what the tests look at afterwards: the
// last progress, the workspace handed back, the signals and the log.
class AnalysisTaskTest : public ::testing::Test {
 protected:
  AnalysisTaskTest() : channel(async::unbounded_channel<SessionUpdate>()) {}

  // Plays a whole run: spawn, the optional callback on the test's own thread, a wait for the end,
  // then the handover of the workspace. The engine path is always the folder's; `registered`
  // decides only whether a profile is passed along.
  void run(const Line& line, const FakeEngineFolder& folder, AnalysisSettings settings,
           bool registered = true, std::function<void(AnalysisSession&)> meanwhile = nullptr) {
    settings.engine_path = folder.engine();
    session.emplace(workspace::LegalWorkspace::create(line.kifu, false), settings);
    std::optional<engine_profiles::RegisteredEngine> engine;
    if (registered) engine = engine_profiles::RegisteredEngine{{}, "Fake", folder.engine()};
    session->spawn_task(runtime, channel.first, engine);
    if (meanwhile) meanwhile(*session);
    // The wait is bounded, so a run that hangs is cancelled by the handover below and shows up as
    // a failed expectation instead of blocking the test.
    const auto give_up = std::chrono::steady_clock::now() + 3 * tavum::shogi::usi::testing::kPatient;
    while (!ended(session->progress().phase) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Read before the handover, which writes Stopping over the progress.
    final_progress = session->progress();
    auto handed = runtime.block_on(AnalysisSession::into_workspace_async(std::move(*session), channel.first));
    ASSERT_TRUE(handed);
    workspace.emplace(std::move(*handed));
  }
  // Preparing, Running and Stopping all count as not ended.
  static bool ended(const AnalysisPhase& phase) {
    return std::holds_alternative<AnalysisPhase::Completed>(phase.variant()) ||
           std::holds_alternative<AnalysisPhase::Error>(phase.variant());
  }
  // Gives a copy of the node's review analysis, or nothing if the node has none. An analysis of
  // another kind would make std::get throw.
  std::optional<usi_protocol::SearchInfo> stored_on(const NodeId& node) const {
    const auto& analyses = workspace->kifu().node_analyses();
    auto found = analyses.find(node);
    if (found == analyses.end()) return std::nullopt;
    return std::get<tavum::shogi::kifu::ReviewAnalysis>(found->second).search_info;
  }
  // `think` is in milliseconds, `start` and `end` are node numbers. Settings not named here keep
  // their defaults, the MultiPV count among them.
  static AnalysisSettings settings_for(std::uint32_t think, std::uint32_t start,
                                       std::optional<std::uint32_t> end) {
    AnalysisSettings settings;
    settings.engine_profile = "Fake";
    settings.think_time_ms = think;
    settings.start_ply = start;
    settings.end_ply = end;
    return settings;
  }

  log::ScopedLogCapture logs;
  // Declared before the session, so it is destroyed after it and outlives whatever the session
  // still holds.
  async::Runtime runtime;
  std::pair<SessionNotifier, async::Receiver<SessionUpdate>> channel;
  std::optional<AnalysisSession> session;
  AnalysisProgress final_progress;
  std::optional<workspace::LegalWorkspace> workspace;
};

TEST_F(AnalysisTaskTest, ThinkTimeZeroStopsAtOnceAndAnEarlyBestmoveMovesOn) {
  Line line = even_game(2);
  FakeEngineFolder folder(
      std::string(kEngine) +
      "await go infinite\nawait stop\nsend info depth 1 score cp 30 pv 7g7f\nsend bestmove 7g7f\n"
      "await go infinite\nsend info depth 2 score cp 40 pv 2g2f\nsend bestmove 2g2f\n");
  // The range is the root alone and the think time is 0, so the loop never waits: the engine gets
  // its stop straight after the go and reports only then.
  run(line, folder, settings_for(0, 0, 0));
  EXPECT_EQ(final_progress.phase, AnalysisPhase(AnalysisPhase::Completed{}));
  // The score was sent after the stop, so it can only have come from the final result.
  EXPECT_EQ(stored_on(line.rows[0])->score->value, 30);
  // The default of one line is sent as an option, and only once in the run.
  EXPECT_EQ(lines_equal(folder.received(), "setoption name MultiPV value 1"), 1u);

  Line second = even_game(2);
  FakeEngineFolder early(std::string(kEngine) +
                         "await go infinite\nsend info depth 2 score cp 40 pv 7g7f\nsend bestmove 7g7f\n"
                         "await go infinite\nsend info depth 2 score cp 50 pv 2g2f\nsend bestmove 2g2f\n");
  const auto started = std::chrono::steady_clock::now();
  // Two nodes with a minute each would take two minutes; the engine ends both searches by itself
  // with a bestmove.
  run(second, early, settings_for(60'000, 0, 1));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));  // did not wait the minute
  EXPECT_TRUE(logs.contains(log::Level::Debug, "Engine finished search early"));
  EXPECT_EQ(final_progress.total, 2u);
  EXPECT_EQ(final_progress.completed, 2u);
  // Black is to move at the root, so the engine's 40 keeps its sign.
  EXPECT_EQ(stored_on(second.rows[0])->score->value, 40);
  EXPECT_EQ(stored_on(second.rows[1])->score->value, -50);  // White to move at node 1
  EXPECT_TRUE(workspace->changed());
  // Two stored results make two revisions.
  EXPECT_EQ(workspace->kifu_revision(), 2u);
}

TEST_F(AnalysisTaskTest, AnEngineThatReportsNothingStoresNothingOnTheNode) {
  Line line = even_game(1);
  // The engine answers the stop with a best move but never sends an info line, so the final report
  // is still empty.
  FakeEngineFolder folder(std::string(kEngine) + "await go infinite\nawait stop\nsend bestmove 7g7f\n");
  run(line, folder, settings_for(0, 0, 0));
  // An empty result is not an error, and the run completes all the same.
  EXPECT_EQ(final_progress.phase, AnalysisPhase(AnalysisPhase::Completed{}));
  EXPECT_TRUE(logs.contains(log::Level::Info, "Analysis: skipping empty result for "));
  EXPECT_FALSE(stored_on(line.rows[0]));
}

// The sign must turn even when the report has no moves to go with the score, so both forms of the
// info line are tried.
TEST_F(AnalysisTaskTest, WhiteToMoveIsStoredInBlacksViewWithAndWithoutAPv) {
  for (const std::string_view info : {"info depth 1 score cp 120 pv 3c3d", "info depth 1 score cp 120"}) {
    SCOPED_TRACE(info);
    Line line = even_game(1);
    FakeEngineFolder folder(std::string(kEngine) + "await go infinite\nsend " + std::string(info) +
                            "\nawait stop\nsend bestmove 3c3d\n");
    // Only node 1 is analysed, the position after Black's first move, where White is to move. The
    // report comes before the stop, so it also passes through the running reports.
    run(line, folder, settings_for(300, 1, 1));
    const auto stored = stored_on(line.rows[1]);
    ASSERT_TRUE(stored && stored->score);
    // The engine's 120 is good for the side to move, White, and so becomes -120 for Black.
    EXPECT_EQ(stored->score->value, -120);
    // The root lies outside the range from 1 to 1 and must stay without an analysis.
    EXPECT_FALSE(stored_on(line.rows[0]));
  }
}

TEST_F(AnalysisTaskTest, ACancelMidSearchStoresThePartialResultAndCompletes) {
  Line line = even_game(3);
  FakeEngineFolder folder(
      std::string(kEngine) +
      "await go infinite\nsend info depth 5 score cp 77 pv 7g7f\nawait stop\nsend bestmove 7g7f\n");
  // Ten minutes for each node, so only the cancel can end the search. The session is built by hand
  // because the fixture's run would wait for the end before leaving.
  AnalysisSettings settings = settings_for(600'000, 0, std::nullopt);
  settings.engine_path = folder.engine();
  session.emplace(workspace::LegalWorkspace::create(line.kifu, false), settings);
  session->spawn_task(runtime, channel.first, engine_profiles::RegisteredEngine{{}, "Fake", folder.engine()});
  ASSERT_TRUE(tavum::shogi::usi::testing::wait_for_log(logs, log::Level::Info, "Analysis task started"));
  const auto give_up = std::chrono::steady_clock::now() + tavum::shogi::usi::testing::kPatient;
  // The first report on show may be the empty one published before the search, so the wait is for
  // one with a score.
  while (!session->progress().current_info || !session->progress().current_info->score) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The handover sends the cancel and waits for the task, so the partial result is already stored
  // when the workspace arrives.
  auto handed = runtime.block_on(AnalysisSession::into_workspace_async(std::move(*session), channel.first));
  ASSERT_TRUE(handed);
  EXPECT_TRUE(logs.contains(log::Level::Info, "Analysis cancelled during search"));
  const auto& analyses = handed->kifu().node_analyses();
  // The range had four nodes, but the cancel came during the first and no other was started.
  ASSERT_EQ(analyses.size(), 1u);
  EXPECT_EQ(std::get<tavum::shogi::kifu::ReviewAnalysis>(analyses.at(line.rows[0])).search_info.score->value,
            77);
  // The cancelled search is stopped once; a second stop would mean that the way out repeats it.
  EXPECT_EQ(lines_equal(folder.received(), "stop"), 1u);
}

// Leaving an analysis whose engine ignores "stop" and "quit": the record comes back once the grace
// is over, and the engine is killed.
TEST_F(AnalysisTaskTest, LeavingWhileTheEngineIgnoresStopEndsAfterTheGrace) {
  Line line = even_game(2);
  // The script reports once and then hangs, so neither the stop nor a quit gets an answer.
  FakeEngineFolder folder(std::string(kEngine) + "await go infinite\nsend info depth 5 score cp 77 pv 7g7f\nhang\n");
  AnalysisSettings settings = settings_for(600'000, 0, std::nullopt);
  settings.engine_path = folder.engine();
  session.emplace(workspace::LegalWorkspace::create(line.kifu, false), settings);
  session->spawn_task(runtime, channel.first, engine_profiles::RegisteredEngine{{}, "Fake", folder.engine()});
  const auto give_up = std::chrono::steady_clock::now() + tavum::shogi::usi::testing::kPatient;
  // Leaving only after a scored report makes sure that the search is really under way when the
  // cancel comes.
  while (!session->progress().current_info || !session->progress().current_info->score) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto handed = runtime.block_on(AnalysisSession::into_workspace_async(std::move(*session), channel.first));
  ASSERT_TRUE(handed);
  EXPECT_TRUE(logs.contains(log::Level::Warn, "search_impl: engine did not answer stop; giving up"));
  // The process id comes from the file the script wrote at its start, so this waits for the engine
  // process itself to be gone.
  EXPECT_TRUE(tavum::process::testing::wait_for_exit_of(*folder.pid_in("pid")));
}

TEST_F(AnalysisTaskTest, IdenticalReportsArePublishedOnce) {
  Line line = even_game(0);
  FakeEngineFolder folder(
      std::string(kEngine) +
      "await go infinite\nrepeat 10 info depth 3 score cp 11 pv 7g7f\nawait stop\nsend bestmove 7g7f\n");
  int with_score = 0;
  run(line, folder, settings_for(800, 0, std::nullopt), true, [&](AnalysisSession& s) {
    std::optional<usi_protocol::SearchInfo> seen;
    // Polls from the test's thread while the task runs, and counts a scored report only when it
    // differs from the last one seen.
    while (!ended(s.progress().phase)) {
      const auto progress = s.progress();
      if (progress.current_info && progress.current_info->score && progress.current_info != seen) {
        seen = progress.current_info;
        ++with_score;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  EXPECT_EQ(with_score, 1);
  // Signals: the node's start, its search start, at most the empty and the one real report, the
  // result and the end; never one per repeated report.
  std::size_t signals = 0;
  // The run has already handed its workspace back, so the channel holds all its signals, including
  // the one for Stopping.
  while (channel.second.try_receive())
    ++signals;
  // Two for the start of node and search, two for the reports, one for the result, one for the end
  // and one for Stopping make seven; a signal for each of the ten repeats would go past the bound.
  EXPECT_LE(signals, 8u);
}

TEST_F(AnalysisTaskTest, AMatedNodeIsStoredWithoutAskingTheEngine) {
  // Black's king on 5i faces a White gold on 5h that the pawn on 5g protects. The gold also covers
  // every square the king could go to, so Black to move has no legal move.
  Line line{Kifu(*tavum::shogi::BoardSfen::create_record_start("4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1"))};
  FakeEngineFolder folder{std::string(kEngine)};
  run(line, folder, settings_for(300, 0, std::nullopt));
  const auto stored = stored_on(line.rows[0]);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->pv.empty());
  // A mate found from the position alone has neither moves nor a score; the conclusion is all that
  // is stored.
  EXPECT_FALSE(stored->score);
  EXPECT_EQ(stored->terminal,
            (usi_protocol::TerminalResult{usi_protocol::TerminalKind::Mate, ::shogi::Color::White, 0}));
  // The engine is launched before the first node is looked at, so what this shows is that no
  // search was asked for.
  EXPECT_EQ(lines_equal(folder.received(), "go infinite"), 0u);
}

// Each case breaks one condition only: the first has a valid range but no registered engine, the
// second a registered engine but an empty range.
TEST_F(AnalysisTaskTest, RefusalsStartNothing) {
  Line line = even_game(2);
  {
    FakeEngineFolder folder{std::string(kEngine)};
    run(line, folder, settings_for(300, 0, std::nullopt), /*registered=*/false);
    EXPECT_EQ(final_progress.phase,
              AnalysisPhase(AnalysisPhase::Error{"登録されていないエンジンは起動できません"}));
    // The script writes this file as its first step, so its absence shows that no engine process
    // was started.
    EXPECT_FALSE(folder.pid_in("pid"));
  }
  {
    FakeEngineFolder folder{std::string(kEngine)};
    // The line has nodes 0 to 2, so a start of 5 selects nothing.
    run(line, folder, settings_for(300, 5, std::nullopt));
    EXPECT_EQ(final_progress.phase,
              AnalysisPhase(AnalysisPhase::Error{"解析する手がありません（範囲の指定を確認してください）"}));
    EXPECT_FALSE(folder.pid_in("pid"));
  }
}

}  // namespace task_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::analysis
