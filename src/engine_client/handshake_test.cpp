/*
 * Drives the handshake conversations and single line reads against scripted child processes, and
 * checks the result, the log and the lines the engine was sent. A test writes a script into a
 * FakeEngineFolder, runs the coroutine to its end on the fixture's runtime, then reads back what
 * the process recorded. Log capture and runtime are shared by all steps of a test, so a log check
 * sees every engine started before it. Dropping an engine only schedules its exit, so a test waits
 * for the process to end before it compares the received lines; otherwise a late "quit" could be
 * missed.
 */
#include "src/engine_client/handshake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/testing.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {
namespace {
namespace handshake_test {

using namespace std::chrono_literals;
using log::Level;
using testing::FakeEngineFolder;
using testing::kPatient;
using testing::run;
using testing::wait_for_exit_of;
using testing::wait_for_log;
using usi_protocol::OptionKind;

// The log prints the first text as sfen=startpos, and the engine receives it as "position
// startpos". The "b" in the board text agrees with the Black turn that the tests expect.
const EnginePosition kStartpos{"startpos", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {}};

// The engine's side of a handshake that goes well: the lines between "usi" and "usiok" are given.
std::string answering(std::string_view declarations) {
  // The process id is written before anything is answered, so a successful start implies that the
  // pid file exists. "await" stands where setoption lines may come before "isready". Each
  // declaration must bring its own line feed, or the last one would run into "send usiok".
  return "pidfile pid\nexpect usi\n" + std::string(declarations) + "send usiok\nawait isready\nsend readyok\n";
}

class HandshakeTest : public ::testing::Test {
 protected:
  // Starts the engine of `folder`; the engine must have written its process id by the time it answers.
  std::expected<UsiEngine, UsiError> start_in(const FakeEngineFolder& folder, OptionValues values = {},
                                              Duration timeout = kPatient, EnginePosition position = kStartpos) {
    // start takes position and values by value, so they are moved into the coroutine, which owns
    // them across its suspensions.
    return run(runtime, start(runtime, folder.engine(), std::move(position), std::move(values), timeout));
  }

  // Drops the engine and waits for its process to end.
  void finish(std::expected<UsiEngine, UsiError>& engine, const FakeEngineFolder& folder) {
    // Assigning an error destroys the UsiEngine held inside, and its destructor schedules the
    // exit. The error itself has no meaning here. Afterwards the engine can no longer be read, so
    // callers copy what they still need, such as the id, beforehand.
    engine = std::unexpected(UsiError(UsiError::ProcessExited{}));
    const auto pid = folder.pid_in("pid");
    ASSERT_TRUE(pid.has_value());
    EXPECT_TRUE(wait_for_exit_of(*pid));
  }

  // Waits without dropping anything, for cases where the code under test or the script itself ends
  // the process. A failed ASSERT leaves only this helper; the calling test goes on.
  void expect_gone(const FakeEngineFolder& folder) {
    const auto pid = folder.pid_in("pid");
    ASSERT_TRUE(pid.has_value());
    EXPECT_TRUE(wait_for_exit_of(*pid)) << "the engine still runs";
  }

