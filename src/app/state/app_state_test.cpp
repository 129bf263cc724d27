/*
 * Exercises the shared state from start to snapshot against a scratch settings folder. A test
 * writes the files it needs, calls the fixture's create(), which loads them, and then inspects a
 * snapshot taken on a runtime of its own. Some tests cover defaults, stored values and unreadable
 * files; others drive several tasks at once to check that snapshots wait for writers, that the
 * lock order prevents deadlock and that breaking it is reported. Files must be written before
 * create(), since the settings are read there.
 */
#include "src/app/state/app_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "src/app/forwarding/forwarding.hpp"
#include "src/app/state/engine_profiles/builtin_profile_options.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_log/startup.hpp"

namespace tavum::app::state {
namespace {
namespace app_state_test {

using namespace std::chrono_literals;
using store::testing::StoreFolder;

// Puts the process-wide log level back after a test that applies stored settings.
class LogLevelKept {
 public:
  // Runs with the fixture's destruction, so also after a failed assertion. It sets Info and does
  // not remember the level found before the test.
  ~LogLevelKept() { log::apply_app_log_level(log::LevelFilter::Info); }
};

// Holds both ends of each channel: `first` is the sender handed to the state, `second` the
// receiver, kept here so that the receiving end lives as long as the fixture.
struct Notifiers {
  std::pair<explorer::ExplorerNotifier, async::Receiver<explorer::ExplorerChanged>> explorer =
      async::unbounded_channel<explorer::ExplorerChanged>();
  std::pair<engine_profiles::EngineProfilesNotifier, async::Receiver<engine_profiles::ProfilesChanged>> profiles =
      async::unbounded_channel<engine_profiles::ProfilesChanged>();
  std::pair<session::SessionNotifier, async::Receiver<session::SessionUpdate>> session =
      async::unbounded_channel<session::SessionUpdate>();
};

// Records which paths were asked for and never reports a result, so a profile whose fetch was
// started stays in the Fetching state.
class FakeFetcher final : public engine_profiles::EngineInfoFetcher {
 public:
  void start(engine_profiles::ProfileSlot, std::filesystem::path path, engine_profiles::EngineProfilesNotifier) override {
    started.push_back(path);
  }
  std::vector<std::filesystem::path> started;
};

// create() builds a state over the fixture's store and snapshot() runs the state's snapshot task
// to its end. The notifiers and the sink belong to the fixture, so a test may call create()
// several times, and events from all those states gather in the one sink.
class AppStateTest : public StoreFolder {
 protected:
  std::shared_ptr<AppState> create(AppStateServices services = {}, bool resources_known = true) {
    // The deleter does nothing because the fixture's base owns the plugin; an ordinary shared
    // pointer would delete an object it does not own.
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    // With resources_known false the handle has no resource folder, which leaves the built-in
    // engine's path unresolved.
    AppHandle handle{store_, std::make_shared<EventBus>(),
                     resources_known ? std::optional(scratch()) : std::optional<std::filesystem::path>()};
    // The event bus is new on each call, so the shared sink has to be added again.
    handle.events->add_sink(sink);
    return AppState::create(handle, notifiers.explorer.first, notifiers.profiles.first, notifiers.session.first,
                            layout_prefs::LayoutPrefs{}, std::move(services));
  }

  AppSnapshot snapshot(async::Runtime& runtime, const AppState& state) {
    return *runtime.block_on(state.snapshot());
  }

  LogLevelKept level_kept;
  Notifiers notifiers;
  std::shared_ptr<RecordingEventSink> sink = std::make_shared<RecordingEventSink>();

