// Helpers shared by the runtime's tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// A pipe's two descriptors, closed at the end unless taken.
struct PipeEnds {
  int read_end = -1;
  int write_end = -1;
  PipeEnds() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read_end = ends[0];
      write_end = ends[1];
    }
  }
  PipeEnds(const PipeEnds&) = delete;
  PipeEnds& operator=(const PipeEnds&) = delete;
  ~PipeEnds() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
};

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