  // Declared before the runtime and therefore destroyed after it, so the capture is still in place
  // while the runtime shuts down.
  log::ScopedLogCapture logs;
  async::Runtime runtime;
};

TEST_F(HandshakeTest, NormalStartYieldsAReadyEngineAtItsPosition) {
  FakeEngineFolder folder(answering(
      "send id name Fake  Engine\nsend id author Tester\n"
      "send option name USI_Hash type spin default 256 min 1 max 1024\n"
      "send option name Ponder type check default true\n"));
  auto engine = start_in(folder);
  ASSERT_TRUE(engine.has_value()) << engine.error().display_text();
  // The script puts two spaces between the words; the parsed name has one.
  EXPECT_EQ(engine->name, "Fake Engine");
  EXPECT_EQ(engine->author, "Tester");
  EXPECT_EQ(engine->options.size(), 2u);
  EXPECT_EQ(engine->options.entries.at(OptionKey{"USI_Hash"}), OptionKind(OptionKind::Spin{256, 1, 1024}));
  EXPECT_TRUE(engine->option_values.empty());
  EXPECT_EQ(engine->position, kStartpos);
  EXPECT_EQ(engine->turn, rules::Color::Black);
  EXPECT_FALSE(engine->is_searching());
  EXPECT_TRUE(logs.contains(Level::Debug, "send_usi: ok (name=Some(\"Fake Engine\"), author=Some(\"Tester\"), options=2)"));
  EXPECT_TRUE(logs.contains(Level::Info, "engine started: id=" + engine->id.log_form() +
                                             ", name=Fake Engine, author=Some(\"Tester\")"));
  // The 20s is kPatient, the default time-out of start_in, so changing that constant breaks this
  // expectation.
  EXPECT_TRUE(logs.contains(Level::Debug, "engine start: path=\"" + folder.engine().string() +
                                              "\", sfen=startpos, timeout=20s, turn=Black"));
  // Copied now because finish destroys the engine that holds it.
  const std::string id = engine->id.log_form();

  finish(engine, folder);
  EXPECT_TRUE(logs.contains(Level::Debug, "drop: engine instance id=" + id + ", scheduling exit"));
  // The exit runs as a task on the runtime and may log after the process has already gone, so this
  // line is waited for, while the drop's own line above is checked at once.
  EXPECT_TRUE(wait_for_log(logs, Level::Debug, "exit: process terminated normally"));
  // No setoption without values, no usinewgame; the position after readyok, "quit" at the drop.
  EXPECT_EQ(folder.received(), (std::vector<std::string>{"usi", "isready", "position startpos", "quit"}));
}

TEST_F(HandshakeTest, SkipsWhatTheHandshakeDoesNotExpect) {
  FakeEngineFolder folder(
      "pidfile pid\nexpect usi\n"
      "send Fake Engine 1.0 by somebody\n"  // a banner before the id
      "send id nickname fake\n"             // rejected by the parser
      "send info string loading\n"
      "send\nsend \t \n"                    // empty after trimming
      "send readyok\n"
      "send   id name   Spaced  \n"
      "send id name Second\n"               // the last id wins
      "send option name X type spin default 1\n"
      "send option name X type check default false\n"  // the last declaration wins
      "send option name Broken type integer\n"
      "send usiok\n"
      "await isready\n"
      "send info string still loading\n"
      "send bestmove 7g7f\n"
      "send option name Late type check\n"
      "send readyok\n");
  auto engine = start_in(folder);
  ASSERT_TRUE(engine.has_value()) << engine.error().display_text();
  EXPECT_EQ(engine->name, "Second");
  EXPECT_EQ(engine->author, std::nullopt);
  // Both X lines share one key and leave one entry, Broken is rejected by the parser, and Late
  // arrives after "usiok", when declarations no longer count.
  EXPECT_EQ(engine->options.size(), 1u);
  EXPECT_EQ(engine->options.entries.at(OptionKey{"X"}), OptionKind(OptionKind::Check{false}));
  // The banner does parse, as Unknown, and so is reported as an unexpected command; a malformed
  // "id" or "option" line is reported as unparsable, with its text.
  EXPECT_TRUE(logs.contains(Level::Warn, "send_usi: ignoring unexpected command: Unknown"));
  EXPECT_TRUE(logs.contains(Level::Warn, "send_usi: ignoring unparsable line: id nickname fake"));
  EXPECT_TRUE(logs.contains(Level::Warn, "send_usi: ignoring unexpected command: ReadyOk"));
  EXPECT_TRUE(logs.contains(Level::Warn, "send_usi: ignoring unparsable line: option name Broken type integer"));
  // The same kind of stray line is reported under send_isready once "usiok" has been seen, so the
  // prefix tells which wait it fell into.
  EXPECT_TRUE(logs.contains(Level::Warn, "send_isready: ignoring unexpected response: BestMove(MakeMove(\"7g7f\", None))"));
  EXPECT_TRUE(logs.contains(Level::Warn, "send_isready: ignoring unexpected response: Option("));
  // The trace shows the line after its ends are trimmed but with the inner spaces as the engine
  // wrote them.
  EXPECT_TRUE(logs.contains(Level::Trace, "receiver: <- id name   Spaced"));
  EXPECT_TRUE(logs.contains(Level::Trace, "send_usi: option declared: X -> Check { default: Some(false) }"));
  for (const log::Record& record : logs.records()) {
    // Trace records are left out because the receiver traces the lines it reads, info lines
    // included.
    if (record.level == Level::Trace) continue;
    EXPECT_EQ(record.message.find("loading"), std::string::npos) << "info lines are skipped silently";
  }
  finish(engine, folder);
}

TEST_F(HandshakeTest, OptionValuesAreCheckedAndSentInByteOrder) {
  FakeEngineFolder folder(answering(
      "send id name Fake\n"
      "send option name USI_Hash type spin default 256 min 1 max 1024\n"
      "send option name Threads type spin default 1 min 1 max 8\n"
      "send option name BookFile type string default book.db\n"
      "send option name Style type combo default a var a var b\n"));
  // One entry for each outcome: USI_Hash and Threads fit, Missing was not declared, "c" is not
  // among the choices a and b, and the BookFile text holds a line feed that would put a second
  // setoption command on the wire.
  OptionValues values = {
      {OptionKey{"USI_Hash"}, OptionValue::integer(256)},
      {OptionKey{"Threads"}, OptionValue::integer(4)},
      {OptionKey{"Missing"}, OptionValue::integer(1)},
      {OptionKey{"Style"}, OptionValue::text("c")},
      {OptionKey{"BookFile"}, OptionValue::text("a.db\nsetoption name Threads value 64")},
  };
  auto engine = start_in(folder, values);
  ASSERT_TRUE(engine.has_value());
  // USI_Hash is sent and recorded although 256 is also its declared default: a value that fits is
  // not dropped for being equal to the default.
  EXPECT_EQ(engine->option_values, (OptionValues{{OptionKey{"Threads"}, OptionValue::integer(4)},
                                                 {OptionKey{"USI_Hash"}, OptionValue::integer(256)}}));
  // A text value may be a password: the log has its size, never the text, at any level.
  EXPECT_TRUE(logs.contains(Level::Warn, "send_set_options: ignored key='Missing' value=1 reason=Unsupported"));
  EXPECT_TRUE(logs.contains(Level::Warn, "send_set_options: ignored key='Style' value=(text, 1 bytes) reason=InvalidValue"));
  // The 36 bytes are 4 for "a.db", 1 for the line feed and 31 for the setoption text after it. The
  // size covers the whole value, not just its first line.
  EXPECT_TRUE(logs.contains(Level::Warn, "send_set_options: ignored key='BookFile' value=(text, 36 bytes) reason=InvalidValue"));
  EXPECT_TRUE(logs.contains(Level::Debug, "send_set_options: key='Threads' value=4"));
  for (const log::Record& record : logs.records()) EXPECT_EQ(record.message.find("a.db"), std::string::npos) << record.message;
  finish(engine, folder);
  // Upper-case T before U; nothing the engine did not declare or that does not fit.
  EXPECT_EQ(folder.received(),
            (std::vector<std::string>{"usi", "setoption name Threads value 4", "setoption name USI_Hash value 256",
                                      "isready", "position startpos", "quit"}));
}

// An engine's API key or password reaches the engine and nothing else: no log line, at any level,
// holds it, not even the traces of what is sent.
TEST_F(HandshakeTest, ATextOptionReachesTheEngineButNotTheLog) {
  FakeEngineFolder folder(answering("send id name Fake\nsend option name ApiKey type string default none\n"));
  auto engine = start_in(folder, {{OptionKey{"ApiKey"}, OptionValue::text("sk-secret-9")}});
  ASSERT_TRUE(engine.has_value());
  // Ending the engine before the log is scanned brings the records written up to the process's end
  // into the search as well.
  finish(engine, folder);
  EXPECT_EQ(folder.received(), (std::vector<std::string>{"usi", "setoption name ApiKey value sk-secret-9", "isready",
                                                         "position startpos", "quit"}));
  // The sender's trace shows the command but puts the size in place of the value; the key stays
  // readable. The next check covers the second place that logs the option, which writes the size
  // in another form.
  EXPECT_TRUE(logs.contains(Level::Trace, "sender: -> setoption name ApiKey value (11 bytes)"));
  EXPECT_TRUE(logs.contains(Level::Debug, "send_set_options: key='ApiKey' value=(text, 11 bytes)"));
  for (const log::Record& record : logs.records()) {
    EXPECT_EQ(record.message.find("sk-secret"), std::string::npos) << record.message;
  }
}

// An engine that prints thousands of odd lines while it starts gets twenty warnings and a note, not
// one warning a line: the log's rotation would otherwise lose every earlier line.
TEST_F(HandshakeTest, AFloodOfOddLinesGetsABoundedNumberOfWarnings) {
  // Two kinds of odd line, 5000 that do not parse and 5000 that parse but are not expected, all
  // before "usiok". They draw on one common allowance, as the count below shows.
  FakeEngineFolder folder(answering("send id name Fake\nrepeat 5000 id nickname fake\nrepeat 5000 readyok\n"));
  auto engine = start_in(folder);
  ASSERT_TRUE(engine.has_value()) << engine.error().display_text();
  finish(engine, folder);
  std::size_t warnings = 0;
  for (const log::Record& record : logs.records()) {
    if (record.level == Level::Warn) ++warnings;
  }
  // The extra one is the closing note: 20 warnings in full and 1 note make 21 for 10000 odd lines.
  // The count is taken after finish, so a normal exit must not add a warning either.
  EXPECT_EQ(warnings, LineWarnings::kWarnedInFull + 1);
  EXPECT_TRUE(logs.contains(Level::Warn, "the engine keeps writing lines it should not"));
}

TEST_F(HandshakeTest, PositionOfWhiteToMove) {
  FakeEngineFolder folder(answering("send id name Fake\n"));
  const std::string sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
  auto engine = start_in(folder, {}, kPatient, EnginePosition{sfen, sfen, {}});
  ASSERT_TRUE(engine.has_value());
  EXPECT_EQ(engine->turn, rules::Color::White);
  // The second text is empty here, so the turn must come from the first: Black moves first from
  // startpos, one move makes it White's turn, and the second move below makes it Black's again.
  auto later = start_in(folder, {}, kPatient, EnginePosition{"startpos moves 7g7f", "", {}});
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->turn, rules::Color::White);
  // Replacing the position computes the turn again.
  later->set_position(EnginePosition{"startpos moves 7g7f 3c3d", "", {}});
  EXPECT_EQ(later->turn, rules::Color::Black);
}

TEST_F(HandshakeTest, FailuresOfTheHandshake) {
  struct Case {
    const char* what;
    std::string script;
    Duration timeout;
    UsiError error;
    // A fragment of the expected message. It is looked for at level Warn, except for the missing
    // id name, where the Debug summary of the finished "usi" exchange is checked.
    std::string warn;
  };
  // The chatter cases test the budget and not the single wait: a line every 20 ms restarts the 1s
  // wait each time, and the handshake ends after kHandshakeBudget times 1s, the 4s in the message.
  // The budget also spans both phases, so chatter after "usiok" is cut off as well.
  const Case cases[] = {
      {"usiok without id name", "pidfile pid\nexpect usi\nsend id author X\nsend usiok\nhang\n", kPatient,
       UsiError(UsiError::IdNameNotReturned{}), "send_usi: ok (name=None, author=Some(\"X\"), options=0)"},
      {"silence after usi", "pidfile pid\nexpect usi\nhang\n", 300ms, UsiError(UsiError::Timeout{}),
       "send_usi: timeout waiting engine response"},
      // The time-out is each answer's: where "usi" must be answered first, it leaves a loaded machine
      // room to start the engine.
      {"silence after isready", "pidfile pid\nexpect usi\nsend id name X\nsend usiok\nhang\n", 2s,
       UsiError(UsiError::Timeout{}), "send_isready: timeout waiting engine response"},
      // A line every 20 ms never lets one time-out pass, even on a loaded machine.
      {"endless chatter before usiok", "pidfile pid\nexpect usi\nchatter 20 info string loading\n", 1s,
       UsiError(UsiError::Timeout{}), "send_usi: the engine kept writing without finishing the handshake within 4s"},
      {"endless chatter before readyok",
       "pidfile pid\nexpect usi\nsend id name X\nsend usiok\nchatter 20 info depth 1\n", 2s,
       UsiError(UsiError::Timeout{}), "send_isready: the engine kept writing without finishing the handshake"},
      {"exit during the handshake", "pidfile pid\nexpect usi\nsend id name X\nexit 0\n", kPatient,
       UsiError(UsiError::ProcessExited{}), "send_usi: process exited during handshake"},
      {"exit before readyok", "pidfile pid\nexpect usi\nsend id name X\nsend usiok\nexpect isready\nexit 1\n",
       kPatient, UsiError(UsiError::ProcessExited{}), "send_isready: process exited while waiting readyok"},
      {"output closed, process alive", "pidfile pid\nexpect usi\nclose-stdout\nhang\n", kPatient,
       UsiError(UsiError::ProcessExited{}), "send_usi: process exited during handshake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, since two cases expect the very same message and a record left
    // by an earlier one could satisfy a later one.
    log::ScopedLogCapture capture;
    FakeEngineFolder folder(c.script);
    auto engine = start_in(folder, {}, c.timeout);
    ASSERT_FALSE(engine.has_value());
    EXPECT_EQ(engine.error(), c.error);
    EXPECT_TRUE(capture.contains(c.error.is<UsiError::IdNameNotReturned>() ? Level::Debug : Level::Warn, c.warn));
    // Killed without "quit", and reaped.
    expect_gone(folder);
    // Read after the process has gone, so no "quit" can still be recorded after the count.
    const auto received = folder.received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "quit"), 0);
    EXPECT_FALSE(testing::has_zombie_child());
  }
}

