/*
 * Writes the debug text of durations and of parsed JSON values, the latter simply as their JSON. A
 * duration is shown in the largest unit, from seconds down to nanoseconds, of which it holds at
 * least one.
 */
#include <fmt/format.h>

#include <cstdint>

#include "tavum_json/json.hpp"

namespace tavum::json {
namespace {

// Padding to `digits` keeps leading zeros before trailing ones are cut: 250'000 with 6 digits
// gives ".25", and 1 with 9 digits gives ".000000001".
void append_fraction(std::string& out, std::uint64_t fraction, int digits) {
  if (fraction == 0) return;
  std::string text = fmt::format("{:0{}}", fraction, digits);
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  out += '.';
  out += text;
}

}  // namespace

namespace detail {

void append_debug_duration(std::string& out, std::chrono::nanoseconds value) {
  // A negative duration counts as zero and shows as "0ns".
  auto total = static_cast<std::uint64_t>(std::max<std::int64_t>(value.count(), 0));
  if (total >= 1'000'000'000) {
    fmt::format_to(std::back_inserter(out), "{}", total / 1'000'000'000);
    append_fraction(out, total % 1'000'000'000, 9);
    out += 's';
  } else if (total >= 1'000'000) {
    fmt::format_to(std::back_inserter(out), "{}", total / 1'000'000);
    append_fraction(out, total % 1'000'000, 6);
    out += "ms";
  } else if (total >= 1'000) {
    fmt::format_to(std::back_inserter(out), "{}", total / 1'000);
    append_fraction(out, total % 1'000, 3);
    out += "µs";
  } else {
    fmt::format_to(std::back_inserter(out), "{}ns", total);
  }
}

void Codec<JsonValue>::debug(std::string& out, const JsonValue& value) {
  out += ::tavum::json::write(value);
}

}  // namespace detail
}  // namespace tavum::json
