/*
 * Runs pipe reads, writes and readability waits on real system pipes, under a runtime with two
 * workers. The helper coroutines open a Pipe on one end, while the test thread keeps the other and
 * uses plain system calls on it. An end handed to a Pipe is replaced by -1 in PipeEnds, because
 * the Pipe closes the descriptor it holds.
 */
#include "tavum_async/pipe.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <utility>

#include "tavum_async/runtime.hpp"
#include "tavum_async/select.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace pipe_test {

using namespace std::chrono_literals;

using testing::PipeEnds;

// What one read gives: the bytes, or the kind of its end.
Task<std::string> read_once(int fd) {
  Pipe pipe = co_await Pipe::open(fd);
  std::array<char, 64> buffer{};
  auto got = co_await pipe.read_some(buffer);
  if (!got) {
    switch (got.error().kind) {
      case PipeReadError::Kind::EndOfFile: co_return "end of file";
      case PipeReadError::Kind::Abandoned: co_return "abandoned";
      case PipeReadError::Kind::Failed: co_return "failed: " + got.error().reason;
    }
  }
  co_return std::string(buffer.data(), *got);
}

// A read gives what has arrived, and the end of the file once the writer has gone.
TEST(Pipe, AReadGivesWhatHasArrivedOrTheEnd) {
  const struct {
    const char* written;
    bool writer_gone;
    const char* read;
  } cases[] = {
      {"usiok\n", false, "usiok\n"},
      {"", true, "end of file"},
      {"readyok\n", true, "readyok\n"},
  };
  for (const auto& c : cases) {
    Runtime runtime(RuntimeOptions{.workers = 2});
    PipeEnds ends;
    const auto length = static_cast<ssize_t>(std::string_view(c.written).size());
    ASSERT_EQ(::write(ends.write_end, c.written, static_cast<std::size_t>(length)), length);
    // In the third case both the bytes and the end are pending: one read gives the bytes alone.
    if (c.writer_gone) ::close(std::exchange(ends.write_end, -1));
    // The hour only bounds a hang; the data or the end is already there.
    auto outcome = runtime.block_on(read_once(std::exchange(ends.read_end, -1)), runtime.clock().after(1h));
    ASSERT_TRUE(outcome.has_value()) << c.read;
    EXPECT_EQ(*outcome, c.read);
  }
}

TEST(Pipe, AReadIsAbandonedAtTheDeadline) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  PipeEnds ends;
  auto outcome = runtime.block_on(with_deadline(read_once(std::exchange(ends.read_end, -1)), runtime.clock().after(30ms)));
  ASSERT_TRUE(outcome.has_value());
  // The read ends as a value, so the work counts as done.
  ASSERT_TRUE(outcome->has_value());
  // The outer layer is block_on's result, the next one the deadline's, and the text is what
  // read_once returned.
  EXPECT_EQ(**outcome, "abandoned");
}

TEST(Pipe, AbortingATaskAbandonsItsRead) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  PipeEnds ends;
  auto reader = runtime.spawn(read_once(std::exchange(ends.read_end, -1)));
  reader.abort();
  auto joined = runtime.block_on(reader.join());
  ASSERT_TRUE(joined.has_value());
  // The abort may arrive before the task has begun or during its read, so either ending is
  // allowed.
  if (joined->has_value()) {
    EXPECT_EQ(**joined, "abandoned");
  } else {
    EXPECT_EQ(joined->error(), JoinError::Cancelled);
  }
}

Task<bool> write_once(int fd, std::string text) {
  Pipe pipe = co_await Pipe::open(fd);
  co_return co_await pipe.write_all(text);
}

TEST(Pipe, AWriteSendsEveryByte) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  PipeEnds ends;
  // More than one write of the system takes when the reader keeps up.
  const std::string text(200'000, 'x');
  // The writer needs a task of its own: 200,000 bytes exceed the 65,536 that a Linux pipe holds by
  // default, so the write can only finish while this thread reads.
  auto writer = runtime.spawn(write_once(std::exchange(ends.write_end, -1), text));
  std::string read;
  std::array<char, 65536> buffer{};
  while (read.size() < text.size()) {
    const ssize_t got = ::read(ends.read_end, buffer.data(), buffer.size());
    // A read of 0 means the write end closed too early; stopping here keeps the loop from running
    // forever.
    ASSERT_GT(got, 0);
    read.append(buffer.data(), static_cast<std::size_t>(got));
  }
  auto sent = runtime.block_on(writer.join());
  ASSERT_TRUE(sent.has_value() && sent->has_value());
  EXPECT_TRUE(**sent);
  EXPECT_EQ(read, text);
}

TEST(Pipe, AWriteAfterTheReaderHasGoneFails) {
  // As the process layer does from its first child on: a write to a closed pipe fails with EPIPE.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  Runtime runtime(RuntimeOptions{.workers = 2});
  PipeEnds ends;
  ::close(std::exchange(ends.read_end, -1));
  auto sent = runtime.block_on(write_once(std::exchange(ends.write_end, -1), "quit\n"), runtime.clock().after(1h));
  // Signal handling belongs to the whole process, so it is restored before an assertion can leave
  // the test.
  std::signal(SIGPIPE, previous);
  ASSERT_TRUE(sent.has_value());
  EXPECT_FALSE(*sent);
}

TEST(Pipe, WaitingForReadabilityLeavesTheDescriptorOpen) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  PipeEnds ends;
  ASSERT_EQ(::write(ends.write_end, "x", 1), 1);
  auto waited = runtime.block_on(wait_readable(ends.read_end), runtime.clock().after(1h));
  EXPECT_TRUE(waited.has_value());
  // F_GETFD gives -1 on a closed descriptor; wait_readable closes only its duplicate.
  EXPECT_NE(::fcntl(ends.read_end, F_GETFD), -1);
  PipeEnds empty;
  // Nothing is written to this pipe. Unlike read_some, wait_readable throws when cancelled, so the
  // inner result has no value here.
  auto bounded = runtime.block_on(with_deadline(wait_readable(empty.read_end), runtime.clock().after(30ms)));
  ASSERT_TRUE(bounded.has_value());
  EXPECT_FALSE(bounded->has_value());
}

}  // namespace pipe_test
}  // namespace
}  // namespace tavum::async