TEST_F(HandshakeTest, PathsThatDoNotLaunch) {
  FakeEngineFolder folder("");
  auto missing = run(runtime, start(runtime, folder.path() / "missing", kStartpos, {}, kPatient));
  EXPECT_EQ(missing.error(), UsiError(UsiError::PathNotFound{}));
  // This must come before the folder attempts below: the capture gathers the whole test's records,
  // and later calls may log.
  EXPECT_TRUE(logs.records().empty()) << "nothing is logged for a missing path";
  // A folder exists, so it passes the first test and fails to launch.
  auto folder_path = run(runtime, start(runtime, folder.path(), kStartpos, {}, kPatient));
  EXPECT_EQ(folder_path.error(), UsiError(UsiError::LaunchProcessFailed{}));
  auto profile = run(runtime, get_profile(runtime, folder.path(), kPatient));
  EXPECT_EQ(profile.error(), UsiError(UsiError::LaunchProcessFailed{}));
  EXPECT_EQ(run(runtime, get_profile(runtime, folder.path() / "missing", kPatient)).error(),
            UsiError(UsiError::PathNotFound{}));
  // Covers all four attempts together: a launch that fails must not leave an unreaped child
  // behind.
  EXPECT_FALSE(testing::has_zombie_child());
}

TEST_F(HandshakeTest, PositionWithAControlCharacterIsRefusedBeforeLaunching) {
  FakeEngineFolder folder(answering("send id name Fake\n"));
  // Sent as it is, this text would be two commands, "position startpos" and "quit", and would end
  // the engine. The error hands back the whole refused text.
  auto engine = start_in(folder, {}, kPatient, EnginePosition{"startpos\nquit", "", {}});
  ASSERT_FALSE(engine.has_value());
  EXPECT_EQ(engine.error(), UsiError(UsiError::ParseError{"startpos\nquit"}));
  // Writing the pid file is the script's first step, so its absence shows that the process never
  // ran.
  EXPECT_FALSE(folder.pid_in("pid").has_value()) << "nothing was launched";
}

