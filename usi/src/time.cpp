/*
 * Reads the system clock in milliseconds, turning negative counts into zero because the stored
 * value is unsigned.
 */
#include "usi/time.hpp"

#include <chrono>

namespace usi {

UnixTime UnixTime::now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return UnixTime(millis < 0 ? 0 : static_cast<std::uint64_t>(millis));
}

}  // namespace usi
