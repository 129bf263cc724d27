// Time values of engine reports: a search's duration and the wall-clock moment a report was made,
// both as whole milliseconds.
//
//   usi::UnixTime made = usi::UnixTime::now();
//   usi::DurationMS spent{1500};
#pragma once

#include <compare>
#include <cstdint>

#include "tavum_json/describe.hpp"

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

// JSON form of both: the bare integer. The application names them `tavum::util::time::…`.
inline auto describe(tavum::json::type_tag<DurationMS>) {
  return tavum::json::newtype<DurationMS>({"DurationMS", "tavum_lib::util::time", ""}, &DurationMS::millis);
}
inline auto describe(tavum::json::type_tag<UnixTime>) {
  return tavum::json::newtype<UnixTime>({"UnixTime", "tavum_lib::util::time", ""}, &UnixTime::millis);
}

}  // namespace usi
