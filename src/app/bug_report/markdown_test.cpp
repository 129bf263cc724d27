// Fenced blocks: the fence outgrows every backtick run that could close it, and the block's layout.
#include "src/app/bug_report/markdown.hpp"

#include <gtest/gtest.h>

namespace tavum::app::bug_report {
namespace {
namespace markdown_test {

TEST(WriteFencedBlock, TheFenceIsLongerThanAnyRunThatCouldCloseIt) {
  struct Row {
    std::string content;
    std::string block;
  };
  const std::vector<Row> rows = {
      {"", "```text\n\n```\n\n"},
      {"a", "```text\na\n```\n\n"},
      {"a\n", "```text\na\n```\n\n"},
      {"``x\n`y", "```text\n``x\n`y\n```\n\n"},
      {"x\n`````\ny", "``````text\nx\n`````\ny\n``````\n\n"},
      // Up to three spaces before a fence still close a block in Markdown; four make code.
      {"   ```", "````text\n   ```\n````\n\n"},
      {"    ````", "```text\n    ````\n```\n\n"},
      // A run inside a line closes nothing.
      {"a ```` b", "```text\na ```` b\n```\n\n"},
      {"x\r\n```\r\n", "````text\nx\r\n```\r\n````\n\n"},
  };
  for (const Row& row : rows) {
    std::string dump = "# ";
    write_fenced_block(dump, "text", row.content);
    EXPECT_EQ(dump, "# " + row.block) << row.content;
  }
}

TEST(SplitLines, DropsLineEndsAndTheEmptyPieceAfterTheLast) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines(""), Lines{});
  EXPECT_EQ(split_lines("a"), Lines{"a"});
  EXPECT_EQ(split_lines("a\n"), Lines{"a"});
  EXPECT_EQ(split_lines("a\r\nb\n\nc"), (Lines{"a", "b", "", "c"}));
  EXPECT_EQ(split_lines("\n"), Lines{""});
  EXPECT_EQ(split_lines("a\r"), Lines{"a\r"});
}

}  // namespace markdown_test
}  // namespace
}  // namespace tavum::app::bug_report
