/*
 * Tests searching at three levels: the text of the go command, the search task by itself on
 * virtual time, and the public operations against a scripted engine process on real time. In the
 * task tests the fixture holds the far ends of the channels: lines pushed in as the engine's
 * output come back as published reports, a finished signal and, once the task has ended, its
 * joined output. In the process tests the engine object is moved into an operation and comes back
 * inside its result, so a test must take it back before going on. Searches there follow the order
 * begin, optionally ponderhit, then stop_search.
 */
#include "src/engine_client/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/handshake.hpp"
#include "src/engine_client/testing.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {
namespace {
namespace search_test {

using namespace std::chrono_literals;
using log::Level;
using usi_protocol::DurationMS;

// Goes through go_params, as a real search would, and dereferences the text unchecked, so it suits
// only modes whose go command has a text form.
std::string go_text(const SearchMode& mode) {
  return *usi_protocol::command_text(usi_protocol::UsiCommand::go(go_params(mode)));
}

TEST(GoCommandTest, TextAndLogFormPerMode) {
  using Clock = TimeLimit<SearchClock>;
  // The fields hold different values so that a swap of Black and White, or of time and increment,
  // changes the text: 300s must come out as btime 300000 and 200s as wtime 200000.
  const Byoyomi byoyomi{300s, 200s, 10s};
  const FischerClock fischer{60s, 50s, 2s, 3s};
  struct Case {
    SearchMode mode;
    std::string_view text;
    std::string_view log_form;
  };
  // An infinite limit is not written alike in the three modes: normal and mate say "infinite",
  // while ponder leaves the word out and is just "go ponder". A finite ponder carries the same
  // clock fields as a normal search.
  const Case cases[] = {
      {SearchMode::normal(Clock::infinite()), "go infinite", "Normal(Infinite)"},
      {SearchMode::normal(Clock::finite(byoyomi)), "go btime 300000 wtime 200000 byoyomi 10000",
       "Normal(Finite(Byoyomi { black_time: 300s, white_time: 200s, byoyomi: 10s }))"},
      {SearchMode::normal(Clock::finite(fischer)), "go btime 60000 wtime 50000 binc 2000 winc 3000",
       "Normal(Finite(FischerClock { black_time: 60s, white_time: 50s, black_inc: 2s, white_inc: 3s }))"},
      {SearchMode::ponder(Clock::infinite()), "go ponder", "Ponder(Infinite)"},
      {SearchMode::ponder(Clock::finite(byoyomi)), "go ponder btime 300000 wtime 200000 byoyomi 10000",
       "Ponder(Finite(Byoyomi { black_time: 300s, white_time: 200s, byoyomi: 10s }))"},
      {SearchMode::mate(TimeLimit<DurationMS>::infinite()), "go mate infinite", "Mate(Infinite)"},
      {SearchMode::mate(TimeLimit<DurationMS>::finite(DurationMS(5000))), "go mate 5000",
       "Mate(Finite(DurationMS(5000)))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(go_text(c.mode), c.text) << c.log_form;
    EXPECT_EQ(debug_text(c.mode), c.log_form);
  }
}

// The search task on virtual time, with the engine played through its two channels.
class SearchLoopTest : public ::testing::Test {
 public:
  // Keeps the owner's and the engine's channel ends in the fixture and moves the opposite ends
  // into the task. Because emplace replaces what an earlier call left, a test may start one search
  // after another. Running until idle at the end means the go line and the first report are
  // already there on return.
  void start(SearchMode mode = SearchMode::normal(TimeLimit<SearchClock>::infinite()), Duration timeout = 30s) {
    auto [commands_tx, commands_rx] = async::bounded_channel<SearchCommand>(kSearchCommandCapacity);
    auto [finished_tx, finished_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<SearchInfo>();
    auto [input_tx, input_rx] = async::bounded_channel<std::string>(kLineChannelCapacity);
    auto [lines_tx, lines_rx] = async::bounded_channel<std::string>(kLineChannelCapacity);
    commands.emplace(std::move(commands_tx));
    finished.emplace(std::move(finished_rx));
    reports.emplace(std::move(reports_rx));
    engine_input.emplace(std::move(input_rx));
    engine_output.emplace(std::move(lines_tx));
    // The 100ms is the report interval that the tests' advances are matched to. The receiver gets
    // a pointer to the runtime's clock, so its time-out is measured in virtual time and the
    // runtime must outlive the task.
    task.emplace(runtime.spawn(run_search(SearchTaskParts{
        std::move(mode), 100ms, UsiReceiver{std::move(lines_rx), timeout, &runtime.clock()}, std::move(input_tx),
        std::move(commands_rx), std::move(finished_tx), std::move(reports_tx)})));
    runtime.run_until_idle();
  }

  // Returns only after the task has had its chance to handle the line. A full or closed channel
  // fails the assertion, but that leaves only this helper: the calling test carries on.
  void engine_says(std::string line) {
    ASSERT_TRUE(engine_output->try_send(std::move(line)).has_value());
    runtime.run_until_idle();
  }
  void owner_asks(SearchCommand command) {
    ASSERT_TRUE(commands->try_send(command).has_value());
    runtime.run_until_idle();
  }
  // The lines written to the engine since the last call.
  std::vector<std::string> engine_read() {
    std::vector<std::string> lines;
    while (auto line = engine_input->try_receive()) lines.push_back(std::move(*line));
    return lines;
  }
  // The newest report published since the last call, if any.
  std::optional<SearchInfo> published() {
    // Asking first keeps a test from blocking when there is nothing new; a blocking wait could let
    // virtual time run on to the next tick and return that report instead.
    if (!reports->has_changed()) return std::nullopt;
    return *runtime.block_on(reports->next());
  }
  // True when the signal was sent, false when its sender was dropped unsent. It blocks until one
  // of the two happens, and virtual time may run on meanwhile, so check is_finished before it
  // where the moment matters.
  bool finished_fired() { return runtime.block_on(finished->receive()).value().has_value(); }
  // Moves the output out of the join, so call it once per start. The expectation does not return
  // early: with a task still running, the join below it would wait for the end.
  SearchOutput output() {
    EXPECT_TRUE(task->is_finished());
    return std::move(*runtime.block_on(task->join()).value());
  }

  // Members are destroyed in reverse order, so the capture, declared first, outlasts the runtime,
  // and the runtime outlasts the channel ends and the task handle.
  log::ScopedLogCapture logs;
  async::TestRuntime runtime;
  std::optional<async::Sender<SearchCommand>> commands;
  std::optional<async::SignalReceiver> finished;
  std::optional<async::Subscriber<SearchInfo>> reports;
  std::optional<async::Receiver<std::string>> engine_input;
  std::optional<async::Sender<std::string>> engine_output;
  std::optional<async::JoinHandle<SearchOutput>> task;
};

TEST_F(SearchLoopTest, ReportsAtOnceAndAtEveryTickThenTheResult) {
  // Timestamps come from the wall clock, not the virtual one, so the test can only bound them from
  // below, here for the first report and later for received_at.
  const auto started = usi_protocol::UnixTime::now();
  start();
  EXPECT_EQ(engine_read(), std::vector<std::string>{"go infinite"});
  auto first = published();
  ASSERT_TRUE(first.has_value()) << "the first report comes at once";
  // Pins the whole JSON form: absent values are written as null and an empty pv as [], not left
  // out. The timestamp is taken from the report itself because it differs from run to run.
  EXPECT_EQ(*json::serialize(*first),
            fmt::format(R"({{"depth":null,"seldepth":null,"currmove":null,"nodes":null,"nps":null,"score":null,)"
                        R"("time":null,"hashfull":null,"pv":[],"timestamp":{},"terminal":null}})",
                        first->timestamp.millis));
  EXPECT_GE(first->timestamp, started);

  for (int tick = 0; tick < 3; ++tick) {
    runtime.advance(100ms);
    auto again = published();
    ASSERT_TRUE(again.has_value()) << "a tick publishes also when nothing changed";
    // Equality includes the timestamp, so a repeated report is not stamped anew.
    EXPECT_EQ(*again, *first);
  }
  engine_says("info depth 3 score cp 12 pv 7g7f");
  EXPECT_FALSE(published().has_value()) << "lines are merged, not published";
  runtime.advance(100ms);
  auto merged = published();
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(merged->depth, 3u);
  // Merging an info line leaves the timestamp alone too: it is still the one of the first report.
  EXPECT_EQ(merged->timestamp, first->timestamp);

  // No tick falls between this line and the bestmove, so depth 4 and 99 nodes can show up only in
  // the result, not in a report.
  engine_says("info depth 4 nodes 99");
  engine_says("bestmove 7g7f ponder 3c3d");
  EXPECT_TRUE(finished_fired());
  auto ended = output();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->result.info.depth, 4u) << "lines after the last tick reach the result";
  EXPECT_EQ(ended->result.info.nodes, 99u);
  EXPECT_EQ(ended->result.bestmove,
            BestMoveKind(BestMove{*rules::Move::from_usi("7g7f"), rules::Move::from_usi("3c3d")}));
  EXPECT_FALSE(ended->result.checkmate.has_value());
  EXPECT_GE(ended->result.received_at, started.millis);
  EXPECT_FALSE(published().has_value()) << "the final report is never published";
  EXPECT_FALSE(runtime.block_on(reports->next()).value().has_value()) << "reports close with the task";
  EXPECT_TRUE(logs.contains(Level::Info, "search_impl: bestmove -> BestMove(BestMove { best:"));
}

TEST_F(SearchLoopTest, StopAndPonderhitAreForwarded) {
  start(SearchMode::ponder(TimeLimit<SearchClock>::infinite()));
  EXPECT_EQ(engine_read(), std::vector<std::string>{"go ponder"});
  owner_asks(SearchCommand::PonderHit);
  EXPECT_EQ(engine_read(), std::vector<std::string>{"ponderhit"});
  EXPECT_FALSE(task->is_finished());
  owner_asks(SearchCommand::Stop);
  // A second stop is passed on as well rather than swallowed, hence two "stop" lines below.
  owner_asks(SearchCommand::Stop);
  EXPECT_EQ(engine_read(), (std::vector<std::string>{"stop", "stop"}));
  // A checkmate line ends the search here although it was started as a ponder search, and it
  // leaves bestmove empty.
  engine_says("checkmate nomate");
  auto ended = output();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->result.checkmate, CheckmateResult(CheckmateResult::NoMate{}));
  EXPECT_FALSE(ended->result.bestmove.has_value());
}

TEST_F(SearchLoopTest, AnEngineThatIgnoresStopIsGivenUpAtTheFirstTickPastItsTimeout) {
  start(SearchMode::normal(TimeLimit<SearchClock>::infinite()), 1s);
  // With a 1s time-out, stop goes out at 500ms and the limit falls at 1500ms. At 1400ms the engine
  // has been silent for longer than 1s in all, yet the search lives, since the wait counts from
  // the stop; the tick at 1500ms ends it.
  runtime.advance(500ms);
  owner_asks(SearchCommand::Stop);
  runtime.advance(900ms);
  EXPECT_FALSE(task->is_finished()) << "ticks keep a silent engine's search alive";
  runtime.advance(100ms);
  // The tick at exactly stop + time-out ends it: looked at before `finished_fired`, which would let
  // virtual time run on to a later tick.
  EXPECT_TRUE(task->is_finished()) << "given up a tick after the time-out";
  EXPECT_TRUE(finished_fired());
  auto ended = output();
  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error(), UsiError(UsiError::Timeout{}));
  EXPECT_TRUE(logs.contains(Level::Warn, "search_impl: engine did not answer stop; giving up"));
}

// However long the engine's time-out, one that ignores "stop" is given up after the grace.
TEST_F(SearchLoopTest, AnEngineThatIgnoresStopIsGivenUpAfterTheGraceWhateverItsTimeout) {
  // The two bounds can be told apart only while kEngineGrace is shorter than the 30s passed here.
  // Stop goes out at virtual time zero, so the search must still live 100ms before the grace and
  // be gone when it is reached.
  start(SearchMode::normal(TimeLimit<SearchClock>::infinite()), 30s);
  owner_asks(SearchCommand::Stop);
  runtime.advance(kEngineGrace - 100ms);
  EXPECT_FALSE(task->is_finished());
  runtime.advance(100ms);
  EXPECT_TRUE(task->is_finished()) << "given up at the grace";
  auto ended = output();
  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error(), UsiError(UsiError::Timeout{}));
  EXPECT_TRUE(logs.contains(Level::Warn, "search_impl: engine did not answer stop; giving up"));
}

