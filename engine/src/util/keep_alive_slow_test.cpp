#include "util/keep_alive.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace engine {
namespace {
namespace keep_alive_slow_test {

// The empty lines the keep-alive thread writes while it lives for `lifetime`.
std::string lines_written_during(std::chrono::milliseconds lifetime) {
  ::testing::internal::CaptureStdout();
  {
    const KeepAliveThread keep_alive;
    std::this_thread::sleep_for(lifetime);
  }
  return ::testing::internal::GetCapturedStdout();
}

TEST(KeepAliveThreadSlow, OneEmptyLineAboutEveryFiveSeconds) {
  EXPECT_EQ(lines_written_during(std::chrono::milliseconds(3000)), "");
  EXPECT_EQ(lines_written_during(std::chrono::milliseconds(12000)), "\n\n");
}

}  // namespace keep_alive_slow_test
}  // namespace
}  // namespace engine