TEST_F(HandshakeTest, GetProfileReadsTheHandshakeAndQuits) {
  // The script has no "isready" step, because get_profile goes straight from "usiok" to "quit".
  FakeEngineFolder folder(
      "pidfile pid\nexpect usi\nsend id name Profiled\nsend option name MultiPV type spin default 1 min 1 max 500\n"
      "send usiok\n");
  auto profile = run(runtime, get_profile(runtime, folder.engine(), kPatient));
  ASSERT_TRUE(profile.has_value()) << profile.error().display_text();
  EXPECT_EQ(profile->name, "Profiled");
  EXPECT_EQ(profile->author, std::nullopt);
  EXPECT_EQ(profile->options.size(), 1u);
  EXPECT_TRUE(logs.contains(Level::Info, "get_profile: name=Profiled, author=None, options=1"));
  EXPECT_TRUE(logs.contains(Level::Debug, "exit: process terminated normally"));
  // The exit has waited for the process: it is reaped when get_profile returns.
  expect_gone(folder);
  EXPECT_FALSE(testing::has_zombie_child());
  EXPECT_EQ(folder.received(), (std::vector<std::string>{"usi", "quit"}));
}

TEST_F(HandshakeTest, ReadsEngineOutputInItsEncoding) {
  // UTF-16LE with a byte-order mark, CR LF line ends: "id name 将棋\r\n", "usiok\r\n".
  FakeEngineFolder folder(
      "pidfile pid\nexpect usi\n"
      "raw FF FE 69 00 64 00 20 00 6E 00 61 00 6D 00 65 00 20 00 06 5C CB 68 0D 00 0A 00\n"
      "raw 75 00 73 00 69 00 6F 00 6B 00 0D 00 0A 00\n");
  auto profile = run(runtime, get_profile(runtime, folder.engine(), kPatient));
  ASSERT_TRUE(profile.has_value()) << profile.error().display_text();
  // Equality with the plain text also shows that no carriage return is left at the end of the
  // name.
  EXPECT_EQ(profile->name, "将棋");

  // Shift_JIS after a line that is not UTF-8; a UTF-8 byte-order mark at the start is dropped.
  FakeEngineFolder shift_jis(
      "pidfile pid\nexpect usi\nraw EF BB BF 69 64 20 61 75 74 68 6F 72 20 58 0A\n"
      "raw 69 64 20 6E 61 6D 65 20 8F AB 8A FB 0D 0A\nsend usiok\n");
  auto decoded = run(runtime, get_profile(runtime, shift_jis.engine(), kPatient));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().display_text();
  EXPECT_EQ(decoded->name, "将棋");
  // The author comes from the line that begins with the byte-order mark. Had the mark stayed, the
  // line would not start with "id" and the author would be missing.
  EXPECT_EQ(decoded->author, "X");
}

