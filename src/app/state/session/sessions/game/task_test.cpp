// Whole games through `GameSession` and the real game task, with scripted fake engines: starting the
// engines, the engine turn's endings, human turns, reports and pondering. The game clock runs on a
// virtual clock, so the "go" lines are exact and a test runs a side out of time by moving that clock;
// the runtime itself (engine pipes, the 100 ms checks) is real. Tests wait for events (a line the
// engine read, the game's end), never for time.
#include "src/app/state/session/sessions/game/task.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/app/state/session/sessions/engine_launch.hpp"
#include "src/record/kifu/kifu.hpp"
#include "src/engine_client/testing.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::game {
namespace {
namespace task_test {

using namespace std::chrono_literals;
using tavum::shogi::BoardSfen;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::TimeControl;
using tavum::shogi::usi::testing::FakeEngineFolder;
using tavum::shogi::usi::testing::kPatient;
using workspace::legal::LegalWorkspace;

// A start counts as done only after `usiok` and `readyok`. The first line leaves the process id in
// the file `pid`, which the tests read back with `pid_in("pid")` to check that the process is
// gone.
constexpr std::string_view kHandshake =
    "pidfile pid\nexpect usi\nsend id name Fake\nsend usiok\nawait isready\nsend readyok\n";
// The start position is expected spelled out as SFEN and not as `startpos`: Black to move, empty
// hands, move number 1.
constexpr std::string_view kEvenStart =
    "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

std::string scripted(std::string_view turns) {
  return std::string(kHandshake) + std::string(turns);
}

GameEnd win_of(Color side, GameEndReason reason) {
  return GameEnd{GameResult::win(side), reason};
}
GameEnd draw_by(GameEndReason reason) {
  return GameEnd{GameResult::draw(), reason};
}

// Both sides get the same main time, and there is no increment.
TimeControl byoyomi_of(std::uint64_t main_ms, std::uint64_t byoyomi_ms) {
  return TimeControl{DurationMS(main_ms), DurationMS(main_ms), std::nullopt, DurationMS(byoyomi_ms)};
}

std::size_t count_of(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}
// Matches by prefix, for commands whose arguments vary, such as `position`; `count_of` compares
// whole lines, so "go ponder" does not count as "go".
std::size_t count_starting(const std::vector<std::string>& lines, std::string_view prefix) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

// Waits for an outside event the test cannot be told of; bounded so that a broken run fails.
bool eventually(const std::function<bool()>& happened) {
  // The limit is measured on the real steady clock, because the virtual game clock stands still
  // unless a test moves it.
  const auto give_up = std::chrono::steady_clock::now() + kPatient;
  while (!happened()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// One game: engines are fake-engine folders, registered under their own paths unless told otherwise.
class GameRun {
 public:
  GameRun() : notes_(async::unbounded_channel<SessionUpdate>()) {}

  // To be filled in before `start`. The launcher takes `registered` and `timings` by value, so
  // changing them later does not reach the running game.
  GameConfig config;
  GameTimings timings;
  RegisteredGameEngines registered;

  // Without registration only the configuration names the engine, and the game task then refuses
  // to launch it.
  void black_engine(const FakeEngineFolder& folder, bool is_registered = true) {
    config.players.black = PlayerType::Engine;
    config.black_engine = GameEngineConfig{"Black engine", folder.engine(), {}};
    if (is_registered)
      registered.black = engine_profiles::RegisteredEngine{{}, "Black engine", folder.engine()};
  }
  void white_engine(const FakeEngineFolder& folder, bool is_registered = true) {
    config.players.white = PlayerType::Engine;
    config.white_engine = GameEngineConfig{"White engine", folder.engine(), {}};
    if (is_registered)
      registered.white = engine_profiles::RegisteredEngine{{}, "White engine", folder.engine()};
  }

  void start(std::string_view sfen = "startpos") {
    session.emplace(GameSession::create(LegalWorkspace::create(Kifu(*BoardSfen::create(sfen)), false), config,
                                        notes_.first, game_clock,
                                        game_task_launcher(runtime, registered, timings)));
    session->begin();
  }

  GameSessionSnapshot snapshot() const { return session->snapshot(); }
  bool ended() const { return snapshot().game_end.has_value(); }
  std::optional<GameEnd> wait_for_end() {
    // Not an ASSERT, because gtest's fatal checks work only in functions returning void. After a
    // time-out the result is empty, so the caller's comparison fails as well.
    EXPECT_TRUE(eventually([&] { return ended(); })) << "the game did not end";
    return snapshot().game_end;
  }
  // `received()` holds the lines from the engine's start onwards, so waiting for a repeated
  // command means passing the total count, as the take-back test does with 2. A failed ASSERT
  // leaves this helper, not the test that called it.
  void wait_for_line(const FakeEngineFolder& folder, std::string_view line, std::size_t times = 1) {
    ASSERT_TRUE(eventually([&] { return count_of(folder.received(), line) >= times; }))
        << "the engine never read \"" << line << "\"";
  }
  void wait_for_log(log::Level level, std::string_view fragment) {
    ASSERT_TRUE(eventually([&] { return logs.contains(level, fragment); }))
        << "no log line \"" << fragment << "\"";
  }
  void wait_for_turn(Color side) {
    ASSERT_TRUE(eventually([&] {
      const auto shown = snapshot();
      const auto* playing = std::get_if<GameState::Playing>(&shown.state.variant());
      // A side being on turn is not enough: an engine still shown in a search of its own also
      // keeps this waiting. A ponder search is let through, as it runs during the user's turn.
      const bool searching = (shown.black_engine_thinking && shown.black_engine_thinking->is_active &&
                              !shown.black_engine_thinking->is_ponder) ||
                             (shown.white_engine_thinking && shown.white_engine_thinking->is_active &&
                              !shown.white_engine_thinking->is_ponder);
      return playing && playing->current_turn == side && !searching;
    }));
  }
  // The first click selects the piece and the second moves it; both have to report that they did
  // something.
  void click(const char* from, const char* to) {
    ASSERT_EQ(session->click_square(*shogi::rules::Square::from_sfen(from)), true);
    ASSERT_EQ(session->click_square(*shogi::rules::Square::from_sfen(to)), true);
  }
  // Ends the session and gives the record back; the game task has ended by then.
  LegalWorkspace finish() {
    // The session is moved from here and then reset, so `snapshot`, `ended` and `session` are off
    // limits after this call. The logs and the fake engines' folders can still be examined.
    auto handed = runtime.block_on(GameSession::into_workspace_async(std::move(*session)),
                                   runtime.clock().after(kPatient));
    session.reset();
    EXPECT_TRUE(handed.has_value());
    return std::move(*handed);
  }
  // Takes the notices out of the channel, so they are counted once.
  std::size_t notes_waiting() {
    std::size_t count = 0;
    while (notes_.second.try_receive())
      ++count;
    return count;
  }
  std::vector<log::Record> task_logs(log::Level level) const {
    std::vector<log::Record> found;
    for (const auto& record : logs.records())
      if (record.level == level && record.target == kGameTaskLogTarget) found.push_back(record);
    return found;
  }

  // Declared ahead of the runtime and the session, so it is destroyed after them and still there
  // for lines logged while they shut down.
  log::ScopedLogCapture logs;
  async::VirtualClock game_clock;
  async::Runtime runtime;
  std::optional<GameSession> session;

 private:
  std::pair<SessionNotifier, async::Receiver<SessionUpdate>> notes_;
};

// Counts over the whole tree, not only the current line. The root and the node holding the game's
// end carry no move and are left out.
std::size_t moves_in(const LegalWorkspace& record) {
  std::size_t moves = 0;
  for (const auto& [id, node] : record.kifu().nodes())
    if (node.last_action && std::holds_alternative<shogi::rules::Move>(*node.last_action)) ++moves;
  return moves;
}

TEST(GameTaskStart, AnEngineThatCannotStartEndsTheGameAsAnEngineFailure) {
  struct Case {
    std::string name;
    std::string script;
    bool registered = true;
    bool missing_program = false;
    async::Duration timeout = 30s;
  };
  const std::vector<Case> cases = {
      {"a path that cannot be launched", "", true, true},
      {"a path no profile registers", std::string(kHandshake), false},
      {"an exit during the handshake", "expect usi\nexit 1\n"},
      {"a handshake slower than the time-out", "pidfile pid\nexpect usi\nhang\n", true, false, 200ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngineFolder folder(c.script);
    GameRun game;
    // Black is on turn in the start position, yet White's engine is still started before the first
    // turn, so its failure ends the game without a move.
    game.config.players.black = PlayerType::Human;
    game.white_engine(folder, c.registered);
    // Both paths are changed, because the registered one is what gets launched and the configured
    // one is what the settings show.
    if (c.missing_program) {
      game.config.white_engine->engine_path = folder.path() / "missing";
      game.registered.white->path = folder.path() / "missing";
    }
    // Real time on the runtime, not the game clock: the 200 ms case waits for that long.
    game.timings.engine_start = c.timeout;
    game.start();
    EXPECT_EQ(game.wait_for_end(), draw_by(GameEndReason::EngineFailed));
    EXPECT_TRUE(game.logs.contains(log::Level::Error, "run_game_task: failed to start engine for White"));
    EXPECT_FALSE(game.logs.contains(log::Level::Info, "run_game_task: transitioning to Playing"));
    if (!c.registered) {
      EXPECT_TRUE(game.logs.contains(log::Level::Error, sessions::kUnregisteredEngineMessage));
      EXPECT_TRUE(folder.received().empty()) << "an unregistered engine is never launched";
    }
    // Only the time-out case leaves a pid file. The script of the unregistered engine would write
    // one too, but it is never run. The hanging process has to be gone once its start has timed
    // out.
    if (auto pid = folder.pid_in("pid")) {
      EXPECT_TRUE(tavum::process::testing::wait_for_exit_of(*pid));
    }
    const LegalWorkspace record = game.finish();
    EXPECT_EQ(record.kifu().nodes().size(), 2u) << "the end is written after the start";
  }
}

TEST(GameTaskStart, BothEnginesStartBlackFirstAndAnAbortDuringTheSecondLeavesNoProcess) {
  FakeEngineFolder black{std::string(kHandshake)};
  // White's engine reads `usi` and then hangs, which holds the game in Starting for as long as the
  // test needs.
  FakeEngineFolder white("pidfile pid\nexpect usi\nhang\n");
  GameRun game;
  game.black_engine(black);
  game.white_engine(white);
  game.start();
  EXPECT_EQ(game.snapshot().state, GameState(GameState::Starting{{Color::Black, Color::White}}));
  // The engines start one after the other, so White's pid file proves that Black's start is over
  // and that Black has already left the pending list.
  ASSERT_TRUE(eventually([&] { return white.pid_in("pid").has_value(); }));
  EXPECT_EQ(game.snapshot().state, GameState(GameState::Starting{{Color::White}}));
  EXPECT_GE(game.notes_waiting(), 1u) << "Black's start was announced";
  // A side can resign only once the game is being played; during the start the request is refused.
  EXPECT_EQ(game.session->resign(Color::Black), std::unexpected(GameError::not_in_progress()));

  const LegalWorkspace record = game.finish();
  EXPECT_TRUE(game.logs.contains(log::Level::Info, "run_game_task: aborted while starting the engine"));
  // That line is logged only after the game loop has run, which an abort during the start never
  // reaches.
  EXPECT_FALSE(game.logs.contains(log::Level::Info, "run_game_task: finished"));
  const auto* end = record.kifu().node(record.current_node_id());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->last_action, tavum::shogi::kifu::KifuAction(draw_by(GameEndReason::Aborted)));
  EXPECT_TRUE(tavum::process::testing::wait_for_exit_of(*black.pid_in("pid")));
  EXPECT_TRUE(tavum::process::testing::wait_for_exit_of(*white.pid_in("pid")));
  EXPECT_EQ(count_of(black.received(), "quit"), 1u) << "the started engine ends politely";
}

TEST(GameTaskStart, PendingShrinksWithANotificationAfterEachStart) {
  FakeEngineFolder black(scripted("await go infinite\nawait stop\nsend bestmove resign\n"));
  // This engine never sends `usiok`, so its start stays open and the pending list stays at White
  // while the test looks at it.
  FakeEngineFolder white("pidfile pid\nexpect usi\nsend id name Fake\nawait never\n");
  GameRun game;
  game.black_engine(black);
  game.white_engine(white);
  game.start();
  ASSERT_TRUE(eventually([&] { return white.pid_in("pid").has_value(); }));
  EXPECT_EQ(game.snapshot().state, GameState(GameState::Starting{{Color::White}}));
  // Exactly one, for Black's start. White's start is still under way and has announced nothing.
  EXPECT_EQ(game.notes_waiting(), 1u);
  game.finish();
}

TEST(GameTaskEngineTurn, TheGoLineFollowsTheTimeControl) {
  struct Case {
    std::string name;
    std::optional<TimeControl> time_control;
    std::string go;
  };
  // Without a time control the search is unlimited. With one, the byoyomi is sent, as 0 if there
  // is none, unless there is an increment: that goes out for both sides in its place.
  const std::vector<Case> cases = {
      {"no time control", std::nullopt, "go infinite"},
      {"byoyomi", byoyomi_of(60'000, 200), "go btime 60000 wtime 60000 byoyomi 200"},
      {"byoyomi with no main time", byoyomi_of(0, 10'000), "go btime 0 wtime 0 byoyomi 10000"},
      {"an increment, the main times less it floored at 0",
       TimeControl{DurationMS(0), DurationMS(30'000), DurationMS(5'000), std::nullopt},
       "go btime 0 wtime 30000 binc 5000 winc 5000"},
      {"neither", TimeControl{DurationMS(90'000), DurationMS(60'000), std::nullopt, std::nullopt},
       "go btime 90000 wtime 60000 byoyomi 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine answers only the exact line, so a differing `go` leaves it silent and the test
    // fails waiting for the end.
    FakeEngineFolder folder(scripted("await " + c.go + "\nsend bestmove resign\n"));
    GameRun game;
    game.config.time_control = c.time_control;
    game.black_engine(folder);
    game.start();
    EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
    game.finish();
    const auto lines = folder.received();
    EXPECT_EQ(count_of(lines, c.go), 1u);
    EXPECT_EQ(count_of(lines, kEvenStart), 2u) << "told at the start and again for the turn";
  }
}

TEST(GameTaskEngineTurn, EachWayAnEngineTurnEnds) {
  struct Case {
    std::string name;
    std::string turn_script;
    GameEnd end;
    log::Level level;
    std::string log_line;
    std::size_t moves = 0;
  };
  // Only the first case gets past the first turn: 7g7f, the user's 3c3d, then the resignation.
  // `bestmove win` claims a win that the start position does not justify, so it counts as an
  // illegal move. 5a5b would move White's king on Black's turn. A `checkmate` answer belongs to a
  // mate search and brings no move for an ordinary one. The last two cases are draws, because an
  // engine failure is nobody's win.
  const std::vector<Case> cases = {
      {"a move then a resignation",
       "await go infinite\nsend bestmove 7g7f\nawait go infinite\nsend bestmove resign\n",
       win_of(Color::White, GameEndReason::Resign), log::Level::Info, "run_engine_turn: engine resigned", 2},
      {"a win that does not qualify", "await go infinite\nsend bestmove win\n",
       win_of(Color::White, GameEndReason::IllegalMove), log::Level::Warn,
       "run_engine_turn: engine declared win for Black but the position does not qualify"},
      {"an illegal best move", "await go infinite\nsend bestmove 5a5b\n",
       win_of(Color::White, GameEndReason::IllegalMove), log::Level::Error,
       "apply_move: failed to apply move"},
      {"an exit mid-search", "await go infinite\nexit 0\n", draw_by(GameEndReason::EngineFailed),
       log::Level::Error, "run_game_loop: engine error"},
      {"no best move", "await go infinite\nsend checkmate notimplemented\n",
       draw_by(GameEndReason::EngineFailed), log::Level::Warn, "run_engine_turn: no normal result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngineFolder folder(scripted(c.turn_script));
    GameRun game;
    game.black_engine(folder);
    game.start();
    // Two moves are expected only where the engine gets a second turn, and for that the user has
    // to reply for White.
    if (c.moves == 2) {
      game.wait_for_turn(Color::White);
      game.click("3c", "3d");
    }
    EXPECT_EQ(game.wait_for_end(), c.end);
    EXPECT_TRUE(game.logs.contains(c.level, c.log_line));
    const LegalWorkspace record = game.finish();
    EXPECT_EQ(moves_in(record), c.moves);
  }
}

TEST(GameTaskEngineTurn, AnEngineThatOverrunsItsByoyomiLosesOnTimeAndItsLateMoveIsNotPlayed) {
  // Once told to stop the engine answers with a legal move, so the move count at the end shows
  // that the late answer was dropped and not merely refused.
  FakeEngineFolder folder(scripted("await go btime 0 wtime 0 byoyomi 200\nawait stop\nsend bestmove 7g7f\n"));
  GameRun game;
  game.config.time_control = byoyomi_of(0, 200);
  game.black_engine(folder);
  game.start();
  // The clock is moved only after the engine has read its `go`, when its turn is under way. Moved
  // earlier, the time might not count against this turn.
  game.wait_for_line(folder, "go btime 0 wtime 0 byoyomi 200");
  // The limit is 200 ms of byoyomi plus the grace second, 1200 ms in all, so this stops one
  // millisecond short of it.
  game.game_clock.advance_to(game.game_clock.now() + 1199ms);
  game.wait_for_line(folder, kEvenStart, 2);
  EXPECT_FALSE(game.ended()) << "the grace second is not over";
  // Reaches 1200 ms exactly, which already counts as too late.
  game.game_clock.advance_to(game.game_clock.now() + 1ms);
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::TimeUp));
  EXPECT_TRUE(game.logs.contains(log::Level::Info, "run_engine_turn: time up for Black"));
  EXPECT_EQ(moves_in(game.finish()), 0u);
  EXPECT_EQ(count_of(folder.received(), "stop"), 1u);
}

TEST(GameTaskEngineTurn, ABestMoveThatComesAtTheLimitIsTooLate) {
  // The 800 ms are real time, in which the test can move the game clock past the limit before the
  // best move arrives.
  FakeEngineFolder folder(scripted("await go btime 0 wtime 0 byoyomi 200\nsleep 800\nsend bestmove 7g7f\n"));
  GameRun game;
  game.timings.tick = 1h;  // only the first check: the answer finds the time gone
  game.config.time_control = byoyomi_of(0, 200);
  game.black_engine(folder);
  game.start();
  game.wait_for_line(folder, "go btime 0 wtime 0 byoyomi 200");
  game.game_clock.advance_to(game.game_clock.now() + 1200ms);
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::TimeUp));
  // Mostly the answer finds the time gone; the turn's first check may see it first when the clock
  // moved before that check ran. Either way the move is not played.
  EXPECT_TRUE(
      game.logs.contains(log::Level::Info, "run_engine_turn: time up detected at search finish for Black") ||
      game.logs.contains(log::Level::Info, "run_engine_turn: time up for Black"));
  EXPECT_EQ(moves_in(game.finish()), 0u);
}

TEST(GameTaskEngineTurn, AResignationWhileTheEngineThinksEndsTheTurn) {
  // The answer to the stop is a legal reply to 7g7f. If the turn still took it, the record would
  // hold two moves instead of one.
  FakeEngineFolder folder(scripted("await go infinite\nawait stop\nsend bestmove 3c3d\n"));
  GameRun game;
  game.config.players.black = PlayerType::Human;
  game.white_engine(folder);
  game.start();
  // White's engine has to be started before the user can move; until then the game is in Starting.
  game.wait_for_turn(Color::Black);
  game.click("7g", "7f");
  game.wait_for_line(folder, "go infinite");
  ASSERT_TRUE(game.session->resign(Color::Black).has_value());
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  EXPECT_EQ(moves_in(game.finish()), 1u) << "the engine's answer to the stop is not played";
  EXPECT_EQ(count_of(folder.received(), "stop"), 1u);
}

TEST(GameTaskEngineTurn, AnAbortDuringTheEngineTurnRecordsAnAbortedDraw) {
  FakeEngineFolder folder(scripted("await go infinite\nawait stop\nsend bestmove 7g7f\n"));
  GameRun game;
  game.black_engine(folder);
  game.start();
  game.wait_for_line(folder, "go infinite");
  // Ending the session while the engine searches is what aborts the game. The record comes back
  // with the end as its current node.
  const LegalWorkspace record = game.finish();
  EXPECT_TRUE(game.logs.contains(log::Level::Info, "run_game_loop: aborted during engine turn"));
  const auto* end = record.kifu().node(record.current_node_id());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->last_action, tavum::shogi::kifu::KifuAction(draw_by(GameEndReason::Aborted)));
  EXPECT_TRUE(tavum::process::testing::wait_for_exit_of(*folder.pid_in("pid")));
}

// The game ends at once; the engine is stopped in the background and, as it never answers, killed
// after the grace. The abort's log line comes before the search is given up on, which shows that
// nobody waited for the engine.
TEST(GameTaskEngineTurn, AnAbortDoesNotWaitForAnEngineThatIgnoresStopAndQuit) {
  FakeEngineFolder folder(scripted("await go infinite\nhang\n"));
  GameRun game;
  game.black_engine(folder);
  game.start();
  game.wait_for_line(folder, "go infinite");
  const LegalWorkspace record = game.finish();
  const auto* end = record.kifu().node(record.current_node_id());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->last_action, tavum::shogi::kifu::KifuAction(draw_by(GameEndReason::Aborted)));
  EXPECT_TRUE(tavum::process::testing::wait_for_exit_of(*folder.pid_in("pid")));
  // The engine is given up in the background after the record has been handed back, so the line
  // has to be waited for.
  game.wait_for_log(log::Level::Warn, "engine did not answer stop");
  // Both lookups search this one copy, so their iterators can be compared and the smaller one is
  // the earlier line. It is taken after the wait above, which makes sure that the later line is in
  // it.
  const auto records = game.logs.records();
  const auto at = [&](std::string_view fragment) {
    return std::find_if(records.begin(), records.end(),
                        [&](const log::Record& r) { return r.message.find(fragment) != std::string::npos; });
  };
  ASSERT_NE(at("run_game_loop: aborted during engine turn"), records.end());
  EXPECT_LT(at("run_game_loop: aborted during engine turn"), at("engine did not answer stop"));
}

TEST(GameTaskHumanTurn, TwoUsersPlayToCheckmateByClicks) {
  GameRun game;
  // White moves first with the pawn on 1d. Then the gold from Black's hand, guarded by the pawn on
  // 5c, mates the king on 5a.
  game.start("4k4/9/4P4/8p/9/9/9/9/4K4 w G 1");
  game.wait_for_turn(Color::White);
  game.click("1d", "1e");
  game.wait_for_turn(Color::Black);
  // A drop takes two clicks as well: the piece in the hand, then the target square.
  ASSERT_EQ(game.session->click_square(shogi::HandSquare{Color::Black, shogi::HandPieceType::Gold}), true);
  ASSERT_EQ(game.session->click_square(*shogi::rules::Square::from_sfen("5b")), true);
  EXPECT_EQ(game.wait_for_end(), win_of(Color::Black, GameEndReason::Checkmate));
  // The end is visible before the task is done, so waiting for the end alone would not show that
  // the loop returned after a mate on the board.
  game.wait_for_log(log::Level::Info, "run_game_task: finished");
  EXPECT_EQ(game.session->take_back(1), std::unexpected(GameError::not_in_progress()));
  EXPECT_EQ(moves_in(game.finish()), 2u);
}

TEST(GameTaskHumanTurn, AUserRunsOutOfTimeUnderByoyomi) {
  GameRun game;
  game.config.time_control = byoyomi_of(0, 200);
  game.start();
  // No engine reads anything in this game, so the log line is the sign that the loop has reached
  // the user's turn and the clock may be moved.
  game.wait_for_log(log::Level::Info, "run_game_loop: human turn (Black)");
  // 200 ms of byoyomi and the grace second; a user gets the same allowance as an engine.
  game.game_clock.advance_to(game.game_clock.now() + 1200ms);
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::TimeUp));
  EXPECT_TRUE(game.logs.contains(log::Level::Info, "run_game_loop: time up for Black during human turn"));
  game.finish();
}

TEST(GameTaskHumanTurn, AfterTheUserResignsNothingRestartsTheGame) {
  FakeEngineFolder folder(scripted("await go infinite\nsend bestmove 3c3d\n"));
  GameRun game;
  game.config.players.black = PlayerType::Human;
  game.white_engine(folder);
  game.start();
  game.wait_for_turn(Color::Black);
  game.click("7g", "7f");
  // The turn is Black's again only after the engine has replied with 3c3d, so the resignation
  // falls in a user's turn and two moves are in the record.
  game.wait_for_turn(Color::Black);
  ASSERT_TRUE(game.session->resign(Color::Black).has_value());
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  game.wait_for_log(log::Level::Info, "run_game_task: finished");
  EXPECT_EQ(game.session->take_back(1), std::unexpected(GameError::not_in_progress()));
  EXPECT_EQ(game.session->instant_move(), std::unexpected(GameError::not_in_progress()));
  // Unlike the calls above, a click in a finished game is no error: it reports that nothing was
  // done.
  EXPECT_EQ(game.session->click_square(*shogi::rules::Square::from_sfen("2g")), false);
  EXPECT_EQ(moves_in(game.finish()), 2u);
  // The engine notes what it read as it reads it: its "quit" may land just after the game ended.
  game.wait_for_line(folder, "quit");
  EXPECT_EQ(count_of(folder.received(), "quit"), 1u);
}

// The stored analysis of a side on a node, if any.
std::optional<tavum::shogi::kifu::GameAnalysis> analysis_on(const LegalWorkspace& record,
                                                            const NodeId& node) {
  const auto& analyses = record.kifu().node_analyses();
  auto found = analyses.find(node);
  if (found == analyses.end()) return std::nullopt;
  // Throws if the node holds an analysis of another kind, so call it only on records where a game
  // has stored them.
  return std::get<tavum::shogi::kifu::GameAnalysis>(found->second);
}

TEST(GameTaskReports, ReportsAreShownAndStoredOnTheSearchedNodeInBlacksView) {
  // The sleep after the report keeps the search open over several of the 100 ms checks before the
  // best move ends it.
  FakeEngineFolder black(scripted(
      "await go infinite\nsend info depth 3 score cp 50 pv 7g7f 3c3d\nsleep 350\nsend bestmove 7g7f\n"
      "await go infinite\nsend bestmove resign\n"));
  FakeEngineFolder white(
      scripted("await go infinite\nsend info depth 2 score cp 30 pv 3c3d\nsleep 350\nsend bestmove 3c3d\n"));
  GameRun game;
  game.black_engine(black);
  game.white_engine(white);
  game.start();
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  const auto shown = game.snapshot();
  ASSERT_TRUE(shown.white_engine_thinking && shown.white_engine_thinking->current_info);
  ASSERT_TRUE(shown.white_engine_thinking->current_info->score);
  // An engine scores from its own side, so White's +30 becomes -30 in Black's view. Black's 50
  // keeps its sign.
  EXPECT_EQ(shown.white_engine_thinking->current_info->score->value, -30);
  // The last report stays on show after the search has ended; only the active flag is cleared.
  EXPECT_FALSE(shown.white_engine_thinking->is_active);
  ASSERT_EQ(shown.white_engine_thinking->display_pvs.size(), 1u);
  EXPECT_EQ(shown.white_engine_thinking->display_pvs[0].moves,
            std::vector<shogi::rules::Move>{*shogi::rules::Move::from_usi("3c3d")});

  const LegalWorkspace record = game.finish();
  const NodeId root = record.kifu().root_id();
  // The position after 7g7f, which is where White searched. Black's report belongs to the root,
  // the position before its move.
  const NodeId first = record.kifu().node(root)->children.at(0);
  const auto at_root = analysis_on(record, root);
  ASSERT_TRUE(at_root && at_root->black);
  EXPECT_EQ(at_root->black->profile_name, "Black engine");
  EXPECT_EQ(at_root->black->search_info.score->value, 50);
  EXPECT_FALSE(at_root->black->is_ponder);
  // An analysis has a place for each side, and White never searched the root.
  EXPECT_FALSE(at_root->white);
  const auto after_first = analysis_on(record, first);
  ASSERT_TRUE(after_first && after_first->white);
  EXPECT_EQ(after_first->white->search_info.score->value, -30);
}

TEST(GameTaskReports, AReportThatComesAgainUnchangedIsStoredOnce) {
  FakeEngineFolder folder(
      scripted("await go infinite\nsend info depth 3 score cp 50 pv 7g7f\n"
               "send info depth 3 score cp 50 pv 7g7f\nsleep 450\nsend bestmove resign\n"));
  GameRun game;
  game.black_engine(folder);
  game.start();
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  // The two equal reports change the record once, by the first one. A second store would have
  // raised the revision to 2.
  EXPECT_EQ(game.snapshot().workspace.kifu_revision, 1u);
  game.finish();
}

// White's engine against a user playing Black, pondering on.
class PonderGame : public GameRun {
 public:
  // Starts the game right away, so nothing can be set afterwards; a test needing other timings
  // builds its `GameRun` by hand. No time control is set, so a normal turn of the engine is `go
  // infinite`.
  explicit PonderGame(const FakeEngineFolder& white) {
    config.ponder = true;
    config.players.black = PlayerType::Human;
    white_engine(white);
    start();
  }
};

// The short search that asks the engine for the move it expects from the user, made when the user
// is to move first. Its one second of byoyomi tells it apart from a normal turn's `go infinite`.
constexpr std::string_view kPrediction = "go btime 0 wtime 0 byoyomi 1000";

// The `position` line for a game from the even start, with the moves in USI form separated by
// spaces.
std::string after_even_start(std::string_view moves) {
  // Appended in place: g++ 12 warns falsely about the bounds of the temporaries that `+` would make.
  std::string text(kEvenStart);
  text += " moves ";
  text += moves;
  return text;
}

TEST(GameTaskPonder, APlayedPredictionSendsPonderhitAndTheTurnSendsNoPositionOrGo) {
  // The prediction names 7g7f, so the engine ponders on the position after it. When the user plays
  // that move, `ponderhit` turns the ponder into White's real search, and 3c3d is its result.
  FakeEngineFolder white(
      scripted("await go btime 0 wtime 0 byoyomi 1000\nsend bestmove 7g7f\nawait go ponder\n"
               "send info depth 2 score cp 40 pv 3c3d\nawait ponderhit\nsend bestmove 3c3d\n"));
  PonderGame game(white);
  game.wait_for_line(white, "go ponder");
  // The report has to arrive before the user moves, or it would no longer be a report made while
  // pondering.
  ASSERT_TRUE(eventually([&] {
    const auto shown = game.snapshot();
    return shown.white_engine_thinking && shown.white_engine_thinking->current_info &&
           shown.white_engine_thinking->current_info->score;
  }));
  const auto pondering = *game.snapshot().white_engine_thinking;
  EXPECT_TRUE(pondering.is_active && pondering.is_ponder);
  EXPECT_EQ(pondering.current_info->score->value, -40);
  ASSERT_EQ(pondering.display_pvs.size(), 1u);
  EXPECT_EQ(pondering.display_pvs[0].moves.size(), 2u) << "the line begins with the predicted move";

  game.click("7g", "7f");
  game.wait_for_line(white, "ponderhit");
  game.wait_for_turn(Color::Black);
  ASSERT_TRUE(game.session->resign(Color::Black).has_value());
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  EXPECT_TRUE(game.logs.contains(log::Level::Info, "run_game_loop: ponderhit! (White predicted matched)"));
  EXPECT_TRUE(
      game.logs.contains(log::Level::Info, "run_engine_turn: continuing existing search (ponderhit)"));
  const LegalWorkspace record = game.finish();

  const auto lines = white.received();
  EXPECT_EQ(count_of(lines, kPrediction), 1u);
  // The ponder was given the predicted move as if it had been played. That position is the right
  // one after the hit, so it is not sent again.
  EXPECT_EQ(count_of(lines, after_even_start("7g7f")), 1u);
  const auto hit = std::find(lines.begin(), lines.end(), "ponderhit");
  ASSERT_NE(hit, lines.end());
  EXPECT_EQ(count_starting({hit, lines.end()}, "position"), 0u);
  // The reply 3c3d names no move to ponder on, so no new ponder begins either and no `go` of any
  // kind may follow the hit.
  EXPECT_EQ(count_starting({hit, lines.end()}, "go"), 0u);
  EXPECT_EQ(moves_in(record), 2u);
  // The report came before 7g7f was on the board, so it is stored on the root, marked as a ponder.
  // Its line therefore needs the predicted 7g7f in front of 3c3d to be playable from there.
  const auto at_root = analysis_on(record, record.kifu().root_id());
  ASSERT_TRUE(at_root && at_root->white);
  EXPECT_TRUE(at_root->white->is_ponder);
  EXPECT_EQ(at_root->white->search_info.score->value, -40);
  EXPECT_EQ(at_root->white->search_info.pv.at(0).moves.size(), 2u);
}

TEST(GameTaskPonder, AnotherMoveStopsThePonderAndTheTurnSearchesAfresh) {
  // The stopped ponder still answers with 3c3d, which was meant for the position after 7g7f and
  // must be thrown away. The turn then searches anew and plays 8c8d.
  FakeEngineFolder white(
      scripted("await go btime 0 wtime 0 byoyomi 1000\nsend bestmove 7g7f\nawait go ponder\n"
               "await stop\nsend bestmove 3c3d\nawait go infinite\nsend bestmove 8c8d\n"));
  PonderGame game(white);
  // The move is made as soon as the engine ponders, wherever the loop is.
  game.wait_for_line(white, "go ponder");
  game.click("2g", "2f");
  game.wait_for_line(white, "go infinite");
  game.wait_for_turn(Color::Black);
  EXPECT_FALSE(game.snapshot().white_engine_thinking->is_ponder);
  ASSERT_TRUE(game.session->resign(Color::Black).has_value());
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  EXPECT_TRUE(game.logs.contains(log::Level::Info, "run_game_loop: ponder miss for White."));
  const LegalWorkspace record = game.finish();
  EXPECT_EQ(moves_in(record), 2u);
  const auto lines = white.received();
  // Only the missed ponder is stopped; the new search ends by itself with a best move.
  EXPECT_EQ(count_of(lines, "stop"), 1u);
  // The new search gets the move really played, 2g2f, and not the predicted one.
  EXPECT_EQ(count_of(lines, after_even_start("2g2f")), 1u);
}

// The user may move as soon as the engine reads "go ponder", before the loop has reached the user's
// turn: the move must count against the prediction just as one made later does.
TEST(GameTaskPonder, AMoveMadeBeforeTheLoopWaitsIsCheckedAgainstThePrediction) {
  struct Case {
    const char* from;
    const char* to;
    bool hit;
  };
  // One move that matches the prediction 7g7f and one that does not, both made at the same early
  // moment.
  for (const Case& move : {Case{"7g", "7f", true}, Case{"2g", "2f", false}}) {
    SCOPED_TRACE(std::string(move.from) + move.to);
    FakeEngineFolder white(scripted(
        "await go btime 0 wtime 0 byoyomi 1000\nsend bestmove 7g7f\nawait go ponder\n" +
        std::string(move.hit ? "await ponderhit\nsend bestmove 3c3d\n"
                             : "await stop\nsend bestmove 3c3d\nawait go infinite\nsend bestmove 8c8d\n")));
    PonderGame game(white);
    game.wait_for_line(white, "go ponder");
    game.click(move.from, move.to);
    // Which command the engine reads next shows how the move was judged: `ponderhit` keeps the
    // search, while `go infinite` can follow only after the old one was stopped.
    game.wait_for_line(white, move.hit ? "ponderhit" : "go infinite");
    game.wait_for_turn(Color::Black);
    ASSERT_TRUE(game.session->resign(Color::Black).has_value());
    EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
    const LegalWorkspace record = game.finish();
    EXPECT_EQ(moves_in(record), 2u);
    const auto lines = white.received();
    EXPECT_EQ(count_of(lines, "ponderhit"), move.hit ? 1u : 0u);
    EXPECT_EQ(count_of(lines, "go infinite"), move.hit ? 0u : 1u);
    EXPECT_EQ(count_of(lines, "stop"), move.hit ? 0u : 1u);
  }
}

TEST(GameTaskPonder, AMoveDuringThePredictionLeavesThePonderOut) {
  // The pause keeps the prediction unanswered while the user moves. Its 7g7f then refers to a
  // position that is no longer on the board.
  FakeEngineFolder white(
      scripted("await go btime 0 wtime 0 byoyomi 1000\nsleep 500\nsend bestmove 7g7f\n"
               "await go infinite\nsend bestmove 3c3d\n"));
  PonderGame game(white);
  // The move is made while the prediction is running, before any ponder exists that could be
  // stopped.
  game.wait_for_line(white, std::string(kPrediction));
  game.click("2g", "2f");
  game.wait_for_line(white, "go infinite");
  game.wait_for_turn(Color::Black);
  EXPECT_TRUE(game.logs.contains(
      log::Level::Info, "try_start_initial_ponder: position advanced while predicting, skipping ponder"));
  EXPECT_TRUE(game.logs.contains(
      log::Level::Debug, "run_game_loop: ignoring HumanMove(MoveApplied) while starting the initial ponder"));
  ASSERT_TRUE(game.session->resign(Color::Black).has_value());
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  game.finish();
  // The prediction came to nothing and no ponder was begun, so the engine's first real search is
  // its own turn.
  EXPECT_EQ(count_of(white.received(), "go ponder"), 0u);
}

TEST(GameTaskPonder, ThePredictionIsStoppedAtItsLimitAndItsMoveUsed) {
  // The engine answers the prediction only when told to stop, so the ponder that follows proves
  // that a stopped prediction's move is still used.
  FakeEngineFolder white(
      scripted("await go btime 0 wtime 0 byoyomi 1000\nawait stop\nsend bestmove 7g7f\n"
               "await go ponder\nawait stop\nsend bestmove 3c3d\n"));
  GameRun game;
  // Real time, and it has to be set before the start, which is why this test does not use
  // `PonderGame`.
  game.timings.prediction_wait = 100ms;
  game.config.ponder = true;
  game.config.players.black = PlayerType::Human;
  game.white_engine(white);
  game.start();
  game.wait_for_line(white, "go ponder");
  ASSERT_TRUE(game.session->resign(Color::Black).has_value());
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  game.finish();
  const auto lines = white.received();
  EXPECT_EQ(count_of(lines, "stop"), 2u) << "the prediction's stop, then the ponder's at the end";
  // The ponder position contains 7g7f, the move given in answer to the stop.
  EXPECT_EQ(count_of(lines, after_even_start("7g7f")), 1u);
}

TEST(GameTaskPonder, ATakeBackWhilePonderingStopsThePonder) {
  // The engine ponders twice. The first ponder is hit by 7g7f, and 3c3d comes with 2g2f as the
  // next expected move. The second one is stopped by the take-back, its 8c8d is dropped, and the
  // replayed 7g7f is answered by a fresh search.
  FakeEngineFolder white(
      scripted("await go btime 0 wtime 0 byoyomi 1000\nsend bestmove 7g7f\nawait go ponder\n"
               "await ponderhit\nsend bestmove 3c3d ponder 2g2f\nawait go ponder\nawait stop\n"
               "send bestmove 8c8d\nawait go infinite\nsend bestmove 3c3d\n"));
  PonderGame game(white);
  // The move is made as soon as the engine ponders, before the task may have taken the ponder on.
  game.wait_for_line(white, "go ponder");
  game.click("7g", "7f");
  // The first `go ponder` is already among the lines read, so the new one is the second.
  game.wait_for_line(white, "go ponder", 2);
  game.wait_for_turn(Color::Black);
  // Two moves, the engine's 3c3d and the user's 7g7f, so Black is on turn again at the start
  // position.
  ASSERT_TRUE(game.session->take_back(2).has_value());
  game.wait_for_line(white, "stop");
  game.wait_for_log(log::Level::Info, "run_game_loop: take back during human turn; discarding ponder");
  // The ponder has to be gone from the shared state before the user moves again, so that 7g7f
  // meets no running search.
  ASSERT_TRUE(eventually([&] { return !game.snapshot().white_engine_thinking->is_ponder; }));
  game.click("7g", "7f");
  game.wait_for_line(white, "go infinite");
  game.wait_for_turn(Color::Black);
  ASSERT_TRUE(game.session->resign(Color::Black).has_value());
  EXPECT_EQ(game.wait_for_end(), win_of(Color::White, GameEndReason::Resign));
  // Four moves were made, but the two that were taken back do not count beside their repetition.
  EXPECT_EQ(moves_in(game.finish()), 2u);
  const auto lines = white.received();
  // The second ponder's position is the game so far plus the expected 2g2f, which the user never
  // played.
  EXPECT_EQ(count_of(lines, after_even_start("7g7f 3c3d 2g2f")), 1u);
  EXPECT_EQ(count_of(lines, "stop"), 1u);
}

}  // namespace task_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
