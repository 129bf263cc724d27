// The "unittest" command: runs the engine's self-tests, one test function per unit, each recording its
// checks through one UnitTester, and prints the summary.
//
//   std::istringstream words("random_player_loop 3");
//   unit_test_command(words, engine);
//   // === Start UnitTest ===, the settings, one line per check, === Summary UnitTest ===,
//   // "Summary : 52 / 52 passed.", "-> Passed all UnitTests." (or the error list), === Finish UnitTest ===
//
// The settings "random_player_loop" (0), "auto_player_loop" (0) and "auto_player_depth" (6) are read from
// the words and handed to the tests as spin options of the tester's own table. Every test always runs; a
// failed check never stops the run. Lines go straight to `out`, without the output lock.
#pragma once

#include <iosfwd>
#include <iostream>

#include "engine/engine_interface.hpp"
#include "self_test/unit_tester.hpp"

namespace engine {

// The run's opening (the header, the settings read from the words, their options in the tester's table)
// and its closing (the summary, the failed lines, the finish line); unit_test_command runs the tests
// between them.
void start_unit_tests(std::istream& words, UnitTester& tester, std::ostream& out);
void finish_unit_tests(const UnitTester& tester, std::ostream& out);

void unit_test_command(std::istream& words, IEngine& engine, std::ostream& out = std::cout);

}  // namespace engine