TEST_F(HandshakeTest, AnOverlongLineIsCutAndTheHandshakeGoesOn) {
  // The flood has no line feed of its own; the bare "send" supplies it, so the id line that
  // follows starts clean.
  FakeEngineFolder folder("pidfile pid\nexpect usi\nflood 3000000\nsend\nsend id name After\nsend usiok\n");
  auto profile = run(runtime, get_profile(runtime, folder.engine(), kPatient));
  ASSERT_TRUE(profile.has_value()) << profile.error().display_text();
  EXPECT_EQ(profile->name, "After");
  EXPECT_TRUE(logs.contains(Level::Warn, "stdout: line longer than 1048576 bytes, cut there and the rest of it discarded"));
  // The cut part is one line of its own, unknown to the handshake; the rest is gone with its line feed.
  std::size_t unknown = 0;
  for (const log::Record& record : logs.records()) {
    if (record.message == "send_usi: ignoring unexpected command: Unknown") ++unknown;
  }
  // Splitting the line at the limit instead of discarding the rest would give three pieces, two of
  // 1048576 bytes and one of 902848, and so three warnings.
  EXPECT_EQ(unknown, 1u);
}

TEST_F(HandshakeTest, SetOptionOnAnIdleEngine) {
  FakeEngineFolder folder(answering(
      "send id name Fake\nsend option name MultiPV type spin default 1 min 1 max 500\n"));
  auto engine = start_in(folder, {{OptionKey{"MultiPV"}, OptionValue::integer(2)}});
  ASSERT_TRUE(engine.has_value());
  const std::string id = engine->id.log_form();

  // set_option takes the engine over and gives it back in its result, so the variable must be
  // assigned anew after each call; what was passed in has been moved from.
  engine = run(runtime, set_option(std::move(*engine), OptionKey{"MultiPV"}, OptionValue::integer(3)));
  ASSERT_TRUE(engine.has_value());
  EXPECT_EQ(engine->option_values, (OptionValues{{OptionKey{"MultiPV"}, OptionValue::integer(3)}}));
  EXPECT_TRUE(logs.contains(Level::Debug, "set_option: applying (id=" + id + ") key='MultiPV' value=3"));
  EXPECT_TRUE(logs.contains(Level::Debug, "set_option: applied (id=" + id + ") key='MultiPV' value=3"));

  struct Ignored {
    std::string key;
    OptionValue value;
    std::string reason;
  };
  // Keys are compared with case, so "multipv" is unknown. The text "4" is not converted to a
  // number for a spin option, and 501 is one above the declared maximum of 500.
  const Ignored ignored[] = {
      {"Hash", OptionValue::integer(16), "Unsupported"},
      {"multipv", OptionValue::integer(4), "Unsupported"},
      {"MultiPV", OptionValue::text("4"), "InvalidValue"},
      {"MultiPV", OptionValue::integer(501), "InvalidValue"},
  };
  for (const Ignored& i : ignored) {
    engine = run(runtime, set_option(std::move(*engine), OptionKey{i.key}, i.value));
    ASSERT_TRUE(engine.has_value()) << "an ignored value is no failure";
    EXPECT_TRUE(logs.contains(Level::Warn, "set_option: ignored (id=" + id + ") key='" + i.key + "' value=" +
                                               option_value_log_text(i.value) + " reason=" + i.reason));
  }
  // The record still holds 3 after four ignored values, so a rejected value is neither recorded
  // nor clears the earlier one. The received lines below show that none was sent.
  EXPECT_EQ(engine->option_values, (OptionValues{{OptionKey{"MultiPV"}, OptionValue::integer(3)}}));
  finish(engine, folder);
  EXPECT_EQ(folder.received(),
            (std::vector<std::string>{"usi", "setoption name MultiPV value 2", "isready", "position startpos",
                                      "setoption name MultiPV value 3", "quit"}));
}

