// The explorer's file operations, confined to the working folder: every item is reached from the
// working folder's real path one folder at a time, through folder descriptors opened without
// following links, so no link and no ".." can lead an operation outside; nothing existing is ever
// replaced (`renameat2(RENAME_NOREPLACE)`, `mkdirat`, `O_CREAT | O_EXCL`); and links are handled as
// links, never as what they point to.
//
//   ConfinedFiles files(system_file_calls(), "/home/me/kifu", real_root);
//   auto removed = files.remove("/home/me/kifu/old");           // a folder with everything in it
//   auto moved = files.move_into("/home/me/kifu/a.kif", "/home/me/kifu/sub");  // ".../sub/a (copy 1).kif" if taken
//
// The system calls go through `FileCalls`, the seam through which tests inject failures (EXDEV,
// EEXIST) and races.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace tavum::app::state::explorer {

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int openat(int folder, const char* name, int flags, mode_t mode);
  virtual int fstatat(int folder, const char* name, struct stat* info, int flags);
  virtual int unlinkat(int folder, const char* name, int flags);
  virtual int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags);
  virtual int mkdirat(int folder, const char* name, mode_t mode);
  virtual int symlinkat(const char* target, int folder, const char* name);
  virtual ssize_t readlinkat(int folder, const char* name, char* buffer, std::size_t size);
};

// The system's own calls; stateless, shared.
std::shared_ptr<FileCalls> system_file_calls();

// A descriptor that closes itself.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Whether `name` can be one new entry of a folder: not empty, not "." or "..", and without "/", "\"
// or control characters.
bool is_single_name(std::string_view name);

class ConfinedFiles {
 public:
  // `working_folder` as the interface names it; `real_root` its real path when it was opened.
  ConfinedFiles(std::shared_ptr<FileCalls> calls, std::filesystem::path working_folder, std::filesystem::path real_root);

  // Removes the item (a folder with everything below it, a link as the link).
  std::expected<void, std::error_code> remove(const std::filesystem::path& item);
  // Gives the item `new_name` in its own folder; EEXIST when that name is taken.
  std::expected<void, std::error_code> rename(const std::filesystem::path& item, std::string_view new_name);
  // Moves the item into `folder` under its own name or the first free copy name (bounded); across file
  // systems by copying (links as links) and removing the source. Answers the name it got.
  std::expected<std::string, std::error_code> move_into(const std::filesystem::path& item,
                                                         const std::filesystem::path& folder);
  // Copies the item into `folder` under its own name or the first free copy name (bounded).
  std::expected<std::string, std::error_code> copy_into(const std::filesystem::path& item,
                                                        const std::filesystem::path& folder);
  // One new folder, or one new file holding `bytes`; EEXIST when the name is taken.
  std::expected<void, std::error_code> create_folder(const std::filesystem::path& parent, std::string_view name);
  std::expected<void, std::error_code> create_file(const std::filesystem::path& parent, std::string_view name,
                                                   std::string_view bytes);
  // Whether the item exists (not following a final link); false also when it cannot be reached.
  bool exists(const std::filesystem::path& item);
  // Whether `folder` is a folder reached from the real root without a link.
  bool reaches_folder(const std::filesystem::path& folder);

 private:
  struct Entry {
    Descriptor folder;
    std::string name;
  };
  // The folder holding `item`, opened without following links, and the item's name in it.
  std::expected<Entry, std::error_code> entry_of(const std::filesystem::path& item);
  // The item put into `folder` under its own name or the first free copy name (bounded): `place` makes
  // one attempt, failing with EEXIST when the name is taken.
  using Placement = std::function<std::expected<void, std::error_code>(const Entry&, int, const std::string&)>;
  std::expected<std::string, std::error_code> place_into(const std::filesystem::path& item,
                                                         const std::filesystem::path& folder, const Placement& place);
  // `folder` itself, opened the same way.
  std::expected<Descriptor, std::error_code> open_folder(const std::filesystem::path& folder);

  std::shared_ptr<FileCalls> calls_;
  std::filesystem::path working_folder_;
  std::filesystem::path real_root_;
};

// The copy of a file, link or folder (everything below it) from one folder descriptor's entry to a new
// entry of another; never replaces an entry and never follows a link. A folder copied into itself
// copies its old contents once.
std::expected<void, std::error_code> copy_entry(FileCalls& calls, int from_folder, const std::string& from_name,
                                                int to_folder, const std::string& to_name);

}  // namespace tavum::app::state::explorer
