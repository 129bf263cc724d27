// The Markdown pieces of the bug-report dump: the lines of a text and fenced code blocks whose fence
// no content line can close early.
//
//   std::string dump;
//   write_fenced_block(dump, "text", "```\nx");   // "````text\n```\nx\n````\n\n"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavum::app::bug_report {

// The lines of a text, each without its line feed or carriage return and line feed; a final empty
// piece after the last line feed is not a line.
std::vector<std::string_view> split_lines(std::string_view text);

// The fence, the language, a line feed, the content, a line feed unless the content ends with one,
// the fence and a blank line. The fence is three backticks, or one more than the longest run of
// backticks that begins a content line after at most three spaces (where Markdown would read a
// closing fence).
void write_fenced_block(std::string& dump, std::string_view language, std::string_view content);

}  // namespace tavum::app::bug_report
