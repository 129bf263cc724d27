/*
 * Writes a piece in as many calls as it takes and counts it as whole only after its last byte, so
 * that count is where the file is cut when a call fails.
 */
#include "games_file_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::training {

std::expected<void, std::string> GamesFileWriter::append(std::span<const std::byte> bytes) {
  if (failed_) return std::unexpected(std::string("an earlier write failed"));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
      failed_ = true;
      const auto whole = static_cast<off_t>(whole_bytes_);
      // ftruncate leaves the file offset where it was, so lseek has to bring it back to the cut.
      if (ftruncate(fd_, whole) != 0 || lseek(fd_, whole, SEEK_SET) < 0)
        return std::unexpected(why + "; the torn game could not be cut off: " + std::strerror(errno));
      return std::unexpected(why);
    }
    done += static_cast<size_t>(n);
  }
  whole_bytes_ += bytes.size();
  return {};
}

}  // namespace engine::training
