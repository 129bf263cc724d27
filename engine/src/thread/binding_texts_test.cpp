/*
 * Checks the thread and processor lines for bound and unbound pools of several sizes.
 */
#include "thread/binding_texts.hpp"

#include <gtest/gtest.h>

#include "thread/shared_histories.hpp"

namespace engine {
namespace {

TEST(BindingTexts, ThreadBindingInformation) {
  // Seven threads on two nodes of 16 CPUs split into 4 and 3, and two threads leave the small
  // third node at 0. Zero threads takes the singular, as the plural starts above 1.
  const struct {
    std::string nodes;
    ThreadBinding binding;
    size_t threads;
    std::string binding_text, information;
  } cases[] = {
      {"0-15", ThreadBinding::never, 1, "", "Using 1 thread"},
      {"0-15", ThreadBinding::never, 3, "", "Using 3 threads"},
      {"0-15", ThreadBinding::never, 0, "", "Using 0 thread"},
      {"0-15:16-31", ThreadBinding::always, 8, "4/16:4/16",
       "Using 8 threads with NUMA node thread binding: 4/16:4/16"},
      {"0-15:16-31", ThreadBinding::always, 7, "4/16:3/16",
       "Using 7 threads with NUMA node thread binding: 4/16:3/16"},
      {"0-15:16-31:32-33", ThreadBinding::always, 2, "1/16:1/16:0/2",
       "Using 2 threads with NUMA node thread binding: 1/16:1/16:0/2"},
      {"0-15", ThreadBinding::always, 1, "1/16", "Using 1 thread with NUMA node thread binding: 1/16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.information);
    const NumaSetting setting{NumaConfig::from_text(c.nodes, {}).value(), c.binding};
    // Must outlive the pool, which is given its address, so it is declared first.
    std::map<size_t, SharedHistories> histories;
    // The callback just returns true and touches no processor, so the cases need not match the
    // machine running them.
    ThreadPool pool([](const std::set<size_t>&) { return true; });
    pool.set_thread_count(setting, {nullptr, &pool, nullptr, &histories}, c.threads, make_base_worker);
    EXPECT_EQ(thread_binding_text(pool, setting.config), c.binding_text);
    EXPECT_EQ(thread_binding_information(pool, setting.config), c.information);
  }
}

TEST(BindingTexts, NumaConfigInformation) {
  EXPECT_EQ(numa_config_information(NumaConfig::single_node(16)), "Available processors: 0-15");
  // The text survives parsing and printing unchanged, including a node made of a range and a
  // single CPU.
  EXPECT_EQ(numa_config_information(NumaConfig::from_text("0-3,8:4-7", {}).value()),
            "Available processors: 0-3,8:4-7");
}

}  // namespace
}  // namespace engine
