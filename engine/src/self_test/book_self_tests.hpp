// The book tools' part of the "unittest" command.
//
//   UnitTester tester(std::cout);
//   book_unit_test(tester);   // "[BookTools] feed_position_string....passed"
#pragma once

#include "self_test/unit_tester.hpp"

namespace engine {

// Section "BookTools": one check, "feed_position_string", on the legal moves after a 26-move line.
void book_unit_test(UnitTester& tester);

}  // namespace engine
