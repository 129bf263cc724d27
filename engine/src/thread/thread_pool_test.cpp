/*
 * Checks how the pool places, builds, clears and destroys its threads. Most tests build a pool
 * from a textual node list and a binding policy, then compare the worker contexts, the table sizes
 * and the recorded binder calls with values worked out by hand. The recording binder and worker
 * stand in for real ones, so node lists may name CPUs that the machine does not have. The last
 * test uses the default binder and therefore works from the CPUs the process may use.
 */
#include "thread/thread_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "pool_test_support.hpp"
#include "thread/shared_histories.hpp"

namespace engine {
namespace {
namespace thread_pool_test {

using testing::BindingRecorder;
using testing::RecordingWorker;
using testing::WorkerLog;

// The custom flag is set by hand after parsing; it changes what the if_useful policy decides, as
// AutoBindsWhereBindingIsUseful shows.
NumaSetting setting_of(std::string_view nodes, ThreadBinding binding, bool custom = false) {
  NumaSetting setting{NumaConfig::from_text(nodes, {}).value(), binding};
  setting.config.custom_affinity = custom;
  return setting;
}

// The cast to a reference throws when the pool was built with another factory, so a wrong worker
// type fails the test instead of being misread.
RecordingWorker& recording_worker_of(ThreadPool& pool, size_t i) {
  return dynamic_cast<RecordingWorker&>(*pool[i].worker);
}

class ThreadPoolTest : public ::testing::Test {
 protected:
  SearchSharedState shared() { return {nullptr, &pool, nullptr, &histories}; }

  BindingRecorder bindings;
  WorkerLog log;
  std::map<size_t, SharedHistories> histories;
  // Declared last and so destroyed first: its workers end while the log, the recorder and the
  // tables they refer to still exist.
  ThreadPool pool{bindings.binder()};
};

TEST_F(ThreadPoolTest, NoThreads) {
  pool.set_thread_count(setting_of("0-7", ThreadBinding::always), shared(), 0, testing::recording_factory(log));
  // A request for 0 returns before the binding policy is consulted, so even ThreadBinding::always
  // leaves the node list empty.
  EXPECT_TRUE(pool.empty());
  EXPECT_EQ(pool.main_thread(), nullptr);
  EXPECT_TRUE(pool.bound_nodes().empty());
  EXPECT_TRUE(pool.thread_counts_by_node().empty());
  EXPECT_TRUE(histories.empty());
  pool.wait_for_search_finished();  // returns at once
  EXPECT_EQ(log.made, 0);
}

TEST_F(ThreadPoolTest, OneThreadUnderAutoIsNotBound) {
  pool.set_thread_count(setting_of("0-7:8-15", ThreadBinding::if_useful), shared(), 1,
                        testing::recording_factory(log));
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool[0].worker->context, (WorkerContext{0, 0, 1, 0}));
  EXPECT_TRUE(pool.bound_nodes().empty());
  // Unbound threads and tables are created directly on the calling thread's path, without going
  // through the binder.
  EXPECT_EQ(bindings.calls(), 0);
  ASSERT_EQ(histories.size(), 1u);
  EXPECT_EQ(histories.at(0).correction_size, 1u << 16);
  EXPECT_EQ(histories.at(0).pawn_size, 1u << 13);
  EXPECT_FALSE(pool.stop);
  EXPECT_FALSE(pool.limit_reached);
}

TEST_F(ThreadPoolTest, ThreeUnboundThreadsShareNodeZero) {
  pool.set_thread_count(setting_of("0-7", ThreadBinding::never), shared(), 3, testing::recording_factory(log));
  ASSERT_EQ(pool.size(), 3u);
  ASSERT_EQ(histories.size(), 1u);
  SharedHistories& node0 = histories.at(0);
  // Three threads round up to 4, giving 262,144 correction entries and 32,768 pawn entries.
  EXPECT_EQ(node0.correction_size, 4u << 16);
  EXPECT_EQ(node0.pawn_size, 4u << 13);
  EXPECT_EQ(node0.correction_mask, (4u << 16) - 1);
  EXPECT_EQ(node0.pawn_mask, (4u << 13) - 1);
  EXPECT_EQ(node0.correction_entry(12345).load(WHITE, 3), 0);  // zero-filled
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    RecordingWorker& worker = recording_worker_of(pool, i);
    // With every thread counted on node 0, the place within the node equals the thread index.
    EXPECT_EQ(worker.context, (WorkerContext{i, i, 3, 0}));
    EXPECT_EQ(pool[i].index(), i);
    EXPECT_EQ(pool[i].numa_node, 0u);
    EXPECT_EQ(worker.clear_count, 1);
    EXPECT_EQ(worker.cleared_on, worker.made_on);  // each worker clears itself on its own thread
    EXPECT_NE(worker.made_on, std::this_thread::get_id());
    EXPECT_GE(worker.stack_size, NativeThread::stack_size);
    EXPECT_EQ(worker.threads, &pool);
  }
  EXPECT_EQ(bindings.calls(), 0);
}

TEST_F(ThreadPoolTest, FiveThreadsOverTwoNodes) {
  pool.set_thread_count(setting_of("0-7:8-15", ThreadBinding::always), shared(), 5,
                        testing::recording_factory(log));
  ASSERT_EQ(pool.size(), 5u);
  // Threads alternate between two nodes of equal size, which leaves three on node 0 and two on
  // node 1.
  EXPECT_EQ(pool.bound_nodes(), (std::vector<size_t>{0, 1, 0, 1, 0}));
  EXPECT_EQ(pool.thread_counts_by_node(), (std::vector<size_t>{3, 2}));
  ASSERT_EQ(histories.size(), 2u);
  // Node 0's three threads round up to 4, while node 1's two are already a power of two.
  EXPECT_EQ(histories.at(0).correction_size, 4u << 16);
  EXPECT_EQ(histories.at(1).correction_size, 2u << 16);
  // Fields are thread index, place in node, threads on node, node. Thread 4 is the third on node
  // 0, hence {4, 2, 3, 0}.
  const std::vector<WorkerContext> contexts{{0, 0, 3, 0}, {1, 0, 2, 1}, {2, 1, 3, 0}, {3, 1, 2, 1}, {4, 2, 3, 0}};
  const std::set<size_t> node_cpus[2] = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    RecordingWorker& worker = recording_worker_of(pool, i);
    EXPECT_EQ(worker.context, contexts[i]);
    EXPECT_EQ(pool[i].numa_node, contexts[i].numa_node);
    // Made on its own thread after that thread was bound to its node.
    EXPECT_EQ(bindings.cpus_of(worker.made_on), node_cpus[contexts[i].numa_node]);
    EXPECT_EQ(worker.clear_count, 1);
  }
  // Two tables allocated on bound temporary threads, five threads created from bound temporary threads,
  // and five threads binding themselves.
  EXPECT_EQ(bindings.calls(), 12);
}

