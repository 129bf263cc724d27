// The ten engine-profile commands through the dispatcher, against a real application state and
// settings folder.
#include "src/app/commands/engine_profiles/engine_profile_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/engine_profiles/builtin_profile_options.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace engine_profile_commands_test {

namespace profiles = state::engine_profiles;
using profiles::EngineInfo;
using testing::AnswerLog;
using testing::args;
using tavum::shogi::usi::OptionKey;
using tavum::shogi::usi::OptionValue;

// Compared with the whole payload, so an event that named a further kind of update would fail the
// tests.
constexpr const char* kProfilesEvent = R"({"updates":["EngineProfiles"]})";
// The answer of add and copy: the new id, whatever it is.
constexpr const char* kNewId = "<new id>";

// u1 with a path and a value, u2 without a path, and the user's Threads for the built-in.
constexpr std::string_view kStoredProfiles = R"({"_version":0,"profiles":{"profiles":[
    {"id":"tavum-builtin","name":"Tavum Engine v1","path":null,"option_values":{"Threads":{"Int":2}}},
    {"id":"u1","name":"A","path":"/a","option_values":{"Hash":{"Int":64}}},
    {"id":"u2","name":"B","path":null,"option_values":{}}]}})";

// Stands in for the real fetcher: it notes the path and does nothing else. Because the slot and
// the notifier are ignored, no result ever arrives and a started profile stays at Fetching, which
// the expected listings rely on.
class StartRecorder final : public profiles::EngineInfoFetcher {
 public:
  void start(profiles::ProfileSlot, std::filesystem::path path, profiles::EngineProfilesNotifier) override {
    started.push_back(std::move(path));
  }
  // One entry for each fetch asked for, in order of the calls.
  std::vector<std::filesystem::path> started;
};

std::string info_text(const EngineInfo& info) {
  // Looked up by the variant's index, so the names must stand in the same order as the
  // alternatives of EngineInfo. Adding or moving an alternative means changing this array with it.
  static constexpr const char* kNames[] = {"PathNotSet", "NotFetched", "Fetching", "Fetched", "FailedToFetch"};
  return kNames[info.variant().index()];
}

// Holds one application state over a scratch settings folder. A test calls start_with first, which
// builds the state, sink and fetcher anew, then sends commands with call and compares memory, file
// and events. Calling start_with again in a loop gives each case a fresh start.
class EngineProfileCommandsTest : public store::testing::StoreFolder {
 protected:
  void TearDown() override {
    // The state reaches the store through its handle, and the store belongs to the base class, so
    // the state has to go before the base tears down.
    state_.reset();
    StoreFolder::TearDown();
  }

  // A new process over `stored` as engine_profiles.json.
  void start_with(std::string_view stored) {
    // The old state is dropped before restart for the same reason as in TearDown, and the file is
    // written before the new state is created, because the state takes its list from it.
    state_.reset();
    restart();
    write("engine_profiles.json", stored);
    // Kept word for word so that file_untouched can tell whether anything was written since.
    stored_text_ = std::string(stored);
    // The deleter does nothing because StoreFolder owns the plugin; this pointer only gives the
    // handle the shared_ptr type it wants.
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    // A new event bus and a new sink for each start keep one case's events out of the next case's
    // count.
    AppHandle handle{store_, std::make_shared<EventBus>(), scratch()};
    sink = std::make_shared<RecordingEventSink>();
    handle.events->add_sink(sink);
    fetcher = std::make_shared<StartRecorder>();
    state_ = state::AppState::create(handle, explorer_.first, profiles_.first, session_.first,
                                     state::layout_prefs::LayoutPrefs{}, state::AppStateServices{fetcher});
    context_ = CommandContext{&runtime_, state_, nullptr};
  }

  Answer call(std::string name, std::string_view arguments) {
    AnswerLog log;
    // The answer comes through the responder, not as a return value, so the runtime is driven
    // until it is idle before the log is read.
    EXPECT_TRUE(invoke_handler(context_, Invocation{std::move(name), args(arguments), log.responder()}));
    runtime_.run_until_idle();
    const std::vector<Answer> answers = log.answers();
    // Checks that a command answers exactly once. The expectation does not stop the test, so the
    // return below still guards against an empty log.
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Answer{} : answers.front();
  }

