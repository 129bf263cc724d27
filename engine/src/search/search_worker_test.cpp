/*
 * Checks that search workers bring their own statistics and the history tables shared per NUMA
 * node to their start values. The parameterized test builds a pool for one layout of nodes and
 * threads and first compares every shared entry with its start value. It then overwrites a node's
 * tables with a marker, lets one worker clear on its own thread, and reads back which entries
 * changed. Those must form exactly the slice that shared_slice gives for that worker's index in
 * its node.
 */
#include "search/search_worker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "numa/numa_config.hpp"
#include "pool_test_support.hpp"
#include "thread/thread_pool.hpp"

namespace engine {
namespace {
namespace search_worker_test {

// Must differ from 0 and PAWN_HISTORY_START, or cleared_entries could not tell a marked entry from
// a cleared one.
constexpr int16_t MARK = 77;

// The cast to a reference throws std::bad_cast when the pool was filled by another factory than
// make_search_worker.
SearchWorker& worker_of(ThreadPool& pool, size_t i) {
  return dynamic_cast<SearchWorker&>(*pool[i].worker);
}

// Whole entries filled with one value, to write and compare entries in one step.
template <class Entry>
Entry filled_entry(int16_t value) {
  Entry entry;
  int16_t* first = reinterpret_cast<int16_t*>(&entry);
  // The count is the entry's size in bytes over two, so Entry has to consist of int16_t values
  // alone.
  std::fill(first, first + sizeof(Entry) / sizeof(int16_t), value);
  return entry;
}

template <class Entry>
bool entry_is(const Entry& entry, const Entry& expected) {
  return std::memcmp(&entry, &expected, sizeof(Entry)) == 0;
}

void mark(SharedHistories& h) {
  const auto correction = filled_entry<CorrectionEntry>(MARK);
  const auto pawn = filled_entry<PawnHistoryEntry>(MARK);
  std::fill(h.correction(), h.correction() + h.correction_size, correction);
  std::fill(h.pawn(), h.pawn() + h.pawn_size, pawn);
}

// The entries of both shared tables that hold their start value, as slices [begin, end) in entry order;
// everything else must hold MARK.
struct ClearedEntries {
  std::vector<EntrySlice> correction, pawn;
};

// Joins neighbouring start entries into slices: with entries 2 and 3 cleared, entry 2 opens {2, 2}
// and extends it to {2, 3}, then entry 3 finds end == 3 and extends it to {2, 4}. A gap opens a
// second slice, which makes the comparison with a single expected slice fail.
ClearedEntries cleared_entries(SharedHistories& h) {
  ClearedEntries found;
  const auto collect = [](std::vector<EntrySlice>& out, uint64_t size, auto is_start, auto is_mark) {
    for (uint64_t e = 0; e < size; ++e) {
      if (is_start(e)) {
        if (out.empty() || out.back().end != e) out.push_back({e, e});
        out.back().end = e + 1;
      } else {
        EXPECT_TRUE(is_mark(e)) << e;
        // Ends the walk of this table at the first entry that is neither, so a broken table
        // reports one failure instead of thousands.
        if (!is_mark(e)) return;
      }
    }
  };
  const auto correction_start = filled_entry<CorrectionEntry>(0);
  const auto correction_mark = filled_entry<CorrectionEntry>(MARK);
  const auto pawn_start = filled_entry<PawnHistoryEntry>(PAWN_HISTORY_START);
  const auto pawn_mark = filled_entry<PawnHistoryEntry>(MARK);
  collect(
      found.correction, h.correction_size, [&](uint64_t e) { return entry_is(h.correction()[e], correction_start); },
      [&](uint64_t e) { return entry_is(h.correction()[e], correction_mark); });
  collect(
      found.pawn, h.pawn_size, [&](uint64_t e) { return entry_is(h.pawn()[e], pawn_start); },
      [&](uint64_t e) { return entry_is(h.pawn()[e], pawn_mark); });
  return found;
}

struct PoolCase {
  std::string name;
  std::string nodes;
  ThreadBinding binding;
  size_t threads;
};

void PrintTo(const PoolCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchWorkerPoolTest : public ::testing::TestWithParam<PoolCase> {
 protected:
  // Declaration order matters: the pool takes its binder from bindings, and as the last member it
  // is destroyed first, while the histories its workers point to still exist.
  testing::BindingRecorder bindings;
  std::map<size_t, SharedHistories> histories;
  ThreadPool pool{bindings.binder()};
};

// Every worker clears its own tables and its slice of its node's tables on its own thread; the slices
// of a node's threads cover its tables.
TEST_P(SearchWorkerPoolTest, ClearCoversEachNodeInSlices) {
  const PoolCase& c = GetParam();
  const NumaSetting setting{NumaConfig::from_text(c.nodes, {}).value(), c.binding};
  pool.set_thread_count(setting, {nullptr, &pool, nullptr, &histories}, c.threads, make_search_worker);
  ASSERT_EQ(pool.size(), c.threads);

  // After the rebuild every node's tables hold their start values everywhere.
  const auto correction_start = filled_entry<CorrectionEntry>(0);
  const auto pawn_start = filled_entry<PawnHistoryEntry>(PAWN_HISTORY_START);
  for (auto& [node, h] : histories) {
    SCOPED_TRACE(node);
    for (uint64_t e = 0; e < h.correction_size; ++e) ASSERT_TRUE(entry_is(h.correction()[e], correction_start)) << e;
    for (uint64_t e = 0; e < h.pawn_size; ++e) ASSERT_TRUE(entry_is(h.pawn()[e], pawn_start)) << e;
  }
  for (size_t i = 0; i < c.threads; ++i) {
    SCOPED_TRACE(i);
    SearchWorker& worker = worker_of(pool, i);
    ASSERT_EQ(worker.shared_histories, &histories.at(pool[i].numa_node));
    EXPECT_EQ(worker.statistics.capture_history[B_ROOK][SQ_55][GOLD], CAPTURE_HISTORY_START);
    EXPECT_EQ(worker.statistics.continuation_history[1][0][W_PAWN][SQ_99][B_KING][SQ_59],
              CONTINUATION_HISTORY_START);
    EXPECT_EQ(worker.statistics.reductions[100], 112);
  }

  // Each worker's own slice, cleared again on its thread after the tables were marked.
  for (size_t i = 0; i < c.threads; ++i) {
    SCOPED_TRACE(i);
    SearchWorker& worker = worker_of(pool, i);
    SharedHistories& h = *worker.shared_histories;
    // Marked anew in each round, because the slices cleared by earlier workers of the same node
    // would otherwise still hold start values and show up in this worker's result.
    mark(h);
    pool[i].run_job([&worker] { worker.clear(); });
    // The job runs on the pool's thread; reading the tables before it is done would race with the
    // clear.
    pool[i].wait_idle();
    const size_t index = worker.context.index_in_node;
    const size_t count = worker.context.node_thread_count;
    const ClearedEntries cleared = cleared_entries(h);
    EXPECT_EQ(cleared.correction, std::vector<EntrySlice>{shared_slice(h.correction_size, index, count)});
    EXPECT_EQ(cleared.pawn, std::vector<EntrySlice>{shared_slice(h.pawn_size, index, count)});
  }
}

INSTANTIATE_TEST_SUITE_P(
    NodesAndThreads, SearchWorkerPoolTest,
    ::testing::Values(PoolCase{"OneThread", "0-7", ThreadBinding::never, 1},
                      PoolCase{"TwoThreadsOnOneNode", "0-7", ThreadBinding::never, 2},
                      PoolCase{"ThreeThreadsOnOneNode", "0-7", ThreadBinding::never, 3},
                      // Two fake nodes: node 0 gets threads 0 and 2, node 1 thread 1.
                      PoolCase{"ThreeThreadsOnTwoNodes", "0-3:4-7", ThreadBinding::always, 3}),
    [](const auto& test) { return test.param.name; });

// With a null histories pointer the worker has no shared tables, yet its own statistics must still
// get their start values.
TEST(SearchWorker, WithoutSharedTables) {
  const NumaSetting setting{NumaConfig::from_text("0-7", {}).value(), ThreadBinding::never};
  ThreadPool pool;
  pool.set_thread_count(setting, {nullptr, &pool, nullptr, nullptr}, 1, make_search_worker);
  SearchWorker& worker = worker_of(pool, 0);
  EXPECT_EQ(worker.shared_histories, nullptr);
  EXPECT_EQ(worker.statistics.continuation_correction_history[B_PAWN][SQ_55][W_KING][SQ_51],
            CONTINUATION_CORRECTION_START);
}

}  // namespace search_worker_test
}  // namespace
}  // namespace engine