TEST_F(ThreadPoolTest, AutoBindsWhereBindingIsUseful) {
  pool.set_thread_count(setting_of("0-7:8-15", ThreadBinding::if_useful), shared(), 2,
                        testing::recording_factory(log));
  // Two threads on two nodes of eight CPUs stay unbound under if_useful; five are bound.
  EXPECT_TRUE(pool.bound_nodes().empty());
  pool.set_thread_count(setting_of("0-7:8-15", ThreadBinding::if_useful), shared(), 5,
                        testing::recording_factory(log));
  EXPECT_EQ(pool.bound_nodes().size(), 5u);
  // The same policy binds even a single thread once the affinity is marked as custom.
  pool.set_thread_count(setting_of("0-7:8-15", ThreadBinding::if_useful, true), shared(), 1,
                        testing::recording_factory(log));
  EXPECT_EQ(pool.bound_nodes(), std::vector<size_t>{0});
}

TEST_F(ThreadPoolTest, EveryRebuildMakesNewThreadsAndTables) {
  const NumaSetting setting = setting_of("0-7", ThreadBinding::never);
  pool.set_thread_count(setting, shared(), 3, testing::recording_factory(log));
  // Leaves a mark in the first table, so that the zero read after the rebuild proves the table was
  // replaced or refilled.
  histories.at(0).correction_entry(1).store(BLACK, 0, 77);
  pool.set_thread_count(setting, shared(), 3, testing::recording_factory(log));
  // Three workers from each build make 6; the second build destroyed the first three before making
  // its own.
  EXPECT_EQ(log.made, 6);
  EXPECT_EQ(log.destroyed, 3);
  // The count is 1 and not 2 because this worker is new and has only been through the second
  // build's clear.
  EXPECT_EQ(recording_worker_of(pool, 0).clear_count, 1);
  EXPECT_EQ(histories.at(0).correction_entry(1).load(BLACK, 0), 0);
  pool.set_thread_count(setting, shared(), 0, testing::recording_factory(log));
  EXPECT_EQ(log.destroyed, 6);
  EXPECT_TRUE(histories.empty());
}

