/*
 * Builds a generator's seed as one wrapping 64-bit sum of clock readings and an address, and
 * defines the shared instance.
 */
#include "search/time_random.hpp"

#include <chrono>
#include <ctime>

namespace engine {

TimeRandom::TimeRandom() {
  const auto wall_seconds = static_cast<uint64_t>(std::time(nullptr));
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&state_));
  const auto monotonic_ns = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  // The shift leaves only the address's low 32 bits.
  state_ = wall_seconds + (address << 32) + monotonic_ns;
}

TimeRandom time_random;

}  // namespace engine
