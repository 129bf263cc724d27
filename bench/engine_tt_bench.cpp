// TavumEngine transposition table: probe+store pairs per second in a 256 MB table (one thread, and four
// threads sharing it), and clearing a 1 GiB table with 1, 4
// and 8 search threads (a freshly mapped table, whose pages the clear touches first, and one cleared
// before).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "memory/large_pages.hpp"
#include "position.hpp"
#include "thread/parallel_clear.hpp"
#include "thread/shared_histories.hpp"
#include "thread/thread_pool.hpp"
#include "tt/transposition_table.hpp"

namespace {

using namespace engine;

constexpr size_t gibibyte = size_t{1} << 30;

void silent(std::string_view) {}

struct Pool {
  explicit Pool(size_t threads) {
    pool.set_thread_count({NumaConfig::single_node(threads), ThreadBinding::never},
                          {nullptr, &pool, nullptr, &histories}, threads, make_base_worker);
  }
  std::map<size_t, SharedHistories> histories;
  ThreadPool pool;
};

void BM_TTProbeStore(benchmark::State& state) {
  static TranspositionTable tt;
  // Touched once beforehand, so that page faults of the fresh mapping do not count as probes.
  if (state.thread_index() == 0 && tt.cluster_count() == 0 && tt.resize(256))
    std::memset(tt.clusters(), 0, tt.cluster_count() * sizeof(TTCluster));
  Position pos;
  StateInfo root{};
  (void)pos.set(START_SFEN, &root);
  std::mt19937_64 random(static_cast<uint64_t>(state.thread_index()) + 1);
  std::vector<uint64_t> keys(1 << 16);
  for (uint64_t& key : keys) key = random();
  const Move move = make_move(SQ_77, SQ_76, B_PAWN);
  size_t i = 0;
  for (auto _ : state) {
    const uint64_t key = keys[i++ & (keys.size() - 1)];
    const TTProbeResult r = tt.probe(key, pos);
    r.writer->save(key, 100, false, BOUND_LOWER, static_cast<int32_t>(i & 31), move, 50, tt.generation());
    benchmark::DoNotOptimize(r.found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_TTProbeStore)->Threads(1)->Threads(4)->UseRealTime();

void BM_ClearFreshGibibyte(benchmark::State& state) {
  Pool threads(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    void* const table = large_page_alloc(gibibyte);
    state.ResumeTiming();
    clear_in_parallel(threads.pool, table, gibibyte, silent);
    state.PauseTiming();
    large_page_free(table);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gibibyte));
}
BENCHMARK(BM_ClearFreshGibibyte)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearTouchedGibibyte(benchmark::State& state) {
  Pool threads(static_cast<size_t>(state.range(0)));
  void* const table = large_page_alloc(gibibyte);
  clear_in_parallel(threads.pool, table, gibibyte, silent);
  for (auto _ : state) clear_in_parallel(threads.pool, table, gibibyte, silent);
  large_page_free(table);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gibibyte));
}
BENCHMARK(BM_ClearTouchedGibibyte)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