TEST_F(ThreadPoolTest, JobsRunOnTheThreadAndIdleMeansDone) {
  pool.set_thread_count(setting_of("0-7", ThreadBinding::never), shared(), 2, testing::recording_factory(log));
  std::thread::id ran_on;
  bool done = false;
  // The sleep makes it likely that the job is still running when wait_idle is called, so a wait
  // that returned early would show up as done being false.
  pool[1].run_job([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ran_on = std::this_thread::get_id();
    done = true;
  });
  // This wait also orders the job's plain writes before the reads below, so neither variable needs
  // to be atomic.
  pool[1].wait_idle();
  EXPECT_TRUE(done);
  EXPECT_EQ(ran_on, recording_worker_of(pool, 1).made_on);
}

TEST_F(ThreadPoolTest, DestructionWaitsForTheMainThread) {
  // Lives outside the inner block because the job writes to it while the local pool is being
  // destroyed.
  bool finished = false;
  {
    ThreadPool local;
    local.set_thread_count(setting_of("0-7", ThreadBinding::never), shared(), 2, make_base_worker);
    // No explicit wait follows: the closing brace runs the pool's destructor, which has to let
    // this job finish.
    local[0].run_job([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

TEST(ThreadPool, ThreadCountsByNumaNode) {
  using Pairs = std::vector<std::pair<size_t, size_t>>;
  // Seven threads split 4 and 3 over two nodes of 16 CPUs. With two threads on three nodes, the
  // two-CPU node is still listed, as {0, 2}.
  const struct {
    std::string nodes;
    ThreadBinding binding;
    size_t threads;
    Pairs pairs;
  } cases[] = {
      {"0-15", ThreadBinding::never, 3, {}},
      {"0-15", ThreadBinding::always, 0, {}},
      {"0-15:16-31", ThreadBinding::always, 8, {{4, 16}, {4, 16}}},
      {"0-15:16-31", ThreadBinding::always, 7, {{4, 16}, {3, 16}}},
      {"0-15:16-31:32-33", ThreadBinding::always, 2, {{1, 16}, {1, 16}, {0, 2}}},
      {"0-15", ThreadBinding::always, 1, {{1, 16}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes + " with " + std::to_string(c.threads));
    const NumaSetting setting = setting_of(c.nodes, c.binding);
    std::map<size_t, SharedHistories> histories;
    // This binder accepts any CPU set without binding, so the cases do not depend on the machine's
    // CPU count.
    ThreadPool pool([](const std::set<size_t>&) { return true; });
    pool.set_thread_count(setting, {nullptr, &pool, nullptr, &histories}, c.threads, make_base_worker);
    EXPECT_EQ(pool.thread_counts_by_numa_node(setting.config), c.pairs);
  }
}

TEST(ThreadPool, ACpuListPinsTheThreads) {
  const std::set<size_t> allowed = calling_thread_cpus();
  if (allowed.size() < 2) GTEST_SKIP() << "needs two CPUs";
  const size_t a = *allowed.begin();
  const size_t b = *std::next(allowed.begin());
  // Each node consists of one CPU, so the CPU set of a thread reveals exactly which node it was
  // bound to.
  const NumaSetting setting{NumaConfig::from_text(std::to_string(a) + ":" + std::to_string(b), {}).value(),
                            ThreadBinding::always};
  std::map<size_t, SharedHistories> histories;
  ThreadPool pool;
  pool.set_thread_count(setting, {nullptr, &pool, nullptr, &histories}, 3, make_base_worker);
  std::vector<std::set<size_t>> cpus(3);
  // The index is captured by value because run_job returns while the loop goes on; each job writes
  // its own element, so they need no lock.
  for (size_t i = 0; i < 3; ++i) pool[i].run_job([&, i] { cpus[i] = calling_thread_cpus(); });
  for (size_t i = 0; i < 3; ++i) pool[i].wait_idle();
  // Three threads over two single-CPU nodes wrap around, which puts the third back on the first
  // CPU.
  EXPECT_EQ(cpus, (std::vector<std::set<size_t>>{{a}, {b}, {a}}));
  EXPECT_EQ(calling_thread_cpus(), allowed);  // the control thread is never bound
}

}  // namespace thread_pool_test
}  // namespace
}  // namespace engine
