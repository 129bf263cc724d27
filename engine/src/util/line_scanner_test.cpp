/*
 * Checks LineScanner on words, numbers and the end of the line; the calls run in sequence, so an
 * expectation depends on the words consumed before it.
 */
#include "util/line_scanner.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {
namespace line_scanner_test {

TEST(LineScanner, WordsAndNumbers) {
  LineScanner scanner("  go   btime 100 ");
  EXPECT_EQ(scanner.peek_text(), "go");
  EXPECT_EQ(scanner.peek_text(), "go");
  EXPECT_EQ(scanner.get_text(), "go");
  EXPECT_EQ(scanner.get_text(), "btime");
  EXPECT_FALSE(scanner.eol());
  EXPECT_EQ(scanner.get_number(0), 100);
  EXPECT_TRUE(scanner.eol());
  EXPECT_EQ(scanner.get_number(7), 7);
  EXPECT_EQ(scanner.get_text(), "");
}

TEST(LineScanner, OnlyTheBlankSeparates) {
  LineScanner scanner("a\tb c");
  EXPECT_EQ(scanner.get_text(), "a\tb");
  EXPECT_EQ(scanner.get_text(), "c");
  LineScanner numbers("12x x -3 99999999999999999999");
  EXPECT_EQ(numbers.get_number(5), 12);
  // "x" is a word without digits, so the result is 0 and not the default 5.
  EXPECT_EQ(numbers.get_number(5), 0);
  EXPECT_EQ(numbers.get_number(5), -3);
  EXPECT_EQ(numbers.get_number(5), INT64_MAX);
  EXPECT_TRUE(LineScanner("").eol());
  LineScanner blanks("   ");
  // eol() skips no blanks itself; this peek moves position_ to the end first.
  EXPECT_EQ(blanks.peek_text(), "");
  EXPECT_TRUE(blanks.eol());
}

}  // namespace line_scanner_test
}  // namespace
}  // namespace engine
