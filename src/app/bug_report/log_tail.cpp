/*
 * Writes the log section in one pass: the folder is scanned for a log file, the end of that file
 * is read, and the text is repaired, cut to lines, masked and fenced. The file chosen travels as
 * an open descriptor together with the status taken from it, so choosing and reading concern the
 * same file. That status also fixes the size at which reading ends. A missing log or a failed read
 * becomes a sentence in the dump, not an error for the caller.
 */
#include "src/app/bug_report/log_tail.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <utility>
#include <vector>

#include "src/app/bug_report/markdown.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::app::bug_report {
namespace {

constexpr std::string_view kNoLogFile = "ログファイルが見つかりませんでした\n\n";

// A descriptor closed when it goes.
class Descriptor {
 public:
  // A negative number means that nothing is owned, so a failed open can be wrapped directly and
  // tested with valid().
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // Without this test a move onto itself would close the descriptor and then keep its number.
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Owns the directory stream, which is null when the folder could not be opened; callers test get()
// before listing.
class Folder {
 public:
  explicit Folder(const std::filesystem::path& path) : dir_(::opendir(path.c_str())) {}
  ~Folder() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// The name is relative to the folder searched, and the status is the one measured on fd. Holding a
// Descriptor makes the struct movable but not copyable.
struct LogFile {
  std::string name;
  Descriptor fd;
  struct stat status {};
};

// Strictly newer: equal times give false, so an earlier choice stays. Nanoseconds count only
// within the same second, so 5 s + 1 ns beats 5 s + 0 ns.
bool newer(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// The newest regular log file, opened; among equal times the one listed first. Opened without
// following a link and without waiting on a FIFO, and checked on the open descriptor, so what is
// read is the file that was checked.
std::optional<LogFile> newest_log_file(const std::filesystem::path& folder) {
  Folder listing(folder);
  if (listing.get() == nullptr) return std::nullopt;
  std::optional<LogFile> best;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (!has_log_extension(name)) continue;
    // Resolving the name against the listed folder's own descriptor finds the entry there even if
    // the folder's path is renamed meanwhile. The stream keeps ownership of that descriptor.
    Descriptor fd(
        ::openat(::dirfd(listing.get()), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) continue;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    // The name is copied because the entry may be overwritten by the next readdir. Assigning over
    // an earlier best closes its descriptor.
    if (!best || newer(status, best->status)) best = LogFile{std::string(name), std::move(fd), status};
  }
  return best;
}

std::string error_text(int error) {
  return fmt::format("{} (os error {})", std::strerror(error), error);
}

// The bytes from `offset` to `size` as measured: lines written meanwhile are left for the next dump.
std::expected<std::string, std::string> read_range(int fd, off_t offset, off_t size) {
  std::string bytes(static_cast<std::size_t>(size - offset), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A read may return fewer bytes than asked for, so each round continues at offset + done; an
    // interrupted call is simply repeated.
    const ssize_t got =
        ::pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_text(errno));
    }
    if (got == 0) break;  // shortened meanwhile
    done += static_cast<std::size_t>(got);
  }
  // Drops the zero bytes left from the initial fill when the file ended early.
  bytes.resize(done);
  return bytes;
}

// The last lines of the text read, joined by line feeds.
std::string tail_lines(std::string text, bool cut_at_start) {
  if (cut_at_start) {
    const std::size_t first = text.find('\n');
    text = first == std::string::npos ? std::string() : text.substr(first + 1);
  }
  // These views point into text, which must stay unchanged until the lines are joined.
  const std::vector<std::string_view> lines = split_lines(text);
  const std::size_t from = lines.size() > kLogTailLines ? lines.size() - kLogTailLines : 0;
  std::string joined;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (i > from) joined += '\n';
    joined += lines[i];
  }
  return joined;
}

}  // namespace

bool has_log_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  if (extension.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = extension[i];
    // Folds ASCII letters by hand, so the result does not depend on the locale.
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != "log"[i]) return false;
  }
  return true;
}

void write_log_section(std::string& dump, const std::optional<std::filesystem::path>& folder,
                       const Replacements& pairs) {
  dump += fmt::format("## ログ（末尾{}行）\n\n", kLogTailLines);
  std::optional<LogFile> file;
  if (folder) file = newest_log_file(*folder);
  if (!file) {
    dump += kNoLogFile;
    return;
  }
  // A file is found only when a folder was given, so the dereference holds here.
  const std::filesystem::path path = *folder / file->name;
  dump += "- ログファイル: ";
  dump += anonymize_text(text::replace_invalid_utf8(path.native(), text::Replacement::MaximalSubpart), pairs);
  dump += "\n\n";

  const off_t size = file->status.st_size;
  const off_t limit = static_cast<off_t>(kLogTailBytes);
  // A size of 1,048,577 gives offset 1 and a cut first line; 1,048,576 gives offset 0 and the
  // whole file.
  const off_t offset = size > limit ? size - limit : 0;
  auto bytes = read_range(file->fd.get(), offset, size);
  if (!bytes) {
    dump += fmt::format("ログの読み込みに失敗しました: {}\n\n", bytes.error());
    return;
  }
  // If the read starts inside a multi-byte character, the stray bytes are replaced before the
  // first line feed and go with the partial line.
  std::string text = text::replace_invalid_utf8(*bytes, text::Replacement::MaximalSubpart);
  // Masking comes before fencing, so the fence is measured on the text that is actually written.
  write_fenced_block(dump, "text", anonymize_text(tail_lines(std::move(text), size > limit), pairs));
}

}  // namespace tavum::app::bug_report
