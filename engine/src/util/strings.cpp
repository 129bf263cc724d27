/*
 * Converts, trims, compares and splits text byte by byte, without regard to the locale. The number
 * functions share read_leading_number, which reports what it saw in a LeadingNumber; its callers
 * decide what a missing or overflowing number becomes. to_int narrows the result of
 * leading_int64_saturated, and compare_ignore_case compares two to_upper copies.
 */
#include "util/strings.hpp"

#include <charconv>
#include <limits>

namespace engine {
namespace {

// value counts only when found is set and overflow is not: from_chars leaves it at 0 when the
// number is out of range.
struct LeadingNumber {
  bool found = false;
  bool negative = false;
  bool overflow = false;
  int64_t value = 0;
};

LeadingNumber read_leading_number(std::string_view text) {
  LeadingNumber n;
  size_t i = 0;
  while (i < text.size() && is_white_space(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    ++i;
  }
  size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // A sign without digits is no number: "- 5" ends here with found still false.
  if (end == i) return n;
  n.found = true;
  // The digits with their sign, so that the most negative value still fits.
  std::string digits = n.negative ? "-" : "";
  // from_chars accepts '-' but not '+', so a plus sign is left out and "+5" is parsed as "5".
  digits.append(text.substr(i, end - i));
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n.value);
  (void)ptr;
  n.overflow = ec == std::errc::result_out_of_range;
  return n;
}

}  // namespace

std::string trim_right(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\t' || text[end - 1] == '\n' || text[end - 1] == '\r' ||
                     text[end - 1] == ' '))
    --end;
  return std::string(text.substr(0, end));
}

std::optional<int64_t> leading_int64(std::string_view text) {
  const LeadingNumber n = read_leading_number(text);
  if (!n.found || n.overflow) return std::nullopt;
  return n.value;
}

int64_t leading_int64_saturated(std::string_view text) {
  const LeadingNumber n = read_leading_number(text);
  if (!n.found) return 0;
  if (n.overflow) return n.negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return n.value;
}

int32_t to_int(std::string_view text) {
  // The limits are checked in 64 bits before the cast, which would otherwise turn 99999999999 into
  // an unrelated number.
  const int64_t v = leading_int64_saturated(text);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

std::string to_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

int compare_ignore_case(std::string_view a, std::string_view b) {
  return to_upper(a) == to_upper(b) ? 0 : 1;
}

std::string to_string_with_zero(uint64_t value) {
  std::string text = std::to_string(value);
  if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
  return text;
}

std::vector<std::string_view> split(std::string_view text, std::string_view delimiter) {
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  size_t position = 0;
  for (;;) {
    const size_t found = text.size() - position < delimiter.size() ? std::string_view::npos
                                                                     : text.find(delimiter, position);
    if (found == std::string_view::npos) break;
    pieces.push_back(text.substr(position, found - position));
    // Progress relies on the delimiter being non-empty: an empty one would match at the same
    // position for ever.
    position = found + delimiter.size();
  }
  // What follows the last delimiter is a piece even when empty, so "a ; " split at " ; " gives "a"
  // and "".
  pieces.push_back(text.substr(position));
  return pieces;
}

}  // namespace engine