 private:
  std::shared_ptr<store::StorePlugin> store_;
};

TEST_F(AppStateTest, AFirstStartHoldsEveryDefaultAndOnlyTheBuiltInProfile) {
  // With the folder itself gone, no settings file can be found and every load falls back to its
  // default.
  std::filesystem::remove_all(folder());
  // Starts from a level other than the default, so that the check for 3 below shows that create()
  // really applied the level.
  log::apply_app_log_level(log::LevelFilter::Trace);
  auto state = create();
  async::TestRuntime runtime;
  const AppSnapshot got = snapshot(runtime, *state);

  EXPECT_EQ(got.board_design, design_profiles::BoardDesignSettings{});
  EXPECT_EQ(got.file, file::FileState{});
  EXPECT_EQ(got.display_settings, display_settings::DisplaySettings{});
  EXPECT_EQ(got.advanced_settings, advanced_settings::AdvancedSettings{});
  EXPECT_EQ(got.layout_prefs, layout_prefs::LayoutPrefs{});
  EXPECT_EQ(got.explorer, explorer::ExplorerSnapshot{});
  EXPECT_EQ(got.session.settings, session::SessionSettings{});
  // The default level Info is 2 in the stored enumeration, and 5 - 2 = 3.
  EXPECT_EQ(log::APP_LOG_LEVEL.load(), 3u);
  ASSERT_EQ(got.engine_profiles.profiles.size(), 1u);
  const engine_profiles::EngineProfileEntry& builtin = got.engine_profiles.profiles[0];
  EXPECT_EQ(builtin.id.text(), engine_profiles::kBuiltinEngineId);
  EXPECT_TRUE(builtin.builtin);
  EXPECT_EQ(builtin.path, scratch() / engine_profiles::kBuiltinEngineRelativePath);

  // A record-editing session over the even game, Black to move, one node, review stopped.
  const auto* edit = std::get_if<session::ActiveSessionSnapshot::KifuEdit>(&got.session.active.variant());
  // Asserted rather than expected, since the lines below dereference the pointer.
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->review, std::nullopt);
  EXPECT_EQ(edit->workspace.kifu.start_position.sfen.text(), shogi::hirate_sfen());
  EXPECT_EQ(edit->workspace.kifu.mainline_length, 0u);
  EXPECT_EQ(edit->workspace.turn, decltype(edit->workspace.turn)::Black);
  EXPECT_FALSE(edit->workspace.changed);
  EXPECT_FALSE(edit->workspace.is_flipped);
}

// Searches the text for the keys in field order, each of which must start further on than the one
// before.
TEST_F(AppStateTest, TheSnapshotJsonHasTheEightPartsInOrder) {
  auto state = create();
  async::TestRuntime runtime;
  const std::string text = snapshot_json(snapshot(runtime, *state));
  // Zero works as the start because the text opens with a brace, so even the first key is found at
  // a position above 0.
  std::size_t previous = 0;
  for (const char* key : {"\"session\":", "\"board_design\":", "\"engine_profiles\":", "\"file\":",
                          "\"layout_prefs\":", "\"display_settings\":", "\"explorer\":", "\"advanced_settings\":"}) {
    const std::size_t found = text.find(key);
    ASSERT_NE(found, std::string::npos) << key;
    EXPECT_GT(found, previous) << key;
    previous = found;
  }
  EXPECT_NE(text.find(R"("file":{"current":null,)"), std::string::npos);
  // `"active":` is nine characters long, so adding 9 gives the position just after the colon: the
  // KifuEdit object must follow directly.
  EXPECT_EQ(text.find("{\"KifuEdit\":"), text.find("\"active\":") + 9);
}

// A file name that is not UTF-8 shows with U+FFFD; the snapshot never fails over it.
TEST_F(AppStateTest, APathThatIsNotUtf8NeverFailsTheSnapshot) {
  auto state = create();
  async::TestRuntime runtime;
  AppSnapshot got = snapshot(runtime, *state);
  // The byte 0xFF occurs in no valid UTF-8 text. The path is set on the copied snapshot, so the
  // state itself is unchanged.
  got.file.set_current_file(std::filesystem::path("/r/\xff.kif"));
  const std::string text = snapshot_json(got);
  // The replacement character stands in an ordinary literal between two raw ones, because a raw
  // literal would keep the escape as plain characters.
  EXPECT_NE(text.find(R"("current":"/r/)" "\uFFFD" R"(.kif")"), std::string::npos) << text;
}

TEST_F(AppStateTest, StoredSettingsAreLoadedAndTheStoredLogLevelApplied) {
  // The thresholds and the win-rate constant are left out; they are optional fields and take their
  // defaults.
  write("advanced_settings.json", R"({"_version":0,"settings":{"advanced_mode":true,"log_level":"Error"}})");
  write("file_settings.json",
        R"({"_version":0,"settings":{"auto_save_enabled":true,"confirm_analysis_overwrite":true}})");
  write("recent_files.json", R"({"_version":0,"recent":{"recent":["/r/b.kif","/r/a.kif"]}})");
  // One record carries the built-in's id with an option called Hash, the other is a user's engine;
  // the checks below show that the two are treated differently.
  write("engine_profiles.json", R"({"_version":0,"profiles":{"profiles":[
      {"id":"tavum-builtin","name":"Tavum Engine v1","path":null,"option_values":{"Hash":{"Int":64}}},
      {"id":"u1","name":"gpsshogi","path":"/usr/games/gpsshogi","option_values":{}}]}})");
  auto state = create();
  async::TestRuntime runtime;
  const AppSnapshot got = snapshot(runtime, *state);
  EXPECT_TRUE(got.advanced_settings.advanced_mode);
  // Error is 4 in the stored enumeration, and 5 - 4 = 1, the filter that lets only errors through.
  EXPECT_EQ(log::APP_LOG_LEVEL.load(), 1u);
  EXPECT_FALSE(log::enabled(log::Level::Info, "tavum_lib"));
  EXPECT_TRUE(log::enabled(log::Level::Error, "tavum_lib"));
  // The recent files keep the order of the file, and no file is current after a start even though
  // the list is not empty.
  EXPECT_EQ(got.file, (file::FileState{std::nullopt, file::RecentFiles{{"/r/b.kif", "/r/a.kif"}}, true, true, std::nullopt}))
      << json::debug_text(got.file);
  ASSERT_EQ(got.engine_profiles.profiles.size(), 2u);
  EXPECT_TRUE(got.engine_profiles.profiles[0].builtin);
  // The built-in keeps only the user's Threads and USI_Hash over its defaults.
  EXPECT_EQ(got.engine_profiles.profiles[0].option_values,
            engine_profiles::builtin_profile_options(util::host_system_info(),
                                                     scratch() / engine_profiles::kBuiltinEngineRelativePath))
      << json::debug_text(got.engine_profiles);
  EXPECT_EQ(got.engine_profiles.profiles[1].id.text(), "u1");
}