  profiles::EngineProfilesSnapshot listed() {
    // The state is passed as a parameter, which the coroutine keeps in its own frame, instead of
    // being captured in the closure.
    return *runtime_.block_on([](std::shared_ptr<state::AppState> s) -> async::Task<profiles::EngineProfilesSnapshot> {
      auto list = co_await s->engine_profiles->read();
      co_return co_await list->snapshot();
    }(state_));
  }
  // Uses the same conversion as the commands' saves, so the result can be compared directly with
  // what they wrote.
  profiles::PersistedEngineProfiles stored_list() {
    return *runtime_.block_on([](std::shared_ptr<state::AppState> s) -> async::Task<profiles::PersistedEngineProfiles> {
      auto list = co_await s->engine_profiles->read();
      co_return co_await list->to_persisted();
    }(state_));
  }
  void set_info(const std::string& id, EngineInfo info) {
    runtime_.block_on([](std::shared_ptr<state::AppState> s, std::string which, EngineInfo value) -> async::Task<bool> {
      auto list = co_await s->engine_profiles->write();
      // Takes the list's lock and then the entry's own, and sets the info in place without a fetch
      // or an event. The id must name a listed profile, since the result of find is used
      // unchecked.
      auto entry = co_await list->find(profiles::EngineProfileId(which))->write();
      entry->info = std::move(value);
      co_return true;
    }(state_, id, std::move(info)));
  }

  // The user profiles as "id name path info values", "; " between them; new ids show as "new".
  std::string users(const std::vector<std::string>& known = {"u1", "u2"}) {
    std::string text;
    const profiles::EngineProfilesSnapshot list = listed();
    // Starts at 1 because the built-in profile is first in the list; builtin() reads that one.
    for (std::size_t i = 1; i < list.profiles.size(); ++i) {
      const profiles::EngineProfileEntry& entry = list.profiles[i];
      if (!text.empty()) text += "; ";
      const bool is_known = std::find(known.begin(), known.end(), entry.id.text()) != known.end();
      text += (is_known ? entry.id.text() : std::string("new")) + " " + entry.name.text() + " " +
              (entry.path ? entry.path->string() : std::string("-")) + " " + info_text(entry.info) + " " +
              *json::serialize(entry.option_values);
    }
    return text;
  }

  // The file holds what memory holds.
  bool file_is_memory() {
    // A missing file counts as a mismatch. The comparison is between parsed values of the profiles
    // member, so spacing and the version field play no part.
    const auto text = read("engine_profiles.json");
    if (!text) return false;
    return *store::testing::json_of(*text).find("profiles") == *json::to_value(stored_list());
  }
  // Compares raw text, so a save of an equal list would show as well, unless it reproduced the
  // fixture's line breaks and indents exactly.
  bool file_untouched() { return read("engine_profiles.json") == stored_text_; }

  profiles::EngineProfileEntry builtin() { return listed().profiles.front(); }
  // Lets another runtime run commands on the same state, while listed() and stored_list() go on
  // using runtime_.
  CommandContext context_on(async::Runtime& runtime) const { return CommandContext{&runtime, state_, nullptr}; }

  async::TestRuntime runtime_;
  std::shared_ptr<RecordingEventSink> sink;
  std::shared_ptr<StartRecorder> fetcher;

 private:
  // Each pair keeps the receiver next to its notifier. Nothing here reads the receivers; holding
  // them keeps the other end of each channel in existence for as long as the fixture.
  std::pair<state::explorer::ExplorerNotifier, async::Receiver<state::explorer::ExplorerChanged>> explorer_ =
      async::unbounded_channel<state::explorer::ExplorerChanged>();
  std::pair<profiles::EngineProfilesNotifier, async::Receiver<profiles::ProfilesChanged>> profiles_ =
      async::unbounded_channel<profiles::ProfilesChanged>();
  std::pair<state::session::SessionNotifier, async::Receiver<state::session::SessionUpdate>> session_ =
      async::unbounded_channel<state::session::SessionUpdate>();
  std::shared_ptr<store::StorePlugin> store_;
  std::shared_ptr<state::AppState> state_;
  CommandContext context_;
  std::string stored_text_;
};

