// Time values of engine reports: a search's duration and the wall-clock moment a report was made,
// both as whole milliseconds.
//
//   usi::UnixTime made = usi::UnixTime::now();
//   usi::DurationMS spent{1500};
#pragma once

#include <compare>
#include <cstdint>

namespace usi {

// A duration as an unsigned count of milliseconds (the "time" of a search report).
struct DurationMS {
  std::uint64_t millis = 0;

  constexpr DurationMS() = default;
  constexpr explicit DurationMS(std::uint64_t value) : millis(value) {}

  friend constexpr auto operator<=>(const DurationMS&, const DurationMS&) = default;
};

// A moment as milliseconds since the Unix epoch (seconds x 1000 plus nanoseconds / 1,000,000).
struct UnixTime {
  std::uint64_t millis = 0;

  constexpr UnixTime() = default;
  constexpr explicit UnixTime(std::uint64_t value) : millis(value) {}

  // The system clock now.
  static UnixTime now();

  friend constexpr auto operator<=>(const UnixTime&, const UnixTime&) = default;
};

}  // namespace usi
