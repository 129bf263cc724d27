// Small string helpers of the engine shell.
//
//   trim_right("abc \r\n");               // "abc"
//   compare_ignore_case("USI_Hash", "usi_hash") == 0
//   split("a ; b", " ; ");                 // {"a", "b"}, views into the text
//   leading_int64("8abc");                 // 8: the number a stream extraction would read
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The white space of the C locale: blank, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Without trailing TAB, LF, CR and blanks.
std::string trim_right(std::string_view text);

// The leading number as a formatted stream extraction reads it: white space skipped, an optional sign,
// decimal digits up to the first other character. No number gives 0; one beyond the int32 range the
// nearest limit.
int32_t to_int(std::string_view text);

// The same reading as a signed 64-bit number: nothing when the text does not start with a number or
// the number lies outside the range.
std::optional<int64_t> leading_int64(std::string_view text);
// The same, but 0 without a number and the nearest limit beyond the range.
int64_t leading_int64_saturated(std::string_view text);

// ASCII a-z to A-Z; every other byte stays.
std::string to_upper(std::string_view text);

// 0 when both texts are equal after to_upper, 1 otherwise.
int compare_ignore_case(std::string_view a, std::string_view b);

// Decimal, padded on the left with '0' to 6 characters.
std::string to_string_with_zero(uint64_t value);

// The pieces between occurrences of a non-empty delimiter, as views into `text` (which must outlive
// them); an empty text gives no piece.
std::vector<std::string_view> split(std::string_view text, std::string_view delimiter);

}  // namespace engine
