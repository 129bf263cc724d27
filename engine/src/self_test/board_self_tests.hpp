// The board core's self-tests, run by the engine's "unittest" command. Each opens its section in the
// tester, records every check with a short text and never stops at a failed one.
//
//   UnitTester tester(std::cout);
//   tester.options().add("random_player_loop", Option(int64_t{0}, -1, 100000));
//   bitboard_unit_test(tester);
//   bitboard256_unit_test(tester);
//   position_unit_test(tester);
#pragma once

#include "self_test/unit_tester.hpp"

namespace engine {

void bitboard_unit_test(UnitTester& tester);
void bitboard256_unit_test(UnitTester& tester);
// Reads the option "random_player_loop": 0 skips the random games, a negative value opens their
// section without playing any, N > 0 plays N games.
void position_unit_test(UnitTester& tester);

}  // namespace engine