// One record that does not read makes the whole list unreadable: the built-in alone is listed, and
// the file is kept aside before the first save replaces it.
TEST_F(AppStateTest, AnUnreadableProfileRecordGivesTheBuiltInAloneAndTheFileIsKeptAside) {
  // The second record lacks option_values; the first is complete, yet it is lost from the list as
  // well.
  const std::string original = R"({"_version":0,"profiles":{"profiles":[
      {"id":"u1","name":"gps","path":"/usr/games/gpsusi","option_values":{}},
      {"id":"u2","name":"no values","path":null}]}})";
  write("engine_profiles.json", original);
  // Must exist before create(), because the first of the two expected warnings is logged during
  // loading.
  store::testing::StoreLog store_log;
  auto state = create();
  async::TestRuntime runtime;
  const AppSnapshot got = snapshot(runtime, *state);
  ASSERT_EQ(got.engine_profiles.profiles.size(), 1u);
  EXPECT_TRUE(got.engine_profiles.profiles[0].builtin);
  // The state is passed as an argument and not captured: the lambda is a temporary, and a
  // coroutine does not keep its lambda's captures alive. The parameter is copied into the
  // coroutine's own frame.
  const auto persisted = runtime.block_on([](std::shared_ptr<AppState> s) -> async::Task<engine_profiles::PersistedEngineProfiles> {
    auto profiles = co_await s->engine_profiles->read();
    co_return co_await profiles->to_persisted();
  }(state));
  ASSERT_TRUE(store::save_settings(plugin(), *persisted).has_value());
  const std::string kept = "engine_profiles.json.invalid-20261201T090507Z";
  // The copy has to match the original text exactly, including the record that could not be read.
  EXPECT_EQ(read(kept), original);
  const std::vector<store::testing::LogLine> lines = store_log.lines();
  // One warning comes from the load in create() and one from the save, in that order.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, log::Level::Warn);
  EXPECT_TRUE(lines[0].message.starts_with("Failed to deserialize engine_profiles.json after migration: ")) << lines[0];
  EXPECT_EQ(lines[1].level, log::Level::Warn);
  EXPECT_NE(lines[1].message.find("kept it as " + kept), std::string::npos) << lines[1];
}

