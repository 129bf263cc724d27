/*
 * Pins the exact text of rendered errors: line numbers, trimmed lines, caret positions, empty
 * input and offsets beyond the text.
 */
#include "kif/grammar_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kifu_convert::kif {
namespace {
namespace grammar_error_test {

TEST(GrammarError, NonEmptyInputShowsLineAndCaret) {
  std::string_view input = "先手：A\n1 ７六歩  \r\nxyz";
  std::vector<ErrorEntry> entries{
      {13, RuleKind::Literal}, {11, RuleKind::Alternatives}, {0, RuleKind::LineEnd}};
  EXPECT_EQ(render_grammar_error(input, entries),
            "0: at line 2, in literal:\n1 ７六歩\n  ^\n\n"
            "1: at line 2, in alternatives:\n1 ７六歩\n^\n\n"
            "2: at line 1, in line end:\n先手：A\n^\n\n");
}

TEST(GrammarError, EmptyInput) {
  std::vector<ErrorEntry> entries{{0, RuleKind::EndOfText}, {0, RuleKind::OneOrMore}};
  EXPECT_EQ(render_grammar_error("", entries),
            "0: in end of text, got empty input\n\n1: in one or more, got empty input\n\n");
}

TEST(GrammarError, OffsetsAtAndPastTheEnd) {
  std::vector<ErrorEntry> entries{{3, RuleKind::Digits}, {99, RuleKind::Digits}};
  EXPECT_EQ(render_grammar_error("ab\n", entries),
            "0: at line 2, in digits:\n\n^\n\n1: at line 2, in digits:\n\n^\n\n");
}

TEST(GrammarError, VeryWideColumnsStillRender) {
  std::string input(70000, 'a');
  // 69999 spaces would exceed the padding limit, so the 1-based column is written instead.
  std::vector<ErrorEntry> entries{{69999, RuleKind::CharacterSet}};
  std::string text = render_grammar_error(input, entries);
  EXPECT_TRUE(text.starts_with("0: at line 1, in character set:\n"));
  EXPECT_TRUE(text.ends_with("\n^ (column 70000)\n\n"));
}

}  // namespace grammar_error_test
}  // namespace
}  // namespace kifu_convert::kif
