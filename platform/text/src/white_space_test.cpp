#include "tavum_text/white_space.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavum::text {
namespace {
namespace white_space_test {

TEST(WhiteSpaceTest, EveryWhiteSpaceCharacterSeparatesWords) {
  // Each of the 25 White_Space characters, as UTF-8.
  const std::vector<std::string_view> separators = {
      "\t",           "\n",           "\v",           "\f",           "\r",           " ",
      "\u0085",       "\u00A0",       "\u1680",       "\u2000",       "\u2001",       "\u2002",
      "\u2003",       "\u2004",       "\u2005",       "\u2006",       "\u2007",       "\u2008",
      "\u2009",       "\u200A",       "\u2028",       "\u2029",       "\u202F",       "\u205F",
      "\u3000"};
  for (std::string_view separator : separators) {
    const std::string line = std::string("a") + std::string(separator) + "b";
    EXPECT_EQ(split_words(line), (std::vector<std::string_view>{"a", "b"})) << line;
  }
}

TEST(WhiteSpaceTest, NeighboursOfWhiteSpaceAreWordCharacters) {
  // Zero-width space, word joiner, byte-order mark, U+200B and U+180E (no longer White_Space),
  // a NUL and a lone lead byte stay inside their word.
  const std::vector<std::string_view> insides = {"\u200B", "\u2060", "\uFEFF", "\u180E", std::string_view("\0", 1), "\xE3",
                                   "\xC2", "\xE2\x80"};
  for (std::string_view inside : insides) {
    const std::string line = std::string("a") + std::string(inside) + "b";
    EXPECT_EQ(split_words(line).size(), 1u) << line;
  }
}

TEST(WhiteSpaceTest, SplitsAndTrims) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> words;
    std::string_view trimmed;
    std::string_view trimmed_start;
    std::string_view trimmed_end;
  };
  const Case cases[] = {
      {"", {}, "", "", ""},
      {" \t\u3000 ", {}, "", "", ""},
      {"usiok", {"usiok"}, "usiok", "usiok", "usiok"},
      {"  id  name\u3000将棋\u00A0エンジン \r", {"id", "name", "将棋", "エンジン"}, "id  name\u3000将棋\u00A0エンジン",
       "id  name\u3000将棋\u00A0エンジン \r", "  id  name\u3000将棋\u00A0エンジン"},
      {"\u3000\u3000▲７六歩\u3000", {"▲７六歩"}, "▲７六歩", "▲７六歩\u3000", "\u3000\u3000▲７六歩"},
      // Invalid UTF-8 is cut only at real white space; a lone lead byte before a blank stays.
      {"\xFF\xFE x\x80", {"\xFF\xFE", "x\x80"}, "\xFF\xFE x\x80", "\xFF\xFE x\x80", "\xFF\xFE x\x80"},
      {" \xE3 ", {"\xE3"}, "\xE3", "\xE3 ", " \xE3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_words(c.text), c.words) << c.text;
    EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
    EXPECT_EQ(trim_white_space_start(c.text), c.trimmed_start) << c.text;
    EXPECT_EQ(trim_white_space_end(c.text), c.trimmed_end) << c.text;
  }
}

}  // namespace white_space_test
}  // namespace
}  // namespace tavum::text