// A corrupt file gives the defaults, and what it held is kept aside before the first save replaces it.
TEST_F(AppStateTest, ACorruptAdvancedSettingsFileGivesTheDefaultLogLevelAndIsKeptAside) {
  // As in the first-start test, a different level beforehand shows that the default was applied
  // and not merely left in place.
  log::apply_app_log_level(log::LevelFilter::Trace);
  write("advanced_settings.json", "{not json");
  auto state = create();
  async::TestRuntime runtime;
  EXPECT_EQ(snapshot(runtime, *state).advanced_settings, advanced_settings::AdvancedSettings{});
  EXPECT_EQ(log::APP_LOG_LEVEL.load(), 3u);
  // The save matters here: the old contents are put aside at this point, not when the load fails.
  ASSERT_TRUE(store::save_settings(plugin(), advanced_settings::AdvancedSettings{}).has_value());
  bool kept = false;
  // Only the start of the name is compared, as the rest of it varies.
  for (const std::string& name : files()) kept = kept || name.starts_with("advanced_settings.json.invalid-");
  EXPECT_TRUE(kept);
}

// While a command holds the file part's write lock, a snapshot waits with the earlier parts read-locked,
// and then reports the changed file.
TEST_F(AppStateTest, ASnapshotWaitsForAFileWriterAndSeesItsChange) {
  auto state = create();
  async::TestRuntime runtime;
  // Lets the test decide when the writer goes on: the writer takes the lock first and then waits
  // for this message.
  auto [release_tx, release_rx] = async::oneshot<bool>();
  auto writer = runtime.spawn([](std::shared_ptr<AppState> s, async::OneShotReceiver<bool> release) -> async::Task<void> {
    auto file = co_await s->file->write();
    co_await release.receive();
    file->set_current_file(std::filesystem::path("/r/opened.kif"));
  }(state, std::move(release_rx)));
  // Runs the writer until it waits for the message, so it surely holds the file lock before the
  // snapshot is started.
  runtime.run_until_idle();
  auto taken = runtime.spawn(state->snapshot());
  runtime.run_until_idle();
  EXPECT_FALSE(taken.is_finished());
  // The snapshot has stopped at the fourth lock, so the three before it are held for reading and
  // refuse a writer, while advanced_settings, the eighth, is still free. Each guard obtained by
  // try_write is a temporary and is released at the end of its statement.
  EXPECT_FALSE(state->session->try_write().has_value());
  EXPECT_FALSE(state->board_design->try_write().has_value());
  EXPECT_FALSE(state->engine_profiles->try_write().has_value());
  EXPECT_TRUE(state->advanced_settings->try_write().has_value());
  // The writer now sets the path and ends; its guard goes with it, which lets the waiting snapshot
  // continue to the end.
  release_tx.send(true);
  runtime.run_until_idle();
  ASSERT_TRUE(taken.is_finished());
  auto got = runtime.block_on(taken.join());
  // There are two layers to check: whether block_on gave a result, and whether the joined task
  // did.
  ASSERT_TRUE(got.has_value() && got->has_value());
  EXPECT_EQ((*got)->file.current, std::filesystem::path("/r/opened.kif"));
  // Setting the current file also puts it at the head of the recent files.
  EXPECT_EQ((*got)->file.recent.recent.front(), std::filesystem::path("/r/opened.kif"));
}

