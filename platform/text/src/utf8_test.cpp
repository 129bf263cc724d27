/*
 * Runs the UTF-8 helpers over shared tables, so that they are held to the same bytes: what the
 * appender writes must read back as the same code point, and the validator, its prefix length and
 * both replacement modes must fit together on malformed text.
 */
#include "tavum_text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavum::text {
namespace {
namespace utf8_test {

TEST(Utf8, AppendWritesEachLengthClass) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  // Both sides of each change of length are here: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
  // 0x10000.
  const std::vector<Case> cases = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'歩', "\xE6\xAD\xA9"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The x shows that appending keeps what is there.
    std::string out = "x";
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.code_point);
    const Utf8Sequence read = read_utf8(c.bytes, 0);
    EXPECT_EQ(read.code_point, c.code_point);
    EXPECT_EQ(read.length, c.bytes.size());
  }
}

TEST(Utf8, ValidatorAndReplacementAgreeOnMalformedInput) {
  struct Case {
    std::string name;
    std::string bytes;
    std::size_t valid_prefix;
    std::string each_byte;
    std::string maximal_subpart;
  };
  const std::string r = "\xEF\xBF\xBD";
  // The two modes part only where a lead byte has fitting trail bytes before the break: a final E6
  // AD is one maximal subpart but two single bytes. After ED the byte A0 is already out of range,
  // so the subpart is one byte long and both modes give three replacements.
  const std::vector<Case> cases = {
      {"empty", "", 0, "", ""},
      {"ascii longer than a word", "0123456789abcdef!", 17, "0123456789abcdef!", "0123456789abcdef!"},
      {"japanese", "\xE6\xAD\xA9\xE5\x85\xB5", 6, "\xE6\xAD\xA9\xE5\x85\xB5", "\xE6\xAD\xA9\xE5\x85\xB5"},
      {"lone continuation", "ab\x80" "c", 2, "ab" + r + "c", "ab" + r + "c"},
      {"overlong two bytes", "\xC0\xAF", 0, r + r, r + r},
      {"overlong three bytes", "\xE0\x80\xAF", 0, r + r + r, r + r + r},
      {"surrogate", "\xED\xA0\x80", 0, r + r + r, r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, r + r + r + r, r + r + r + r},
      {"truncated after ascii run", "01234567\xE6\xAD", 8, "01234567" + r + r, "01234567" + r},
      {"broken by ascii", "\xE6\xAD" "a", 0, r + r + "a", r + "a"},
      {"broken by a new lead", "\xF0\x9F\xE6\xAD\xA9", 0, r + r + "\xE6\xAD\xA9", r + "\xE6\xAD\xA9"},
      {"invalid lead", "\xFF" "x", 0, r + "x", r + "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_utf8_prefix(c.bytes), c.valid_prefix) << c.name;
    // Valid means that the valid prefix is the whole text, which holds for the empty one too.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid_prefix == c.bytes.size()) << c.name;
    EXPECT_EQ(replace_invalid_utf8(c.bytes, Replacement::EachByte), c.each_byte) << c.name;
    EXPECT_EQ(replace_invalid_utf8(c.bytes, Replacement::MaximalSubpart), c.maximal_subpart) << c.name;
  }
}

}  // namespace utf8_test
}  // namespace
}  // namespace tavum::text
