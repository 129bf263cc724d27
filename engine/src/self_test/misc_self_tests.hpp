// The self-test of the engine utilities, one of the unit self-tests the "unittest" command runs.
//
//   UnitTester tester(std::cout);
//   misc_unit_test(tester);   // section "Misc": path joining and the string helpers
#pragma once

#include "self_test/unit_tester.hpp"

namespace engine {

void misc_unit_test(UnitTester& tester);

}  // namespace engine
