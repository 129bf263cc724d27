// Asio's own I/O inside the runtime's tasks: a pipe read is abandoned by a deadline and by an abort,
// as the runtime's waits are.
#include <boost/asio/buffer.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>

#include "tavum_async/runtime.hpp"
#include "tavum_async/select.hpp"

namespace tavum::async {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read_end = ends[0];
      write_end = ends[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
};

// Reads what arrives on `fd` (taken over by the descriptor).
Task<std::string> read_some(int fd) {
  asio::posix::stream_descriptor pipe(co_await asio::this_coro::executor, fd);
  std::array<char, 64> buffer{};
  const std::size_t count = co_await pipe.async_read_some(asio::buffer(buffer), asio::use_awaitable);
  co_return std::string(buffer.data(), count);
}

TEST(AsioIo, APipeReadIsAbandonedAtTheDeadline) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  Pipe pipe;
  const int fd = std::exchange(pipe.read_end, -1);
  auto outcome = runtime.block_on(with_deadline(read_some(fd), runtime.clock().after(30ms)));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->has_value());
}

TEST(AsioIo, APipeReadCompletesBeforeTheDeadline) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  Pipe pipe;
  ASSERT_EQ(::write(pipe.write_end, "usiok\n", 6), 6);
  const int fd = std::exchange(pipe.read_end, -1);
  auto outcome = runtime.block_on(with_deadline(read_some(fd), runtime.clock().after(1h)));
  ASSERT_TRUE(outcome.has_value() && outcome->has_value());
  EXPECT_EQ(**outcome, "usiok\n");
}

TEST(AsioIo, AbortingATaskAbandonsItsPipeRead) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  Pipe pipe;
  auto reader = runtime.spawn(read_some(std::exchange(pipe.read_end, -1)));
  reader.abort();
  auto joined = runtime.block_on(reader.join());
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->error(), JoinError::Cancelled);
}

}  // namespace
}  // namespace tavum::async
