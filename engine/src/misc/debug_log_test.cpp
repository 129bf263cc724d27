/*
 * Runs the debug log on string streams and compares the file it writes with exact text. The
 * fixture supplies three input lines, an output stream and a temporary folder. The cases follow
 * the marker rule through reads, writes, peeks, stops and restarts, then cover the special names
 * and a file that cannot be opened.
 */
#include "misc/debug_log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "temp_folder.hpp"

namespace engine {
namespace {
namespace debug_log_test {

namespace fs = std::filesystem;

class DebugLogTest : public ::testing::Test {
 protected:

  std::string read_line() {
    std::string line;
    std::getline(in, line);
    return line;
  }

  testing::TempFolder folder;
  // Refers into `folder`, which therefore has to be declared first.
  const fs::path& dir = folder.path();
  std::istringstream in{"usi\nisready\nquit\n"};
  std::ostringstream out;
};

TEST_F(DebugLogTest, MarksEachLineWithItsDirection) {
  const fs::path file = dir / "io.txt";
  {
    DebugLog log(in, out);
    log.start(file.string());
    EXPECT_TRUE(log.running());
    EXPECT_EQ(read_line(), "usi");
    // One write with two lines gets two markers, as they follow line ends and not calls.
    out << "id name X\nusiok" << std::endl;
    EXPECT_EQ(read_line(), "isready");
    out << "readyok" << std::endl;
    EXPECT_EQ(folder.read(file.filename()), ">> usi\n<< id name X\n<< usiok\n>> isready\n<< readyok\n");  // flushed by endl
    log.start("");
    EXPECT_FALSE(log.running());
    EXPECT_EQ(read_line(), "quit");  // the streams work on after the log stops, unlogged
    out << "bye" << std::endl;
  }
  EXPECT_EQ(folder.read(file.filename()), ">> usi\n<< id name X\n<< usiok\n>> isready\n<< readyok\n");
  // str() reads the stream's own buffer, which the mirror forwards to: all the output is there,
  // without markers.
  EXPECT_EQ(out.str(), "id name X\nusiok\nreadyok\nbye\n");
}

TEST_F(DebugLogTest, PeekingLogsNothingAndTheEndOfInputIsPassedOn) {
  const fs::path file = dir / "io.txt";
  std::istringstream short_input("ab");
  DebugLog log(short_input, out);
  log.start(file.string());
  // A peek goes to underflow, so 'a' enters the log just once, with the get that follows.
  EXPECT_EQ(short_input.peek(), 'a');
  EXPECT_EQ(short_input.get(), 'a');
  EXPECT_EQ(short_input.get(), 'b');
  EXPECT_EQ(short_input.get(), std::char_traits<char>::eof());
  EXPECT_TRUE(short_input.eof());
  // Flushing the output also flushes the log file, which so far holds only input.
  out << std::flush;
  EXPECT_EQ(folder.read(file.filename()), ">> ab");
}

TEST_F(DebugLogTest, StartingAgainEmptiesTheFile) {
  const fs::path file = dir / "io.txt";
  DebugLog log(in, out);
  log.start(file.string());
  out << "first" << std::endl;
  log.start(file.string());
  out << "second" << std::endl;
  EXPECT_EQ(folder.read(file.filename()), "<< second\n");
}

TEST_F(DebugLogTest, ALineCutByAStopGetsNoMarkerAfterTheRestart) {
  const fs::path first = dir / "first.txt";
  const fs::path second = dir / "second.txt";
  DebugLog log(in, out);
  log.start(first.string());
  // The last character logged, 'f', is remembered across the stop. The second file therefore opens
  // with " line" unmarked, and the marker returns after its line end.
  out << "half";
  log.start("");
  log.start(second.string());
  out << " line" << std::endl << "next" << std::endl;
  EXPECT_EQ(folder.read("first.txt"), "<< half");
  EXPECT_EQ(folder.read("second.txt"), " line\n<< next\n");
}

TEST_F(DebugLogTest, TrueAndFalseInAnyLetterCase) {
  // The names are relative, so the test moves into its folder and must restore this process-wide
  // setting afterwards.
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  {
    DebugLog log(in, out);
    for (const std::string_view on : {"true", "TRUE", "True"}) {
      SCOPED_TRACE(on);
      log.start(on);
      EXPECT_TRUE(log.running());
      out << on << std::endl;
      // Every spelling opens the same file, and only the newest text is in it because each start
      // empties it.
      EXPECT_EQ(folder.read("io_log.txt"), "<< " + std::string(on) + "\n");
      log.start("fAlSe");
      EXPECT_FALSE(log.running());
    }
    log.start("relative.txt");  // relative to the working directory
    out << "x" << std::endl;
    log.start("");
  }
  fs::current_path(previous);
  EXPECT_EQ(folder.read("relative.txt"), "<< x\n");
  // The word was taken as a switch, not as a file name.
  EXPECT_FALSE(fs::exists(dir / "true"));
}

using DebugLogDeathTest = DebugLogTest;

TEST_F(DebugLogDeathTest, AFileThatCannotBeOpenedEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fixed name: the death test runs the test again in a new process, with a new temporary folder.
  const std::string name = "/nonexistent-folder-of-the-debug-log-test/io.txt";
  // Opening fails because an output file stream doesn't create missing folders.
  EXPECT_EXIT(
      {
        DebugLog log(in, out);
        log.start(name);
      },
      ::testing::ExitedWithCode(1), "Unable to open debug log file " + name + "\n");
}

}  // namespace debug_log_test
}  // namespace
}  // namespace engine
