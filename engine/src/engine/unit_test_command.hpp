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

namespace engine {

void unit_test_command(std::istream& words, IEngine& engine, std::ostream& out = std::cout);

}  // namespace engine
