#include "util/text_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace engine {
namespace {
namespace text_reader_test {

// A file of the given bytes in a fresh temporary folder; absolute, so the program folder plays no part.
class TextFile {
 public:
  explicit TextFile(std::string_view bytes) { folder_.write("file.txt", bytes); }
  std::string path() const { return folder_.file("file.txt"); }

 private:
  testing::TempFolder folder_;
};

std::vector<std::string> lines_of(std::string_view bytes, bool skip_empty = false, bool trim = false) {
  const TextFile file(bytes);
  TextReader reader;
  reader.set_skip_empty_lines(skip_empty);
  reader.set_trim_trailing_blanks(trim);
  EXPECT_EQ(reader.open(file.path()), ResultCode::Success);
  std::vector<std::string> lines;
  std::string line;
  while (reader.read_line(line) == ResultCode::Success)
    lines.push_back(line);
  // Once at the end, always at the end, and the caller's string is left alone.
  line = "untouched";
  EXPECT_EQ(reader.read_line(line), ResultCode::EndOfFile);
  EXPECT_EQ(line, "untouched");
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReader, LineEnds) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"", {}},
      {"\n", {""}},
      {std::string("a\0b", 3), {std::string("a\0b", 3)}},
      // The byte-order mark is dropped from the first line only.
      {"\xEF\xBB\xBF" "abc\n\xEF\xBB\xBF" "def", {"abc", "\xEF\xBB\xBF" "def"}},
      {"\xEF\xBB\xBF", {""}},
      {"\xEF\xBB", {"\xEF\xBB"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines_of(c.bytes), c.lines) << '"' << c.bytes << '"';
}

TEST(TextReader, SkippingEmptyLines) {
  EXPECT_EQ(lines_of("a\n\nb", true), (Lines{"a", "b"}));
  EXPECT_EQ(lines_of("\xEF\xBB\xBF\nx", true), (Lines{"x"}));
  EXPECT_EQ(lines_of("\r\n\r\n", true), Lines{});
}

TEST(TextReader, TrimmingTrailingBlanks) {
  // Only trailing blanks and tabs go; leading ones and other white space stay.
  EXPECT_EQ(lines_of(" a \t\n\tb\v \r\n", false, true), (Lines{" a", "\tb\v"}));
  // A line of blanks becomes empty, and is then skipped like any empty line.
  EXPECT_EQ(lines_of("a\n  \t\nb", false, true), (Lines{"a", "", "b"}));
  EXPECT_EQ(lines_of("a\n  \t\nb", true, true), (Lines{"a", "b"}));
  EXPECT_EQ(lines_of("\xEF\xBB\xBF \nx", true, true), (Lines{"x"}));
}

TEST(TextReader, CrLfSplitBetweenBlocks) {
  // The CR is the last byte of the first 1 MiB block, the LF the first of the next: one line end.
  std::string bytes(1 << 20, 'x');
  bytes.back() = '\r';
  bytes += "\nnext";
  const Lines lines = lines_of(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string((1 << 20) - 1, 'x'));
  EXPECT_EQ(lines[1], "next");
}

TEST(TextReader, LongLineAndReopen) {
  const std::string long_line(3 << 20, 'y');
  EXPECT_EQ(lines_of(long_line + "\nz"), (Lines{long_line, "z"}));

  const TextFile first("one\ntwo\n");
  const TextFile second("\xEF\xBB\xBF" "three");
  TextReader reader;
  std::string line;
  ASSERT_EQ(reader.open(first.path()), ResultCode::Success);
  EXPECT_EQ(reader.read_line(line), ResultCode::Success);
  // Opening again starts afresh: a new first line, whose mark is dropped.
  ASSERT_EQ(reader.open(second.path()), ResultCode::Success);
  EXPECT_EQ(reader.read_line(line), ResultCode::Success);
  EXPECT_EQ(line, "three");
  EXPECT_EQ(reader.read_line(line), ResultCode::EndOfFile);
}

TEST(TextReader, MissingFiles) {
  TextReader reader;
  EXPECT_EQ(reader.open("/nonexistent/folder/file.txt"), ResultCode::FileOpenError);
  std::vector<std::string> lines{"kept"};
  EXPECT_EQ(read_all_lines("/nonexistent/folder/file.txt", lines), ResultCode::FileOpenError);
  EXPECT_EQ(lines, Lines{"kept"});

  const TextFile file("a\n\nb\n");
  EXPECT_EQ(read_all_lines(file.path(), lines), ResultCode::Success);
  EXPECT_EQ(lines, (Lines{"kept", "a", "b"}));
}

}  // namespace text_reader_test
}  // namespace
}  // namespace engine
