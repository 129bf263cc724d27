/*
 * Keeps a log file on disk together with the byte count that decides when it is turned over.
 * Opening makes the folder, then the file, and starts the count from what the file already holds.
 * An append checks the count first, turns the file over when it is past the limit, then writes and
 * adds to it. The state has no lock of its own, so threads that share a log must take turns.
 */
#include "log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace tavum::log {
namespace {

namespace fs = std::filesystem;

std::string reason_of(int error_number) { return std::error_code(error_number, std::system_category()).message(); }

std::expected<std::FILE*, std::string> open_private(const fs::path& path, int extra_flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | extra_flags, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(fmt::format("cannot open {}: {}", path.string(), reason_of(errno)));
  struct stat status {};
  // The mode passed to open counts only for a file it creates, so an older file of this user with
  // mode 0644, say, is narrowed here.
  if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 0077) != 0) {
    ::fchmod(fd, 0600);
  }
  std::FILE* file = ::fdopen(fd, "a");
  if (file == nullptr) {
    // Saved first, since close may change errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected(fmt::format("cannot open {}: {}", path.string(), reason_of(error)));
  }
  return file;
}

}  // namespace

fs::path old_log_path(const fs::path& path) {
  return path.parent_path() / fmt::format("{}.old{}", path.stem().string(), path.extension().string());
}

std::expected<void, std::string> make_private_folder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return {};
  if (folder.has_parent_path()) {
    fs::create_directories(folder.parent_path(), error);
    if (error) return std::unexpected(fmt::format("cannot create {}: {}", folder.parent_path().string(), error.message()));
  }
  // EEXIST passes, as another process may have made the folder since the check. A plain file of
  // that name passes too; opening the log beneath it then fails.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(fmt::format("cannot create {}: {}", folder.string(), reason_of(errno)));
  }
  return {};
}

std::expected<std::unique_ptr<LogFile>, std::string> LogFile::open(const fs::path& path, std::uintmax_t max_size) {
  if (auto folder = make_private_folder(path.parent_path()); !folder) return std::unexpected(folder.error());
  auto file = open_private(path, 0);
  if (!file) return std::unexpected(file.error());
  struct stat status {};
  const std::uintmax_t size = ::fstat(::fileno(*file), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
  return std::unique_ptr<LogFile>(new LogFile(path, *file, size, max_size));
}

LogFile::LogFile(fs::path path, std::FILE* file, std::uintmax_t size, std::uintmax_t max_size)
    : path_(std::move(path)), file_(file), size_(size), max_size_(max_size) {}

LogFile::~LogFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void LogFile::append(std::string_view line) {
  const std::uintmax_t length = line.size() + 1;
  // Checked before the write, so one line may cross the limit: with a limit of 200 and 49-byte
  // lines, the fifth goes from 196 to 245 and the sixth turns the file.
  if (size_ > max_size_) rotate();
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  size_ += length;
  dirty_ = true;
}

void LogFile::flush() {
  if (file_ != nullptr) std::fflush(file_);
  dirty_ = false;
}

// When the old file cannot take the place, the file is begun anew all the same: the limit holds.
void LogFile::rotate() {
  std::fclose(file_);
  file_ = nullptr;
  const bool kept = ::rename(path_.c_str(), old_log_path(path_).c_str()) == 0;
  auto reopened = open_private(path_, kept ? 0 : O_TRUNC);
  if (reopened) {
    file_ = *reopened;
  } else {
    std::fprintf(stderr, "Tavum: the log file stops here: %s\n", reopened.error().c_str());
  }
  // Reset even when reopening failed: 0 is never past the limit, so append cannot come back here
  // and close a null file.
  size_ = 0;
  dirty_ = false;
}

}  // namespace tavum::log