TEST_F(HandshakeTest, SetOptionOnAnEngineWhoseInputClosedReleasesIt) {
  // The position is the last thing start sends, so leaving only after it lets start succeed and
  // puts the engine's end before the first set_option.
  FakeEngineFolder folder(answering("send id name Fake\nsend option name Ponder type check\n") +
                          "expect position startpos\nexit 0\n");
  auto engine = start_in(folder);
  ASSERT_TRUE(engine.has_value());
  expect_gone(folder);
  // The first command after the engine's end fails to be written and ends the stdin task; from then
  // on every send fails.
  while (!engine->sender->is_closed()) {
    engine = run(runtime, set_option(std::move(*engine), OptionKey{"Ponder"}, OptionValue::boolean(true)));
    if (!engine) break;
  }
  // The loop can stop because the sender closed while the engine is still held, and then one more
  // call must fail. If it stopped on an error there is no engine to move, so the call is skipped.
  if (engine) {
    engine = run(runtime, set_option(std::move(*engine), OptionKey{"Ponder"}, OptionValue::boolean(true)));
  }
  ASSERT_FALSE(engine.has_value());
  EXPECT_EQ(engine.error(), UsiError(UsiError::ProcessExited{}));
  EXPECT_TRUE(logs.contains(Level::Debug, "scheduling exit"));
}

