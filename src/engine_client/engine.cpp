/*
 * Manages the lifetime of a started engine: it takes over the launched process, hands it on when
 * moved and ends it when dropped or overwritten. The state turns on two optionals: a present child
 * means there is a process to end, and a present sender means no search holds it. release() reads
 * both to choose between a scheduled exit and an immediate kill.
 */
#include "src/engine_client/engine.hpp"

#include <utility>

#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {

// `turn` is computed from the member `position`, not from the moved-out `parts`, so `position`
// must stay declared before `turn`. The runtime is kept by pointer and has to outlive the engine.
UsiEngine::UsiEngine(async::Runtime& runtime, Parts parts, LaunchedProcess launched)
    : id(parts.id),
      path(std::move(parts.path)),
      name(std::move(parts.name)),
      author(std::move(parts.author)),
      options(std::move(parts.options)),
      option_values(std::move(parts.option_values)),
      position(std::move(parts.position)),
      turn(turn_of(position.sfen)),
      timeout(parts.timeout),
      child(std::move(launched.child)),
      sender(std::move(launched.sender)),
      receiver(UsiReceiver{std::move(launched.lines), parts.timeout, &runtime.clock()}),
      runtime_(&runtime) {}

// A moved-from std::optional still holds a value, so the handles are exchanged for nullopt.
// Otherwise the destructor of `other` would find a child and try to end it.
UsiEngine::UsiEngine(UsiEngine&& other) noexcept
    : id(other.id),
      path(std::move(other.path)),
      name(std::move(other.name)),
      author(std::move(other.author)),
      options(std::move(other.options)),
      option_values(std::move(other.option_values)),
      position(std::move(other.position)),
      turn(other.turn),
      timeout(other.timeout),
      child(std::exchange(other.child, std::nullopt)),
      sender(std::exchange(other.sender, std::nullopt)),
      receiver(std::exchange(other.receiver, std::nullopt)),
      search_task(std::exchange(other.search_task, std::nullopt)),
      search_commands(std::exchange(other.search_commands, std::nullopt)),
      runtime_(other.runtime_) {}

UsiEngine& UsiEngine::operator=(UsiEngine&& other) noexcept {
  if (this != &other) {
    // Ends the engine held so far before its members are overwritten; the self-assignment check
    // keeps this from ending the very engine being assigned.
    release();
    id = other.id;
    path = std::move(other.path);
    name = std::move(other.name);
    author = std::move(other.author);
    options = std::move(other.options);
    option_values = std::move(other.option_values);
    position = std::move(other.position);
    turn = other.turn;
    timeout = other.timeout;
    child = std::exchange(other.child, std::nullopt);
    sender = std::exchange(other.sender, std::nullopt);
    receiver = std::exchange(other.receiver, std::nullopt);
    search_task = std::exchange(other.search_task, std::nullopt);
    search_commands = std::exchange(other.search_commands, std::nullopt);
    runtime_ = other.runtime_;
  }
  return *this;
}

UsiEngine::~UsiEngine() { release(); }

void UsiEngine::set_position(EnginePosition new_position) {
  position = std::move(new_position);
  turn = turn_of(position.sfen);
}

void UsiEngine::release() {
  if (!child) return;  // moved from, or released already
  // The child is taken out and cleared first, so a second call returns at the check above.
  process::ChildProcess process = std::move(*child);
  child.reset();
  receiver.reset();
  if (sender) {
    log::debug(kLogTarget, "drop: engine instance id={}, scheduling exit", id.log_form());
    // A destructor cannot await, so the exit runs as a separate task that owns the process and the
    // sender.
    runtime_->spawn(exit(runtime_->clock(), std::move(process), std::move(*sender), timeout));
    sender.reset();
    return;
  }
  // Without the sender no "quit" can be sent from here, so the task is aborted and the process
  // handle destroyed, which kills the process.
  if (search_task) search_task->abort();
  search_task.reset();
  search_commands.reset();
  { process::ChildProcess killed = std::move(process); }
  log::warn(kLogTarget, "drop: engine instance id={} dropped while searching, force killed", id.log_form());
}

}  // namespace tavum::shogi::usi
