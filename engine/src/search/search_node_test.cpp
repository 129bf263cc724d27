// Single search nodes called in process on a helper thread's worker: a node entered after the pool's
// stop flag was set, and a node without a legal move; and the draw values each thread takes at "go".
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "nnue/nnue_evaluate.hpp"
#include "numa/numa_config.hpp"
#include "search/draw_values.hpp"
#include "search/search_worker.hpp"
#include "search/time_manager.hpp"
#include "thread/shared_histories.hpp"
#include "thread/thread_pool.hpp"
#include "tt/transposition_table.hpp"
#include "usi/options.hpp"

namespace engine {
namespace {
namespace search_node_test {

std::vector<std::byte> table_bytes(const TranspositionTable& tt) {
  const auto* first = reinterpret_cast<const std::byte*>(tt.clusters());
  return {first, first + tt.cluster_count() * sizeof(TTCluster)};
}

// A pool of two threads with a small table; thread 1, a helper, searches, so that the main thread's
// clock checks play no part.
class SearchNode : public ::testing::Test {
 protected:
  void SetUp() override {
    const NumaSetting setting{NumaConfig::from_text("0-7", {}).value(), ThreadBinding::never};
    ASSERT_TRUE(tt.resize(1));
    options.add("DrawValueBlack", Option(int64_t{-2}, -30000, 30000));
    options.add("DrawValueWhite", Option(int64_t{-2}, -30000, 30000));
    pool.set_thread_count(setting, {&options, &pool, &tt, &histories}, 2, make_search_worker);
    for (size_t i = 0; i < pool.size(); ++i) {
      auto& w = dynamic_cast<SearchWorker&>(*pool[i].worker);
      w.time_manager = &time_manager;
      w.evaluator = &evaluator;
    }
    worker = &dynamic_cast<SearchWorker&>(*pool[1].worker);
  }
  // The root as the engine hands it over: the position with the record of its setting up.
  void set_root(std::string_view sfen) {
    Position position;
    ASSERT_TRUE(position.set(sfen, &setup).has_value()) << sfen;
    worker->set_root(sfen, setup);
    worker->root_pos.update_entering_point();
  }
  // A stack whose record `ply` is returned, with the sentinel records below it that the search set-up
  // gives.
  SearchStack* stack_at(int32_t ply) {
    stack = {};
    const auto node = static_cast<size_t>(7 + ply);
    for (size_t i = 0; i < stack.size(); ++i) {
      stack[i].ply = static_cast<int32_t>(i) - 7;
      if (i >= node) continue;
      stack[i].continuation_history = &worker->statistics.continuation_sentinel();
      stack[i].continuation_correction_history = &worker->statistics.correction_sentinel();
      stack[i].static_eval = VALUE_NONE;
    }
    stack[node].pv = &pv;
    return &stack[node];
  }