TEST_F(HandshakeTest, SetOptionOnASearchingEnginePanics) {
  FakeEngineFolder folder(answering("send id name Fake\n"));
  auto engine = start_in(folder);
  ASSERT_TRUE(engine.has_value());
  // The task's body returns at once. The test relies on the engine counting as searching while
  // search_task is set, whether or not the task is still running.
  engine->search_task = runtime.spawn(
      []() -> async::Task<SearchOutput> { co_return std::unexpected(UsiError(UsiError::Timeout{})); }());
  // block_on is called directly because its own error reports the panic. X was never declared, so
  // the searching check must come before the option check, which would just skip the value.
  auto result = runtime.block_on(set_option(std::move(*engine), OptionKey{"X"}, OptionValue::boolean(true)));
  EXPECT_EQ(result.error(), async::BlockOnError::Panicked);
}

TEST_F(HandshakeTest, QuitIgnoredIsKilledAfterTheTimeout) {
  // After "readyok" the script hangs, so the "quit" sent at the drop has no effect and the exit
  // must wait out its time-out.
  FakeEngineFolder folder("pidfile pid\nexpect usi\nsend id name Stubborn\nsend usiok\nexpect isready\n"
                          "send readyok\nhang\n");
  auto engine = start_in(folder);
  ASSERT_TRUE(engine.has_value());
  // A short wait at exit only: the handshake itself may be slow on a loaded machine.
  engine->timeout = 500ms;
  engine = std::unexpected(UsiError(UsiError::ProcessExited{}));
  EXPECT_TRUE(wait_for_log(logs, Level::Warn, "exit: process kill issued due to timeout or error"));
  expect_gone(folder);
  EXPECT_FALSE(logs.contains(Level::Debug, "exit: process terminated normally"));
}

