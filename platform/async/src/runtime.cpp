/*
 * Runs coroutine tasks on a pool of workers with a steady clock, or on one hand-polled io_context
 * with virtual time, and lets callers join, abort or block on them. spawn_task gives each task a
 * strand and a TaskControl shared by the core's map, the completion handler and the caller. When
 * the coroutine ends, complete records the outcome, wakes joiners and blocked threads, and takes
 * the task out of the map. Destroying the core first aborts the tasks still in that map.
 */
#include "tavum_async/runtime.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "held_locks.hpp"
#include "tavum_async/detail/wait.hpp"
#include "tavum_async/panic.hpp"

namespace tavum::async::detail {

namespace asio = boost::asio;

namespace {

// Asio reports a cancelled operation as a system_error with operation_aborted; other types and
// codes count as failures.
bool is_cancellation(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const boost::system::system_error& failure) {
    return failure.code() == asio::error::operation_aborted;
  } catch (...) {
    return false;
  }
}

}  // namespace

// The mutex guards finished, outcome and joiners. finished turns true once, and outcome means
// something only after that. The core is held by reference and must outlive the task's completion.
class TaskControl : public std::enable_shared_from_this<TaskControl> {
 public:
  TaskControl(RuntimeCore& owner, asio::any_io_executor executor) : core(owner), strand(std::move(executor)) {}

  void complete(std::exception_ptr error);

  RuntimeCore& core;
  const asio::any_io_executor strand;
  asio::cancellation_signal signal;  // touched on `strand` only
  // Set before the signal is posted, so complete can tell a requested abort from an
  // operation_aborted error the task met by itself.
  std::atomic<bool> abort_requested{false};

  mutable std::mutex mutex;
  std::condition_variable finished_changed;
  bool finished = false;
  TaskOutcome outcome = TaskOutcome::Finished;
  // Entries point at the outcome slot inside a JoinBranch, so a branch must be disarmed or
  // completed before it goes away.
  std::vector<Registration<TaskOutcome>> joiners;
#if TAVUM_LOCK_ORDER_CHECKS
  std::shared_ptr<HeldLocks> held_locks;
#endif
};

// A core is either threaded, with workers_ and steady_ set, or manual, with manual_, manual_work_
// and virtual_ set. blocking_ exists in both, and clock_ points at the clock that was made.
class RuntimeCore {
 public:
  explicit RuntimeCore(RuntimeOptions options)
      : workers_(std::make_unique<asio::thread_pool>(options.workers != 0 ? options.workers : default_workers())),
        blocking_(std::make_unique<asio::thread_pool>(std::max(options.blocking_threads, 1U))),
        steady_(std::make_unique<SteadyClock>()),
        clock_(steady_.get()) {}

  struct Manual {};
  explicit RuntimeCore(Manual)
      : manual_(std::make_unique<asio::io_context>(1)),
        manual_work_(asio::make_work_guard(*manual_)),
        blocking_(std::make_unique<asio::thread_pool>(1)),
        virtual_(std::make_unique<VirtualClock>()),
        clock_(virtual_.get()) {}

  RuntimeCore(const RuntimeCore&) = delete;
  RuntimeCore& operator=(const RuntimeCore&) = delete;

  // shutdown comes first because aborted tasks need a running executor to unwind. In manual mode
  // the last run handles what the blocking jobs posted before they were joined.
  ~RuntimeCore() {
    shutdown();
    blocking_->join();
    if (workers_) {
      workers_->join();
    } else {
      run_until_idle();
      manual_work_.reset();
    }
  }

  asio::any_io_executor executor() {
    if (workers_) return workers_->get_executor();
    return manual_->get_executor();
  }
  const Clock& clock() const { return *clock_; }
  VirtualClock* virtual_clock() { return virtual_.get(); }
  bool is_manual() const { return manual_ != nullptr; }
  bool on_worker_thread() const { return workers_ && workers_->get_executor().running_in_this_thread(); }

  // False once shutting down: the task is then aborted at once.
  bool register_task(const std::shared_ptr<TaskControl>& control) {
    std::lock_guard lock(tasks_mutex_);
    // Entered even when refused, so a task spawned during shutdown is still seen and waited for.
    tasks_.emplace(control.get(), control);
    return !shutting_down_;
  }
  void unregister_task(TaskControl* control) {
    std::shared_ptr<TaskControl> released;  // the last owner may be this map
    {
      std::lock_guard lock(tasks_mutex_);
      auto found = tasks_.find(control);
      if (found == tasks_.end()) return;
      released = std::move(found->second);
      tasks_.erase(found);
    }
    tasks_changed_.notify_all();
  }

  void post_blocking(std::move_only_function<void()> job) {
    // Counted before the post, so run_until_idle also sees a job that is queued but not yet
    // started.
    blocking_in_flight_.fetch_add(1);
    asio::post(*blocking_, [this, job = std::move(job)]() mutable {
      job();
      {
        // The counter is atomic, but changing it under the mutex keeps a waiter from missing the
        // notification between its check and its sleep.
        std::lock_guard lock(blocking_mutex_);
        blocking_in_flight_.fetch_sub(1);
      }
      blocking_done_.notify_all();
    });
  }

