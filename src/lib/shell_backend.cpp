#include "src/lib/shell_backend.hpp"

#include <fmt/format.h>

namespace tavum::app {
namespace {

async::Task<void> answer_call(std::shared_ptr<state::AppState> state, std::string name, shell::AnswerCallback answer) {
  if (name == "get_snapshot") {
    auto snapshot = co_await state->snapshot();
    answer({true, state::snapshot_json(snapshot)});
    co_return;
  }
  answer({false, shell::json_string(fmt::format("Command {} not found", name))});
}

}  // namespace

void ShellBackend::invoke(std::string name, std::string /*args_json*/, shell::AnswerCallback answer) {
  // Detached: nobody waits for a call's task; it answers when it is done.
  runtime_.spawn(answer_call(state_, std::move(name), std::move(answer)));
}

}  // namespace tavum::app
