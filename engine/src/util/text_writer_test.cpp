/*
 * Checks when bytes reach the file as well as what they are. The fixture gives each test its own
 * folder, and the tests read the file back while the writer is still open, which separates written
 * blocks from text still held in the writer's buffer. Closing or destroying the writer then brings
 * out the rest.
 */
#include "util/text_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.hpp"

namespace engine {
namespace {
namespace text_writer_test {

class TextWriterTest : public ::testing::Test {
 protected:
  std::string path() const { return folder_.file("out.txt"); }
  // Reading during a write shows exact block sizes only because the writer's open turns off the C
  // stream's own buffering.
  std::string contents() const { return folder_.read("out.txt"); }

  testing::TempFolder folder_;
};

TEST_F(TextWriterTest, LinesEndWithCrLfAndReachTheFileInWholeBlocks) {
  TextWriter writer;
  ASSERT_EQ(writer.open(path()), ResultCode::Success);
  EXPECT_EQ(writer.write("abc"), ResultCode::Success);
  EXPECT_EQ(writer.write(""), ResultCode::Success);
  // Nothing reaches the file before a block is full.
  EXPECT_EQ(contents(), "");
  writer.close();
  EXPECT_EQ(contents(), "abc\r\n\r\n");
}

TEST_F(TextWriterTest, A4094ByteLineFillsOneBlockExactly) {
  TextWriter writer;
  ASSERT_EQ(writer.open(path()), ResultCode::Success);
  // 4094 bytes of text plus 2 for CR LF make 4096, the smallest total that triggers a block write.
  const std::string text(4094, 'q');
  EXPECT_EQ(writer.write(text), ResultCode::Success);
  // Text and CR LF fill the buffer, which is written out at once as one 4,096-byte block.
  EXPECT_EQ(contents(), text + "\r\n");
  EXPECT_EQ(writer.write("x"), ResultCode::Success);
  // The 3 bytes of "x" and its line end wait in the buffer.
  EXPECT_EQ(contents().size(), 4096u);
  writer.close();
  EXPECT_EQ(contents(), text + "\r\nx\r\n");
}

TEST_F(TextWriterTest, LongTextsGoOutInBlocks) {
  TextWriter writer;
  ASSERT_EQ(writer.open(path()), ResultCode::Success);
  const std::string text(10000, 'w');
  EXPECT_EQ(writer.write(text), ResultCode::Success);
  // Of 10002 bytes, two blocks make 8192; the other 1810 stay buffered until close.
  EXPECT_EQ(contents().size(), 8192u);
  writer.close();
  EXPECT_EQ(contents(), text + "\r\n");
  // Closing twice, and writing without a file, are harmless.
  writer.close();
  EXPECT_EQ(writer.write("late"), ResultCode::FileWriteError);
}

TEST_F(TextWriterTest, OpenEmptiesTheFileAndTheDestructorWritesOut) {
  {
    TextWriter writer;
    ASSERT_EQ(writer.open(path()), ResultCode::Success);
    writer.write("first");
  }
  EXPECT_EQ(contents(), "first\r\n");
  {
    TextWriter writer;
    ASSERT_EQ(writer.open(path()), ResultCode::Success);
    writer.write("second");
  }
  EXPECT_EQ(contents(), "second\r\n");
  TextWriter writer;
  // Opening creates the file but not its folder.
  EXPECT_EQ(writer.open(folder_.file("missing/out.txt")), ResultCode::FileOpenError);
}

}  // namespace text_writer_test
}  // namespace
}  // namespace engine
