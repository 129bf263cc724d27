/*
 * Checks how an engine is chosen from a list and that a registration object adds an entry to the
 * process-wide list.
 */
#include "engine/registry.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {
namespace registry_test {

TEST(EngineRegistry, TheHighestPriorityRunsAndTheFirstAmongEquals) {
  const auto entries = [](std::initializer_list<std::pair<const char*, int32_t>> list) {
    std::vector<EngineEntry> result;
    for (const auto& [name, priority] : list)
      result.push_back({[] {}, name, priority});
    return result;
  };
  EXPECT_EQ(choose_engine({}), nullptr);
  const auto two = entries({{"low", 0}, {"high", 5}});
  EXPECT_EQ(choose_engine(two)->name, "high");
  const auto equal = entries({{"first", 1}, {"second", 1}, {"lower", 0}});
  EXPECT_EQ(choose_engine(equal)->name, "first");

  int ran = 0;
  const size_t before = engine_registry().size();
  {
    const EngineRegistration registration([&ran] { ++ran; }, "test engine", -100);
  }
  ASSERT_EQ(engine_registry().size(), before + 1);
  EXPECT_EQ(engine_registry().back().name, "test engine");
  engine_registry().back().callable();
  EXPECT_EQ(ran, 1);
  // Destroying the registration left its entry in the shared list, and that entry's callable holds
  // a reference to the local `ran`, so it is removed before the test ends.
  engine_registry().pop_back();
}

}  // namespace registry_test
}  // namespace
}  // namespace engine
