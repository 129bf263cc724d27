#include "util/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "temp_folder.hpp"
#include "util/keep_alive.hpp"

namespace engine {
namespace {
namespace process_test {

class FatalExit : public ::testing::Test {
 protected:
  // The child is forked from this test, so it writes to the files of this fixture.
  FatalExit() { GTEST_FLAG_SET(death_test_style, "fast"); }

  std::string file(const char* name) const { return folder_.file(name); }
  std::string contents(const char* name) const { return folder_.read(name); }

  testing::TempFolder folder_;
};

// In the child: standard output goes to `path`, and a handler that exit() would run changes the exit code
// to 3, so the code tells whether the static destructors and handlers ran.
void prepare_child(const std::string& stdout_path) {
  const int fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 1);
  close(fd);
  std::atexit([] { std::_Exit(3); });
}

TEST_F(FatalExit, FromAnotherThreadFlushesAndSkipsTheExitHandlers) {
  const std::string out = file("out.txt"), log = file("log.txt");
  EXPECT_EXIT(
      {
        prepare_child(out);
        std::FILE* c_stream = std::fopen(log.c_str(), "w");
        std::fputs("buffered line", c_stream);
        std::cout << "partial output";
        std::thread([] { exit_now(1); }).join();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(contents("out.txt"), "partial output");
  EXPECT_EQ(contents("log.txt"), "buffered line");
}

// The main thread ends through exit(), which runs the exit handlers (and the static destructors that
// close the debug log): the test's handler turns the code into 3.
TEST_F(FatalExit, OnTheMainThreadEndsThroughExit) {
  EXPECT_EXIT(
      {
        prepare_child(file("out.txt"));
        exit_now(1);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(KeepAliveThread, StopsWhenAFatalPathAsks) {
  {
    const KeepAliveThread keep_alive;
    EXPECT_TRUE(KeepAliveThread::running());
    prepare_fatal_exit();
    EXPECT_FALSE(KeepAliveThread::running());
  }  // the owner's scope end after the fatal path's stop joins nothing twice
  EXPECT_FALSE(KeepAliveThread::running());
  {
    const KeepAliveThread again;
    EXPECT_TRUE(KeepAliveThread::running());
  }
  EXPECT_FALSE(KeepAliveThread::running());
}

}  // namespace process_test
}  // namespace
}  // namespace engine
