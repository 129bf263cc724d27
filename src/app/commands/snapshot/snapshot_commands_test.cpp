// The snapshot getters against a real application state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace snapshot_commands_test {

using testing::AnswerLog;
using testing::args;
using testing::json_text;
namespace st = state;

// Fixture that builds a new application state on the store folder's plugin for each test and calls
// getters through invoke_handler. start() launches a call without running anything, so a test
// decides when the work proceeds; only_answer() also runs the runtime and takes the result.
class SnapshotCommandsTest : public store::testing::StoreFolder {
 protected:
  void SetUp() override {
    StoreFolder::SetUp();
    // The deleter does nothing because the plugin belongs to the StoreFolder base. With the
    // default deleter the shared pointer would free an object it does not own.
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    AppHandle handle{store_, std::make_shared<EventBus>(), scratch()};
    state_ = st::AppState::create(handle, explorer_.first, profiles_.first, session_.first, st::layout_prefs::LayoutPrefs{});
    context_ = CommandContext{&runtime_, state_, nullptr};
  }
  void TearDown() override {
    state_.reset();
    StoreFolder::TearDown();
  }

  // Starts the call; the caller runs the runtime.
  void start(AnswerLog& log, std::string name) {
    EXPECT_TRUE(invoke_handler(context_, Invocation{std::move(name), args("{}"), log.responder()}));
  }
  // Runs the call until nothing is left to do and expects exactly one answer. It uses EXPECT
  // because ASSERT needs a function returning void, so an empty log yields a blank Answer instead
  // of reading the front of an empty vector.
  Answer only_answer(std::string name) {
    AnswerLog log;
    start(log, std::move(name));
    runtime_.run_until_idle();
    const std::vector<Answer> answers = log.answers();
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Answer{} : answers.front();
  }
  // Asks the state directly, not through a command, which gives the tests an independent value to
  // compare the getters with.
  st::AppSnapshot snapshot() { return *runtime_.block_on(state_->snapshot()); }

  // Declared first, so it is destroyed last: the context, the state and the channels go while the
  // runtime still exists.
  async::TestRuntime runtime_;
  // The three pairs keep both ends of their channels for the whole test; AppState::create is given
  // the sending half.
  std::pair<st::explorer::ExplorerNotifier, async::Receiver<st::explorer::ExplorerChanged>> explorer_ =
      async::unbounded_channel<st::explorer::ExplorerChanged>();
  std::pair<st::engine_profiles::EngineProfilesNotifier, async::Receiver<st::engine_profiles::ProfilesChanged>>
      profiles_ = async::unbounded_channel<st::engine_profiles::ProfilesChanged>();
  std::pair<st::session::SessionNotifier, async::Receiver<st::session::SessionUpdate>> session_ =
      async::unbounded_channel<st::session::SessionUpdate>();
  std::shared_ptr<store::StorePlugin> store_;
  std::shared_ptr<st::AppState> state_;
  CommandContext context_;
};

// Takes the whole snapshot once and compares each getter's text with the matching part of it. This
// works because nothing changes the state between the snapshot and the calls.
TEST_F(SnapshotCommandsTest, EachGetterAnswersItsPartAsTheWholeSnapshotHoldsIt) {
  const st::AppSnapshot whole = snapshot();
  struct Case {
    std::string command;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"get_snapshot", st::snapshot_json(whole)},
      {"get_session_snapshot", json::serialize_lossy_paths(whole.session)},
      {"get_board_design_snapshot", json::serialize_lossy_paths(whole.board_design)},
      {"get_engine_profiles_snapshot", json::serialize_lossy_paths(whole.engine_profiles)},
      {"get_file_snapshot", json::serialize_lossy_paths(whole.file)},
      {"get_explorer_snapshot", json::serialize_lossy_paths(whole.explorer)},
      // A record-editing session whose review is stopped has no review progress.
      {"get_review_progress_snapshot", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(only_answer(c.command), Answer::resolved(c.json)) << c.command;

  // Checks the shape of the whole snapshot: eight top-level members, so adding or removing one
  // means changing this number. The leading session key is checked on the raw text, where the
  // order of members is visible.
  const std::string whole_json = st::snapshot_json(whole);
  const json::JsonValue parsed = *json::parse(whole_json);
  EXPECT_EQ(parsed.as_object().size(), 8u);
  EXPECT_TRUE(whole_json.starts_with(R"({"session":)")) << whole_json.substr(0, 40);
}

// A writer holds the file part's write guard while a getter is called. The getter must stay
// unanswered until the guard goes, and its answer must then contain the new path.
TEST_F(SnapshotCommandsTest, AGetterWaitsForTheWriterAndSeesItsChange) {
  auto [release_tx, release_rx] = async::oneshot<bool>();
  // The lambda captures nothing and takes its arguments by value, so they live in the coroutine's
  // own frame. A capture would live in the lambda object, which the spawned task may outlast.
  auto writer = [](std::shared_ptr<st::AppState> state, async::OneShotReceiver<bool> release) -> async::Task<void> {
    auto file = co_await state->file->write();
    file->set_current_file(std::filesystem::path("/records/a.kif"));
    // The guard in file is a local of the suspended coroutine, so the write lock stays held until
    // the release arrives and the coroutine ends.
    co_await release.receive();
  };
  runtime_.spawn(writer(state_, std::move(release_rx)));
  // Lets the writer take the lock before the getter starts. Without this run the getter could come
  // first and answer with the old path.
  runtime_.run_until_idle();

  AnswerLog log;
  start(log, "get_file_snapshot");
  runtime_.run_until_idle();
  // The runtime is idle and there is still no answer, so the getter is waiting and has not read a
  // half-finished change.
  EXPECT_TRUE(log.answers().empty());

  release_tx.send(true);
  runtime_.run_until_idle();
  const std::vector<Answer> answers = log.answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers.front().json.find("/records/a.kif"), std::string::npos) << answers.front().json;
}

