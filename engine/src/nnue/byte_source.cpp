#include "nnue/byte_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {
// The most one system call is asked for: large requests are split like this on every system.
constexpr size_t MAX_READ_CHUNK = size_t{1} << 30;
}  // namespace

bool MemoryByteSource::read(void* destination, size_t n) {
  std::memcpy(destination, bytes_.data() + position_, n);
  position_ += n;
  return true;
}

std::optional<FileByteSource> FileByteSource::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return std::nullopt;
  }
  return FileByteSource(fd, static_cast<uint64_t>(st.st_size));
}

FileByteSource::FileByteSource(FileByteSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      position_(other.position_),
      failed_(other.failed_) {}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileByteSource::read(void* destination, size_t n) {
  if (failed_) return false;
  auto* out = static_cast<unsigned char*>(destination);
  while (n > 0) {
    const size_t ask = n < MAX_READ_CHUNK ? n : MAX_READ_CHUNK;
    const ssize_t got = pread(fd_, out, ask, static_cast<off_t>(position_));
    if (got < 0 && errno == EINTR) continue;
    // A file that shrank while it was read delivers 0 bytes before the end: it was not read whole.
    if (got <= 0) {
      failed_ = true;
      return false;
    }
    out += got;
    n -= static_cast<size_t>(got);
    position_ += static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace engine
