#include "src/app/store/atomic_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>
#include <utility>

#include "src/util/regular_file.hpp"

namespace tavum::app::store {
namespace {

namespace fs = std::filesystem;

std::string reason_of(int error_number) {
  return std::error_code(error_number, std::system_category()).message();
}

std::string failure(std::string_view what, const fs::path& path, int error_number) {
  return fmt::format("cannot {} {}: {}", what, path.string(), reason_of(error_number));
}

// Closes the descriptor when it goes out of scope, unless it was closed on purpose.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // close(2)'s own result: a write that the kernel reports late shows here.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A rename or a new name becomes durable only once the folder that holds it is flushed.
std::expected<void, std::string> sync_folder(const fs::path& folder) {
  Descriptor fd(open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(failure("open the folder", folder, errno));
  if (::fsync(fd.get()) != 0) return std::unexpected(failure("flush the folder", folder, errno));
  return {};
}

fs::path folder_of(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

std::string utc_stamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// Makes each missing folder of `folder` readable by its user alone (0700), as the log's folder is;
// folders already there keep their permissions.
std::error_code create_private_folders(const fs::path& folder) {
  fs::path made;
  for (const fs::path& name : folder) {
    made /= name;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return std::error_code(errno, std::system_category());
  }
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return std::error_code(errno, std::system_category());
  if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

fs::path temporary_of(const fs::path& path, pid_t pid) {
  fs::path temporary = path;
  temporary += fmt::format(".tmp-{}", pid);
  return temporary;
}

// The digits of `text`, when it is nothing else (and few enough to be a process id or a count).
std::optional<pid_t> number_of(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  pid_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number > 0 ? std::optional(number) : std::nullopt;
}

// The pid of "<name>.tmp-<pid>" or "<name>.tmp-<pid>-<n>", when `entry` is a temporary of `name` at all.
std::optional<pid_t> temporary_owner(std::string_view entry, std::string_view name) {
  const std::string prefix = fmt::format("{}.tmp-", name);
  if (!entry.starts_with(prefix)) return std::nullopt;
  std::string_view rest = entry.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash != std::string_view::npos) {
    if (!number_of(rest.substr(dash + 1))) return std::nullopt;
    rest = rest.substr(0, dash);
  }
  return number_of(rest);
}

bool process_runs(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool is_temporary_name(std::string_view entry) {
  // Only digits and a dash follow the suffix, so it starts at the last ".tmp-".
  const std::size_t at = entry.rfind(".tmp-");
  return at != std::string_view::npos && at > 0 && temporary_owner(entry, entry.substr(0, at)).has_value();
}

std::vector<fs::path> remove_stale_temporaries(const fs::path& path) {
  std::vector<fs::path> removed;
  std::error_code error;
  const std::string name = path.filename().string();
  for (const auto& entry : fs::directory_iterator(folder_of(path), error)) {
    const std::string entry_name = entry.path().filename().string();
    const auto owner = temporary_owner(entry_name, name);
    if (!owner || process_runs(*owner) || !entry.is_regular_file(error)) continue;
    if (::unlink(entry.path().c_str()) == 0) removed.push_back(entry.path());
  }
  return removed;
}

FileRead read_whole_file(const fs::path& path) {
  // A settings file is far smaller than a record; the record bound keeps a FIFO or a device put in
  // its place from blocking or filling memory.
  auto read = util::read_regular_file(path, util::kMaxRecordFileBytes);
  if (read) return std::move(*read);
  const util::RegularFileFailure& why = read.error();
  switch (why.kind) {
    case util::RegularFileFailure::Kind::System:
      if (why.error == std::errc::no_such_file_or_directory || why.error == std::errc::not_a_directory) {
        return FileMissing{};
      }
      return FileUnreadable{failure("read", path, why.error.value())};
    case util::RegularFileFailure::Kind::TooLarge:
      return FileUnreadable{fmt::format("{} is too large ({} bytes)", path.string(), why.size)};
    case util::RegularFileFailure::Kind::Folder:
    case util::RegularFileFailure::Kind::NotRegular: break;
  }
  return FileUnreadable{fmt::format("{} is not a regular file", path.string())};
}

std::expected<void, ReplaceFailure> replace_file(const fs::path& path, std::string_view content,
                                                 ReplaceOptions options) {
  const fs::path folder = folder_of(path);
  const auto failed = [](std::string what, const fs::path& where, int error_number) {
    return std::unexpected(ReplaceFailure{failure(what, where, error_number),
                                          std::error_code(error_number, std::system_category())});
  };
  if (options.create_folders) {
    std::error_code error = options.private_to_user ? create_private_folders(folder) : std::error_code();
    if (!options.private_to_user) fs::create_directories(folder, error);
    if (error) {
      return std::unexpected(ReplaceFailure{
          fmt::format("cannot create the folder {}: {}", folder.string(), error.message()), error});
    }
  }
  // The replacement keeps what the user allowed of the file (a shared or private record stays so).
  std::optional<mode_t> kept_mode;
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) kept_mode = target.st_mode & 07777;

  // A settings file may hold what only its user should read, as the log does.
  const mode_t new_file_mode = options.private_to_user ? 0600 : 0666;
  // Another process never writes into this one's temporary file.
  fs::path temporary = temporary_of(path, ::getpid());
  int opened = -1;
  if (options.exclusive_temporary) {
    constexpr int kNames = 1000;
    const fs::path base = temporary;
    for (int n = 1; n <= kNames; ++n) {
      temporary = base;
      temporary += fmt::format("-{}", n);
      opened = open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
      if (opened >= 0 || errno != EEXIST) break;
    }
  } else {
    opened = open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, new_file_mode);
  }
  Descriptor fd(opened);
  if (!fd.valid()) return failed("create", temporary, errno);
  const auto give_up = [&](std::string what, const fs::path& where, int error_number) {
    ::unlink(temporary.c_str());
    return failed(std::move(what), where, error_number);
  };
  if (kept_mode && ::fchmod(fd.get(), *kept_mode) != 0) return give_up("set the permissions of", temporary, errno);
  if (!write_all(fd.get(), content)) return give_up("write", temporary, errno);
  if (::fsync(fd.get()) != 0) return give_up("flush", temporary, errno);
  if (fd.close() != 0) return give_up("close", temporary, errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(ReplaceFailure{
        fmt::format("cannot rename {} to {}: {}", temporary.string(), path.string(), reason_of(error_number)),
        std::error_code(error_number, std::system_category())});
  }
  auto synced = sync_folder(folder);
  if (!synced) return std::unexpected(ReplaceFailure{std::move(synced.error()), std::error_code(EIO, std::system_category())});
  return {};
}

std::expected<void, std::string> replace_file_atomically(const fs::path& path, std::string_view content) {
  auto replaced = replace_file(path, content, {.create_folders = true, .private_to_user = true});
  if (!replaced) return std::unexpected(std::move(replaced.error().message));
  return {};
}

std::expected<std::optional<fs::path>, std::string> keep_file_copy(
    const fs::path& path, std::string_view label, std::chrono::system_clock::time_point now) {
  const std::string base = fmt::format("{}.{}-{}", path.filename().string(), label, utc_stamp(now));
  for (int attempt = 1;; ++attempt) {
    const fs::path copy = path.parent_path() / (attempt == 1 ? base : fmt::format("{}-{}", base, attempt));
    // A second hard link costs no copying and never leaves a half-written copy.
    if (::link(path.c_str(), copy.c_str()) == 0) {
      auto synced = sync_folder(folder_of(path));
      if (!synced) return std::unexpected(std::move(synced.error()));
      return copy;
    }
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return std::optional<fs::path>();
    // File systems without hard links get a copy of the bytes.
    std::error_code exists_error;
    if (fs::exists(copy, exists_error)) continue;
    FileRead read = read_whole_file(path);
    if (std::holds_alternative<FileMissing>(read)) return std::optional<fs::path>();
    if (const auto* unreadable = std::get_if<FileUnreadable>(&read)) {
      return std::unexpected(fmt::format("cannot keep a copy of {}: {}", path.string(), unreadable->reason));
    }
    auto written = replace_file_atomically(copy, std::get<std::string>(read));
    if (!written) return std::unexpected(std::move(written.error()));
    return copy;
  }
}

}  // namespace tavum::app::store
