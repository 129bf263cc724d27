#include "usi_peer.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace tavum::bench {

std::expected<UsiPeer, std::string> UsiPeer::start(const std::string& given) {
  // The child runs in the program's folder, so a relative name must not depend on ours.
  std::error_code error;
  const std::string program = given.find('/') == std::string::npos
                                  ? given
                                  : std::filesystem::absolute(given, error).string();
  // Engines look for their data beside the program.
  auto spawned = process::spawn(program, std::filesystem::path(program).parent_path());
  if (!spawned) {
    return std::unexpected(std::string(spawned.error().step) + ": " + std::strerror(spawned.error().error_number));
  }
  return UsiPeer(program, std::move(*spawned));
}

UsiPeer::UsiPeer(std::string program, process::SpawnedProcess spawned)
    : program_(std::move(program)),
      child_(std::move(spawned.child)),
      in_(std::move(spawned.stdin_pipe)),
      out_(std::move(spawned.stdout_pipe)),
      // The engines' diagnostics would drown the tools' own lines; read, so the engine never blocks on them.
      drain_([error = std::move(spawned.stderr_pipe)] {
        std::array<char, 4096> chunk{};
        for (;;) {
          const ssize_t n = read(error.get(), chunk.data(), chunk.size());
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return;
        }
      }) {}

UsiPeer::UsiPeer(UsiPeer&& other) noexcept
    : program_(std::move(other.program_)),
      child_(std::exchange(other.child_, std::nullopt)),
      in_(std::move(other.in_)),
      out_(std::move(other.out_)),
      drain_(std::move(other.drain_)),
      buffer_(std::move(other.buffer_)) {}

UsiPeer::~UsiPeer() {
  if (!child_) return;
  send("quit");
  in_.reset();
  // A polite engine ends on "quit" or at the end of its input; give it a second, then end it.
  pollfd ended{child_->pidfd(), POLLIN, 0};
  while (poll(&ended, 1, 1000) < 0 && errno == EINTR) {
  }
  if (!child_->try_wait()) child_->kill();
  child_->wait();
}

bool UsiPeer::send(std::string_view line) {
  std::string text(line);
  text += '\n';
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(in_.get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> UsiPeer::read_line(std::chrono::milliseconds time_out) {
  const auto end = std::chrono::steady_clock::now() + time_out;
  for (;;) {
    if (const size_t eol = buffer_.find('\n'); eol != std::string::npos) {
      std::string line = buffer_.substr(0, eol);
      buffer_.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{out_.get(), POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t n = read(out_.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace tavum::bench
