// The fetch against the scripted fake engine and against a reader that panics.
#include "src/app/state/engine_profiles/fetch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/testing/fake_engine_folder.hpp"
#include "src/app/state/engine_profiles/testing.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::engine_profiles {
namespace {
namespace fetch_test {

using namespace std::chrono_literals;
using process::testing::FakeEngineFolder;
using tavum::shogi::usi::OptionValue;
using tavum::shogi::usi::OptionWarning;
using testing::key;
using testing::stored;
using usi_protocol::OptionKind;

// Only keeps a broken run from hanging.
constexpr auto kFetchBound = 30s;

class EngineInfoFetchTest : public ::testing::Test {
 protected:
  // A list with one user profile "u1" at `path` whose fetches use `fetcher`.
  EngineProfilesState list_with(std::filesystem::path path, std::shared_ptr<EngineInfoFetcher> fetcher,
                                OptionValues values = {}) {
    return EngineProfilesState({{stored("u1", "fake", std::move(path), std::move(values))}}, channel.first,
                               std::nullopt, std::move(fetcher), testing::eight_cores_16_gib());
  }
  template <class T>
  T run(async::Task<T> task) {
    auto done = runtime.block_on(std::move(task), runtime.clock().after(kFetchBound));
    if (!done) {
      ADD_FAILURE() << "the task did not finish";
      std::abort();
    }
    if constexpr (!std::is_void_v<T>) return std::move(*done);
  }
  // Waits for the fetch's announcement; false when none came.
  bool announced() {
    auto got = runtime.block_on(channel.second.receive_until(runtime.clock().after(kFetchBound)));
    return got.has_value() && got->has_value();
  }
  EngineProfileEntry u1(const EngineProfilesState& list) {
    return run([](ProfileSlot slot) -> async::Task<EngineProfileEntry> {
      auto entry = co_await slot->read();
      co_return *entry;
    }(list.find(EngineProfileId(std::string("u1")))));
  }

