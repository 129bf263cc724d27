// Costs of the runtime's basic waits: a channel round trip between two tasks, and taking and
// releasing the read/write lock.
#include <benchmark/benchmark.h>

#include "tavum_async/channel.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/rw_lock.hpp"

namespace {

using namespace tavum::async;

Task<void> echo(Receiver<int> requests, Sender<int> replies) {
  while (auto value = co_await requests.receive()) {
    if (!co_await replies.send(*value)) break;
  }
}

Task<void> ping_pong(benchmark::State& state, Sender<int> requests, Receiver<int> replies) {
  for (auto _ : state) {
    co_await requests.send(1);
    benchmark::DoNotOptimize(co_await replies.receive());
  }
}

// One value to a task on another strand and back, through two bounded channels.
void ChannelRoundTrip(benchmark::State& state, bool threaded) {
  auto [request_tx, request_rx] = bounded_channel<int>(1);
  auto [reply_tx, reply_rx] = bounded_channel<int>(1);
  auto play = [&](Runtime& runtime) {
    runtime.spawn(echo(std::move(request_rx), std::move(reply_tx)));
    runtime.block_on(ping_pong(state, std::move(request_tx), std::move(reply_rx)));
  };
  if (threaded) {
    Runtime runtime(RuntimeOptions{.workers = 2});
    play(runtime);
  } else {
    TestRuntime runtime;
    play(runtime);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(ChannelRoundTrip, worker_threads, true)->UseRealTime();
BENCHMARK_CAPTURE(ChannelRoundTrip, one_thread, false)->UseRealTime();

Task<void> lock_unlock(benchmark::State& state, RwLock<int>& lock, bool write) {
  for (auto _ : state) {
    if (write) {
      auto guard = co_await lock.write();
      benchmark::DoNotOptimize(++*guard);
    } else {
      auto guard = co_await lock.read();
      benchmark::DoNotOptimize(*guard);
    }
  }
}

// An uncontended acquire and release by a task (the acquire still resumes through the executor).
void LockAcquireRelease(benchmark::State& state, bool write) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  RwLock<int> lock(0);
  runtime.block_on(lock_unlock(state, lock, write));
}
BENCHMARK_CAPTURE(LockAcquireRelease, write, true)->UseRealTime();
BENCHMARK_CAPTURE(LockAcquireRelease, read, false)->UseRealTime();

// The same without waiting: the lock's own bookkeeping.
void LockTryAcquireRelease(benchmark::State& state) {
  RwLock<int> lock(0);
  for (auto _ : state) {
    auto guard = lock.try_write();
    benchmark::DoNotOptimize(++**guard);
  }
}
BENCHMARK(LockTryAcquireRelease);

}  // namespace
