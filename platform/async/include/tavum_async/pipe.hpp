// Pipes in the runtime's tasks: one end of a pipe read or written with waits that, like the
// runtime's own, are abandoned when the task is aborted or its deadline passes; and a wait for any
// descriptor to become readable (a pidfd: until its process has ended).
//
//   auto output = co_await tavum::async::Pipe::open(stdout_fd);   // the pipe owns the descriptor now
//   std::array<char, 8192> buffer;
//   auto got = co_await output.read_some(buffer);                // bytes, or how the stream ended
//   auto input = co_await tavum::async::Pipe::open(stdin_fd);
//   bool sent = co_await input.write_all("usi\n");
//   co_await tavum::async::wait_readable(pidfd);                 // the descriptor stays the caller's
//
// A pipe is opened in the task that uses it: it waits on that task's strand. Asio stays inside the
// runtime's sources.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tavum_async/task.hpp"

namespace tavum::async {

struct PipeReadError {
  enum class Kind {
    EndOfFile,  // the writing end is closed and everything written has been read
    Abandoned,  // the task was aborted or the pipe closed while the read waited
    Failed,     // the system refused the read; `reason` says why
  };
  Kind kind = Kind::EndOfFile;
  std::string reason;
};

class Pipe {
 public:
  // Takes over `fd`, which is then closed with the pipe, once it has returned: when the task is
  // aborted before, `fd` is still the caller's to close.
  static Task<Pipe> open(int fd);
  Pipe(Pipe&& other) noexcept;
  Pipe& operator=(Pipe&& other) noexcept;
  ~Pipe();

  // Waits until bytes arrive and puts them at the start of `buffer`; yields how many (at least one).
  Task<std::expected<std::size_t, PipeReadError>> read_some(std::span<char> buffer);
  // Writes all of `bytes` (which must stay alive until the write is done); false when the pipe
  // refused them, as it does once its reader has gone.
  Task<bool> write_all(std::string_view bytes);

 private:
  struct Descriptor;
  explicit Pipe(std::unique_ptr<Descriptor> descriptor);
  std::unique_ptr<Descriptor> descriptor_;
};

// Waits until `fd` is readable; a copy of it is waited on, so `fd` stays the caller's.
Task<void> wait_readable(int fd);

}  // namespace tavum::async
