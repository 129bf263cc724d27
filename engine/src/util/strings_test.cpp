/*
 * Checks the string helpers on literal inputs, mostly at the edges: text of nothing but white
 * space, signs without digits, numbers at and beyond the limits, and delimiters at either end of a
 * text.
 */
#include "util/strings.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {
namespace strings_test {

using Pieces = std::vector<std::string_view>;

TEST(Strings, TrimRightAndCase) {
  EXPECT_EQ(trim_right("abc \t\r\n"), "abc");
  EXPECT_EQ(trim_right(" \t \t"), "");
  EXPECT_EQ(trim_right(" a b "), " a b");
  EXPECT_EQ(to_upper("False&True"), "FALSE&TRUE");
  // The three bytes before the z lie outside a-z and must come through unchanged, since to_upper
  // works on single bytes.
  EXPECT_EQ(to_upper("\xE6\xAD\xA9z"), "\xE6\xAD\xA9Z");
  EXPECT_EQ(compare_ignore_case("USI_Hash", "usi_hash"), 0);
  EXPECT_EQ(compare_ignore_case("abc", "abcd"), 1);
  EXPECT_EQ(compare_ignore_case("", ""), 0);
}

TEST(Strings, Numbers) {
  struct Case {
    std::string_view text;
    int32_t value;
  };
  // 99999999999 fits into 64 bits and is clamped by to_int itself, while the last row already
  // saturates in the 64-bit reading.
  const Case cases[] = {{"12x", 12},        {"x", 0},
                        {"  -7", -7},       {"+5", 5},
                        {"", 0},            {"- 5", 0},
                        {"99999999999", std::numeric_limits<int32_t>::max()},
                        {"-99999999999999999999999", std::numeric_limits<int32_t>::min()}};
  for (const Case& c : cases)
    EXPECT_EQ(to_int(c.text), c.value) << c.text;
  EXPECT_EQ(leading_int64("8abc"), 8);
  EXPECT_EQ(leading_int64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  // 2^63 is one past the largest value and gives nothing, although -2^63 is still in range.
  EXPECT_EQ(leading_int64("9223372036854775808"), std::nullopt);
  EXPECT_EQ(leading_int64("abc"), std::nullopt);
  EXPECT_EQ(leading_int64_saturated("9223372036854775808"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(to_string_with_zero(123), "000123");
  EXPECT_EQ(to_string_with_zero(0), "000000");
  EXPECT_EQ(to_string_with_zero(1234567), "1234567");
}

TEST(Strings, Split) {
  EXPECT_EQ(split("ABC ; DEF ; GHI", " ; "), (Pieces{"ABC", "DEF", "GHI"}));
  EXPECT_EQ(split("a ; ", " ; "), (Pieces{"a", ""}));
  EXPECT_EQ(split(" ; a", " ; "), (Pieces{"", "a"}));
  EXPECT_EQ(split("abc", " ; "), (Pieces{"abc"}));
  // The text is shorter than the delimiter, so it comes back whole as the only piece.
  EXPECT_EQ(split("a", "abc"), (Pieces{"a"}));
  EXPECT_EQ(split("", " ; "), Pieces{});
  EXPECT_EQ(split("a,,b", ","), (Pieces{"a", "", "b"}));
}

}  // namespace strings_test
}  // namespace
}  // namespace engine
