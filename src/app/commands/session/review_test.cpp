// The review commands through the dispatcher on a real runtime against the scripted fake engine,
// registered as a profile: the phases each command leaves, a stop followed at once by a start, and a
// MultiPV change while the review runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "src/app/commands/testing/session_frame_rows.hpp"
#include "src/engine_client/testing.hpp"

namespace tavum::app::commands::session_review_test {
namespace {
namespace review_test {

using state::session::sessions::kifu_edit::ReviewPhase;
using state::session::sessions::kifu_edit::ReviewSettings;
using tavum::shogi::usi::testing::FakeEngineFolder;
using tavum::shogi::usi::testing::kPatient;
using Updates = std::vector<std::vector<std::string>>;

// Runs the review commands against a scripted engine process and checks the answers, the review
// phase and the lines the engine received. A test registers the engine first, because start_review
// finds it by path among the profiles. real_call then waits for a command's answer, and the wait
// helpers poll for what the review task does afterwards. Both are needed: start_review answers
// without knowing whether the engine starts, and only the phase tells that later.
constexpr std::string_view kHandshake =
    "pidfile pid\nexpect usi\nsend id name Fake\nsend option name MultiPV type spin default 1 min 1 max 10\n"
    "send usiok\nawait isready\nsend readyok\n";
// Searches until told to stop, as often as asked.
std::string searching(int searches) {
  // The handshake names the file for the process id, which the tests read with pid_in("pid"), and
  // offers MultiPV from 1 to 10, so the 3 and 5 used below are both in range.
  std::string script(kHandshake);
  for (int i = 0; i < searches; ++i) {
    // Search i reports the score 10 * (i + 1), so 10 means the first search and 20 the second. The
    // score in the phase thus tells which search is being shown. A search ends only when the
    // engine is sent "stop".
    script += "await go infinite\nsend info depth 1 score cp " + std::to_string(10 * (i + 1)) +
              " pv 7g7f\nawait stop\nsend bestmove 7g7f\n";
  }
  return script;
}

const std::string kNotReviewing = R"({"Session":{"OperationNotAllowed":"検討中ではありません"}})";
const std::string kAlreadyReviewing = R"({"Session":{"OperationNotAllowed":"既に検討中です"}})";

class ReviewCommands : public testing::SessionCommandsFixture {
 protected:
  void TearDown() override {
    // Ending the record-editing session waits for its review task.
    (void)real_call("start_session", R"({"sessionType":"KifuEdit"})");
    // The base goes last, because the call above still uses the fixture's state.
    SessionCommandsFixture::TearDown();
  }

