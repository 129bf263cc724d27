// A real application state over a scratch settings folder and a scratch working folder, the explorer
// commands called through the dispatcher, the events they send and "explorer.json" as parsed JSON.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "src/app/state/app_state.hpp"
#include "tavum_testing/temp_folder.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::explorer::testing {

// Takes the pointer by value so that the coroutine frame itself keeps the state alive while it is
// suspended. The read guard lives until the snapshot is complete.
inline async::Task<state::explorer::ExplorerSnapshot> read_snapshot(std::shared_ptr<state::AppState> state) {
  auto explorer = co_await state->explorer->read();
  co_return co_await explorer->snapshot();
}

class ExplorerCommandsFixture : public store::testing::StoreFolder {
 protected:
  void SetUp() override {
    StoreFolder::SetUp();
    start();
  }
  void TearDown() override {
    state_.reset();
    StoreFolder::TearDown();
  }
  // A new application over the settings on disk, as after a restart.
  void start() {
    state_.reset();
    restart();
    // The deleter does nothing because the fixture does not own the plugin. The pointer is taken
    // after restart() so that it refers to the plugin now in use.
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    events_ = std::make_shared<RecordingEventSink>();
    auto bus = std::make_shared<EventBus>();
    bus->add_sink(events_);
    AppHandle handle{store_, bus, scratch()};
    // A new channel for each start keeps changes sent by an earlier state out of the new one. The
    // receiver stays in the pair, so the sender has a live other end.
    explorer_ = async::unbounded_channel<state::explorer::ExplorerChanged>();
    state_ = state::AppState::create(handle, explorer_.first, profiles_.first, session_.first,
                                     state::layout_prefs::LayoutPrefs{});
    // Rebuilt last because it carries the new state. Without this, call() would still reach the
    // state from before the restart.
    context_ = CommandContext{&runtime_, state_, nullptr};
  }

  // The one answer of a call; the runtime runs until everything it started has settled.
  Answer call(std::string name, std::string_view arguments = "{}") {
    commands::testing::AnswerLog log;
    // True only says that a handler took the call. The answer itself arrives through the
    // responder, possibly after several turns of the runtime.
    EXPECT_TRUE(invoke_handler(context_, Invocation{std::move(name), commands::testing::args(arguments),
                                                    log.responder()}));
    runtime_.run_until_idle();
    const std::vector<Answer> answers = log.answers();
    EXPECT_EQ(answers.size(), 1u);
    // With no answer, the expectation above has already failed, and a default Answer avoids
    // reading the front of an empty vector.
    return answers.empty() ? Answer{} : answers.front();
  }
  // The result includes its quotes and escapes: /w/a becomes "/w/a". Callers therefore paste it
  // into JSON text without adding quotes.
  static std::string path_json(const std::filesystem::path& path) { return json::write(json::JsonValue(path.string())); }

  state::explorer::ExplorerSnapshot snapshot() { return *runtime_.block_on(read_snapshot(state_)); }
  // The kinds of every event sent since the last call, as their JSON payloads.
  std::vector<std::string> take_events() {
    std::vector<std::string> payloads;
    for (const RecordingEventSink::Event& event : events_->events()) payloads.push_back(event.payload);
    // Clearing makes each call return only what came after the previous one, so tests also call it
    // just to drop the events of their setup.
    events_->clear();
    return payloads;
  }
  std::optional<json::JsonValue> explorer_json() const {
    const std::optional<std::string> text = read("explorer.json");
    // An absent file gives nullopt, which keeps "never saved" apart from a saved file whose
    // working_folder is null.
    if (!text) return std::nullopt;
    return store::testing::json_of(*text);
  }
  static json::JsonValue settings_json(const std::optional<std::filesystem::path>& folder, std::string_view mode,
                                       std::string_view sort) {
    // The whole expected content of the file. No folder is written as a bare null, while a folder
    // brings its own quotes from path_json.
    return store::testing::json_of(
        R"({"_version":0,"state":{"working_folder":)" + (folder ? path_json(*folder) : std::string("null")) +
        R"(,"display_mode":")" + std::string(mode) + R"(","sort_type":")" + std::string(sort) + R"("}})");
  }

  // Members are destroyed in reverse order, so the runtime and the scratch folder outlast the
  // channels and the state declared below them.
  tavum::testing::TempFolder work_;
  async::TestRuntime runtime_;
  std::pair<state::explorer::ExplorerNotifier, async::Receiver<state::explorer::ExplorerChanged>> explorer_ =
      async::unbounded_channel<state::explorer::ExplorerChanged>();
  std::pair<state::engine_profiles::EngineProfilesNotifier, async::Receiver<state::engine_profiles::ProfilesChanged>>
      profiles_ = async::unbounded_channel<state::engine_profiles::ProfilesChanged>();
  std::pair<state::session::SessionNotifier, async::Receiver<state::session::SessionUpdate>> session_ =
      async::unbounded_channel<state::session::SessionUpdate>();
  std::shared_ptr<store::StorePlugin> store_;
  std::shared_ptr<RecordingEventSink> events_;
  std::shared_ptr<state::AppState> state_;
  CommandContext context_;
};

}  // namespace tavum::app::commands::explorer::testing