// When the owner drops its sender, the command channel stays closed: the search must stop looking at
// it, or every select would find it ready at once and the search would spin. With the engine silent
// the runtime then goes idle until the next tick.
TEST_F(SearchLoopTest, AClosedCommandChannelLeavesTheSearchIdle) {
  start();
  engine_read();
  // Destroying the fixture's sender is what closes the command channel.
  commands.reset();
  // Runs on a second thread because a spinning task would keep run_until_idle from returning and
  // hang the test. The 10s limit below is real time.
  auto idle = std::async(std::launch::async, [this] { runtime.run_until_idle(); });
  const bool went_idle = idle.wait_for(10s) == std::future_status::ready;
  if (!went_idle) {
    // Aborting lets run_until_idle return. Without it the test would hang even after the failed
    // assertion, as the destructor of a future from std::async waits for its thread.
    task->abort();
    idle.wait();
  }
  ASSERT_TRUE(went_idle) << "the search spins on its closed command channel";
  EXPECT_FALSE(task->is_finished());
  // Takes away the report published at the start, so that the one seen after the advance must come
  // from the tick.
  published();
  runtime.advance(100ms);
  EXPECT_TRUE(published().has_value()) << "the search still reports at its ticks";
  engine_says("bestmove resign");
  EXPECT_TRUE(output().has_value());
}

