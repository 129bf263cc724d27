/*
 * Saves ten entries in turn under one key and compares the fields of each with what a probe
 * returns.
 */
#include "self_test/tt_self_tests.hpp"

#include "position.hpp"
#include "thread/thread_pool.hpp"
#include "tt/transposition_table.hpp"

namespace engine {

void tt_unit_test(UnitTester& tester, ThreadPool& pool) {
  tester.push_section("TT");
  {
    TranspositionTable tt;
    resize_tt_or_exit(tt, 1024);
    tt.clear(pool);
    Position pos;
    StateInfo state{};
    (void)pos.set(START_SFEN, &state);
    const Key key = pos.key();
    const Move move = make_move(SQ_77, SQ_76, B_PAWN);
    tester.push_section("probe()");
    for (Depth depth = 16; depth <= 25; ++depth) {
      // Depth 16 gives value -500 and eval -1000, depth 25 gives 400 and 800, so both signs are
      // covered.
      const Value value = -500 + 100 * (depth - 16);
      const Value eval = -1000 + 200 * (depth - 16);
      const bool is_pv = depth % 2 == 1;
      // The key stays the same while the depth grows, so a probe returning the previous save would
      // fail the comparison.
      tt.probe(key, pos).writer->save(key, value, is_pv, BOUND_LOWER, depth, move, eval, 5);
      const TTProbeResult r = tt.probe(key, pos);
      tester.test("write & probe", r.found && r.value == value && r.eval == eval && r.depth == depth &&
                                       r.bound == BOUND_LOWER && r.is_pv == is_pv && r.move == move);
    }
    tester.pop_section();
  }
  tester.pop_section();
}

}  // namespace engine
