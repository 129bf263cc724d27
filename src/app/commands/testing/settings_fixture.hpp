// A fixture for the settings commands: an application state over a scratch data folder, calls
// through the dispatcher on a test runtime, the events the interface would receive, the settings
// files as parsed JSON, a count of the files replaced, and "a restart" that builds the state again
// from what is on disk. The log level is put back to Info after each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "src/app/commands/testing/fake_clipboard.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/startup.hpp"

namespace tavum::app::commands::testing {

// Counts the files that saves put in place in a folder: each atomic save renames its finished copy
// over the file, and the kernel reports that rename once.
class ReplacedFiles {
 public:
  explicit ReplacedFiles(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    if (fd_ >= 0) {
      EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO), 0);
    }
  }
  ~ReplacedFiles() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;

  // File name → how often it was replaced since the last call.
  std::map<std::string, int> take() {
    alignas(inotify_event) std::array<char, 8192> buffer{};
    for (;;) {
      const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->len > 0) ++counts_[std::string(event->name)];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return std::exchange(counts_, {});
  }

 private:
  int fd_;
  std::map<std::string, int> counts_;
};

class SettingsCommandsFixture : public store::testing::StoreFolder {
 protected:
  void SetUp() override {
    StoreFolder::SetUp();
    build_state();
  }
  void TearDown() override {
    state_.reset();
    state::apply_log_level(state::advanced_settings::AppLogLevel::Info);
    StoreFolder::TearDown();
  }

  // As the next start would: a new store plugin and a state built from the files alone.
  void rebuild_state() {
    state_.reset();
    restart();
    build_state();
  }

  // Starts the call; the caller runs the runtime.
  void start(AnswerLog& log, std::string name, std::string_view arguments) {
    EXPECT_TRUE(invoke_handler(context_, Invocation{std::move(name), args(arguments), log.responder()}));
  }
  Answer call(std::string name, std::string_view arguments = "{}") {
    AnswerLog log;
    start(log, std::move(name), arguments);
    runtime_.run_until_idle();
    const std::vector<Answer> answers = log.answers();
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Answer{} : answers.front();
  }

  // The update sets of the events sent since the last call, each sorted by name.
  std::vector<std::vector<std::string>> take_updates() {
    std::vector<std::vector<std::string>> sets;
    for (const RecordingEventSink::Event& event : sink_->events()) {
      EXPECT_EQ(event.name, "state-updated-event");
      std::vector<std::string> kinds;
      const json::JsonValue payload = store::testing::json_of(event.payload);
      for (const json::JsonValue& kind : payload.find("updates")->as_array()) {
        kinds.push_back(kind.as_string());
      }
      std::sort(kinds.begin(), kinds.end());
      sets.push_back(std::move(kinds));
    }
    sink_->clear();
    return sets;
  }

  // The data member of a settings file; null when there is no file.
  json::JsonValue stored(const store::StoreFile& store_file) const {
    std::optional<std::string> text = read(store_file.file_name);
    if (!text) return json::JsonValue();
    const json::JsonValue file = store::testing::json_of(*text);
    const json::JsonValue* data = file.find(store_file.data_key);
    return data != nullptr ? *data : json::JsonValue();
  }
  template <class T>
  json::JsonValue value_of(const T& record) const {
    auto value = json::to_value(record);
    EXPECT_TRUE(value.has_value());
    return value ? *value : json::JsonValue();
  }

  template <class T>
  T read_part(const state::Part<T>& part) {
    auto copy = [](state::Part<T> p) -> async::Task<T> {
      auto guard = co_await p->read();
      co_return *guard;
    };
    return *runtime_.block_on(copy(part));
  }

  async::TestRuntime runtime_;
  std::shared_ptr<RecordingEventSink> sink_ = std::make_shared<RecordingEventSink>();
  std::shared_ptr<state::AppState> state_;
  std::shared_ptr<FakeClipboard> clipboard_ = std::make_shared<FakeClipboard>();
  CommandContext context_;

 private:
  void build_state() {
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    auto bus = std::make_shared<EventBus>();
    bus->add_sink(sink_);
    AppHandle handle{store_, std::move(bus), scratch()};
    state_ = state::AppState::create(handle, explorer_.first, profiles_.first, session_.first,
                                     store::load_settings<store::contents::LayoutPrefs>(plugin()));
    context_ = CommandContext{&runtime_, state_, nullptr, clipboard_};
  }

  std::pair<state::explorer::ExplorerNotifier, async::Receiver<state::explorer::ExplorerChanged>> explorer_ =
      async::unbounded_channel<state::explorer::ExplorerChanged>();
  std::pair<state::engine_profiles::EngineProfilesNotifier,
            async::Receiver<state::engine_profiles::ProfilesChanged>>
      profiles_ = async::unbounded_channel<state::engine_profiles::ProfilesChanged>();
  std::pair<state::session::SessionNotifier, async::Receiver<state::session::SessionUpdate>> session_ =
      async::unbounded_channel<state::session::SessionUpdate>();
  std::shared_ptr<store::StorePlugin> store_;
};

}  // namespace tavum::app::commands::testing

namespace tavum::app::commands::testing {

// The log file as the application writes it, with start-up's filter on APP_LOG_LEVEL: what the
// levels in force let through, unlike a capture, which sees every record. Each line as
// "[<target>][<LEVEL>] <message>".
class WrittenLog {
 public:
  explicit WrittenLog(std::filesystem::path path) : path_(std::move(path)) {
    log::set_console(log::Console::None);
    log::set_record_filter(&log::log_level_filter);
    EXPECT_TRUE(log::open_log_file(path_));
  }
  ~WrittenLog() {
    log::close_log_file();
    log::set_record_filter(nullptr);
    log::set_console(log::Console::StandardError);
  }
  WrittenLog(const WrittenLog&) = delete;
  WrittenLog& operator=(const WrittenLog&) = delete;

  std::vector<std::string> lines() const {
    log::flush();
    std::ifstream in(path_);
    std::vector<std::string> result;
    // "[2026-12-01][09:05:07]" before the target.
    for (std::string line; std::getline(in, line);)
      result.push_back(line.size() > 22 ? line.substr(22) : line);
    return result;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tavum::app::commands::testing