// Commands that take random sets of parts in the lock order, and snapshots, all at once on the
// threaded runtime: every one of them finishes.
TEST_F(AppStateTest, RandomCommandsAndSnapshotsInLockOrderNeverDeadlock) {
  auto state = create();
  async::Runtime runtime(async::RuntimeOptions{4, 2});
  std::atomic<int> finished{0};
  // Takes the counter by reference, so the counter must outlive the tasks. The seed fixes which
  // parts each round picks, though not how the threads interleave.
  auto command = [](std::shared_ptr<AppState> s, unsigned seed, std::atomic<int>& done) -> async::Task<void> {
    std::mt19937 random(seed);
    // Of the 50 rounds, the 10 whose number is divisible by 5 take a snapshot and the other 40
    // take locks. The guards are declared inside the loop body, so each round starts with none
    // held.
    for (int round = 0; round < 50; ++round) {
      // Every fifth round reads a snapshot instead, holding nothing else.
      if (round % 5 == 0) {
        (void)co_await s->snapshot();
        continue;
      }
      // One bit for each part, lowest bit first in field order: 0x0A, for example, takes
      // board_design (2) and file (8).
      const unsigned parts = random() & 0xFFu;
      // Each lock taken in field order and held until the command's end.
      std::optional<async::WriteGuard<session::SessionState>> session;
      std::optional<async::WriteGuard<design_profiles::BoardDesignSettings>> board;
      std::optional<async::WriteGuard<engine_profiles::EngineProfilesState>> profiles;
      std::optional<async::WriteGuard<file::FileState>> file;
      std::optional<async::WriteGuard<layout_prefs::LayoutPrefs>> layout;
      std::optional<async::WriteGuard<display_settings::DisplaySettings>> display;
      std::optional<async::WriteGuard<explorer::ExplorerState>> explorer;
      // Only read-locked, unlike the other seven, so this part can be shared with a running
      // snapshot.
      std::optional<async::ReadGuard<advanced_settings::AdvancedSettings>> advanced;
      // The order of these tests is the lock order; moving one of them could deadlock against a
      // snapshot. The guards sit in optionals declared outside the tests so that they outlive
      // them.
      if (parts & 1u) session.emplace(co_await s->session->write());
      if (parts & 2u) board.emplace(co_await s->board_design->write());
      if (parts & 4u) profiles.emplace(co_await s->engine_profiles->write());
      if (parts & 8u) {
        file.emplace(co_await s->file->write());
        (*file)->set_current_file(std::filesystem::path("/r/" + std::to_string(round) + ".kif"));
      }
      if (parts & 16u) layout.emplace(co_await s->layout_prefs->write());
      if (parts & 32u) {
        // The volume runs from 0 to 10, as the remainder of a division by 11.
        display.emplace(co_await s->display_settings->write());
        (*display)->piece_sound_volume = static_cast<std::uint8_t>(round % 11);
      }
      if (parts & 64u) explorer.emplace(co_await s->explorer->write());
      if (parts & 128u) advanced.emplace(co_await s->advanced_settings->read());
    }
    // Reached only when every round has got all its locks, so the final count shows that no task
    // stopped halfway.
    ++done;
  };
  std::vector<async::JoinHandle<void>> tasks;
  // The seeds are 1 to 8, so the tasks draw from differently seeded sequences.
  for (unsigned i = 0; i < 8; ++i) tasks.push_back(runtime.spawn(command(state, i + 1, finished)));
  auto all = [](std::vector<async::JoinHandle<void>>& handles) -> async::Task<void> {
    for (auto& handle : handles) (void)co_await handle.join();
  };
  // The time limit turns a deadlock into a failed assertion; without it the test would hang.
  auto outcome = runtime.block_on(all(tasks), runtime.clock().after(60s));
  ASSERT_TRUE(outcome.has_value()) << "commands and snapshots deadlocked";
  EXPECT_EQ(finished.load(), 8);
}

#if TAVUM_LOCK_ORDER_CHECKS
// Hides the guard's type behind a void pointer, so that parts of different types can be handled
// alike. The shared pointer remembers the real destructor, so the lock is released when the last
// copy goes.
template <class T>
async::Task<std::shared_ptr<void>> guard_of_part(const Part<T>& part) {
  async::ReadGuard<T> guard = co_await part->read();
  co_return std::make_shared<async::ReadGuard<T>>(std::move(guard));
}

// The read guard of the part at `index` in field order.
async::Task<std::shared_ptr<void>> guard_of_part(const AppState& s, int index) {
  // Must list the parts in the field order of AppState, since the test compares these indices as
  // ranks. Any index outside 0 to 6 gives the last part.
  switch (index) {
    case 0: co_return co_await guard_of_part(s.session);
    case 1: co_return co_await guard_of_part(s.board_design);
    case 2: co_return co_await guard_of_part(s.engine_profiles);
    case 3: co_return co_await guard_of_part(s.file);
    case 4: co_return co_await guard_of_part(s.layout_prefs);
    case 5: co_return co_await guard_of_part(s.display_settings);
    case 6: co_return co_await guard_of_part(s.explorer);
    default: co_return co_await guard_of_part(s.advanced_settings);
  }
}