  // The call on the real runtime, waited for; bounded only so a broken run fails.
  Answer real_call(const std::string& name, std::string_view arguments = "{}") {
    testing::AnswerLog log;
    CommandContext context{&real_, state_, nullptr, nullptr};
    // The handler works on the real runtime, so its answer may arrive after this returns; the loop
    // below polls for it.
    EXPECT_TRUE(invoke_handler(context, Invocation{name, testing::args(arguments), log.responder()}));
    const auto give_up = std::chrono::steady_clock::now() + kPatient;
    while (log.answers().empty() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto answers = log.answers();
    // No answer means the wait ran out. A default Answer is then returned, so the test goes on
    // with the failure recorded.
    EXPECT_EQ(answers.size(), 1u) << name;
    return answers.empty() ? Answer{} : answers.front();
  }

  // Points a new profile at the fake engine and waits until that is done. The settings of a review
  // have to carry this same path, or the lookup finds no engine.
  void register_engine(const FakeEngineFolder& folder) {
    // Captures nothing and takes its values as parameters: these are copied into the coroutine's
    // frame, while captures would stay behind in the lambda object.
    auto add = [](std::shared_ptr<state::AppState> app, std::filesystem::path path) -> async::Task<void> {
      auto profiles = co_await app->engine_profiles->write();
      const auto id = co_await profiles->add_profile();
      co_await profiles->update_profile_path(id, std::move(path));
    };
    (void)runtime_.block_on(add(state_, folder.engine()));
  }
  static std::string settings_json(const std::filesystem::path& engine, std::uint32_t multi_pv = 3) {
    return R"({"settings":)" + testing::json_of(ReviewSettings{"Fake", engine, {}, 0, multi_pv}) + "}";
  }

  // Requires record editing to be the active session: std::get throws for another kind, and the
  // dereference needs a session to be there.
  ReviewPhase phase() {
    return with_session([](SessionState& s) {
      return std::get<state::session::KifuEditSession>(*s.active()).review_state().phase;
    });
  }
  // Polls, because the review task moves the phase on its own time. A phase that comes and goes
  // between two polls can be missed, so wait only for one that lasts, such as a search that runs
  // until it is stopped.
  template <class Holds>
  bool wait_for_phase(Holds holds) {
    const auto give_up = std::chrono::steady_clock::now() + kPatient;
    while (!holds(phase())) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // While thinking there may be no info yet, and an info may lack a score. Either gap counts as
  // false, so a waiting test keeps polling.
  static bool thinking_with_score(const ReviewPhase& phase, std::int32_t value) {
    const auto* thinking = std::get_if<ReviewPhase::Thinking>(&phase.variant());
    return thinking && thinking->current_info && thinking->current_info->score &&
           thinking->current_info->score->value == value;
  }
  static bool is_error(const ReviewPhase& phase) {
    return std::holds_alternative<ReviewPhase::Error>(phase.variant());
  }
  static bool is_stopped(const ReviewPhase& phase) {
    return std::holds_alternative<ReviewPhase::Stopped>(phase.variant());
  }
  // Counts only lines equal to the whole text, and is content with more of them than asked for.
  bool wait_for_line(const FakeEngineFolder& folder, std::string_view line, std::size_t times = 1) {
    const auto give_up = std::chrono::steady_clock::now() + kPatient;
    for (;;) {
      const std::vector<std::string> received = folder.received();
      if (std::count(received.begin(), received.end(), line) >= static_cast<long>(times)) return true;
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // No readable pid and the old pid both mean that the next engine has not written its own yet. An
  // empty result means the wait ran out.
  std::optional<pid_t> wait_for_new_pid(const FakeEngineFolder& folder, pid_t old) {
    const auto give_up = std::chrono::steady_clock::now() + kPatient;
    for (;;) {
      const auto pid = folder.pid_in("pid");
      if (pid && *pid != old) return pid;
      if (std::chrono::steady_clock::now() > give_up) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // As a member of the derived class it is destroyed before the members of the base fixture, so
  // before the state its tasks work on.
  async::Runtime real_{async::RuntimeOptions{2, 2}};
};

TEST_F(ReviewCommands, EachCommandMovesThePhaseAsTabled) {
  FakeEngineFolder folder(searching(2));
  register_engine(folder);
  const std::string settings = settings_json(folder.engine());
  // Stopped.
  EXPECT_EQ(real_call("stop_review"), Answer::resolved("null"));
  EXPECT_EQ(real_call("update_review_settings", settings), Answer::rejected(kNotReviewing));
  EXPECT_EQ(real_call("is_reviewing"), Answer::resolved("false"));
  // One announcement for three calls: the stop succeeds and announces even with nothing to stop,
  // while the refused update and the query stay silent.
  EXPECT_EQ(take_updates(), (Updates{{"Session"}}));
  // Reviewing.
  EXPECT_EQ(real_call("start_review", settings), Answer::resolved("null"));
  EXPECT_EQ(real_call("is_reviewing"), Answer::resolved("true"));
  ASSERT_TRUE(wait_for_phase([](const ReviewPhase& p) { return thinking_with_score(p, 10); }));
  EXPECT_EQ(real_call("start_review", settings), Answer::rejected(kAlreadyReviewing));
  EXPECT_EQ(real_call("update_review_settings", settings), Answer::resolved("null"));
  // The update carried the settings already in use, so the search was not restarted and its first
  // score still stands.
  EXPECT_TRUE(thinking_with_score(phase(), 10));
  // The accepted start and the accepted update; the refused second start adds nothing.
  EXPECT_EQ(take_updates(), (Updates{{"Session"}, {"Session"}}));
  EXPECT_EQ(real_call("stop_review"), Answer::resolved("null"));
  // Read without waiting: the phase has to be Stopped by the time the stop has answered.
  EXPECT_TRUE(is_stopped(phase()));
  EXPECT_EQ(real_call("is_reviewing"), Answer::resolved("false"));
}

TEST_F(ReviewCommands, AReviewThatFailedStaysInErrorUntilTheNextStart) {
  // One search is enough: the first start names another path, so this engine is launched only by
  // the last start.
  FakeEngineFolder folder(searching(1));
  register_engine(folder);
  // A path no profile registers: the task fails at once.
  EXPECT_EQ(real_call("start_review", settings_json("/nowhere/engine")), Answer::resolved("null"));
  ASSERT_TRUE(wait_for_phase(is_error));
  EXPECT_EQ(real_call("stop_review"), Answer::resolved("null"));
  // The stop is accepted but does not clear the error; the later start does.
  EXPECT_TRUE(is_error(phase()));
  EXPECT_EQ(real_call("update_review_settings", settings_json(folder.engine())),
            Answer::rejected(kNotReviewing));
  EXPECT_EQ(real_call("start_review", settings_json(folder.engine())), Answer::resolved("null"));
  ASSERT_TRUE(wait_for_phase([](const ReviewPhase& p) { return thinking_with_score(p, 10); }));
}

TEST_F(ReviewCommands, AStopFollowedAtOnceByAStartNeverRunsTwoEngines) {
  // One search each: the engine's script then reads on until "quit".
  FakeEngineFolder folder(searching(1));
  register_engine(folder);
  const std::string settings = settings_json(folder.engine());
  ASSERT_EQ(real_call("start_review", settings), Answer::resolved("null"));
  ASSERT_TRUE(wait_for_phase([](const ReviewPhase& p) { return thinking_with_score(p, 10); }));
  // A score has arrived, so the engine is past its handshake and its pid has been written.
  const auto first = folder.pid_in("pid");
  ASSERT_TRUE(first);
  // The start comes as soon as the stop has answered, before the stopped task has ended: it waits for
  // that task under the session lock.
  EXPECT_EQ(real_call("stop_review"), Answer::resolved("null"));
  EXPECT_EQ(real_call("start_review", settings), Answer::resolved("null"));
  // The second engine is launched only once the first task has ended and let its engine go.
  const auto second = wait_for_new_pid(folder, *first);
  ASSERT_TRUE(second);
  ASSERT_TRUE(wait_for_phase([](const ReviewPhase& p) { return thinking_with_score(p, 10); }));
  EXPECT_TRUE(tavum::shogi::usi::testing::wait_for_exit_of(*first));
  const auto received = folder.received();
  // Both processes log into the same folder: two handshakes, one for each engine, but a single
  // "stop", since the second search is still running.
  EXPECT_EQ(std::count(received.begin(), received.end(), "usi"), 2);
  EXPECT_EQ(std::count(received.begin(), received.end(), "stop"), 1);
}

TEST_F(ReviewCommands, AMultiPvChangeWhileReviewingReachesTheEngine) {
  // Two searches, because the change of MultiPV ends the first and begins another.
  FakeEngineFolder folder(searching(2));
  register_engine(folder);
  log::ScopedLogCapture capture;
  ASSERT_EQ(real_call("start_review", settings_json(folder.engine(), 3)), Answer::resolved("null"));
  ASSERT_TRUE(wait_for_phase([](const ReviewPhase& p) { return thinking_with_score(p, 10); }));
  EXPECT_EQ(real_call("update_review_settings", settings_json(folder.engine(), 5)), Answer::resolved("null"));
  ASSERT_TRUE(wait_for_line(folder, "setoption name MultiPV value 5"));
  // Score 20 comes only from the second search, so the engine went on searching after it took the
  // new value.
  ASSERT_TRUE(wait_for_phase([](const ReviewPhase& p) { return thinking_with_score(p, 20); }));
  EXPECT_TRUE(capture.contains(log::Level::Info, "MultiPV changed: 3 -> 5"));
  // The review commands write only their entry lines.
  EXPECT_EQ(frame_lines(capture), (std::vector<std::string>{"TRACE Command: start_review",
                                                            "TRACE Command: update_review_settings"}));
}

}  // namespace review_test
}  // namespace
}  // namespace tavum::app::commands::session_review_test
