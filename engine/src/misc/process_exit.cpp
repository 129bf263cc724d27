/*
 * Flushes the C++ streams first, since they may feed C stdio buffers, then calls _Exit.
 */
#include "misc/process_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace engine {

void exit_now(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace engine
