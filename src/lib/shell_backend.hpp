// What the shells hand the interface's calls to: each call runs as a task of its own on the
// runtime and answers from there. Until the command list is in place only `get_snapshot` is
// answered; every other name is refused as the framework refuses an unknown command.
#pragma once

#include <memory>

#include "src/app/state/app_state.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_shell/bridge.hpp"

namespace tavum::app {

class ShellBackend final : public shell::Backend {
 public:
  ShellBackend(async::Runtime& runtime, std::shared_ptr<state::AppState> state)
      : runtime_(runtime), state_(std::move(state)) {}

  void invoke(std::string name, std::string args_json, shell::AnswerCallback answer) override;

 private:
  async::Runtime& runtime_;
  std::shared_ptr<state::AppState> state_;
};

}  // namespace tavum::app
