/*
 * Checks the reading and writing of CPU lists through tables of texts and expected results. The
 * first tests run with default rules, which set no machine limit; the later ones switch on
 * skipping and then a machine's CPU set. Refusals are compared by their full reason, so rewording
 * a message in the parser means changing the tables too.
 */
#include "numa/cpu_list.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {
namespace cpu_list_test {

std::set<size_t> cpus_of(std::vector<size_t> cpus) {
  return {cpus.begin(), cpus.end()};
}

TEST(CpuList, ReadsListsAndRanges) {
  // The last row starts at the largest 64-bit number: it must be read without overflow, and the
  // range then counts as backward and expands to nothing.
  const struct {
    std::string_view text;
    std::vector<size_t> cpus;
  } cases[] = {
      {"0-3,8", {0, 1, 2, 3, 8}},
      {"7", {7}},
      {"8,0-1", {8, 0, 1}},  // the order written
      {"", {}},
      {",,", {}},
      {"0,,2", {0, 2}},
      {"5-3", {}},  // a backward range names no CPU
      {"4-4", {4}},
      {"18446744073709551615-0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto cpus = parse_cpu_list(c.text, CpuListRules{});
    // Has to stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(cpus.has_value()) << cpus.error().reason;
    EXPECT_EQ(*cpus, c.cpus);
  }
}

TEST(CpuList, RefusesTextsThatAreNotCpus) {
  // The reason quotes the failing piece, not the whole list. "-1" splits into an empty bound and
  // "1", so it is refused as a range and not as a number. The last row is one above the largest
  // 64-bit value.
  const struct {
    std::string_view text;
    std::string reason;
  } cases[] = {
      {"a", "'a' is not a CPU number"},
      {"0,x1", "'x1' is not a CPU number"},
      {" 1", "' 1' is not a CPU number"},
      {"1-", "'1-' is not a CPU or a range of CPUs"},
      {"-1", "'-1' is not a CPU or a range of CPUs"},
      {"1-2-3", "'1-2-3' is not a CPU or a range of CPUs"},
      {"18446744073709551616", "'18446744073709551616' is not a CPU number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto cpus = parse_cpu_list(c.text, CpuListRules{});
    ASSERT_FALSE(cpus.has_value());
    EXPECT_EQ(cpus.error().reason, c.reason);
  }
}

TEST(CpuList, PiecesOfThreeNumbersCanBeSkipped) {
  const auto cpus = parse_cpu_list("1-2-3,4", CpuListRules{.skip_multi_dash_pieces = true, .machine_cpus = {}});
  ASSERT_TRUE(cpus.has_value());
  // Only the piece with three numbers is dropped; the rest of the list is still read.
  EXPECT_EQ(*cpus, std::vector<size_t>{4});
}

TEST(CpuList, StaysWithinTheMachine) {
  const CpuListRules eight{.machine_cpus = {0, 1, 2, 3, 4, 5, 6, 7}};
  const CpuListRules with_gap{.machine_cpus = {0, 1, 2, 4}};
  // "9-8" passes although neither CPU exists, because backward ranges are dropped before the
  // machine is consulted. "6-8" fails as a whole since 8 is above the highest CPU, while "0-4"
  // ends at an existing CPU and fails only when the expansion reaches 3.
  const struct {
    std::string_view text;
    const CpuListRules& rules;
    std::string reason;  // empty: accepted
  } cases[] = {
      {"0-7", eight, ""},
      {"7", eight, ""},
      {"9-8", eight, ""},
      {"8", eight, "CPU 8 is not a processor of this machine (this machine has 0-7)"},
      {"6-8", eight, "the range 6-8 goes beyond the processors of this machine (this machine has 0-7)"},
      {"0-4000000000000", eight,
       "the range 0-4000000000000 goes beyond the processors of this machine (this machine has 0-7)"},
      {"0-4", with_gap, "CPU 3 is not a processor of this machine (this machine has 0-2,4)"},
      {"4", with_gap, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto cpus = parse_cpu_list(c.text, c.rules);
    if (c.reason.empty()) {
      EXPECT_TRUE(cpus.has_value()) << cpus.error().reason;
    } else {
      ASSERT_FALSE(cpus.has_value());
      EXPECT_EQ(cpus.error().reason, c.reason);
    }
  }
}

TEST(CpuList, WritesMaximalRuns) {
  const struct {
    std::vector<size_t> cpus;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{5}, "5"},
      {{0, 1}, "0-1"},
      {{0, 1, 2, 3, 8}, "0-3,8"},
      {{1, 3, 5}, "1,3,5"},
      {{0, 2, 3, 4, 9, 10}, "0,2-4,9-10"},
  };
  // cpus_of sorts the numbers into a set, the form in which runs can be found by looking at
  // neighbours.
  for (const auto& c : cases) EXPECT_EQ(cpu_runs_text(cpus_of(c.cpus)), c.text);
}

}  // namespace cpu_list_test
}  // namespace
}  // namespace engine
