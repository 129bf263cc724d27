/*
 * Checks that threads are bound to a node's CPUs before work runs on them. Most cases pass a fake
 * binder that records or refuses the CPU set, so they do not depend on the CPUs of the machine.
 * One case uses the real affinity calls and reads the result back from inside the job.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "numa/numa_config.hpp"

namespace engine {
namespace {
namespace thread_binding_test {

// A colon separates the nodes: "0-3:4-7" makes node 1 the CPUs 4 to 7.
NumaConfig binding_config_of(std::string_view text) {
  return NumaConfig::from_text(text, {}).value();
}

TEST(ThreadBinding, ExecuteOnNodeBindsATemporaryThreadFirst) {
  const NumaConfig config = binding_config_of("0-3:4-7");
  std::vector<std::set<size_t>> bound;
  std::thread::id job_thread;
  const auto record = [&](const std::set<size_t>& cpus) {
    bound.push_back(cpus);
    return true;
  };
  config.execute_on_node(
      1,
      [&] {
        // The reference captures are safe to read here because execute_on_node joins the thread
        // before it returns.
        EXPECT_EQ(bound.size(), 1u);  // bound before the job runs
        job_thread = std::this_thread::get_id();
      },
      record);
  EXPECT_EQ(bound, (std::vector<std::set<size_t>>{{4, 5, 6, 7}}));
  EXPECT_NE(job_thread, std::this_thread::get_id());
}

TEST(ThreadBinding, BindCurrentThreadReturnsTheNode) {
  const NumaConfig config = binding_config_of("0:1");
  std::set<size_t> bound;
  EXPECT_EQ(config.bind_current_thread(1, [&](const std::set<size_t>& cpus) {
    bound = cpus;
    return true;
  }),
            1u);
  EXPECT_EQ(bound, std::set<size_t>{1});
}

TEST(ThreadBinding, TheSystemBinderRestrictsTheThread) {
  const std::set<size_t> allowed = calling_thread_cpus();
  ASSERT_FALSE(allowed.empty());
  // Taken from the allowed set, since the system may refuse a CPU outside it.
  const size_t cpu = *allowed.rbegin();
  NumaConfig config;
  config.add_cpu_to_node(0, cpu);
  std::set<size_t> inside;
  config.execute_on_node(0, [&] { inside = calling_thread_cpus(); });
  EXPECT_EQ(inside, std::set<size_t>{cpu});
  EXPECT_EQ(calling_thread_cpus(), allowed);  // the caller keeps its own affinity
}

TEST(ThreadBinding, TheSystemBinderRefusesNoCpu) {
  EXPECT_FALSE(bind_calling_thread_to_cpus({}));
}

using ThreadBindingDeathTest = ::testing::Test;

TEST_F(ThreadBindingDeathTest, ABindingThatCannotBeDoneEndsTheProcess) {
  // The threadsafe style runs the death test in a freshly started process, which matters where
  // other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const NumaConfig config = binding_config_of("0-3");
  NumaConfig with_empty_node;
  // Adding a CPU to node 1 leaves node 0 present but empty.
  with_empty_node.add_cpu_to_node(1, 0);
  const auto accept = [](const std::set<size_t>&) { return true; };
  const auto refuse = [](const std::set<size_t>&) { return false; };
  // The three exits cover a node number past the last one, a node without CPUs and a binder that
  // reports failure.
  EXPECT_EXIT(config.bind_current_thread(1, accept), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(with_empty_node.bind_current_thread(0, accept), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(config.bind_current_thread(0, refuse), ::testing::ExitedWithCode(1), "");
}

}  // namespace thread_binding_test
}  // namespace
}  // namespace engine
