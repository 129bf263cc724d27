// A fresh folder below the system's temporary folder for one test, removed with the object.
//
//   const TempFolder folder;
//   folder.write("engine_options.txt", "Threads 8\n");
//   reader.open(folder.file("engine_options.txt"));     // an absolute path
//   EXPECT_EQ(folder.read("out.txt"), "abc\r\n");
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavum-engine-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return folder_; }
  std::string file(const std::filesystem::path& relative) const { return (folder_ / relative).string(); }

  // Writes the bytes as given, making the file's folders.
  void write(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path target = folder_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << bytes;
  }
  std::string read(const std::filesystem::path& relative) const {
    std::ifstream in(folder_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace engine::testing