  // Polls until nothing is ready, then waits for the number of blocking jobs to drop, say from 2
  // to 1, and polls again for what the finished job brought.
  void run_until_idle() {
    while (true) {
      if (manual_->poll() > 0) continue;
      std::unique_lock lock(blocking_mutex_);
      const int in_flight = blocking_in_flight_.load();
      if (in_flight == 0) return;
      blocking_done_.wait(lock, [&] { return blocking_in_flight_.load() < in_flight; });
    }
  }

  // Steps from one timed wake to the next, so each task sees its own due time and timers set on
  // the way are found too. With a tick every 100 ms, advance(1s) from 0 stops at 100, 200 and so
  // on; the wake due exactly at 1000 still runs.
  void advance(Duration duration) {
    const TimePoint target = virtual_->now() + duration;
    while (true) {
      run_until_idle();
      const std::optional<TimePoint> due = virtual_->next_due();
      if (!due || *due > target) break;
      virtual_->advance_to(*due);
    }
    virtual_->advance_to(target);
    run_until_idle();
  }

  TaskOutcome block_until_finished(TaskControl& control) {
    if (is_manual()) return drive_until_finished(control);
    // A worker blocked here would be missing from the pool and might be the one the awaited task
    // needs.
    assert_that(!on_worker_thread(), "block_on is not called from a task of the runtime");
    std::unique_lock lock(control.mutex);
    control.finished_changed.wait(lock, [&] { return control.finished; });
    return control.outcome;
  }

 private:
  static unsigned default_workers() { return std::max(std::thread::hardware_concurrency(), 2U); }

  bool finished(TaskControl& control) {
    std::lock_guard lock(control.mutex);
    return control.finished;
  }

  // On the calling thread, with virtual time jumping to each next timed wake. A task that waits for
  // something no timer or pending job can bring is cancelled rather than left hanging.
  TaskOutcome drive_until_finished(TaskControl& control) {
    while (true) {
      run_until_idle();
      if (finished(control)) break;
      const std::optional<TimePoint> due = virtual_->next_due();
      if (!due) {
        abort_task(control);
        run_until_idle();
        break;
      }
      virtual_->advance_to(*due);
    }
    std::lock_guard lock(control.mutex);
    return control.outcome;
  }

  // Hands out copies so that aborting and waiting happen without tasks_mutex_, which a finishing
  // task takes in unregister_task.
  std::vector<std::shared_ptr<TaskControl>> live_tasks() {
    std::vector<std::shared_ptr<TaskControl>> alive;
    std::lock_guard lock(tasks_mutex_);
    for (auto& [key, control] : tasks_) alive.push_back(control);
    return alive;
  }

  void shutdown() {
    {
      std::lock_guard lock(tasks_mutex_);
      shutting_down_ = true;
    }
    if (is_manual()) {
      // Aborting can let further tasks run that were waiting on the aborted ones; a few rounds settle it.
      for (int round = 0; round < 64; ++round) {
        auto alive = live_tasks();
        if (alive.empty()) break;
        for (auto& control : alive) abort_task(*control);
        run_until_idle();
      }
      return;
    }
    while (true) {
      auto alive = live_tasks();
      if (alive.empty()) return;
      for (auto& control : alive) abort_task(*control);
      alive.clear();
      std::unique_lock lock(tasks_mutex_);
      // If tasks are left after 20 ms, the loop aborts them again, along with those registered
      // meanwhile.
      tasks_changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return tasks_.empty(); });
    }
  }

  // Executors first and clocks last: the clocks' pending wakes are released before the executors
  // their waiting tasks belong to.
  std::unique_ptr<asio::thread_pool> workers_;
  std::unique_ptr<asio::io_context> manual_;
  // Keeps the io_context from stopping when poll runs out of handlers; a stopped context would run
  // nothing on later polls.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> manual_work_;
  std::unique_ptr<asio::thread_pool> blocking_;
  std::unique_ptr<SteadyClock> steady_;
  std::unique_ptr<VirtualClock> virtual_;
  const Clock* clock_;

  std::mutex tasks_mutex_;
  std::condition_variable tasks_changed_;
  std::unordered_map<TaskControl*, std::shared_ptr<TaskControl>> tasks_;
  bool shutting_down_ = false;

  std::mutex blocking_mutex_;
  std::condition_variable blocking_done_;
  std::atomic<int> blocking_in_flight_{0};
};

