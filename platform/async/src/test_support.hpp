// Helpers shared by the runtime's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavum_async/runtime.hpp"

namespace tavum::async::testing {

// Runs `task` to its end on the test runtime, letting virtual time jump to each next timed wake.
template <class T>
T run(TestRuntime& runtime, Task<T> task) {
  auto outcome = runtime.block_on(std::move(task));
  if (!outcome) {
    ADD_FAILURE() << "the task did not finish: " << static_cast<int>(outcome.error());
    if constexpr (!std::is_void_v<T>) return T{};
  }
  if constexpr (!std::is_void_v<T>) return std::move(*outcome);
}

// What a scenario saw, in order.
struct Trace {
  std::vector<std::string> events;
  void add(std::string event) { events.push_back(std::move(event)); }
  std::string text() const {
    std::string joined;
    for (const std::string& event : events) {
      if (!joined.empty()) joined += ", ";
      joined += event;
    }
    return joined;
  }
};

}  // namespace tavum::async::testing