// Holding one part, the task takes another: a breach of the field order is caught, naming both.
async::Task<std::string> hold_then_take(std::shared_ptr<AppState> s, int held, int taken) {
  // Stays in the coroutine's frame through the second acquisition, which is what makes the order
  // matter. An empty result means that the second lock was granted.
  auto first = co_await guard_of_part(*s, held);
  try {
    auto second = co_await guard_of_part(*s, taken);
  } catch (const async::Panic& breach) {
    co_return breach.message();
  }
  co_return std::string();
}

// Tries all 64 pairs. A breach is expected just when the second index is lower: 4 then 3 is
// reported, 3 then 4 is not. Taking the same part twice passes too, since both are read locks and
// no writer is waiting.
TEST_F(AppStateTest, ThePartsAreRankedInFieldOrder) {
  auto state = create();
  async::TestRuntime runtime;
  for (int held = 0; held < 8; ++held) {
    for (int taken = 0; taken < 8; ++taken) {
      const std::string breach = *runtime.block_on(hold_then_take(state, held, taken));
      EXPECT_EQ(!breach.empty(), taken < held) << held << " then " << taken << ": " << breach;
    }
  }
  // The names in the message are those given with the ranks in create(), so renaming one there
  // changes this text.
  EXPECT_EQ(*runtime.block_on(hold_then_take(state, 7, 0)),
            "lock order: session is taken while advanced_settings is held, which comes after it");
  EXPECT_EQ(*runtime.block_on(hold_then_take(state, 4, 3)),
            "lock order: file is taken while layout_prefs is held, which comes after it");
}
#endif

// Each case builds a fresh state, runs the startup check once and counts both the fetches started
// and the events sent, which must agree.
TEST_F(AppStateTest, TheStartupCheckFetchesTheBuiltInProfileOnlyWhenItNeedsIt) {
  struct Case {
    const char* name;
    bool resources_known;
    bool already_fetched;
    bool fetches;
  };
  const Case cases[] = {
      {"path set, not fetched", true, false, true},
      {"already fetched", true, true, false},
      {"path not set", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Captures the error logged for the missing resource folder so that the test can look for it;
    // it must be in place before create().
    log::ScopedLogCapture quiet;
    auto fetcher = std::make_shared<FakeFetcher>();
    // The sink is shared by the cases, so events of the previous one would spoil the count.
    sink->clear();
    // The test keeps its own pointer to the fetcher, since it reads the recorded paths after the
    // state has been given the same object.
    auto state = create({fetcher}, c.resources_known);
    if (!c.resources_known) {
      EXPECT_TRUE(quiet.contains(log::Level::Error, "failed to resolve builtin engine path: "));
    }
    async::TestRuntime runtime;
    if (c.already_fetched) {
      runtime.block_on([](std::shared_ptr<AppState> s) -> async::Task<void> {
        auto profiles = co_await s->engine_profiles->write();
        // Each profile has a lock of its own inside the locked list, so the list's guard is taken
        // first and then the profile's. The built-in profile is the first entry.
        auto builtin = co_await profiles->profiles().front()->write();
        builtin->info = engine_profiles::EngineInfo(engine_profiles::EngineInfo::Fetched{"Tavum", {}, {}});
      }(state));
    }
    runtime.block_on(check_builtin_profile_on_startup(state));
    EXPECT_EQ(fetcher->started.size(), c.fetches ? 1u : 0u);
    EXPECT_EQ(sink->events().size(), c.fetches ? 1u : 0u);
    if (c.fetches) {
      EXPECT_EQ(sink->events()[0].payload, R"({"updates":["EngineProfiles"]})");
      auto info = snapshot(runtime, *state).engine_profiles.profiles[0].info;
      // The check marks the profile as being fetched, and the fake never answers, so the mark is
      // still there.
      EXPECT_EQ(info, engine_profiles::EngineInfo(engine_profiles::EngineInfo::Fetching{}));
    }
  }
}

}  // namespace app_state_test
}  // namespace
}  // namespace tavum::app::state
