// Process-wide services of the engine shell that the board core needs: the output lock every writer of a
// standard-output line holds, and the fatal exit path.
//
//   { std::lock_guard lock(output_lock); std::cout << "info string ..." << std::endl; }
//   delayed_exit();   // after reporting an invalid internal state
#pragma once

#include <mutex>

namespace engine {

extern std::mutex output_lock;

// Pauses 3000 ms (so that the reporting line reaches the reader), then ends the process with exit code 1.
[[noreturn]] void delayed_exit();

}  // namespace engine
