#include "tavum_async/pipe.hpp"

#include <unistd.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace tavum::async {

namespace asio = boost::asio;

namespace {

// Errors of the flow come back as values.
constexpr auto kAwaitTuple = asio::as_tuple(asio::use_awaitable);

}  // namespace

struct Pipe::Descriptor {
  Descriptor(const asio::any_io_executor& executor, int fd) : stream(executor, fd) {}
  asio::posix::stream_descriptor stream;
};

Pipe::Pipe(std::unique_ptr<Descriptor> descriptor) : descriptor_(std::move(descriptor)) {}
Pipe::Pipe(Pipe&& other) noexcept = default;
Pipe& Pipe::operator=(Pipe&& other) noexcept = default;
Pipe::~Pipe() = default;

Task<Pipe> Pipe::open(int fd) {
  // The executor is fetched on a statement of its own: g++ 12 mishandles temporaries that live
  // across a co_await inside one expression.
  const asio::any_io_executor executor = co_await asio::this_coro::executor;
  co_return Pipe(std::make_unique<Descriptor>(executor, fd));
}

Task<std::expected<std::size_t, PipeReadError>> Pipe::read_some(std::span<char> buffer) {
  auto [error, got] = co_await descriptor_->stream.async_read_some(asio::buffer(buffer.data(), buffer.size()), kAwaitTuple);
  if (!error) co_return got;
  if (error == asio::error::operation_aborted) co_return std::unexpected(PipeReadError{PipeReadError::Kind::Abandoned, {}});
  if (error == asio::error::eof) co_return std::unexpected(PipeReadError{PipeReadError::Kind::EndOfFile, {}});
  co_return std::unexpected(PipeReadError{PipeReadError::Kind::Failed, error.message()});
}

Task<bool> Pipe::write_all(std::string_view bytes) {
  auto [error, written] = co_await asio::async_write(descriptor_->stream, asio::buffer(bytes.data(), bytes.size()), kAwaitTuple);
  co_return !error && written == bytes.size();
}

Task<void> wait_readable(int fd) {
  // A copy of its own: the descriptor object closes what it holds.
  asio::posix::stream_descriptor descriptor(co_await asio::this_coro::executor, ::dup(fd));
  co_await descriptor.async_wait(asio::posix::descriptor_base::wait_read, asio::use_awaitable);
}

}  // namespace tavum::async
