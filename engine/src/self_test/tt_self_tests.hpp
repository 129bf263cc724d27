// The transposition table's self-test of the engine's "unittest" command, in the section "TT": a 1024 MB
// table cleared by the pool's threads, and ten saves into the start position's entry, each probed back.
//
//   tt_unit_test(tester, pool);
#pragma once

#include "self_test/unit_tester.hpp"

namespace engine {

class ThreadPool;

void tt_unit_test(UnitTester& tester, ThreadPool& pool);

}  // namespace engine
