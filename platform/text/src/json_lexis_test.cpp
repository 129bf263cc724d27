/*
 * Pins down where the JSON scanners stop and what they report there. Tables of inputs are run
 * through one function at a time, and the stop offset is compared along with the value or the
 * fault. Offsets count from the start of the text, not from the position where a scan began. The
 * surrogate helpers are checked at the edges of their ranges, and the number scanner also at the
 * 64-bit limit of the integer part.
 */
#include "tavum_text/json_lexis.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavum::text {
namespace {
namespace json_lexis_test {

TEST(JsonLexis, PlacesCountLinesFromOneAndBytesWithinTheLine) {
  struct Case {
    std::string text;
    std::size_t offset;
    std::size_t line;
    std::size_t bytes_before;
  };
  const std::vector<Case> cases = {
      {"", 0, 1, 0},        {"abc", 0, 1, 0},    {"abc", 3, 1, 3},
      {"a\nb", 1, 1, 1},    {"a\nb", 2, 2, 0},   {"a\nbc", 4, 2, 2},
      {"\n\n\nx", 3, 4, 0}, {"a\r\nb", 3, 2, 0}, {"\xE6\xAD\xA9\nx", 5, 2, 1},
  };
  for (const Case& c : cases) {
    const TextPlace place = place_of(c.text, c.offset);
    EXPECT_EQ(place.line, c.line) << c.text << " at " << c.offset;
    EXPECT_EQ(place.bytes_before, c.bytes_before) << c.text << " at " << c.offset;
  }
}

TEST(JsonLexis, PlainRunEndsAtQuoteBackslashOrControlByte) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t pos;
    std::size_t end;
  };
  // Forty bytes are five rounds of the eight-byte loop. In the quote case the sixth word holds the
  // quote, so the word loop breaks and the byte loop stops at 40; in the tab case one byte is
  // left, which the byte loop alone sees. From 3, four words and five single bytes reach the end.
  const std::string long_plain(40, 'a');
  const std::vector<Case> cases = {
      {"empty", "", 0, 0},
      {"no end", "abc", 0, 3},
      {"quote", "ab\"c", 0, 2},
      {"backslash", "ab\\c", 0, 2},
      {"unit separator", "ab\x1F", 0, 2},
      {"nul", std::string("ab\0c", 4), 0, 2},
      {"delete and space are plain", "a \x7F", 0, 3},
      {"UTF-8 is plain", "\xE6\xAD\xA9\"", 0, 3},
      {"from the middle", "\"ab\"", 1, 3},
      {"at the end already", "ab\"", 2, 2},
      // Past the first eight-byte words, and one byte into a word.
      {"quote after words", long_plain + "\"" + long_plain, 0, 40},
      {"tab after words", long_plain + "\t", 0, 40},
      {"word straddling the start", "x" + long_plain + "\\", 1, 41},
      {"long without end", long_plain, 3, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_plain_run_end(c.text, c.pos), c.end) << c.name;
  }
}

