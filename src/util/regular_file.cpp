#include "src/util/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace tavum::util {
namespace {

std::unexpected<RegularFileFailure> system_failure(int error_number) {
  return std::unexpected(RegularFileFailure{RegularFileFailure::Kind::System,
                                            std::error_code(error_number, std::generic_category()), 0});
}

// The refusal for what `status` describes, none for a regular file within the bound.
std::optional<RegularFileFailure> refusal_of(const struct stat& status, std::uint64_t max_bytes) {
  if (S_ISDIR(status.st_mode)) {
    return RegularFileFailure{RegularFileFailure::Kind::Folder, std::make_error_code(std::errc::is_a_directory), 0};
  }
  if (!S_ISREG(status.st_mode)) return RegularFileFailure{RegularFileFailure::Kind::NotRegular, {}, 0};
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > max_bytes) return RegularFileFailure{RegularFileFailure::Kind::TooLarge, {}, size};
  return std::nullopt;
}

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::expected<std::string, RegularFileFailure> read_regular_file(const std::filesystem::path& path,
                                                                 std::uint64_t max_bytes) {
  // Looked at before opening: opening a device may already do something (a tape rewinds).
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return system_failure(errno);
  if (auto refused = refusal_of(status, max_bytes)) return std::unexpected(*refused);
  // Without waiting: the path may have become a FIFO since, whose open would wait for a writer.
  int opened = -1;
  do {
    opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return system_failure(errno);
  OpenFile file(opened);
  if (::fstat(file.get(), &status) != 0) return system_failure(errno);
  if (auto refused = refusal_of(status, max_bytes)) return std::unexpected(*refused);

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_failure(errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // A file that another program keeps writing is not read without end.
    if (bytes.size() > max_bytes) {
      return std::unexpected(RegularFileFailure{RegularFileFailure::Kind::TooLarge, {}, bytes.size()});
    }
  }
  return bytes;
}

}  // namespace tavum::util