  OptionsMap options;
  ThreadPool pool;
  TranspositionTable tt;
  std::map<size_t, SharedHistories> histories;
  TimeManager time_manager;
  // No network: every evaluation is 0.
  Evaluator evaluator;
  SearchWorker* worker = nullptr;
  StateInfo setup{};
  std::array<SearchStack, 32> stack{};
  PvLine pv;
};

// Entered after stop, a node returns the draw value at once and leaves the table as it was, whatever
// its kind and depth.
TEST_F(SearchNode, ANodeEnteredAfterStopLeavesTheTableUnchanged) {
  // Black mates in one: an open node would find it and store it.
  set_root("8k/9/7G1/9/9/9/9/9/K8 b G 1");
  SearchWorker& w = *worker;

  // One entry already in the table, so that "unchanged" covers a used table too.
  const TTProbeResult before_probe = tt.probe(w.root_pos.key(), w.root_pos);
  before_probe.writer->save(w.root_pos.key(), 123, false, BOUND_LOWER, 4, MOVE_NONE, 45, tt.generation());
  const std::vector<std::byte> before = table_bytes(tt);

  pool.stop = true;
  for (const int32_t depth : {1, 5, 20}) {
    SCOPED_TRACE(depth);
    SearchStack* ss = stack_at(1);
    const int32_t expected = draw_value(w.draw_values, w.root_pos.side_to_move, w.nodes.load());
    EXPECT_EQ(w.search<PV>(w.root_pos, ss, -VALUE_INFINITE, VALUE_INFINITE, depth, false), expected);
    EXPECT_EQ(w.search<NON_PV>(w.root_pos, ss, -1, 0, depth, true), expected);
    EXPECT_EQ(w.search<NON_PV>(w.root_pos, ss, -1, 0, depth, false), expected);
    EXPECT_TRUE(table_bytes(tt) == before);
  }
}

// No legal move at ply 8: mated there, -31992, stored as "mated here" (-32000) at depth min(depth, 239)
// + 6, which a later probe reads back as -31992 at ply 8 and -31990 at ply 10.
TEST_F(SearchNode, NoLegalMoveAtPly8) {
  set_root("8k/7G1/7G1/9/9/9/9/9/K8 w - 1");
  Position& pos = worker->root_pos;
  const struct {
    const char* name;
    bool pv;
    int32_t depth, stored_depth;
  } cases[] = {{"non-PV", false, 5, 11}, {"PV", true, 5, 11}, {"deep", false, 240, 245}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t value = c.pv ? worker->search<PV>(pos, stack_at(8), -VALUE_INFINITE, VALUE_INFINITE, c.depth, false)
                               : worker->search<NON_PV>(pos, stack_at(8), -1, 0, c.depth, true);
    EXPECT_EQ(value, -31992);
    const TTProbeResult entry = tt.probe(pos.key(), pos);
    ASSERT_TRUE(entry.found);
    EXPECT_EQ(entry.value, -32000);
    EXPECT_EQ(value_from_tt(entry.value, 10), -31990);
    EXPECT_EQ(entry.depth, c.stored_depth);
    EXPECT_EQ(entry.move, MOVE_NONE);
  }
}

// The quiescence search of the same position: mated at ply 8 as well, and nothing stored.
TEST_F(SearchNode, QuiescenceWithoutALegalEvasionStoresNothing) {
  set_root("8k/7G1/7G1/9/9/9/9/9/K8 w - 1");
  Position& pos = worker->root_pos;
  const std::vector<std::byte> before = table_bytes(tt);
  EXPECT_EQ(worker->qsearch<NON_PV>(pos, stack_at(8), -1, 0), -31992);
  EXPECT_EQ(worker->qsearch<PV>(pos, stack_at(8), -VALUE_INFINITE, VALUE_INFINITE), -31992);
  // Depth 0 and below in the main search is the quiescence search.
  EXPECT_EQ(worker->search<NON_PV>(pos, stack_at(8), -1, 0, 0, false), -31992);
  EXPECT_EQ(worker->search<PV>(pos, stack_at(8), -VALUE_INFINITE, VALUE_INFINITE, -3, false), -31992);
  EXPECT_TRUE(table_bytes(tt) == before);
}

// At every "go" each thread, the helpers as well as the main thread, scores a repetition by the
// DrawValue option of the root's side to move (x 90 / 100) and the opponent by its negation; the other
// rows keep their start values.
TEST_F(SearchNode, EveryThreadTakesTheDrawValueOfTheRootsSideToMoveAtEachGo) {
  const struct {
    const char* sfen;
    const char* black_option;
    const char* white_option;
    Value black, white;
  } cases[] = {
      {"8k/9/7G1/9/9/9/9/9/K8 b G 1", "100", "-300", 90, -90},
      {"8k/9/7G1/9/9/9/9/9/K8 w G 1", "100", "-300", 270, -270},
      {"8k/9/7G1/9/9/9/9/9/K8 b G 1", "-2", "-2", -1, 1},
  };
  const DrawValueTable start = initial_draw_values();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sfen);
    options.set_by_name("DrawValueBlack", c.black_option);
    options.set_by_name("DrawValueWhite", c.white_option);
    for (size_t i = 0; i < pool.size(); ++i) {
      SCOPED_TRACE(i);
      auto& w = dynamic_cast<SearchWorker&>(*pool[i].worker);
      Position position;
      ASSERT_TRUE(position.set(c.sfen, &setup).has_value());
      w.set_root(c.sfen, setup);
      w.prepare();
      const std::array<Value, COLOR_NB> expected{c.black, c.white};
      EXPECT_EQ(w.draw_values[REPETITION_DRAW], expected);
      for (const RepetitionState r : {REPETITION_NONE, REPETITION_WIN, REPETITION_LOSE, REPETITION_SUPERIOR,
                                      REPETITION_INFERIOR})
        EXPECT_EQ(w.draw_values[r], start[r]) << r;
    }
  }
}

}  // namespace search_node_test
}  // namespace
}  // namespace engine