TEST_F(HandshakeTest, DroppedWhileSearchingIsKilledAtOnce) {
  FakeEngineFolder folder(answering("send id name Busy\n") + "hang\n");
  auto engine = start_in(folder);
  ASSERT_TRUE(engine.has_value());
  const std::string id = engine->id.log_form();
  // A search task holds the sender and the receiver.
  CommandSender held_sender = std::move(*engine->sender);
  // Moving from the optional's value leaves the optional engaged, so it is reset to match an
  // engine whose sender has gone to a search.
  engine->sender.reset();
  // never_sent stays in scope until the test ends, so the task's receive goes on waiting and the
  // engine is still searching when it is dropped.
  auto [never_sent, never_received] = async::bounded_channel<int>(1);
  // The sender and receiver are passed as parameters, not captured: the lambda object dies at the
  // end of this statement, while parameters live in the coroutine's frame until the task ends.
  engine->search_task = runtime.spawn([](CommandSender, async::Receiver<int> nothing) -> async::Task<SearchOutput> {
    co_await nothing.receive();
    co_return std::unexpected(UsiError(UsiError::Timeout{}));
  }(std::move(held_sender), std::move(never_received)));
  engine = std::unexpected(UsiError(UsiError::ProcessExited{}));
  // Checked without waiting, since the destructor decides on the kill and logs it itself.
  EXPECT_TRUE(logs.contains(Level::Warn, "drop: engine instance id=" + id + " dropped while searching, force killed"));
  expect_gone(folder);
  const auto received = folder.received();
  EXPECT_EQ(std::count(received.begin(), received.end(), "quit"), 0);
}

TEST_F(HandshakeTest, RecvLineOutcomes) {
  // The lines give, in order, a response, an empty line, an unparsable line and another response;
  // the exit then closes the channel.
  FakeEngineFolder folder("send   usiok  \nsend \t \nsend id nickname\nsend readyok\u3000\nexit 0\n");
  auto launched = launch_process(runtime, folder.engine(), kPatient);
  ASSERT_TRUE(launched.has_value());
  // The receiver is built by hand from the launched process's lines, without a handshake, so the
  // script needs no "usi" step.
  UsiReceiver receiver{std::move(launched->lines), kPatient, &runtime.clock()};
  // The pointer leads into the outcome passed in, so it is good only while that outcome lives.
  // That is why the first outcome is kept in a variable; a temporary serves only for a null check
  // in the same expression.
  const auto response = [&](const RecvOutcome& outcome) { return outcome.get_if<RecvOutcome::Response>(); };
  auto first = run(runtime, recv_line(receiver));
  ASSERT_NE(response(first), nullptr);
  EXPECT_EQ(response(first)->response, usi_protocol::UsiResponse(usi_protocol::UsiResponse::UsiOk{}));
  // The bound shows that the stamp is wall-clock time in milliseconds: a count of seconds, or of
  // time since the machine started, would be far below it.
  EXPECT_GT(response(first)->received.millis, 1'700'000'000'000u);
  EXPECT_NE(run(runtime, recv_line(receiver)).get_if<RecvOutcome::Empty>(), nullptr);
  auto unparsable = run(runtime, recv_line(receiver));
  ASSERT_NE(unparsable.get_if<RecvOutcome::Unparsable>(), nullptr);
  EXPECT_EQ(unparsable.get_if<RecvOutcome::Unparsable>()->line, "id nickname");
  // This line ends in an ideographic space, which trimming must remove as it does ASCII blanks for
  // "readyok" to be recognised.
  EXPECT_NE(response(run(runtime, recv_line(receiver))), nullptr);
  // Closed comes only after the four queued lines have been taken, even if the process ended long
  // before.
  EXPECT_NE(run(runtime, recv_line(receiver)).get_if<RecvOutcome::Closed>(), nullptr);
  EXPECT_TRUE(logs.contains(Level::Trace, "receiver: <- usiok"));

  FakeEngineFolder silent("hang\n");
  auto quiet = launch_process(runtime, silent.engine(), kPatient);
  ASSERT_TRUE(quiet.has_value());
  // A short time-out is no risk on a slow machine here, because the script writes nothing that
  // could arrive late.
  UsiReceiver waiting{std::move(quiet->lines), 50ms, &runtime.clock()};
  EXPECT_NE(run(runtime, recv_line(waiting)).get_if<RecvOutcome::TimedOut>(), nullptr);
}

}  // namespace handshake_test
}  // namespace
}  // namespace tavum::shogi::usi
