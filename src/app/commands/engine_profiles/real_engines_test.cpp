// The engine information of real engines as the program fetches it: the built-in TavumEngine at
// start, and Debian's gpsshogi and fairy-stockfish (installed by `./dev setup`) added through the
// commands, all run as black boxes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "src/app/forwarding/forwarding.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/engine_profiles/fetch.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands {
namespace {
namespace real_engines_test {

using namespace std::chrono_literals;
namespace engines = state::engine_profiles;
using engines::EngineInfo;

// Real engines read their data at start, which takes long on a loaded machine.
constexpr auto kRealFetchTimeout = 60s;
// 5 * 60 s = 300 s. The wait in after_fetch has to outlast the fetcher's own 60 s timeout, or a
// test could give up before a slow fetch has reported its end.
constexpr auto kRealFetchBound = 5 * kRealFetchTimeout;

// The state is built by create() and not in a SetUp, because each test picks its own resource
// folder. So create() must run before call() or after_fetch(), which both use state_.
class RealEngineProfilesTest : public store::testing::StoreFolder {
 protected:
  // The state goes before the base's clean-up: its handle reaches the base's plugin through a
  // pointer that keeps nothing alive.
  void TearDown() override {
    state_.reset();
    StoreFolder::TearDown();
  }

  void create(std::filesystem::path resource_folder) {
    // The handle wants a shared_ptr, but the plugin belongs to the StoreFolder base. The empty
    // deleter keeps the last shared_ptr from deleting an object it does not own.
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    AppHandle handle{store_, std::make_shared<EventBus>(), std::move(resource_folder)};
    handle.events->add_sink(std::make_shared<RecordingEventSink>());
    auto fetcher = std::make_shared<engines::UsiEngineInfoFetcher>(runtime_, kRealFetchTimeout);
    // The state gets the sending halves only. The receivers stay in the fixture, which is how
    // after_fetch can wait for a fetch to end.
    state_ = state::AppState::create(handle, explorer_.first, profiles_.first, session_.first,
                                     state::layout_prefs::LayoutPrefs{}, state::AppStateServices{fetcher});
  }

