#include "tavum_updater/program_replacement.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavum::updater {
namespace {

std::string why(std::string_view what, const std::filesystem::path& path) {
  return fmt::format("{} {}: {}", what, path.string(), std::strerror(errno));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failed close is seen; false then.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::expected<void, std::string> replace_program(const std::filesystem::path& program,
                                                 std::span<const std::uint8_t> bytes) {
  struct stat current {};
  if (::stat(program.c_str(), &current) != 0) return std::unexpected(why("cannot read the mode of", program));
  const std::filesystem::path folder = program.parent_path().empty() ? "." : program.parent_path();
  // Appended piece by piece: g++ 12 at -O3 takes "." + name + suffix for an overlapping copy (-Wrestrict).
  std::string name = ".";
  name += program.filename().string();
  name += ".update-XXXXXX";
  std::string pattern = (folder / name).string();
  Descriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
  const std::filesystem::path temporary = pattern;
  if (file.get() < 0) return std::unexpected(why("cannot make a temporary file in", folder));
  auto fail = [&](std::string text) -> std::expected<void, std::string> {
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(text));
  };
  if (!write_all(file.get(), bytes)) return fail(why("cannot write", temporary));
  if (::fsync(file.get()) != 0) return fail(why("cannot flush", temporary));
  // Executable only now that every byte is there, with the program's own permission bits.
  if (::fchmod(file.get(), current.st_mode & 07777) != 0)
    return fail(why("cannot set the mode of", temporary));
  if (!file.close()) return fail(why("cannot close", temporary));
  if (::rename(temporary.c_str(), program.c_str()) != 0)
    return fail(why("cannot rename the new program over", program));
  // The new program is in place; a folder that cannot be flushed only leaves the rename less durable.
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) (void)::fsync(directory.get());
  return {};
}

}  // namespace tavum::updater
