// A search node entered after the pool's stop flag was set returns at once with the draw value and
// leaves the transposition table as it was, whatever its kind and depth.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "numa/numa_config.hpp"
#include "search/draw_values.hpp"
#include "search/search_worker.hpp"
#include "search/time_manager.hpp"
#include "thread/shared_histories.hpp"
#include "thread/thread_pool.hpp"
#include "tt/transposition_table.hpp"

namespace engine {
namespace {

std::vector<std::byte> table_bytes(const TranspositionTable& tt) {
  const auto* first = reinterpret_cast<const std::byte*>(tt.clusters());
  return {first, first + tt.cluster_count() * sizeof(TTCluster)};
}

TEST(SearchStop, ANodeEnteredAfterStopLeavesTheTableUnchanged) {
  const NumaSetting setting{NumaConfig::from_text("0-7", {}).value(), ThreadBinding::never};
  ThreadPool pool;
  TranspositionTable tt;
  ASSERT_TRUE(tt.resize(1));
  // Thread 1, a helper: the main thread's clock checks play no part here.
  std::map<size_t, SharedHistories> histories;
  pool.set_thread_count(setting, {nullptr, &pool, &tt, &histories}, 2, make_search_worker);
  auto& worker = dynamic_cast<SearchWorker&>(*pool[1].worker);
  TimeManager time_manager;
  worker.time_manager = &time_manager;
  const StateInfo setup{};
  // Black mates in one: an open node would find it and store it.
  worker.set_root("8k/9/7G1/9/9/9/9/9/K8 b G 1", setup);

  // One entry already in the table, so that "unchanged" covers a used table too.
  const TTProbeResult before_probe = tt.probe(worker.root_pos.key(), worker.root_pos);
  before_probe.writer->save(worker.root_pos.key(), 123, false, BOUND_LOWER, 4, MOVE_NONE, 45, tt.generation());
  const std::vector<std::byte> before = table_bytes(tt);

  pool.stop = true;
  for (const int32_t depth : {1, 5, 20}) {
    SCOPED_TRACE(depth);
    std::array<SearchStack, 16> stack{};
    SearchStack* ss = stack.data() + 7;
    for (int32_t i = 0; i < 9; ++i) stack[static_cast<size_t>(7 + i)].ply = i + 1;
    PvLine pv;
    ss->pv = &pv;
    const int32_t expected = draw_value(worker.root_pos.side_to_move, worker.nodes.load());
    EXPECT_EQ(worker.search<PV>(worker.root_pos, ss, -VALUE_INFINITE, VALUE_INFINITE, depth, false), expected);
    EXPECT_EQ(worker.search<NON_PV>(worker.root_pos, ss, -1, 0, depth, true), expected);
    EXPECT_EQ(worker.search<NON_PV>(worker.root_pos, ss, -1, 0, depth, false), expected);
    EXPECT_TRUE(table_bytes(tt) == before);
  }
}

}  // namespace
}  // namespace engine