// Called by co_spawn's completion handler, with a null error when the body ended normally.
// operation_aborted counts as Cancelled only if an abort was requested; otherwise it is reported
// and gives Panicked.
void TaskControl::complete(std::exception_ptr error) {
#if TAVUM_LOCK_ORDER_CHECKS
  // Before the strand can be reused by a task that is not this one.
  forget_task_locks(held_locks.get());
#endif
  TaskOutcome result = TaskOutcome::Finished;
  if (error) {
    if (abort_requested.load() && is_cancellation(error)) {
      result = TaskOutcome::Cancelled;
    } else {
      report_panic(describe_panic(error));
      result = TaskOutcome::Panicked;
    }
  }
  {
    // Declared before the lock, so it is destroyed after the mutex is released; a joiner's disarm
    // takes that same mutex.
    Wakeups wakeups;
    std::lock_guard lock(mutex);
    finished = true;
    outcome = result;
    for (Registration<TaskOutcome>& joiner : joiners) {
      // A joiner waiting on several branches may have been claimed by another one; its slot is
      // then left alone.
      if (joiner.waiter->try_claim(joiner.index)) {
        *joiner.slot = result;
        wakeups.add(std::move(joiner.waiter));
      }
    }
    joiners.clear();
  }
  finished_changed.notify_all();
  // Comes last: once the map is empty, shutdown can return and the core's destruction goes on.
  core.unregister_task(this);
}

namespace {

class JoinBranch final : public Branch {
 public:
  explicit JoinBranch(TaskControl& control) : control_(&control) {}
  // Returns true if the task had already ended and this call claimed the waiter. The check and the
  // new entry share one lock, so the task cannot finish unseen between them.
  bool arm(const WaiterPtr& waiter, std::size_t index) override {
    std::lock_guard lock(control_->mutex);
    if (control_->finished) {
      if (!waiter->try_claim(index)) return false;
      outcome_ = control_->outcome;
      return true;
    }
    if (waiter->is_probe()) return false;
    control_->joiners.push_back({waiter, index, &outcome_});
    return false;
  }
  void disarm(const Waiter& waiter) noexcept override {
    std::lock_guard lock(control_->mutex);
    std::erase_if(control_->joiners, [&](const auto& entry) { return entry.waiter.get() == &waiter; });
  }
  TaskOutcome outcome() const { return outcome_; }

 private:
  TaskControl* control_;
  TaskOutcome outcome_ = TaskOutcome::Finished;
};

}  // namespace

// Registers before starting the body, so complete finds the entry to remove. The completion
// handler owns the control as well, which lets the caller drop its pointer.
std::shared_ptr<TaskControl> spawn_task(RuntimeCore& core, Task<void> body) {
  auto control = std::make_shared<TaskControl>(core, asio::make_strand(core.executor()));
  const bool accepted = core.register_task(control);
#if TAVUM_LOCK_ORDER_CHECKS
  control->held_locks = record_task_locks(control->strand);
#endif
  asio::co_spawn(control->strand, std::move(body),
                 asio::bind_cancellation_slot(control->signal.slot(),
                                              [control](std::exception_ptr error) { control->complete(error); }));
  // A refused task is started all the same and then cancelled, so it too ends through complete and
  // leaves the map.
  if (!accepted) abort_task(*control);
  return control;
}

// Works from any thread, as the signal is emitted on the task's strand. It only posts the request:
// the task is still live on return, and one that finishes first keeps its outcome.
void abort_task(TaskControl& control) {
  control.abort_requested.store(true);
  asio::post(control.strand, [control = control.shared_from_this()] {
    {
      std::lock_guard lock(control->mutex);
      if (control->finished) return;
    }
    control->signal.emit(asio::cancellation_type::terminal);
  });
}

bool task_finished(const TaskControl& control) {
  std::lock_guard lock(control.mutex);
  return control.finished;
}

// Takes the control by value because the branch points into it for the whole wait.
Task<TaskOutcome> join_task(std::shared_ptr<TaskControl> control) {
  JoinBranch branch(*control);
  Branch* branches[] = {&branch};
  co_await wait_any(branches);
  co_return branch.outcome();
}

TaskOutcome block_until_finished(RuntimeCore& core, TaskControl& control) {
  return core.block_until_finished(control);
}

void post_blocking(RuntimeCore& core, std::move_only_function<void()> job) { core.post_blocking(std::move(job)); }

}  // namespace tavum::async::detail

namespace tavum::async {

Runtime::Runtime() : Runtime(RuntimeOptions{}) {}
Runtime::Runtime(RuntimeOptions options) : core_(std::make_unique<detail::RuntimeCore>(options)) {}
Runtime::Runtime(std::unique_ptr<detail::RuntimeCore> core) : core_(std::move(core)) {}
Runtime::~Runtime() = default;

const Clock& Runtime::clock() const { return core_->clock(); }

TestRuntime::TestRuntime()
    : Runtime(std::make_unique<detail::RuntimeCore>(detail::RuntimeCore::Manual{})) {}
TestRuntime::~TestRuntime() = default;

// A TestRuntime is built as a manual core, so this pointer is never null here.
VirtualClock& TestRuntime::virtual_clock() { return *core().virtual_clock(); }
void TestRuntime::run_until_idle() { core().run_until_idle(); }
void TestRuntime::advance(Duration duration) { core().advance(duration); }

}  // namespace tavum::async
