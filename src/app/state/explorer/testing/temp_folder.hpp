// A scratch folder for the explorer's tests, removed at the end: files, folders and links made by
// relative path, and the listing of what is on disk.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavum::app::state::explorer::testing {

class TempFolder {
 public:
  // `label` tells apart the folders of one test.
  explicit TempFolder(std::string_view label = "work") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            ("tavum_explorer_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name()) /
            std::string(label);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
    std::filesystem::remove(root_.parent_path(), ignored);  // when the test's last folder goes
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path operator/(std::string_view relative) const { return root_ / relative; }

  std::filesystem::path file(std::string_view relative, std::string_view content = "") const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::filesystem::path folder(std::string_view relative) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path);
    return path;
  }
  std::filesystem::path link(std::string_view relative, const std::filesystem::path& target) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(target, path);
    return path;
  }
  std::string read(std::string_view relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Every entry below `relative` (links not followed), as sorted relative paths; folders end in "/",
  // links in "@".
  std::vector<std::string> listing(std::string_view relative = "") const {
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
  std::filesystem::path root_;
};

}  // namespace tavum::app::state::explorer::testing
