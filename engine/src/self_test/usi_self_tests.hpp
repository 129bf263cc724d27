// The self-test of the USI move texts, one of the unit self-tests the "unittest" command runs.
//
//   UnitTester tester(std::cout);
//   usi_unit_test(tester);   // section "USI": a long game replayed through Position::to_move
#pragma once

#include "self_test/unit_tester.hpp"

namespace engine {

void usi_unit_test(UnitTester& tester);

}  // namespace engine
