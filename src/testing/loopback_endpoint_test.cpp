/*
 * Runs a table of URLs through the loopback endpoint check, with rows that mostly vary one part of
 * an accepted URL: scheme, host, port or path.
 */
#include "src/testing/loopback_endpoint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavum::testing {
namespace {
namespace loopback_endpoint_test {

TEST(LoopbackFeedbackEndpoint, OnlyHttpsOnThisMachineWithThePath) {
  struct Row {
    std::string url;
    bool accepted;
  };
  const std::vector<Row> rows = {
      {"https://127.0.0.1:4433/api/feedback", true},
      {"https://[::1]:4433/api/feedback", true},
      {"https://localhost:65535/api/feedback", true},
      {"https://127.0.0.1:1/api/feedback", true},
      {"http://127.0.0.1:4433/api/feedback", false},
      {"https://127.0.0.1/api/feedback", false},
      {"https://127.0.0.1:/api/feedback", false},
      {"https://127.0.0.1:0/api/feedback", false},
      {"https://127.0.0.1:65536/api/feedback", false},
      {"https://127.0.0.1:4433x/api/feedback", false},
      {"https://127.0.0.1:4433/api/feedback/more", false},
      {"https://127.0.0.1:4433/other", false},
      {"https://tavum.app/api/feedback", false},
      {"https://tavum.app:443/api/feedback", false},
      {"https://127.0.0.2:4433/api/feedback", false},
      {"https://127.0.0.1.example.com:4433/api/feedback", false},
      {"https://user@127.0.0.1:4433/api/feedback", false},
      {"https://evil.example#@127.0.0.1:4433/api/feedback", false},
      {"https://localhost.:4433/api/feedback", false},
      {"https://:4433/api/feedback", false},
      {"", false},
  };
  // EXPECT_EQ lets the loop go on after a failure, and the streamed URL tells which row failed.
  for (const Row& row : rows)
    EXPECT_EQ(is_loopback_feedback_endpoint(row.url), row.accepted) << row.url;
}

}  // namespace loopback_endpoint_test
}  // namespace
}  // namespace tavum::testing