  // Runs one command through the dispatcher and polls the log until the responder has stored an
  // answer. If none comes, the result is a default Answer and the caller's own check has to
  // notice.
  Answer call(std::string name, std::string_view arguments) {
    testing::AnswerLog log;
    EXPECT_TRUE(invoke_handler(CommandContext{&runtime_, state_, nullptr},
                               Invocation{std::move(name), testing::args(arguments), log.responder()}));
    // These 30 s cover the command's answer alone. The end of a fetch is waited for in
    // after_fetch, under the longer bound.
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (log.answers().empty() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
    return log.answers().empty() ? Answer{} : log.answers().front();
  }

  // Waits for the fetch's announcement, then gives the profile at `index`.
  engines::EngineProfileEntry after_fetch(std::size_t index) {
    // Takes one message, so each call pairs with one fetch; a message left from an earlier step
    // would be taken for this one's end. EXPECT is used because ASSERT needs a function that
    // returns void.
    auto got = runtime_.block_on(profiles_.second.receive_until(runtime_.clock().after(kRealFetchBound)));
    EXPECT_TRUE(got.has_value() && got->has_value()) << "no fetch ended";
    // The state is passed as a parameter and not captured: a coroutine copies its parameters into
    // its frame, while captures live in the lambda object, which may be gone when the body
    // resumes.
    auto listed = runtime_.block_on([](std::shared_ptr<state::AppState> s) -> async::Task<engines::EngineProfilesSnapshot> {
      auto list = co_await s->engine_profiles->read();
      co_return co_await list->snapshot();
    }(state_));
    return listed->profiles.at(index);
  }

  // Declared before state_ and therefore destroyed after it, as members go in reverse order.
  async::Runtime runtime_;
  std::shared_ptr<state::AppState> state_;

 private:
  std::pair<state::explorer::ExplorerNotifier, async::Receiver<state::explorer::ExplorerChanged>> explorer_ =
      async::unbounded_channel<state::explorer::ExplorerChanged>();
  std::pair<engines::EngineProfilesNotifier, async::Receiver<engines::ProfilesChanged>> profiles_ =
      async::unbounded_channel<engines::ProfilesChanged>();
  std::pair<state::session::SessionNotifier, async::Receiver<state::session::SessionUpdate>> session_ =
      async::unbounded_channel<state::session::SessionUpdate>();
  std::shared_ptr<store::StorePlugin> store_;
};

// The built-in profile's own values fit what the engine declares: no warnings.
TEST_F(RealEngineProfilesTest, TheBuiltInEngineIsFetchedAtStart) {
  create(TAVUM_BUILD_RESOURCE_FOLDER);
  // Success here says only that the check ran. What the engine answered is in the profile, read by
  // after_fetch; the built-in one has index 0.
  ASSERT_TRUE(runtime_.block_on(check_builtin_profile_on_startup(state_)).has_value());
  const engines::EngineProfileEntry builtin = after_fetch(0);
  const auto* fetched = std::get_if<EngineInfo::Fetched>(&builtin.info.variant());
  ASSERT_NE(fetched, nullptr) << json::debug_text(builtin.info);
  EXPECT_FALSE(fetched->engine_name.empty());
  EXPECT_TRUE(fetched->author.has_value());
  EXPECT_FALSE(builtin.option_values.empty());
  EXPECT_TRUE(builtin.option_warnings.empty()) << json::debug_text(builtin.option_warnings);
}

TEST_F(RealEngineProfilesTest, AMissingBuiltInEngineEndsFailed) {
  // The folder does not exist, so there is no engine to start. The startup check itself still
  // succeeds: the failure is recorded in the profile as FailedToFetch.
  create(scratch() / "no-engines-here");
  ASSERT_TRUE(runtime_.block_on(check_builtin_profile_on_startup(state_)).has_value());
  EXPECT_EQ(after_fetch(0).info, EngineInfo(EngineInfo::FailedToFetch{}));
}

TEST_F(RealEngineProfilesTest, DebianEnginesAddedThroughTheCommandsEndFetched) {
  struct Case {
    const char* path;
    const char* name_start;
  };
  // Only the start of the reported name is compared, so whatever follows it may differ between
  // installed packages.
  const Case cases[] = {{"/usr/games/gpsusi", "gpsshogi"}, {"/usr/games/fairy-stockfish", "Fairy-Stockfish"}};
  create(TAVUM_BUILD_RESOURCE_FOLDER);
  std::size_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The skip leaves the whole test, not just this round of the loop.
    if (!std::filesystem::exists(c.path)) GTEST_SKIP() << c.path << " is not installed (./dev setup installs it)";
    const Answer added = call("add_engine_profile", "{}");
    ASSERT_TRUE(added.ok) << added.json;
    // The answer is kept as JSON text with its quotes, so the formats below insert it bare, while
    // the path gets quotes of its own. Doubled braces are fmt's escape for single ones.
    const std::string id = added.json;  // quoted
    ASSERT_EQ(call("update_engine_profile_path", fmt::format(R"({{"id":{},"path":"{}"}})", id, c.path)),
              Answer::resolved("null"));
    ASSERT_EQ(call("check_engine_profile_info", fmt::format(R"({{"id":{}}})", id)), Answer::resolved("null"));
    // The built-in profile holds index 0, so the added ones are found at 1 and then 2.
    const engines::EngineProfileEntry entry = after_fetch(++index);
    const auto* fetched = std::get_if<EngineInfo::Fetched>(&entry.info.variant());
    ASSERT_NE(fetched, nullptr) << json::debug_text(entry.info);
    EXPECT_TRUE(fetched->engine_name.starts_with(c.name_start)) << fetched->engine_name;
    EXPECT_GT(fetched->options.size(), 0u);
  }
}

}  // namespace real_engines_test
}  // namespace
}  // namespace tavum::app::commands
