// Asio's own I/O inside the runtime's tasks: a pipe read is abandoned by a deadline and by an abort,
// as the runtime's waits are.
#include <boost/asio/buffer.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tavum_async/runtime.hpp"
#include "tavum_async/select.hpp"
#include "test_support.hpp"

namespace tavum::async {
namespace {
namespace asio_io_test {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Reads what arrives on `fd` (taken over by the descriptor).
Task<std::string> read_some(int fd) {
  asio::posix::stream_descriptor pipe(co_await asio::this_coro::executor, fd);
  std::array<char, 64> buffer{};
  const std::size_t count = co_await pipe.async_read_some(asio::buffer(buffer), asio::use_awaitable);
  co_return std::string(buffer.data(), count);
}

TEST(AsioIo, APipeReadIsAbandonedAtTheDeadline) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  testing::PipeEnds pipe;
  const int fd = std::exchange(pipe.read_end, -1);
  auto outcome = runtime.block_on(with_deadline(read_some(fd), runtime.clock().after(30ms)));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->has_value());
}

TEST(AsioIo, APipeReadCompletesBeforeTheDeadline) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  testing::PipeEnds pipe;
  ASSERT_EQ(::write(pipe.write_end, "usiok\n", 6), 6);
  const int fd = std::exchange(pipe.read_end, -1);
  auto outcome = runtime.block_on(with_deadline(read_some(fd), runtime.clock().after(1h)));
  ASSERT_TRUE(outcome.has_value() && outcome->has_value());
  EXPECT_EQ(**outcome, "usiok\n");
}

TEST(AsioIo, AbortingATaskAbandonsItsPipeRead) {
  Runtime runtime(RuntimeOptions{.workers = 2});
  testing::PipeEnds pipe;
  auto reader = runtime.spawn(read_some(std::exchange(pipe.read_end, -1)));
  reader.abort();
  auto joined = runtime.block_on(reader.join());
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->error(), JoinError::Cancelled);
}

}  // namespace asio_io_test
}  // namespace
}  // namespace tavum::async
