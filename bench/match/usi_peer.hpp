// A USI engine run as a child process for the bench tools: lines written to its standard input, lines
// read from its standard output with a deadline, the process ended (and reaped) when the peer goes.
// It is started as the application starts its engines (tavum_process): in its own folder and process
// group, ended with the tool; what it writes to its standard error is read and dropped.
//
//   auto peer = UsiPeer::start("/usr/games/gpsusi");
//   peer->send("usi");
//   auto line = peer->read_until("usiok", 10s);       // the line, or empty on time-out or end of output
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tavum_process/process.hpp"
#include "tavum_process/unique_fd.hpp"

namespace tavum::bench {

class UsiPeer {
 public:
  static std::expected<UsiPeer, std::string> start(const std::string& program);
  UsiPeer(UsiPeer&& other) noexcept;
  UsiPeer& operator=(UsiPeer&&) = delete;
  UsiPeer(const UsiPeer&) = delete;
  ~UsiPeer();

  // False once the engine no longer reads its input.
  bool send(std::string_view line);
  // The next line of output (without its line end), or none when the time ran out or the output ended.
  std::optional<std::string> read_line(std::chrono::milliseconds time_out);
  // Reads lines until one starts with `prefix` and returns it; none on time-out or end of output. Every
  // line read on the way is handed to `seen` when given.
  template <class Seen>
  std::optional<std::string> read_until(std::string_view prefix, std::chrono::milliseconds time_out, Seen&& seen) {
    const auto end = std::chrono::steady_clock::now() + time_out;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      std::optional<std::string> line = read_line(left);
      if (!line) return std::nullopt;
      seen(*line);
      if (line->starts_with(prefix)) return line;
    }
  }
  std::optional<std::string> read_until(std::string_view prefix, std::chrono::milliseconds time_out) {
    return read_until(prefix, time_out, [](const std::string&) {});
  }
  const std::string& program() const { return program_; }
  pid_t pid() const { return child_ ? child_->pid() : -1; }

 private:
  UsiPeer(std::string program, process::SpawnedProcess spawned);
  std::string program_;
  std::optional<process::ChildProcess> child_;  // none once moved from
  process::UniqueFd in_;
  process::UniqueFd out_;
  std::jthread drain_;  // reads the standard error until the engine closes it
  std::string buffer_;
};

}  // namespace tavum::bench