  log::ScopedLogCapture logs;
  async::Runtime runtime;
  std::pair<EngineProfilesNotifier, async::Receiver<ProfilesChanged>> channel =
      async::unbounded_channel<ProfilesChanged>();
};

TEST_F(EngineInfoFetchTest, TheScriptedEngineEndsFetchedOrFailed) {
  tavum::shogi::usi::Options hash_only;
  hash_only.declare(key("Hash"), OptionKind(OptionKind::Spin{16, 1, 1024}));
  const EngineInfo failed(EngineInfo::FailedToFetch{});
  struct Case {
    const char* name;
    std::string script;
    EngineInfo info;
    OptionWarnings warnings;
    std::vector<std::string> received;  // empty: not looked at
    // Only the cases that end at the deadline get a short one: an engine that answers must not lose
    // the race against its own start on a loaded machine.
    std::chrono::milliseconds handshake = 20s;
  };
  const Case cases[] = {
      // Values stored before the first fetch get their warnings from it.
      {"an engine that answers",
       "expect usi\nsend id name Fake\nsend id author Tester\n"
       "send option name Hash type spin default 16 min 1 max 1024\nsend usiok\n",
       EngineInfo(EngineInfo::Fetched{"Fake", "Tester", hash_only}),
       {{key("Hash"), OptionWarning::InvalidValue}, {key("Threads"), OptionWarning::Unsupported}},
       {"usi", "quit"}},
      {"no author", "expect usi\nsend id name Fake\nsend usiok\n",
       EngineInfo(EngineInfo::Fetched{"Fake", std::nullopt, {}}),
       {{key("Hash"), OptionWarning::Unsupported}, {key("Threads"), OptionWarning::Unsupported}},
       {"usi", "quit"}},
      {"usiok without a name", "expect usi\nsend id author Tester\nsend usiok\n", failed, {}, {}},
      {"silence after usi", "expect usi\nhang\n", failed, {}, {}, 200ms},
      // Lines that never end the handshake: the handshake's deadline does.
      {"endless chatter", "expect usi\nchatter 5 option name Hash type spin default 16 min 1 max 1024\n", failed, {}, {},
       200ms},
      {"an engine that exits", "expect usi\nexit 1\n", failed, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngineFolder folder(c.script);
    auto fetcher = std::make_shared<UsiEngineInfoFetcher>(runtime, c.handshake);
    EngineProfilesState list = list_with(folder.engine(), fetcher,
                                         {{key("Hash"), OptionValue::integer(2048)}, {key("Threads"), OptionValue::integer(2)}});
    ASSERT_TRUE(run(list.check_profile_info(EngineProfileId(std::string("u1")))));
    // The fetch runs in the background: right after the call it is under way, or already over for an
    // engine that answers at once.
    const EngineInfo at_once = u1(list).info;
    EXPECT_TRUE(at_once == EngineInfo(EngineInfo::Fetching{}) || at_once == c.info) << json::debug_text(at_once);
    ASSERT_TRUE(announced());
    const EngineProfileEntry got = u1(list);
    EXPECT_EQ(got.info, c.info) << json::debug_text(got.info);
    EXPECT_EQ(got.option_warnings, c.warnings) << json::debug_text(got.option_warnings);
    if (!c.received.empty()) {
      EXPECT_EQ(folder.received(), c.received);
    }
    if (c.info == failed) {
      EXPECT_TRUE(logs.contains(log::Level::Error, "check_profile_info (background): failed for id=u1: "));
    }
  }
}

TEST_F(EngineInfoFetchTest, APathThatIsNoEngineFails) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  for (const std::filesystem::path& path : {folder / "tavum-no-such-engine", folder}) {
    SCOPED_TRACE(path.string());
    EngineProfilesState list = list_with(path, std::make_shared<UsiEngineInfoFetcher>(runtime));
    ASSERT_TRUE(run(list.check_profile_info(EngineProfileId(std::string("u1")))));
    ASSERT_TRUE(announced());
    EXPECT_EQ(u1(list).info, EngineInfo(EngineInfo::FailedToFetch{}));
    // No automatic retry.
    EXPECT_FALSE(run(list.check_profile_info(EngineProfileId(std::string("u1")))));
  }
}

// A path changed while the engine answers wins: the answer is dropped without an announcement, and
// a later check fetches from the new path.
// The old path's fetch ends after the path has changed, with an engine or with a failure: either
// outcome is dropped, so the new path is still to be fetched, not fetched nor failed.
TEST_F(EngineInfoFetchTest, APathChangedMidFetchDiscardsTheOutcome) {
  struct Row {
    const char* name;
    const char* old_engine;
    const char* discarded;
  };
  const Row rows[] = {
      {"an engine", "expect usi\nsleep 300\nsend id name Slow\nsend usiok\n",
       "check_profile_info (background): path changed; discarding result for id=u1"},
      {"a failure", "expect usi\nsleep 300\nexit 1\n",
       "check_profile_info (background): path changed; discarding failure for id=u1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeEngineFolder slow(row.old_engine);
    FakeEngineFolder quick("expect usi\nsend id name Quick\nsend usiok\n");
    EngineProfilesState list = list_with(slow.engine(), std::make_shared<UsiEngineInfoFetcher>(runtime));
    const EngineProfileId id(std::string("u1"));
    ASSERT_TRUE(run(list.check_profile_info(id)));
    run(list.update_profile_path(id, quick.engine()));
    EXPECT_EQ(u1(list).info, EngineInfo(EngineInfo::NotFetched{}));
    const auto give_up = std::chrono::steady_clock::now() + kFetchBound;
    while (!logs.contains(log::Level::Debug, row.discarded) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(logs.contains(log::Level::Debug, row.discarded));
    EXPECT_EQ(u1(list).info, EngineInfo(EngineInfo::NotFetched{}));
    EXPECT_FALSE(channel.second.try_receive().has_value()) << "a discarded outcome is not announced";
    ASSERT_TRUE(run(list.check_profile_info(id)));
    ASSERT_TRUE(announced());
    EXPECT_EQ(u1(list).info, EngineInfo(EngineInfo::Fetched{"Quick", std::nullopt, {}}));
  }
}

TEST_F(EngineInfoFetchTest, AFetchThatPanicsEndsFailed) {
  EngineProfileReader panicking =
      [](std::filesystem::path) -> async::Task<std::expected<tavum::shogi::usi::EngineProfile, tavum::shogi::usi::UsiError>> {
    async::panic("the engine client broke");
    co_return std::unexpected(tavum::shogi::usi::UsiError(tavum::shogi::usi::UsiError::Timeout{}));
  };
  EngineProfilesState list = list_with("/usr/games/whatever", std::make_shared<UsiEngineInfoFetcher>(runtime, panicking));
  ASSERT_TRUE(run(list.check_profile_info(EngineProfileId(std::string("u1")))));
  ASSERT_TRUE(announced());
  EXPECT_EQ(u1(list).info, EngineInfo(EngineInfo::FailedToFetch{}));
  EXPECT_TRUE(logs.contains(log::Level::Error, "check_profile_info (background): failed for id=u1: the fetch task panicked"));
}

}  // namespace fetch_test
}  // namespace
}  // namespace tavum::app::state::engine_profiles