TEST_F(EngineProfileCommandsTest, EachCommandsAnswerListFileEventAndLogLine) {
  const std::string u1 = R"(u1 A /a NotFetched {"Hash":{"Int":64}})";
  const std::string u2 = "u2 B - PathNotSet {}";
  const std::string both = u1 + "; " + u2;
  // One command on a fresh copy of the stored list, with what must be true afterwards. The flags
  // saved and announced are separate because the info commands announce without saving.
  struct Case {
    const char* command;
    const char* arguments;
    std::string answer;  // the resolved JSON, or kNewId
    std::string users_after;
    // The fixture stores 2 for the built-in profile, so 2 means untouched, 8 is the value sent by
    // the update case, and none is what a reset leaves.
    std::optional<std::int32_t> builtin_threads;  // none: the machine's default
    bool saved;
    bool announced;
    std::string trace;
    std::string warning;  // empty: none
  };
  // Refused edits are expected to succeed with one warning and still be saved and announced, but a
  // refused reorder does neither. For paths, moving u1 from /a to /c drops its Hash value, while
  // /a/ counts as the same path and leaves the profile as it was.
  const Case cases[] = {
      {"add_engine_profile", "{}", kNewId, both + "; new 新規プロファイル 1 - PathNotSet {}", 2, true, true,
       "Command: add_engine_profile - success: id=", ""},
      {"copy_engine_profile", R"({"id":"u1"})", kNewId, both + R"(; new Aのコピー /a NotFetched {"Hash":{"Int":64}})", 2,
       true, true, R"(Command: copy_engine_profile - success: new_id=Some(EngineProfileId(")", ""},
      {"copy_engine_profile", R"({"id":"tavum-builtin"})", "null", both, 2, true, true,
       "Command: copy_engine_profile - success: new_id=None", "copy_profile: builtin engine cannot be copied"},
      {"copy_engine_profile", R"({"id":"nobody"})", "null", both, 2, true, true,
       R"(Command: copy_engine_profile - id: EngineProfileId("nobody"))", "copy_profile: source not found: id=nobody"},
      {"remove_engine_profile", R"({"id":"u1"})", "null", u2, 2, true, true, "Command: remove_engine_profile - success",
       ""},
      {"remove_engine_profile", R"({"id":"tavum-builtin"})", "null", both, 2, true, true,
       "Command: remove_engine_profile - success", "remove_profile: builtin engine cannot be removed"},
      {"rename_engine_profile", R"({"id":"u1","newName":"C"})", "null",
       R"(u1 C /a NotFetched {"Hash":{"Int":64}}; )" + u2, 2, true, true,
       R"(Command: rename_engine_profile - id: EngineProfileId("u1"), new_name: EngineProfileName("C"))", ""},
      {"rename_engine_profile", R"({"id":"u1","newName":"B"})", "null", both, 2, true, true,
       "Command: rename_engine_profile - success", "rename_profile: name already exists: B"},
      {"rename_engine_profile", R"({"id":"tavum-builtin","newName":"X"})", "null", both, 2, true, true,
       "Command: rename_engine_profile - success", "rename_profile: builtin engine cannot be renamed"},
      {"reorder_engine_profiles", R"({"ids":["u2","u1"]})", "null", u2 + "; " + u1, 2, true, true,
       "Command: reorder_engine_profiles - success (changed=true)", ""},
      {"reorder_engine_profiles", R"({"ids":["u1","u2"]})", "null", both, 2, false, false,
       "Command: reorder_engine_profiles - success (changed=false)", ""},
      {"reorder_engine_profiles", R"({"ids":["tavum-builtin","u1"]})", "null", both, 2, false, false,
       "Command: reorder_engine_profiles - 2 ids", "reorder: builtin engine cannot be reordered"},
      {"update_engine_profile_path", R"({"id":"u2","path":"/b"})", "null", u1 + "; u2 B /b NotFetched {}", 2, true,
       true, R"(Command: update_engine_profile_path - id: EngineProfileId("u2"), path: "/b")", ""},
      {"update_engine_profile_path", R"({"id":"u1","path":"/c"})", "null", "u1 A /c NotFetched {}; " + u2, 2, true,
       true, "Command: update_engine_profile_path - success", ""},
      {"update_engine_profile_path", R"({"id":"u1","path":"/a/"})", "null", both, 2, true, true,
       "Command: update_engine_profile_path - success", ""},
      {"update_engine_profile_path", R"({"id":"u2","path":""})", "null", u1 + "; u2 B  NotFetched {}", 2, true, true,
       "Command: update_engine_profile_path - success", ""},
      {"update_engine_profile_path", R"({"id":"tavum-builtin","path":"/usr/bin/sh"})", "null", both, 2, true, true,
       "Command: update_engine_profile_path - success", "update_profile_path: builtin engine path cannot be changed"},
      {"update_engine_profile_option_values",
       R"({"id":"tavum-builtin","optionValues":{"Threads":{"Int":8},"USI_OwnBook":{"Bool":true},"MultiPV":{"Int":3}}})",
       "null", both, 8, true, true, "Command: update_engine_profile_option_values - success", ""},
      {"update_engine_profile_option_values", R"({"id":"u1","optionValues":{"MultiPV":{"Int":3}}})", "null",
       R"(u1 A /a NotFetched {"MultiPV":{"Int":3}}; )" + u2, 2, true, true,
       R"(option_values: {OptionKey("MultiPV"): Int(3)})", ""},
      {"reset_engine_profile_option_values", R"({"id":"u1"})", "null", "u1 A /a NotFetched {}; " + u2, 2, true, true,
       "Command: reset_engine_profile_option_values - success", ""},
      {"reset_engine_profile_option_values", R"({"id":"tavum-builtin"})", "null", both, std::nullopt, true, true,
       "Command: reset_engine_profile_option_values - success", ""},
      {"reset_engine_profile_option_values", R"({"id":"nobody"})", "null", both, 2, true, true,
       "Command: reset_engine_profile_option_values - success", "reset_profile_option_values: profile not found: id=nobody"},
      {"check_engine_profile_info", R"({"id":"u1"})", "null", R"(u1 A /a Fetching {"Hash":{"Int":64}}; )" + u2, 2, false,
       true, "Command: check_engine_profile_info - success (started=true)", ""},
      {"check_engine_profile_info", R"({"id":"u2"})", "null", both, 2, false, false,
       "Command: check_engine_profile_info - success (started=false)", ""},
      {"retry_engine_profile_info", R"({"id":"u1"})", "null", R"(u1 A /a Fetching {"Hash":{"Int":64}}; )" + u2, 2, false,
       true, "Command: retry_engine_profile_info - success (started=true)", ""},
      {"retry_engine_profile_info", R"({"id":"nobody"})", "null", both, 2, false, false,
       "Command: retry_engine_profile_info - success (started=false)", "retry_profile_info: profile not found: id=nobody"},
  };
  // Computed by the production function for the machine running the test, so no expected number
  // depends on particular hardware.
  const tavum::shogi::usi::OptionValues defaults = profiles::builtin_profile_options(
      util::host_system_info(), scratch() / profiles::kBuiltinEngineRelativePath);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.arguments);
    start_with(kStoredProfiles);
    // Starts after start_with, so that messages logged while the state loads cannot enter the
    // warnings compared below.
    log::ScopedLogCapture logs;
    const Answer answer = call(c.command, c.arguments);
    ASSERT_TRUE(answer.ok) << answer.json;
    if (c.answer == kNewId) {
      // The answer is a JSON string: 36 characters of id and two quotes make 38. substr(1, 36)
      // strips the quotes, and the id must be that of the last profile, since new ones go to the
      // end.
      EXPECT_EQ(answer.json.size(), 38u) << answer.json;
      EXPECT_EQ(listed().profiles.back().id.text(), answer.json.substr(1, 36));
    } else {
      EXPECT_EQ(answer.json, c.answer);
    }
    EXPECT_EQ(users(), c.users_after);
    // The expected set begins as the defaults and changes Threads alone. The update case also
    // sends USI_OwnBook and MultiPV to the built-in profile, and neither may alter the result.
    tavum::shogi::usi::OptionValues builtin_values = defaults;
    if (c.builtin_threads) builtin_values[OptionKey{"Threads"}] = OptionValue::integer(*c.builtin_threads);
    EXPECT_EQ(builtin().option_values, builtin_values) << json::debug_text(builtin().option_values);
    // An unsaved case must leave the original text in place, even where memory changed, as when a
    // check moves u1 to Fetching.
    EXPECT_TRUE(c.saved ? file_is_memory() : file_untouched());
    EXPECT_EQ(sink->events().size(), c.announced ? 1u : 0u);
    if (c.announced && !sink->events().empty()) {
      EXPECT_EQ(sink->events()[0].payload, kProfilesEvent);
    }
    // Matches part of a message, which is why the add case can end at "id=" without knowing the
    // new id.
    EXPECT_TRUE(logs.contains(log::Level::Trace, c.trace));
    std::vector<std::string> warnings;
    for (const log::Record& record : logs.records()) {
      if (record.level == log::Level::Warn) warnings.push_back(record.message);
    }
    // Compares the full list of warnings, so an unexpected or repeated one fails the case too.
    EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
}