// Seven calls give thirteen lines: an entry line for each, and a success line for all but
// get_review_progress_snapshot, which has no progress to return in this state.
TEST_F(SnapshotCommandsTest, GettersLogTheirEntryAndSuccessAtTrace) {
  // Must exist before the calls, since it is what collects their records.
  log::ScopedLogCapture capture;
  for (const char* name : {"get_snapshot", "get_session_snapshot", "get_review_progress_snapshot",
                           "get_board_design_snapshot", "get_engine_profiles_snapshot", "get_file_snapshot",
                           "get_explorer_snapshot"}) {
    only_answer(name);
  }
  std::vector<std::string> lines;
  for (const log::Record& record : capture.records()) {
    // Other modules may log during the same calls; their records are left out so that the exact
    // list below holds.
    if (record.target != "tavum_lib::app::commands") continue;
    EXPECT_EQ(record.level, log::Level::Trace) << record.message;
    lines.push_back(record.message);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Command: get_snapshot", "Command: get_snapshot - success", "Command: get_session_snapshot",
                       "Command: get_session_snapshot - success", "Command: get_review_progress_snapshot",
                       "Command: get_board_design_snapshot", "Command: get_board_design_snapshot - success",
                       "Command: get_engine_profiles_snapshot", "Command: get_engine_profiles_snapshot - success",
                       "Command: get_file_snapshot", "Command: get_file_snapshot - success",
                       "Command: get_explorer_snapshot", "Command: get_explorer_snapshot - success"}));
}

// Checks that no call is lost or answered twice under load, whatever the answer says. The mix
// includes a differently spelled argument key and a capitalised command name, because those calls
// must be answered once too.
TEST_F(SnapshotCommandsTest, ThousandsOfMixedCallsOnManyThreadsAreEachAnsweredOnce) {
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"get_snapshot", "{}"},
      {"get_file_snapshot", "{}"},
      {"get_engine_profiles_snapshot", "{}"},
      {"get_explorer_snapshot", "{}"},
      {"get_review_progress_snapshot", "{}"},
      {"navigate", R"({"nodeId":"n1","animationMode":"None"})"},
      {"navigate", R"({"node_id":"n1"})"},
      {"resign", R"({"color":"White"})"},
      {"Resign", "{}"},
      {"toggle_maximize_window", "{}"},
  };
  constexpr std::size_t kCalls = 4000;
  // One counter per call, starting at zero. Atomics cannot be copied or moved, so the vector gets
  // its full size here and never grows.
  std::vector<std::atomic<int>> answered(kCalls);
  std::atomic<std::size_t> total{0};
  std::mutex mutex;
  std::condition_variable all_in;
  {
    // The runtime lives in this inner block, so it is destroyed before the counters are read
    // below. The lock, declared later, is released first, which lets a responder still waiting for
    // the mutex finish.
    async::Runtime runtime(async::RuntimeOptions{4, 2});
    CommandContext context{&runtime, state_, nullptr};
    for (std::size_t i = 0; i < kCalls; ++i) {
      // The index wraps round the ten kinds of call, so 4000 calls make 400 of each; call 4000 - 1
      // uses entry 9.
      const auto& [name, arguments] = calls[i % calls.size()];
      // i is captured by value because the loop has moved on by the time the answer comes; the
      // counters are captured by reference and outlive the runtime.
      invoke_handler(context, Invocation{name, args(arguments), Responder([&, i](Answer) {
                                           answered[i].fetch_add(1);
                                           // fetch_add returns the value before the addition, so
                                           // the answer that finds 3999 is the one that wakes the
                                           // test.
                                           if (total.fetch_add(1) + 1 == kCalls) {
                                             // Taking the mutex before notifying closes the gap
                                             // between the waiter's check of total and its going
                                             // to sleep, where a notification would be missed.
                                             std::lock_guard lock(mutex);
                                             all_in.notify_all();
                                           }
                                         })});
    }
    std::unique_lock lock(mutex);
    // Only there to end a hung run.
    all_in.wait_for(lock, std::chrono::minutes(5), [&] { return total.load() == kCalls; });
  }
  for (std::size_t i = 0; i < kCalls; ++i) ASSERT_EQ(answered[i].load(), 1) << "call " << i;
}

// Clears the context's pointer and leaves the fixture's own state_ alone. The getter must still
// answer, with a rejection that names the command, when there is no state to read.
TEST_F(SnapshotCommandsTest, WithoutTheStateTheGettersAnswerAText) {
  context_.state = nullptr;
  EXPECT_EQ(only_answer("get_file_snapshot"),
            Answer::rejected(json_text("Command get_file_snapshot needs the application state, which is not ready yet")));
}

}  // namespace snapshot_commands_test
}  // namespace
}  // namespace tavum::app::commands