TEST_F(SearchLoopTest, EndingsOfTheEngineSide) {
  struct Case {
    std::string_view name;
    // Receives the fixture as an argument, so the table's lambdas need no capture.
    std::function<void(SearchLoopTest&)> act;
    UsiError error;
    bool finished;  // whether the finished signal fires (or closes unsent)
    // Empty means that no warning is checked for the case.
    std::string_view warning;
  };
  // The signal fires when the output closes or a line wait runs out, and closes unsent when a line
  // is rejected or stop cannot be written. The 60ms advance lies past the 50ms time-out but before
  // the first 100ms tick, which would otherwise end the wait for a line.
  const Case cases[] = {
      {"output closed", [](SearchLoopTest& t) { t.engine_output.reset(); t.runtime.run_until_idle(); },
       UsiError(UsiError::ProcessExited{}), true, "search_impl: process exited"},
      {"no line within the time-out", [](SearchLoopTest& t) { t.runtime.advance(60ms); },
       UsiError(UsiError::Timeout{}), true, "search_impl: timeout"},
      {"bad multipv", [](SearchLoopTest& t) { t.engine_says("info multipv 0"); },
       UsiError(UsiError::UnexpectedCommand{}), false, "handle_info: multipv out of range: 0"},
      {"bad bestmove", [](SearchLoopTest& t) { t.engine_says("bestmove 9z9z"); },
       UsiError(UsiError::ParseError{"9z9z"}), false, ""},
      {"input closed before stop", [](SearchLoopTest& t) { t.engine_input.reset(); t.owner_asks(SearchCommand::Stop); },
       UsiError(UsiError::ProcessExited{}), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A capture per case keeps a warning logged by an earlier case from satisfying this one.
    log::ScopedLogCapture captured;
    // A time-out shorter than the tick period: only then can a line wait run out.
    start(SearchMode::normal(TimeLimit<SearchClock>::infinite()), 50ms);
    c.act(*this);
    ASSERT_TRUE(task->is_finished());
    EXPECT_EQ(finished_fired(), c.finished);
    auto ended = output();
    ASSERT_FALSE(ended.has_value());
    EXPECT_EQ(ended.error(), c.error);
    if (!c.warning.empty()) {
      EXPECT_TRUE(captured.contains(Level::Warn, c.warning));
    }
  }
}

TEST_F(SearchLoopTest, LinesThatAreNotPartOfASearchAreSkipped) {
  start();
  engine_says("readyok");
  engine_says("");
  // A bestmove without a move is skipped with a warning and the search goes on, whereas one with a
  // bad move, such as "bestmove 9z9z", ends it with a ParseError.
  engine_says("bestmove");
  engine_says("info");
  engine_says("info depth 2 pv 7g7f rep_draw");
  EXPECT_TRUE(logs.contains(Level::Warn, "search_impl: ignoring unexpected command: ReadyOk"));
  EXPECT_TRUE(logs.contains(Level::Warn, "search_impl: ignoring unparsable line: bestmove"));
  engine_says("bestmove resign");
  auto ended = output();
  ASSERT_TRUE(ended.has_value());
  // The pv line held "7g7f rep_draw"; the second word is not a move, so one move remains and the
  // line still counts.
  EXPECT_EQ(ended->result.info.pv.at(0).moves.size(), 1u);
  EXPECT_EQ(ended->result.bestmove, BestMoveKind(BestMoveKind::Resign{}));
}

TEST_F(SearchLoopTest, ABestmoveThatArrivesWithATickIsNeverLost) {
  // The order in which a pass looks at its events is random; over many runs both orders occur.
  for (int run = 0; run < 40; ++run) {
    start();
    // Sent directly instead of through engine_says, which would let the task read it at once. This
    // way the line is still waiting when the advance makes the tick due.
    ASSERT_TRUE(engine_output->try_send("bestmove 7g7f").has_value());
    runtime.advance(100ms);
    auto ended = output();
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->result.bestmove.has_value());
  }
}

}  // namespace search_test
}  // namespace
}  // namespace tavum::shogi::usi

