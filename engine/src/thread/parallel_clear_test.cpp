/*
 * Checks the slice bounds on their own, then real clears with pools of zero to four threads. The
 * second test compares both notices word for word. It also looks at the bytes around the table, so
 * a slice that runs too far is noticed.
 */
#include "thread/parallel_clear.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "thread/shared_histories.hpp"

namespace engine {
namespace {
namespace parallel_clear_test {

TEST(ParallelClear, Slices) {
  // With 3 bytes in 4 slices the share is 3 / 4 = 0, so three slices are empty and the last takes
  // everything.
  const struct {
    size_t size, count;
    std::vector<std::pair<size_t, size_t>> slices;
  } cases[] = {
      {10, 3, {{0, 3}, {3, 6}, {6, 10}}},
      {10, 1, {{0, 10}}},
      {12, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 12}}},
      {3, 4, {{0, 0}, {0, 0}, {0, 0}, {0, 3}}},
      {0, 2, {{0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in " + std::to_string(c.count));
    std::vector<std::pair<size_t, size_t>> slices;
    for (size_t i = 0; i < c.count; ++i) slices.push_back(clear_slice(c.size, c.count, i));
    EXPECT_EQ(slices, c.slices);
  }
}

// One clear to run; start_line is both the expected first notice and the label shown when the case
// fails.
struct Clearing {
  size_t threads, size;
  std::string start_line;
};

TEST(ParallelClear, ZeroesTheTableBetweenTheTwoLines) {
  // The notice rounds down to whole megabytes: 1048575 bytes show as 0, 1048577 as 1 and 3145727
  // as 2. The cases with several threads all leave a remainder for the last slice.
  const Clearing cases[] = {
      {3, 10, "info string USI_Hash : Start clearing with 3 threads , size =  0[MB]"},
      {1, 1048575, "info string USI_Hash : Start clearing with 1 threads , size =  0[MB]"},
      {4, 1048576 + 1, "info string USI_Hash : Start clearing with 4 threads , size =  1[MB]"},
      {2, 3 * 1048576 - 1, "info string USI_Hash : Start clearing with 2 threads , size =  2[MB]"},
      {0, 100, "info string USI_Hash : Start clearing with 1 threads , size =  0[MB]"},  // no threads yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start_line);
    // Declared before the pool that gets its address, so it is destroyed later.
    std::map<size_t, SharedHistories> histories;
    ThreadPool pool;
    pool.set_thread_count({NumaConfig::single_node(1), ThreadBinding::never}, {nullptr, &pool, nullptr, &histories},
                          c.threads, make_base_worker);
    // Filled with 0xff so that an uncleared byte shows, with one extra byte at each end as a
    // guard.
    std::vector<unsigned char> table(c.size + 2, 0xff);
    std::vector<std::string> lines;
    clear_in_parallel(pool, table.data() + 1, c.size, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{c.start_line, "info string USI_Hash : Finish clearing."}));
    EXPECT_TRUE(std::all_of(table.begin() + 1, table.end() - 1, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(table.front(), 0xff);  // nothing outside the table
    EXPECT_EQ(table.back(), 0xff);
  }
}

}  // namespace parallel_clear_test
}  // namespace
}  // namespace engine
