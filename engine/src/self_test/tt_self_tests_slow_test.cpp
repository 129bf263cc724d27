/*
 * Runs the table self-test with a four-thread pool and checks that its ten probes passed.
 */
#include "self_test/tt_self_tests.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "thread/shared_histories.hpp"
#include "thread/thread_pool.hpp"

namespace engine {
namespace {
namespace tt_self_tests_slow_test {

TEST(TTSelfTest, TenWritesProbeBack) {
  // Declared before the pool, which receives its address, so that it is destroyed after the pool.
  std::map<size_t, SharedHistories> histories;
  ThreadPool pool;
  pool.set_thread_count({NumaConfig::single_node(1), ThreadBinding::never}, {nullptr, &pool, nullptr, &histories}, 4,
                        make_base_worker);
  std::ostringstream out;
  UnitTester tester(out);
  tt_unit_test(tester, pool);
  // Depths 16 to 25 inclusive make ten checks.
  EXPECT_EQ(tester.check_count(), 10);
  EXPECT_TRUE(tester.failed_lines().empty()) << out.str();
  EXPECT_NE(out.str().find("[TT::probe()] write & probe"), std::string::npos) << out.str();
}

}  // namespace tt_self_tests_slow_test
}  // namespace
}  // namespace engine
