/*
 * Defines the process-wide output mutex and a delayed exit with code 1.
 */
#include "misc.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace engine {

std::mutex output_lock;

void delayed_exit() {
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  std::exit(1);
}

}  // namespace engine
