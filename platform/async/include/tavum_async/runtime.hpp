// The runtime: tasks on a pool of worker threads, a pool for blocking work, and the clock its
// timed waits use.
//
//   tavum::async::Runtime runtime;                       // one worker per core
//   auto reader = runtime.spawn(read_lines(std::move(pipe), lines_tx));
//   reader.abort();                                      // ends it at its next wait
//   auto size = co_await runtime.run_blocking([&] { return std::filesystem::file_size(path); });
//   auto outcome = runtime.block_on(shutdown(state), runtime.clock().after(5s));  // plain thread
//
// A task that panics ends alone (panic.hpp); the others keep running. Dropping a JoinHandle leaves
// its task running; handles must not outlive their runtime. Destroying the runtime aborts every
// task still alive and waits for them to unwind. Each task runs on a strand of its own: inside it,
// `co_await boost::asio::this_coro::executor` is the executor for Asio I/O objects (the pipes of
// pipe.hpp), whose operations are abandoned like the runtime's own waits when the task is aborted
// or its deadline passes.
//
// `TestRuntime` runs the same tasks on the calling thread under a `VirtualClock`: time moves only
// in `advance`, so time-based behaviour is tested without waiting and without timed assertions.
#pragma once

#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "tavum_async/clock.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/task.hpp"

namespace tavum::async {

enum class JoinError { Cancelled, Panicked };
enum class BlockOnError { TimedOut, Cancelled, Panicked };

namespace detail {

class RuntimeCore;
class TaskControl;
enum class TaskOutcome { Finished, Cancelled, Panicked };

std::shared_ptr<TaskControl> spawn_task(RuntimeCore& core, Task<void> body);
void abort_task(TaskControl& control);
bool task_finished(const TaskControl& control);
Task<TaskOutcome> join_task(std::shared_ptr<TaskControl> control);
// Waits on the calling thread (driving the runtime when it runs on that thread).
TaskOutcome block_until_finished(RuntimeCore& core, TaskControl& control);
void post_blocking(RuntimeCore& core, std::move_only_function<void()> job);

}  // namespace detail

template <class T>
class JoinHandle {
 public:
  JoinHandle(JoinHandle&&) noexcept = default;
  JoinHandle& operator=(JoinHandle&&) noexcept = default;

  // Asks the task to end at its next wait; it unwinds and reports Cancelled.
  void abort() { detail::abort_task(*control_); }
  bool is_finished() const { return detail::task_finished(*control_); }
  // Waits for the end of the task and takes its result. Once only.
  Task<std::expected<T, JoinError>> join() {
    const detail::TaskOutcome outcome = co_await detail::join_task(control_);
    if (outcome == detail::TaskOutcome::Cancelled) co_return std::unexpected(JoinError::Cancelled);
    if (outcome == detail::TaskOutcome::Panicked) co_return std::unexpected(JoinError::Panicked);
    if constexpr (std::is_void_v<T>) {
      co_return std::expected<void, JoinError>();
    } else {
      co_return std::move(**result_);
    }
  }

 private:
  friend class Runtime;
  JoinHandle(std::shared_ptr<detail::TaskControl> control, std::shared_ptr<std::optional<detail::Stored<T>>> result)
      : control_(std::move(control)), result_(std::move(result)) {}

  std::shared_ptr<detail::TaskControl> control_;
  std::shared_ptr<std::optional<detail::Stored<T>>> result_;
};

struct RuntimeOptions {
  unsigned workers = 0;           // 0: one per hardware thread
  unsigned blocking_threads = 4;  // the pool for blocking work
};

class Runtime {
 public:
  Runtime();
  explicit Runtime(RuntimeOptions options);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  virtual ~Runtime();

  const Clock& clock() const;

  template <class T>
  JoinHandle<T> spawn(Task<T> task) {
    auto result = std::make_shared<std::optional<detail::Stored<T>>>();
    auto control = detail::spawn_task(*core_, detail::store_result(std::move(task), result));
    return JoinHandle<T>(std::move(control), std::move(result));
  }

  // Runs `job` on the blocking pool and yields its result (or rethrows its exception). A task
  // aborted meanwhile does not stop the job; its result is dropped.
  template <class F>
  Task<std::invoke_result_t<F&>> run_blocking(F job) {
    using R = std::invoke_result_t<F&>;
    using Outcome = std::variant<detail::Stored<R>, std::exception_ptr>;
    auto [done_tx, done_rx] = oneshot<Outcome>();
    detail::post_blocking(*core_, [job = std::move(job), done = std::move(done_tx)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          job();
          done.send(Outcome(std::in_place_index<0>));
        } else {
          done.send(Outcome(std::in_place_index<0>, job()));
        }
      } catch (...) {
        done.send(Outcome(std::in_place_index<1>, std::current_exception()));
      }
    });
    std::optional<Outcome> outcome = co_await done_rx.receive();
    if (!outcome) panic("the blocking pool dropped a job without running it");
    if (outcome->index() == 1) std::rethrow_exception(std::get<1>(*outcome));
    if constexpr (!std::is_void_v<R>) co_return std::move(std::get<0>(*outcome));
  }

  // Runs `task` to its end from a thread that is not one of the runtime's, waiting at most until
  // `deadline`; at the deadline the task is abandoned at its current wait.
  template <class T>
  std::expected<T, BlockOnError> block_on(Task<T> task, Deadline deadline = Deadline::never()) {
    auto result = std::make_shared<std::optional<detail::Stored<std::expected<T, Elapsed>>>>();
    auto control = detail::spawn_task(*core_, detail::store_result(with_deadline(std::move(task), deadline), result));
    const detail::TaskOutcome outcome = detail::block_until_finished(*core_, *control);
    if (outcome == detail::TaskOutcome::Cancelled) return std::unexpected(BlockOnError::Cancelled);
    if (outcome == detail::TaskOutcome::Panicked) return std::unexpected(BlockOnError::Panicked);
    std::expected<T, Elapsed>& finished = **result;
    if (!finished) return std::unexpected(BlockOnError::TimedOut);
    if constexpr (std::is_void_v<T>) {
      return {};
    } else {
      return std::move(*finished);
    }
  }

 protected:
  explicit Runtime(std::unique_ptr<detail::RuntimeCore> core);
  detail::RuntimeCore& core() { return *core_; }

 private:
  std::unique_ptr<detail::RuntimeCore> core_;
};

// Every task runs on the thread that calls `run_until_idle`, `advance` or `block_on`; time is virtual.
// Here `block_on` lets time jump from one timed wake to the next until the task ends; a task left
// waiting for something that no timer and no blocking job can bring is cancelled.
class TestRuntime final : public Runtime {
 public:
  TestRuntime();
  ~TestRuntime() override;

  VirtualClock& virtual_clock();
  // Runs every task until none can go on without time passing or outside events.
  void run_until_idle();
  // Lets `duration` of virtual time pass, running the tasks at each timed wake on the way.
  void advance(Duration duration);
};

}  // namespace tavum::async
