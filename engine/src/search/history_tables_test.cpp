/*
 * Pins the learning tables to exact numbers: their sizes, start values, reduction entries, the
 * gravity arithmetic and the way threads divide the shared tables. The fixture tests write marker
 * values into a zero-filled block, run the clearing functions and scan whole tables, so one missed
 * entry fails. The gravity, clamp and slice tests need no block and run from lists of cases. The
 * last test allocates the shared tables and checks that one thread's reset stops exactly at the
 * slice bounds which the slice test lists.
 */
#include "search/history_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "memory/large_pages.hpp"

namespace engine {
namespace {
namespace history_tables_test {

// Every int16 of a nested table equals value.
template <class Table>
bool all_entries_are(const Table& table, int16_t value) {
  // Reads the nested arrays as one flat run of int16, so Table must hold nothing but int16
  // entries; the int32 reductions cannot be checked this way.
  const auto* first = reinterpret_cast<const int16_t*>(&table);
  return std::all_of(first, first + sizeof(Table) / sizeof(int16_t), [&](int16_t e) { return e == value; });
}

TEST(HistoryTables, SizesOfTheTables) {
  EXPECT_EQ(sizeof(MainHistory), 2u * 65536 * 2);
  EXPECT_EQ(sizeof(LowPlyHistory), 5u * 65536 * 2);
  EXPECT_EQ(sizeof(CaptureHistory), 32u * 81 * 16 * 2);
  EXPECT_EQ(sizeof(PieceToHistory), 32u * 81 * 2);
  // 10368 sub-tables of 5184 bytes each come to 53747712 bytes, so one more two-way index here
  // would double the largest part of a thread's block.
  EXPECT_EQ(sizeof(ContinuationHistory), 2u * 2 * 32 * 81 * sizeof(PieceToHistory));
  EXPECT_EQ(sizeof(PieceToSubTables), 32u * 81 * sizeof(PieceToHistory));
  EXPECT_EQ(sizeof(SearchStatistics::reductions), 600u * 4);
}

class StatisticsTest : public ::testing::Test {
 protected:
  // A zero-filled block, as the worker's is.
  LargePagePtr<SearchStatistics> statistics = make_large_page<SearchStatistics>();
};

TEST_F(StatisticsTest, ClearSetsEveryStartValue) {
  ASSERT_TRUE(statistics);
  SearchStatistics& s = *statistics;
  EXPECT_TRUE(all_entries_are(s.continuation_history, 0));  // zero-filled before the first clear
  // The marker 77 differs from the start values 0, -678, -523, 6 and 98, so a table that the clear
  // skips cannot pass by chance.
  s.main_history[WHITE][12345] = 77;
  s.capture_history[B_ROOK][SQ_55][GOLD] = 77;
  s.continuation_history[1][1][W_DRAGON][SQ_99][B_PAWN][SQ_11] = 77;
  s.continuation_correction_history[B_PAWN][SQ_55][W_KING][SQ_51] = 77;
  s.tt_move_history = 77;
  s.low_ply_history[4][65535] = 77;

  clear_statistics(s);
  EXPECT_TRUE(all_entries_are(s.main_history, 0));
  EXPECT_TRUE(all_entries_are(s.capture_history, -678));
  EXPECT_TRUE(all_entries_are(s.continuation_history, -523));  // the sentinel included
  EXPECT_EQ(s.continuation_sentinel()[0][0], -523);
  EXPECT_TRUE(all_entries_are(s.continuation_correction_history, 6));
  EXPECT_EQ(s.tt_move_history, 0);
  // Iterative deepening's to fill, not clear's.
  EXPECT_EQ(s.low_ply_history[4][65535], 77);
  EXPECT_EQ(s.low_ply_history[0][0], 0);

  // Run after the clear, this must overwrite both the 77 and the zeros that the clear left in the
  // low-ply table.
  reset_low_ply_history(s);
  EXPECT_TRUE(all_entries_are(s.low_ply_history, 98));
}

TEST_F(StatisticsTest, Reductions) {
  clear_statistics(*statistics);
  const auto& r = statistics->reductions;
  const struct {
    size_t i;
    // Values are truncated, not rounded: 24.4921875 ln 2 is 16.98 and gives 16, and ln 3 gives
    // 26.9 and so 26.
    int32_t value;
  } cases[] = {{0, 0}, {1, 0}, {2, 16}, {3, 26}, {10, 56}, {50, 95}, {100, 112}, {597, 156}, {598, 156}, {599, 156}};
  for (const auto& c : cases) EXPECT_EQ(r[c.i], c.value) << c.i;
  // Neighbours may be equal, as 597 to 599 are, but an entry must not fall below the one before
  // it.
  EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
}

TEST(HistoryTables, GravityUpdate) {
  const struct {
    int16_t entry;
    int32_t bonus, limit;
    int16_t result;
  } cases[] = {
      {0, 100, 7183, 100},
      {1000, 500, 7183, 1431},    // 1000 * 500 / 7183 = 69.6: the move slows near the limit
      {-1000, 500, 7183, -431},   // -69.6 truncates toward zero to -69
      {1000, -500, 7183, 431},
      {7183, 7183, 7183, 7183},   // saturated: stays at the limit
      {-7183, -7183, 7183, -7183},
      {7183, -7183, 7183, -7183},
      {-523, 32, 30000, -491},
      {-30000, 30000, 30000, 30000},
  };
  // Runs the pure function and the in-place update on the same case, so the two cannot drift
  // apart. A bonus of the full limit replaces the entry whatever it held: 7183 - 7183 - 7183 gives
  // -7183.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(gravity(c.entry, c.bonus, c.limit), c.result);
    int16_t e = c.entry;
    gravity_update(e, c.bonus, c.limit);
    EXPECT_EQ(e, c.result);
  }
  EXPECT_EQ(clamp_bonus(100000, 7183), 7183);
  EXPECT_EQ(clamp_bonus(-100000, 7183), -7183);
  // The uneven range is the one the first continuation ply uses: adding 88 afterwards turns
  // -30088..29912 into -30000..30000.
  EXPECT_EQ(clamp_bonus(-30100, -30088, 29912), -30088);
}

TEST(HistoryTables, SharedSlices) {
  const struct {
    uint64_t entries;
    size_t threads;
    std::vector<EntrySlice> slices;
  } cases[] = {
      {1u << 16, 1, {{0, 65536}}},
      {2u << 16, 2, {{0, 65536}, {65536, 131072}}},
      // 3 threads share a table sized for 4: N * i / n truncates, the last thread takes the rest.
      {4u << 16, 3, {{0, 87381}, {87381, 174762}, {174762, 262144}}},
      {4u << 13, 3, {{0, 10922}, {10922, 21845}, {21845, 32768}}},
      {10, 3, {{0, 3}, {3, 6}, {6, 10}}},
      {11, 3, {{0, 3}, {3, 7}, {7, 11}}},
  };
  // Each slice begins where the one before it ended, so no entry is reset twice or left out. With
  // 11 entries and 3 threads the cuts fall at 11 / 3 = 3 and 22 / 3 = 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    for (size_t i = 0; i < c.threads; ++i) EXPECT_EQ(shared_slice(c.entries, i, c.threads), c.slices[i]) << i;
  }
}

// Thread 1 of 3 resets exactly its slice of both shared tables.
TEST(HistoryTables, ClearSharedSliceTouchesOnlyItsSlice) {
  SharedHistories h;
  ASSERT_TRUE(h.allocate(3));
  // Fills both tables with a value that is neither reset value, so entries inside and outside the
  // slice can be told apart.
  for (uint64_t e = 0; e < h.correction_size; ++e)
    for (const Color c : {BLACK, WHITE})
      for (size_t k = 0; k < 4; ++k) h.correction()[e].store(c, k, 77);
  for (uint64_t e = 0; e < h.pawn_size; ++e)
    for (auto& row : h.pawn()[e].values) std::fill(std::begin(row), std::end(row), int16_t{77});

  clear_shared_slice(h, 1, 3);
  for (uint64_t e = 0; e < h.correction_size; ++e) {
    // The bounds are written out rather than taken from shared_slice, so a wrong slice cannot
    // confirm itself. The end is exclusive: entry 174762 belongs to thread 2 and must still hold
    // 77.
    const bool inside = e >= 87381 && e < 174762;
    for (const Color c : {BLACK, WHITE})
      for (size_t k = 0; k < 4; ++k) ASSERT_EQ(h.correction()[e].load(c, k), inside ? 0 : 77) << e;
  }
  for (uint64_t e = 0; e < h.pawn_size; ++e) {
    const bool inside = e >= 10922 && e < 21845;
    for (const auto& row : h.pawn()[e].values)
      ASSERT_TRUE(std::all_of(std::begin(row), std::end(row), [&](int16_t v) { return v == (inside ? -1238 : 77); }))
          << e;
  }
}

}  // namespace history_tables_test
}  // namespace
}  // namespace engine