namespace tavum::shogi::usi {
namespace {
namespace search_test {

using testing::FakeEngineFolder;
using testing::run;
using testing::wait_for_exit_of;

// The "b" in the position makes Black the side to move, which the turn checks below rely on.
const EnginePosition kSearchStartpos{"startpos", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {}};

// The engine's side: a handshake, then `search`.
std::string engine_script(std::string_view search) {
  // The process id is recorded under the name "pid", which the tests later pass to pid_in. The
  // handshake steps come first because starting the engine has to complete them before a search
  // can be asked for.
  return "pidfile pid\nexpect usi\nsend id name Fake\nsend usiok\nawait isready\nsend readyok\n" + std::string(search);
}

// A search on a started engine of the scripted fake engine, on real time.
class EngineSearchTest : public ::testing::Test {
 protected:
  // An ASSERT macro cannot be used in a function that returns a value, and without an engine there
  // is nothing to return, so a failed start is recorded and then aborts the whole test program.
  UsiEngine started(const FakeEngineFolder& folder, Duration timeout = testing::kPatient) {
    auto engine = run(runtime, start(runtime, folder.engine(), kSearchStartpos, {}, timeout));
    if (!engine) {
      ADD_FAILURE() << engine.error().display_text();
      std::abort();
    }
    return std::move(*engine);
  }
  // The engine stays with the caller but lends its sender and receiver to the search until
  // stop_search brings them back. The report subscriber is kept in the fixture, replacing that of
  // an earlier search; this happens before search is called, so also when search panics.
  async::SignalReceiver begin(UsiEngine& engine, SearchMode mode = SearchMode::normal(TimeLimit<SearchClock>::infinite())) {
    auto [finished_tx, finished_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<SearchInfo>();
    reports.emplace(std::move(reports_rx));
    search(engine, std::move(mode), std::move(finished_tx), std::move(reports_tx), 100ms);
    return std::move(finished_rx);
  }

  log::ScopedLogCapture logs;
  async::Runtime runtime;
  std::optional<async::Subscriber<SearchInfo>> reports;
};

TEST_F(EngineSearchTest, PositionSearchStopAndTheEngineComesBack) {
  FakeEngineFolder folder(engine_script(
      "await go infinite\nsend info depth 5 score cp 20 pv 7g7f 3c3d\nawait stop\nsend bestmove 7g7f ponder 3c3d\n"
      "await go ponder\nawait ponderhit\nsend bestmove 2g2f\n"));
  UsiEngine engine = started(folder);
  const EnginePosition white{"lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2",
                             "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", {}};
  // Setting a position consumes the engine and returns it with the turn taken from the new
  // position: White here, and Black again after the start position.
  auto positioned = run(runtime, set_position(std::move(engine), white));
  ASSERT_TRUE(positioned.has_value());
  EXPECT_EQ(positioned->turn, rules::Color::White);
  positioned = run(runtime, set_position(std::move(*positioned), kSearchStartpos));
  ASSERT_TRUE(positioned.has_value());
  EXPECT_EQ(positioned->turn, rules::Color::Black);
  EXPECT_EQ(positioned->position, kSearchStartpos);
  engine = std::move(*positioned);

  auto finished = begin(engine);
  EXPECT_TRUE(engine.is_searching());
  // An empty sender shows that it has been lent to the search task; it is back once stop_search
  // returns.
  EXPECT_FALSE(engine.sender.has_value());
  // Makes sure the stop reaches a search that is under way and has already merged a report.
  EXPECT_TRUE(testing::wait_for_log(logs, Level::Trace, "search_impl: info updated depth=Some(5)"));
  auto stopped = run(runtime, stop_search(std::move(engine)));
  ASSERT_TRUE(stopped.has_value()) << stopped.error().display_text();
  EXPECT_TRUE(run(runtime, finished.receive()).has_value());
  EXPECT_EQ(stopped->result.info.depth, 5u);
  EXPECT_TRUE(stopped->result.bestmove.has_value());
  engine = std::move(stopped->engine);
  EXPECT_FALSE(engine.is_searching());
  EXPECT_TRUE(engine.sender.has_value() && engine.receiver.has_value());

  // The engine answers on its own after ponderhit; stop_search then only collects the result.
  auto pondering = begin(engine, SearchMode::ponder(TimeLimit<SearchClock>::infinite()));
  ASSERT_TRUE(runtime.block_on(send_ponderhit(engine)).has_value());
  // Waiting for the end first is what keeps stop_search from sending a stop; the count of "stop"
  // lines at the end of the test depends on it.
  EXPECT_TRUE(run(runtime, pondering.receive()).has_value());
  stopped = run(runtime, stop_search(std::move(engine)));
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->result.bestmove, BestMoveKind(BestMove{*rules::Move::from_usi("2g2f"), std::nullopt}));
  const auto received = folder.received();
  // The White position was replaced before any search began, yet the engine received it:
  // set_position writes at once and does not wait for the next go.
  EXPECT_NE(std::find(received.begin(), received.end(),
                      "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"),
            received.end());
  EXPECT_EQ(std::count(received.begin(), received.end(), "stop"), 1) << "no stop after the search had ended";
}

TEST_F(EngineSearchTest, AnEngineThatDiesMidSearchIsProcessExitedAndGone) {
  // Exit status 0 still counts as a failure when no bestmove or checkmate came before it.
  FakeEngineFolder folder(engine_script("await go infinite\nsend info depth 1\nexit 0\n"));
  UsiEngine engine = started(folder);
  auto finished = begin(engine);
  EXPECT_TRUE(run(runtime, finished.receive()).has_value());
  auto stopped = run(runtime, stop_search(std::move(engine)));
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), UsiError(UsiError::ProcessExited{}));
  EXPECT_TRUE(wait_for_exit_of(*folder.pid_in("pid")));
}

TEST_F(EngineSearchTest, OperationsOutOfTurnPanic) {
  FakeEngineFolder folder(engine_script("await go infinite\nawait stop\nsend bestmove resign\n"));
  // Each wrong call panics with its assertion, which the runtime logs.
  const auto panics_with = [this](auto task, std::string_view assertion) {
    log::ScopedLogCapture captured;
    EXPECT_EQ(runtime.block_on(std::move(task)).error(), async::BlockOnError::Panicked);
    EXPECT_TRUE(captured.contains(Level::Error, assertion)) << assertion;
  };
  UsiEngine engine = started(folder);
  panics_with(stop_search(std::move(engine)), "assertion failed: self.is_searching()");
  // The failed stop_search took the engine with it, so the next check needs a new one.
  engine = started(folder);
  panics_with(send_ponderhit(engine), "assertion failed: self.is_searching()");
  try {
    // The zero interval is refused before the engine lends anything: it is not searching
    // afterwards and a proper search can still begin.
    auto [finished_tx, finished_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<SearchInfo>();
    search(engine, SearchMode::normal(TimeLimit<SearchClock>::infinite()), std::move(finished_tx),
           std::move(reports_tx), Duration::zero());
    ADD_FAILURE() << "a search without a report interval started";
  } catch (const async::Panic& panic) {
    EXPECT_EQ(panic.message(), "the report interval must be longer than zero");
  }
  EXPECT_FALSE(engine.is_searching());
  auto finished = begin(engine);
  try {
    begin(engine);
    ADD_FAILURE() << "a second search started";
  } catch (const async::Panic& panic) {
    EXPECT_EQ(panic.message(), "assertion failed: !self.is_searching()");
  }
  // Comes last because it consumes the engine while its search is still running.
  panics_with(set_position(std::move(engine), kSearchStartpos), "assertion failed: !self.is_searching()");
}

// A search that fails leaves an engine nobody can trust: stop_search ends its process at once, also
// one that is still alive and would never exit by itself.
TEST_F(EngineSearchTest, AFailedSearchEndsTheEngineAtOnce) {
  struct Case {
    std::string_view name;
    std::string_view search;
    UsiError error;
  };
  // "hang" keeps the process alive, so its disappearance must come from stop_search. The first
  // case fails on the bad move, the second only when the wait after stop runs out.
  const Case cases[] = {
      {"a bestmove that is no move", "await go infinite\nsend bestmove 9z9z\nhang\n", UsiError(UsiError::ParseError{"9z9z"})},
      {"stop never answered", "await go infinite\nhang\n", UsiError(UsiError::Timeout{})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Belongs to one case, so each of them has to log its own kill.
    log::ScopedLogCapture captured;
    FakeEngineFolder folder(engine_script(c.search));
    // The time-out bounds the wait for an answer to stop; it is short only to keep the test short.
    UsiEngine engine = started(folder, 3s);
    // The finished signal's receiver is dropped at once; stop_search gets the outcome without it.
    static_cast<void>(begin(engine));
    auto stopped = run(runtime, stop_search(std::move(engine)));
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error(), c.error);
    EXPECT_TRUE(captured.contains(Level::Warn, "force killed")) << "killed, not asked to quit";
    EXPECT_TRUE(wait_for_exit_of(*folder.pid_in("pid")));
  }
}

// The empty braces stand for the end iterator. Listing /proc/self/fd opens a descriptor that is
// itself counted, which does no harm as long as only two such counts are compared.
std::size_t entries_of(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST_F(EngineSearchTest, HundredSearchesInARowLoseNothingAndLeakNothing) {
  constexpr int kSearches = 100;
  std::string script;
  for (int i = 0; i < kSearches; ++i) {
    // Each search reports a depth of its own, 1 for the first and 100 for the last, so a line that
    // strayed into another search shows up as a wrong depth.
    script += "await go btime 0 wtime 0 byoyomi 10\nsend info depth " + std::to_string(i + 1) +
              " score cp 1 pv 7g7f\nsend bestmove 7g7f\n";
  }
  FakeEngineFolder folder(engine_script(script));
  UsiEngine engine = started(folder);
  // Counted after the engine has started, so its pipes and any threads serving it belong to the
  // baseline. The engine is still alive at the second count, so equal numbers mean the searches
  // left nothing behind.
  const std::size_t descriptors = entries_of("/proc/self/fd");
  const std::size_t threads = entries_of("/proc/self/task");
  for (int i = 0; i < kSearches; ++i) {
    auto positioned = run(runtime, set_position(std::move(engine), kSearchStartpos));
    ASSERT_TRUE(positioned.has_value()) << i;
    engine = std::move(*positioned);
    auto finished = begin(engine, SearchMode::normal(TimeLimit<SearchClock>::finite(Byoyomi{0s, 0s, 10ms})));
    // The script has no step for a stop, so the search must have ended by itself before
    // stop_search is called.
    ASSERT_TRUE(run(runtime, finished.receive()).has_value()) << i;
    auto stopped = run(runtime, stop_search(std::move(engine)));
    ASSERT_TRUE(stopped.has_value()) << i << ": " << stopped.error().display_text();
    EXPECT_EQ(stopped->result.info.depth, static_cast<std::uint32_t>(i + 1)) << "a search's lines went to another";
    engine = std::move(stopped->engine);
  }
  EXPECT_EQ(entries_of("/proc/self/fd"), descriptors);
  EXPECT_EQ(entries_of("/proc/self/task"), threads);
}

}  // namespace search_test
}  // namespace
}  // namespace tavum::shogi::usi