TEST(JsonLexis, SimpleEscapesAndTheOthers) {
  const std::vector<std::pair<char, char>> simple = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                                     {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
  for (const auto& [letter, byte] : simple) {
    EXPECT_EQ(json_simple_escape(letter), byte) << letter;
  }
  // A 'u' gives nothing because its value comes from scan_json_hex4; 'U' and 'N' show that letter
  // case counts.
  for (char letter : std::string("uUxN0'")) {
    EXPECT_EQ(json_simple_escape(letter), std::nullopt) << letter;
  }
}

TEST(JsonLexis, HexUnitsStopAtTheFirstNonDigitOrTheEnd) {
  struct Case {
    std::string text;
    std::size_t pos;
    std::optional<std::uint16_t> unit;
    std::size_t stop;
  };
  // A failed scan gives no partial value: "12g4" stops at the g, "12" at the text's size. A minus
  // sign is no hex digit, so "-123" stops at once.
  const std::vector<Case> cases = {
      {"00e9", 0, 0x00E9, 4},     {"D83Dx", 0, 0xD83D, 4},      {"\\uFFFF", 2, 0xFFFF, 6},
      {"aBcD", 0, 0xABCD, 4},     {"12g4", 0, std::nullopt, 2}, {"12", 0, std::nullopt, 2},
      {"u1", 1, std::nullopt, 2}, {"", 0, std::nullopt, 0},     {"-123", 0, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const JsonHexUnit hex = scan_json_hex4(c.text, c.pos);
    EXPECT_EQ(hex.unit, c.unit) << c.text;
    EXPECT_EQ(hex.stop, c.stop) << c.text;
  }
}

// The values just outside each range must be refused. For the first pair the sum is 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600; the lowest and highest pairs give exactly U+10000 and U+10FFFF.
TEST(JsonLexis, SurrogatePairsCombine) {
  EXPECT_TRUE(is_leading_surrogate(0xD800));
  EXPECT_TRUE(is_leading_surrogate(0xDBFF));
  EXPECT_FALSE(is_leading_surrogate(0xDC00));
  EXPECT_FALSE(is_leading_surrogate(0xD7FF));
  EXPECT_TRUE(is_trailing_surrogate(0xDC00));
  EXPECT_TRUE(is_trailing_surrogate(0xDFFF));
  EXPECT_FALSE(is_trailing_surrogate(0xDBFF));
  EXPECT_FALSE(is_trailing_surrogate(0xE000));
  EXPECT_EQ(combine_surrogates(0xD83D, 0xDE00), U'\U0001F600');
  EXPECT_EQ(combine_surrogates(0xD800, 0xDC00), U'\U00010000');
  EXPECT_EQ(combine_surrogates(0xDBFF, 0xDFFF), U'\U0010FFFF');
}

TEST(JsonLexis, NumbersScanToTheirEndOrTheirFault) {
  using Fault = JsonNumberScan::Fault;
  struct Case {
    std::string text;
    std::size_t pos;
    Fault fault;
    std::size_t end;
    bool integer = true;
  };
  // What follows a complete number is no fault, so "123," ends cleanly at the comma. A zero must
  // stand alone in the integer part: "01" fails at 1 and "-00" at 2, the digit after the zero.
  const std::vector<Case> cases = {
      {"0", 0, Fault::None, 1},
      {"-0", 0, Fault::None, 2},
      {"123,", 0, Fault::None, 3},
      {"[7]", 1, Fault::None, 2},
      {"1.25}", 0, Fault::None, 4, false},
      {"-1e5", 0, Fault::None, 4, false},
      {"1E+05 ", 0, Fault::None, 5, false},
      {"2.5e-3", 0, Fault::None, 6, false},
      {"0.0", 0, Fault::None, 3, false},
      {"-", 0, Fault::EndOfText, 1},
      {"-a", 0, Fault::Invalid, 1},
      {"01", 0, Fault::Invalid, 1},
      {"-00", 0, Fault::Invalid, 2},
      {"1.", 0, Fault::EndOfText, 2},
      {"1.e3", 0, Fault::Invalid, 2},
      {"1e", 0, Fault::EndOfText, 2},
      {"1e+", 0, Fault::EndOfText, 3},
      {"1ex", 0, Fault::Invalid, 2},
      {"1e-]", 0, Fault::Invalid, 3},
      {"x", 0, Fault::Invalid, 0},
  };
  for (const Case& c : cases) {
    const JsonNumberScan scan = scan_json_number(c.text, c.pos);
    EXPECT_EQ(scan.fault, c.fault) << c.text;
    EXPECT_EQ(scan.end, c.end) << c.text;
    // A scan that faults may have set these fields on the way, as "1." clears integer before the
    // missing digit is found, so they are compared only for complete numbers.
    if (c.fault == Fault::None) {
      EXPECT_EQ(scan.integer, c.integer) << c.text;
      EXPECT_EQ(scan.negative, c.text[c.pos] == '-') << c.text;
    }
  }
}

TEST(JsonLexis, SignificandsAreKeptWhileTheyFitInSixtyFourBits) {
  // This is 2^53 + 1, which a double cannot hold, so the digits must be gathered as an integer.
  // The sign is kept apart from the significand.
  const JsonNumberScan small = scan_json_number("-9007199254740993", 0);
  EXPECT_TRUE(small.fits_64);
  EXPECT_EQ(small.significand, 9007199254740993u);
  const JsonNumberScan largest = scan_json_number("18446744073709551615", 0);
  EXPECT_TRUE(largest.fits_64);
  EXPECT_EQ(largest.significand, UINT64_MAX);
  // One above the maximum: before the last digit the significand is 1844674407370955161, more than
  // (UINT64_MAX - 6) / 10 = 1844674407370955160, so the digit is refused before the multiplication
  // could wrap.
  EXPECT_FALSE(scan_json_number("18446744073709551616", 0).fits_64);
  EXPECT_FALSE(scan_json_number("100000000000000000000", 0).fits_64);
  // The fraction's digits are not part of the integer part.
  const JsonNumberScan fraction = scan_json_number("42.999999999999999999999", 0);
  EXPECT_TRUE(fraction.fits_64);
  EXPECT_EQ(fraction.significand, 42u);
}

}  // namespace json_lexis_test
}  // namespace
}  // namespace tavum::text
