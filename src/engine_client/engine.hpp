// `UsiEngine`: one started engine with its process, its command sender and its line receiver. It
// has one owner at a time and moves by value; dropping it ends the engine:
// - idle (it holds its sender): a detached task sends "quit", waits up to `timeout` and kills the
//   process if it has not ended by then;
// - while a search task holds the sender: the search task is aborted and the process killed at once.
//
//   auto engine = co_await start(runtime, path, position, values, 30s);   // handshake.hpp
//   engine->is_searching();   // false
//   engine.reset();           // "quit", then the process ends
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "shogi/types.hpp"
#include "src/record/core/rules.hpp"
#include "src/engine_client/engine_instance_id.hpp"
#include "src/engine_client/engine_position.hpp"
#include "src/engine_client/options.hpp"
#include "src/engine_client/process.hpp"
#include "src/engine_client/search_types.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::shogi::usi {

class UsiEngine {
 public:
  struct Parts {
    EngineInstanceId id;
    std::filesystem::path path;
    std::string name;
    std::optional<std::string> author;
    Options options;
    OptionValues option_values;
    EnginePosition position;
    Duration timeout{};
  };

  UsiEngine(async::Runtime& runtime, Parts parts, LaunchedProcess launched);
  UsiEngine(UsiEngine&& other) noexcept;
  UsiEngine& operator=(UsiEngine&& other) noexcept;
  UsiEngine(const UsiEngine&) = delete;
  UsiEngine& operator=(const UsiEngine&) = delete;
  ~UsiEngine();

  bool is_searching() const { return search_task.has_value(); }
  // Replaces the position and the turn that follows from it.
  void set_position(EnginePosition new_position);

  EngineInstanceId id;
  std::filesystem::path path;
  std::string name;
  std::optional<std::string> author;
  Options options;                // every option the engine declared
  OptionValues option_values;     // the values actually sent with setoption
  EnginePosition position;        // the position last given to the engine
  rules::Color turn = rules::Color::Black;
  Duration timeout{};             // bounds each wait for a line and the wait at exit
  std::optional<process::ChildProcess> child;   // present in every live engine
  std::optional<CommandSender> sender;          // absent only while a search task holds it
  std::optional<UsiReceiver> receiver;          // absent only while a search task holds it
  std::optional<async::JoinHandle<SearchOutput>> search_task;   // from `search` until `stop_search`
  std::optional<async::Sender<SearchCommand>> search_commands;  // to the search task while it runs

  async::Runtime& runtime() const { return *runtime_; }

 private:
  void release();

  async::Runtime* runtime_;
};

}  // namespace tavum::shogi::usi