TEST_F(EngineProfileCommandsTest, InfoCommandsAnnounceOnlyAFetchTheyStarted) {
  struct Case {
    // The state u1 is put in before the command runs. The two commands differ for FailedToFetch
    // alone: a check leaves it, a retry starts again.
    EngineInfo before;
    bool check_starts;
    bool retry_starts;
  };
  const Case cases[] = {
      {EngineInfo(EngineInfo::NotFetched{}), true, true},
      {EngineInfo(EngineInfo::Fetching{}), false, false},
      {EngineInfo(EngineInfo::Fetched{"E", std::nullopt, {}}), false, false},
      {EngineInfo(EngineInfo::FailedToFetch{}), false, true},
  };
  for (const Case& c : cases) {
    for (const char* command : {"check_engine_profile_info", "retry_engine_profile_info"}) {
      SCOPED_TRACE(std::string(command) + " " + info_text(c.before));
      // Wrapped in a string_view because comparing two const char* values would compare addresses,
      // not text.
      const bool starts = std::string_view(command) == "check_engine_profile_info" ? c.check_starts : c.retry_starts;
      start_with(kStoredProfiles);
      // Has to follow start_with, which loads u1 as NotFetched and would undo it.
      set_info("u1", c.before);
      EXPECT_EQ(call(command, R"({"id":"u1"})"), Answer::resolved("null"));
      // Index 1 is u1, right after the built-in profile. With the recording fetcher a started
      // fetch stays at Fetching, so the state can be checked without a race.
      EXPECT_EQ(info_text(listed().profiles[1].info), starts ? "Fetching" : info_text(c.before));
      EXPECT_EQ(sink->events().size(), starts ? 1u : 0u);
      // Counts real requests to the fetcher, so a state that changed without a fetch behind it
      // would be caught.
      EXPECT_EQ(fetcher->started.size(), starts ? 1u : 0u);
      EXPECT_TRUE(file_untouched());
    }
  }
}

