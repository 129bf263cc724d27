/*
 * Carries out removals, renames, moves, copies and creations by descriptor and single name instead
 * of by full path. A public operation on an item goes through `entry_of`, which checks the path
 * and has `open_folder` walk down to the holding folder; the system call then acts on one name
 * inside that open descriptor. Moves and copies share `place_into`, which retries with copy names
 * while the wanted one is taken. Failures travel back as errno values in `std::expected`, and open
 * folders are owned by `Descriptor`, so an early return closes them.
 */
#include "src/app/state/explorer/confined_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "src/app/state/explorer/file_helpers.hpp"
#include "src/util/path_components.hpp"

namespace tavum::app::state::explorer {

namespace fs = std::filesystem;

int FileCalls::openat(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }
int FileCalls::fstatat(int folder, const char* name, struct stat* info, int flags) {
  return ::fstatat(folder, name, info, flags);
}
int FileCalls::unlinkat(int folder, const char* name, int flags) { return ::unlinkat(folder, name, flags); }
int FileCalls::renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
  // Goes through the raw system call number, which reports failure as -1 with errno set, just like
  // the wrappers around it.
  return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, flags));
}
int FileCalls::mkdirat(int folder, const char* name, mode_t mode) { return ::mkdirat(folder, name, mode); }
int FileCalls::symlinkat(const char* target, int folder, const char* name) {
  return ::symlinkat(target, folder, name);
}
ssize_t FileCalls::readlinkat(int folder, const char* name, char* buffer, std::size_t size) {
  return ::readlinkat(folder, name, buffer, size);
}

std::shared_ptr<FileCalls> system_file_calls() {
  // Built once on first use, which the language makes safe between threads; later callers share
  // the same object.
  static const std::shared_ptr<FileCalls> calls = std::make_shared<FileCalls>();
  return calls;
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this test a self-assignment would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // The source is left at -1, so its destructor does not close the descriptor a second time.
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  // Zero is a valid descriptor, so only negative values mean that nothing is held.
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// `O_NOFOLLOW` makes opening fail when the name is a link, and `O_DIRECTORY` when it is anything
// but a folder, so a name swapped after an earlier check cannot redirect the walk. `O_CLOEXEC`
// keeps the descriptor out of programs started meanwhile.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Reads errno at the moment of the call, so it has to follow the failed system call with nothing
// in between that could change errno.
std::unexpected<std::error_code> failure() { return std::unexpected(std::error_code(errno, std::generic_category())); }
std::unexpected<std::error_code> failure(std::errc code) { return std::unexpected(std::make_error_code(code)); }

std::expected<Descriptor, std::error_code> open_child_folder(FileCalls& calls, int folder, const std::string& name) {
  const int fd = calls.openat(folder, name.c_str(), kFolderFlags, 0);
  if (fd < 0) return failure();
  return Descriptor(fd);
}

// The names in an open folder. The descriptor is duplicated: the listing closes its own.
std::expected<std::vector<std::string>, std::error_code> names_in(int folder) {
  // The duplicate shares its read position with `folder`, so the listing starts wherever that
  // stands; both callers pass a folder they have just opened.
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return failure();
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return failure();
  }
  std::vector<std::string> names;
  std::error_code error;
  while (true) {
    // `readdir` answers null both at the end and on an error; only an errno cleared beforehand
    // tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      // Kept in a variable because `closedir` below may change errno.
      if (errno != 0) error = std::error_code(errno, std::generic_category());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  if (error) return std::unexpected(error);
  return names;
}

// Works depth first, since a folder can only be unlinked once it is empty. The names are read
// completely before the first child goes, so deleting does not disturb the listing. The first
// error ends the work, and whatever was removed before it stays removed.
std::expected<void, std::error_code> remove_entry(FileCalls& calls, int folder, const std::string& name) {
  struct stat info {};
  // Looks at the entry itself: a link to a folder is not a folder here, so it is unlinked below
  // and its target stays untouched.
  if (calls.fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return failure();
  if (S_ISDIR(info.st_mode)) {
    auto inner = open_child_folder(calls, folder, name);
    if (!inner) return std::unexpected(inner.error());
    auto names = names_in(inner->get());
    if (!names) return std::unexpected(names.error());
    for (const std::string& child : *names) {
      if (auto removed = remove_entry(calls, inner->get(), child); !removed) return removed;
    }
    if (calls.unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return failure();
    return {};
  }
  if (calls.unlinkat(folder, name.c_str(), 0) != 0) return failure();
  return {};
}

// Copies up to 1 MiB (1 << 20 bytes) per round until `read` answers 0, the end of the file.
std::expected<void, std::error_code> copy_bytes(int from, int to) {
  std::vector<char> buffer(1 << 20);
  while (true) {
    const ssize_t read = ::read(from, buffer.data(), buffer.size());
    if (read < 0) {
      if (errno == EINTR) continue;
      return failure();
    }
    if (read == 0) return {};
    // A write may take fewer bytes than asked: with 1000 read and 600 written, the next round
    // writes the 400 bytes from offset 600. An interrupted call is repeated from the same offset.
    for (ssize_t written = 0; written < read;) {
      const ssize_t now = ::write(to, buffer.data() + written, static_cast<std::size_t>(read - written));
      if (now < 0) {
        if (errno == EINTR) continue;
        return failure();
      }
      written += now;
    }
  }
}

// Cuts the written part off the front of `bytes` until nothing is left; empty input succeeds
// without a write.
std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t now = ::write(fd, bytes.data(), bytes.size());
    if (now < 0) {
      if (errno == EINTR) continue;
      return failure();
    }
    bytes.remove_prefix(static_cast<std::size_t>(now));
  }
  return {};
}

// The name an item gets in its new folder on attempt `n`: its own first, then the copy names.
std::string attempt_name(const std::string& name, std::uint32_t n) { return n == 0 ? name : copy_name(name, n); }

}  // namespace

