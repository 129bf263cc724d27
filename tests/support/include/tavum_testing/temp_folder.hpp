// A fresh folder below the system's temporary folder for one test, removed with the object, with
// whatever the test made in it (read-only folders too). Its name is unique whatever runs beside it.
//
//   const tavum::testing::TempFolder folder;       // …/tavum-XXXXXX/work
//   folder.file("棋譜/a.kif", "text");               // makes 棋譜/, returns the absolute path
//   folder.link("latest.kif", folder / "棋譜/a.kif");
//   folder.listing();                               // {"latest.kif@", "棋譜/", "棋譜/a.kif"}
//
// The folder itself is named after `name` ("work" unless told), inside a unique parent, so a test
// that shows the folder's name sees the one it gave.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tavum::testing {

class TempFolder {
 public:
  explicit TempFolder(std::string_view name = "work") {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavum-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("mkdtemp", pattern, std::error_code(errno, std::generic_category()));
    }
    parent_ = pattern;
    root_ = parent_ / std::string(name);
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    make_removable(parent_);
    std::error_code ignored;
    std::filesystem::remove_all(parent_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return root_ / relative; }

  // Writes the bytes as given, making the file's folders; gives the file's path.
  std::filesystem::path file(const std::filesystem::path& relative, std::string_view bytes = "") const {
    const std::filesystem::path target = root_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << bytes;
    return target;
  }
  std::filesystem::path folder(const std::filesystem::path& relative) const {
    const std::filesystem::path target = root_ / relative;
    std::filesystem::create_directories(target);
    return target;
  }
  std::filesystem::path link(const std::filesystem::path& relative, const std::filesystem::path& target) const {
    const std::filesystem::path made = root_ / relative;
    std::filesystem::create_directories(made.parent_path());
    std::filesystem::create_symlink(target, made);
    return made;
  }
  // The file's bytes; empty when it cannot be read.
  std::string read(const std::filesystem::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Every entry below `relative` (links not followed), as sorted relative paths; folders end in "/",
  // links in "@".
  std::vector<std::string> listing(const std::filesystem::path& relative = {}) const {
    const std::filesystem::path base = relative.empty() ? root_ : root_ / relative;
    std::vector<std::string> names;
    for (auto it = std::filesystem::recursive_directory_iterator(base); it != std::filesystem::end(it); ++it) {
      std::string name = it->path().lexically_relative(base).string();
      if (it->is_symlink()) {
        name += "@";
      } else if (it->is_directory()) {
        name += "/";
      }
      names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // A test may leave a folder it made read-only or closed; its owner may always open it again.
  static void make_removable(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    for (std::filesystem::directory_iterator it(folder, ignored), end; !ignored && it != end; it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) make_removable(it->path());
    }
  }

  std::filesystem::path parent_;
  std::filesystem::path root_;
};

}  // namespace tavum::testing
