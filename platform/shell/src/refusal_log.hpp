// What the browser shell says in the log about the requests it refuses. A hostile page or program can
// send thousands a second, so the log gets at most one line a second: the first refusal after a quiet
// second is written at once, the others are counted and summed up when that second is over.
//
//   RefusalLog refusals;
//   if (auto line = refusals.refused(now, "unknown host: GET / (Host evil.example:41234)")) log::warn(…, *line);
//   if (auto due = refusals.summary_due()) → at *due: if (auto line = refusals.summary(*due)) log::warn(…);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavum_shell/request_guard.hpp"

namespace tavum::shell {

class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;
  // The quiet time between two lines; the summaries' text speaks of the usual second.
  explicit RefusalLog(Clock::duration quiet = std::chrono::seconds(1)) : quiet_(quiet) {}


  // The line to write now, or none when the refusal is counted for a later summary.
  std::optional<std::string> refused(Clock::time_point now, std::string description);
  // The summary of what was counted, once its second is over; none before that or when nothing was.
  std::optional<std::string> summary(Clock::time_point now);
  // When `summary` will have something to say; none while nothing is counted.
  std::optional<Clock::time_point> summary_due() const;

 private:
  Clock::duration quiet_;
  std::optional<Clock::time_point> next_line_;
  std::uint64_t counted_ = 0;
  std::string latest_;
};

// `text` with every occurrence of the token replaced by "…": for whatever the log is given that a
// page or a request wrote (a page's own log record may quote its address).
std::string without_token(std::string_view text, std::string_view token);

// A request as the log may name it: the method, the target cut to a short prefix with its query
// masked (the token travels there), and the Host and Origin it gave, all made safe for one line, and
// never the token itself, wherever it was put.
std::string describe_request(std::string_view method, const RequestFacts& request, std::string_view token);

}  // namespace tavum::shell