// Chooses by the entry's own type: a link is recreated with the same target text, a folder is
// created and filled by recursion, a regular file is copied byte by byte, and anything else, such
// as a pipe or a device, is refused. An error ends the copy at once and nothing already made is
// taken back.
std::expected<void, std::error_code> copy_entry(FileCalls& calls, int from_folder, const std::string& from_name,
                                                int to_folder, const std::string& to_name) {
  struct stat info {};
  if (calls.fstatat(from_folder, from_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return failure();
  if (S_ISLNK(info.st_mode)) {
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = calls.readlinkat(from_folder, from_name.c_str(), target.data(), target.size());
    if (length < 0) return failure();
    // `readlinkat` adds no terminator and answers the length, so the buffer is cut to exactly
    // that.
    target.resize(static_cast<std::size_t>(length));
    if (calls.symlinkat(target.c_str(), to_folder, to_name.c_str()) != 0) return failure();
    return {};
  }
  if (S_ISDIR(info.st_mode)) {
    auto source = open_child_folder(calls, from_folder, from_name);
    if (!source) return std::unexpected(source.error());
    // Every name first: a folder copied into itself must not meet its own copy.
    auto names = names_in(source->get());
    if (!names) return std::unexpected(names.error());
    // Fails with EEXIST when the name is taken, which `place_into` needs in order to try the next
    // one. The process's umask still applies to the mode.
    if (calls.mkdirat(to_folder, to_name.c_str(), info.st_mode & 07777) != 0) return failure();
    auto target = open_child_folder(calls, to_folder, to_name);
    if (!target) return std::unexpected(target.error());
    struct stat to_info {};
    const bool into_itself = ::fstat(to_folder, &to_info) == 0 && to_info.st_dev == info.st_dev &&
                             to_info.st_ino == info.st_ino;
    for (const std::string& name : *names) {
      if (into_itself && name == to_name) continue;
      if (auto copied = copy_entry(calls, source->get(), name, target->get(), name); !copied) return copied;
    }
    return {};
  }
  if (!S_ISREG(info.st_mode)) return failure(std::errc::operation_not_supported);
  // `O_NOFOLLOW` refuses a link that took the file's place after the `fstatat` above.
  const int from = calls.openat(from_folder, from_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (from < 0) return failure();
  Descriptor source(from);
  // `O_EXCL` makes creation and the test for a taken name one step, so an existing file is neither
  // opened nor shortened. The mask 0777 drops the set-user, set-group and sticky bits.
  const int to = calls.openat(to_folder, to_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              info.st_mode & 0777);
  if (to < 0) return failure();
  Descriptor target(to);
  return copy_bytes(source.get(), target.get());
}

bool is_single_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    // Compared unsigned, so the bytes of non-ASCII UTF-8 names pass: 0xE3 is 227 here, but as a
    // signed char it would be -29 and be taken for a control character.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

ConfinedFiles::ConfinedFiles(std::shared_ptr<FileCalls> calls, fs::path working_folder, fs::path real_root)
    : calls_(std::move(calls)), working_folder_(std::move(working_folder)), real_root_(std::move(real_root)) {}

// Checks against `working_folder_`, the spelling callers use, but starts opening at `real_root_`.
// For "/home/me/kifu/a/b" with the working folder "/home/me/kifu" it opens the real root, then "a"
// in it, then "b" in that. A link or a missing folder on the way ends the walk with an error.
std::expected<Descriptor, std::error_code> ConfinedFiles::open_folder(const fs::path& folder) {
  if (!util::lies_inside(folder, working_folder_)) return failure(std::errc::permission_denied);
  // The root by its real path; each folder below it without following a link.
  const int root = calls_->openat(AT_FDCWD, real_root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (root < 0) return failure();
  Descriptor current(root);
  const fs::path rest = util::path_rest(folder, working_folder_);
  for (const fs::path& name : rest) {
    auto next = open_child_folder(*calls_, current.get(), name.native());
    if (!next) return std::unexpected(next.error());
    // The assignment closes the parent, which is no longer needed once its child is open, so a
    // deep path does not pile up descriptors.
    current = std::move(*next);
  }
  return current;
}

std::expected<ConfinedFiles::Entry, std::error_code> ConfinedFiles::entry_of(const fs::path& item) {
  // The working folder itself is never an entry to change.
  if (!util::lies_inside(item, working_folder_) || util::same_path(item, working_folder_)) {
    return failure(std::errc::permission_denied);
  }
  const util::PathComponents parts = util::path_components(item);
  const std::string name(parts.names.back());
  // The last name is a view into `item`'s own text, so the pointer difference is its offset there.
  // In "/w/a/x.kif" it starts at 5, which leaves "/w/a/" as the folder to open.
  auto folder = open_folder(item.native().substr(0, static_cast<std::size_t>(parts.names.back().data() - item.c_str())));
  if (!folder) return std::unexpected(folder.error());
  return Entry{std::move(*folder), name};
}

std::expected<void, std::error_code> ConfinedFiles::remove(const fs::path& item) {
  auto entry = entry_of(item);
  if (!entry) return std::unexpected(entry.error());
  return remove_entry(*calls_, entry->folder.get(), entry->name);
}

std::expected<void, std::error_code> ConfinedFiles::rename(const fs::path& item, std::string_view new_name) {
  // Comes first because a "/" in the new name would let the rename land in another folder.
  if (!is_single_name(new_name)) return failure(std::errc::invalid_argument);
  auto entry = entry_of(item);
  if (!entry) return std::unexpected(entry.error());
  const std::string target(new_name);
  // The kernel tests for a taken name and renames in one step. The item's present name counts as
  // taken too, so renaming to the same name fails with EEXIST.
  if (calls_->renameat2(entry->folder.get(), entry->name.c_str(), entry->folder.get(), target.c_str(),
                        RENAME_NOREPLACE) != 0) {
    return failure();
  }
  return {};
}

// Tries a name by placing the item, not by asking first whether it is free, so another process
// cannot take it in between. Attempt 0 uses the item's own name and attempts 1 to
// `kMaxCopyNameCandidates` the copy names.
std::expected<std::string, std::error_code> ConfinedFiles::place_into(const fs::path& item, const fs::path& folder,
                                                                     const Placement& place) {
  auto entry = entry_of(item);
  if (!entry) return std::unexpected(entry.error());
  auto destination = open_folder(folder);
  if (!destination) return std::unexpected(destination.error());
  for (std::uint32_t n = 0; n <= kMaxCopyNameCandidates; ++n) {
    const std::string name = attempt_name(entry->name, n);
    auto placed = place(*entry, destination->get(), name);
    if (placed) return name;
    // Only a taken name leads to another attempt; a full disk or a missing permission would not
    // improve with a new name.
    if (placed.error() != std::errc::file_exists) return std::unexpected(placed.error());
  }
  return failure(std::errc::file_exists);
}

std::expected<std::string, std::error_code> ConfinedFiles::move_into(const fs::path& item, const fs::path& folder) {
  return place_into(item, folder, [this](const Entry& entry, int to, const std::string& name)
                                      -> std::expected<void, std::error_code> {
    // An item moved into the folder it already lies in finds its own name taken, so it ends up
    // with a copy name.
    if (calls_->renameat2(entry.folder.get(), entry.name.c_str(), to, name.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EXDEV) return failure();
    // Another file system: a copy that replaces nothing, then the source goes.
    if (auto copied = copy_entry(*calls_, entry.folder.get(), entry.name, to, name); !copied) return copied;
    // Reached only after the whole copy succeeded, so a failed copy leaves the source in place.
    return remove_entry(*calls_, entry.folder.get(), entry.name);
  });
}

// Copying into the item's own folder is allowed: attempt 0 meets the original and fails with
// EEXIST, and attempt 1 gives "a (copy 1).kif" for "a.kif".
std::expected<std::string, std::error_code> ConfinedFiles::copy_into(const fs::path& item, const fs::path& folder) {
  return place_into(item, folder, [this](const Entry& entry, int to, const std::string& name) {
    return copy_entry(*calls_, entry.folder.get(), entry.name, to, name);
  });
}

std::expected<void, std::error_code> ConfinedFiles::create_folder(const fs::path& parent, std::string_view name) {
  if (!is_single_name(name)) return failure(std::errc::invalid_argument);
  auto folder = open_folder(parent);
  if (!folder) return std::unexpected(folder.error());
  // The view need not end in a zero byte, so a string is made for the call. The umask narrows
  // 0777.
  if (calls_->mkdirat(folder->get(), std::string(name).c_str(), 0777) != 0) return failure();
  return {};
}

std::expected<void, std::error_code> ConfinedFiles::create_file(const fs::path& parent, std::string_view name,
                                                                std::string_view bytes) {
  if (!is_single_name(name)) return failure(std::errc::invalid_argument);
  auto folder = open_folder(parent);
  if (!folder) return std::unexpected(folder.error());
  // With `O_CREAT | O_EXCL` a link under this name also counts as taken, even one whose target is
  // missing.
  const int fd = calls_->openat(folder->get(), std::string(name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return failure();
  Descriptor file(fd);
  return write_all(file.get(), bytes);
}

// A link with a missing target exists here. The working folder itself answers false, because
// `entry_of` refuses it.
bool ConfinedFiles::exists(const fs::path& item) {
  auto entry = entry_of(item);
  if (!entry) return false;
  struct stat info {};
  return calls_->fstatat(entry->folder.get(), entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Opens the folder for reading and closes it again at once, so a folder without read permission
// counts as not reached.
bool ConfinedFiles::reaches_folder(const fs::path& folder) { return open_folder(folder).has_value(); }

}  // namespace tavum::app::state::explorer
