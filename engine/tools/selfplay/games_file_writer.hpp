// Appends whole games to a file of game records (game_record.hpp) through a file descriptor. A write
// that fails part-way (a full disk, a file-size limit) would leave a torn game with every later game
// written after it, and no reader gets past a torn game: instead the file is cut back to its last
// whole game and nothing more is written, so a run started again goes on from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace engine::training {

class GamesFileWriter {
 public:
  // `fd` is open for writing and placed at `whole_bytes`, the end of the file's last whole game.
  GamesFileWriter(int fd, uint64_t whole_bytes) : fd_(fd), whole_bytes_(whole_bytes) {}

  // Writes all of `bytes` (the header or one game), or none: on a failure the file ends at the last
  // whole game again, and every later call is refused.
  std::expected<void, std::string> append(std::span<const std::byte> bytes);

  uint64_t whole_bytes() const { return whole_bytes_; }
  bool failed() const { return failed_; }

 private:
  int fd_;
  uint64_t whole_bytes_;
  bool failed_ = false;
};

}  // namespace engine::training