// An announcement that cannot be made fails the command, and the change stays made and saved.
TEST_F(EngineProfileCommandsTest, AFailedAnnouncementKeepsTheChange) {
  struct Case {
    const char* command;
    const char* arguments;
    std::string users_after;
  };
  // Covers different ways to the announcement: remove and the path update through change_and_save,
  // reorder through its own locked block, and check by calling announce directly.
  const Case cases[] = {
      {"remove_engine_profile", R"({"id":"u1"})", "u2 B - PathNotSet {}"},
      {"reorder_engine_profiles", R"({"ids":["u2","u1"]})", R"(u2 B - PathNotSet {}; u1 A /a NotFetched {"Hash":{"Int":64}})"},
      {"update_engine_profile_path", R"({"id":"u1","path":"/c"})", "u1 A /c NotFetched {}; u2 B - PathNotSet {}"},
      {"check_engine_profile_info", R"({"id":"u1"})", R"(u1 A /a Fetching {"Hash":{"Int":64}}; u2 B - PathNotSet {})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    start_with(kStoredProfiles);
    // Set after start_with, which replaces the sink with a new one that does not fail.
    sink->fail_with("the web view is gone");
    EXPECT_EQ(call(c.command, c.arguments), Answer::rejected(R"({"EventEmit":"the web view is gone"})"));
    EXPECT_EQ(users(), c.users_after);
    // A check writes no file, so the comparison is left to the three commands that save.
    if (std::string_view(c.command) != "check_engine_profile_info") {
      EXPECT_TRUE(file_is_memory());
    }
  }
}

// A save that fails keeps the change in memory, still announces it, and tells the user the file is
// behind.
TEST_F(EngineProfileCommandsTest, AFailedSaveIsReportedAndTheChangeKept) {
  for (const char* command : {"add_engine_profile", "rename_engine_profile", "reset_engine_profile_option_values"}) {
    SCOPED_TRACE(command);
    start_with(kStoredProfiles);
    // With a plain file where the settings folder should be, the store cannot write
    // engine_profiles.json, so the save fails while the edit in memory goes through.
    replace_folder_with_regular_file();
    // One argument object serves the three commands: rename uses both members, reset uses the id
    // and add uses neither. The test relies on members a command does not use being ignored.
    const Answer answer = call(command, R"({"id":"u1","newName":"C"})");
    EXPECT_EQ(answer, Answer::rejected(R"({"Io":"「engine_profiles.json」を保存できませんでした"})"));
    // Compares with the listing of the untouched fixture, so each of the three edits must be
    // visible in memory although its save failed.
    EXPECT_NE(users(), R"(u1 A /a NotFetched {"Hash":{"Int":64}}; u2 B - PathNotSet {})");
    EXPECT_EQ(sink->events().size(), 1u);
    // Puts a real folder back, so that the next start_with has somewhere to write its file.
    std::filesystem::remove(folder());
    std::filesystem::create_directories(folder());
  }
}

// Commands that overlap on worker threads: whatever order their saves take, the file ends as the
// list in memory.
TEST_F(EngineProfileCommandsTest, OverlappingSavesLeaveTheFileEqualToMemory) {
  start_with(kStoredProfiles);
  // The fixture's own runtime runs only when a test drives it; this one has threads of its own, so
  // commands and their saves can really overlap.
  async::Runtime threaded(async::RuntimeOptions{4, 4});
  const CommandContext context = context_on(threaded);
  AnswerLog log;
  // Mixes edits of different kinds, two of them renames of the same profile. Which rename ends up
  // last is not fixed, so the test checks no names, only the count and that file and memory agree.
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"add_engine_profile", "{}"},
      {"rename_engine_profile", R"({"id":"u1","newName":"R1"})"},
      {"add_engine_profile", "{}"},
      {"update_engine_profile_path", R"({"id":"u2","path":"/p2"})"},
      {"rename_engine_profile", R"({"id":"u1","newName":"R2"})"},
      {"update_engine_profile_option_values", R"({"id":"u2","optionValues":{"A":{"Int":1}}})"},
      {"reorder_engine_profiles", R"({"ids":["u2","u1"]})"},
      {"add_engine_profile", "{}"},
  };
  for (int round = 0; round < 5; ++round) {
    for (const auto& [name, arguments] : calls) {
      EXPECT_TRUE(invoke_handler(context, Invocation{name, args(arguments), log.responder()}));
    }
  }
  // A time limit turns a lost answer into a failed count below instead of a test that hangs.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (log.answers().size() < 5 * calls.size() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Stops the test here if answers are missing, because commands still running could change the
  // list while it is being compared with the file.
  ASSERT_EQ(log.answers().size(), 5 * calls.size());
  for (const Answer& answer : log.answers()) EXPECT_TRUE(answer.ok) << answer.json;
  // The built-in profile, u1 and u2 make 3; three adds in each of five rounds make 15. No other
  // call in the list adds or removes a profile, so the count holds for every order of execution.
  EXPECT_EQ(listed().profiles.size(), 3u + 15u);
  // If an older copy could overwrite a newer one, the file would lack the last edits and differ
  // from memory here.
  EXPECT_TRUE(file_is_memory());
}

}  // namespace engine_profile_commands_test
}  // namespace
}  // namespace tavum::app::commands
