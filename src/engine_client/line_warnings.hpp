// How many of an engine's odd lines (unparsable, unexpected) the log gets: the first 20 each with its
// own warning, then one line a minute with the count of the others. An engine that prints 100 MB
// while it starts would otherwise write a warning per line, and the log's rotation would then throw
// away every earlier line.
//
//   if (receiver.warnings.admit(clock.now())) log::warn(kLogTarget, "ignoring unparsable line: {}", line);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavum_async/clock.hpp"

namespace tavum::shogi::usi {

class LineWarnings {
 public:
  static constexpr std::uint64_t kWarnedInFull = 20;
  static constexpr async::Duration kSummaryInterval = std::chrono::minutes(1);

  // Whether this line gets its own warning. Past the first ones it is counted, and the count of a
  // minute is logged (under `target`) at the first line after that minute.
  bool admit(async::TimePoint now, std::string_view target);

 private:
  std::uint64_t warned_ = 0;
  std::uint64_t counted_ = 0;
  std::optional<async::TimePoint> summary_due_;
};

}  // namespace tavum::shogi::usi
