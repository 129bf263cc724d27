// Durations and points in time as records and engine reports store them: whole milliseconds. The USI
// library defines both types (engine reports carry them); the application names them here.
//
//   tavum::util::time::DurationMS byoyomi{30'000};
//   fmt::format("{}", byoyomi);  // "DurationMS(30000)"
#pragma once

#include <fmt/format.h>

#include "src/record/core/usi_protocol.hpp"
#include "usi/time.hpp"

namespace tavum::util::time {

using DurationMS = usi_protocol::DurationMS;
using UnixTime = usi_protocol::UnixTime;

}  // namespace tavum::util::time

// Debug form: DurationMS(1500).
template <>
struct fmt::formatter<::usi::DurationMS> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(const ::usi::DurationMS& duration, Context& context) const {
    return fmt::format_to(context.out(), "DurationMS({})", duration.millis);
  }
};
