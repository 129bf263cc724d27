/*
 * Splits text into lines without copying and uses that split to size a code fence: the content is
 * scanned once for backtick runs, then written unchanged between two equal fences.
 */
#include "src/app/bug_report/markdown.hpp"

#include <algorithm>

namespace tavum::app::bug_report {
namespace {

// A fourth space stops the count at a space, so the run is 0: three spaces and three backticks
// give 3, four spaces give 0.
std::size_t leading_backticks(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && at < 3 && line[at] == ' ')
    ++at;
  std::size_t run = 0;
  while (at + run < line.size() && line[at + run] == '`')
    ++run;
  return run;
}

}  // namespace

// The views are valid only as long as the text behind them. A carriage return is removed only
// before a line feed, so a final "a\r" keeps it.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

void write_fenced_block(std::string& dump, std::string_view language, std::string_view content) {
  std::size_t longest = 0;
  for (std::string_view line : split_lines(content))
    longest = std::max(longest, leading_backticks(line));
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  dump += fence;
  dump += language;
  dump += '\n';
  dump += content;
  if (content.empty() || content.back() != '\n') dump += '\n';
  dump += fence;
  dump += "\n\n";
}

}  // namespace tavum::app::bug_report
