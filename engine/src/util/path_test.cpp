/*
 * Checks how Path::Combine joins names, how program_directory turns a program path into a folder,
 * and which names to_string gives to result codes. The folder test changes the process-wide
 * program path and puts the saved one back at its end.
 */
#include "util/path.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "util/result_code.hpp"

namespace engine {
namespace {
namespace path_test {

TEST(Path, Combine) {
  struct Case {
    std::string_view folder, name, joined;
  };
  // An empty name is not absolute, so "d" with "" still gets its separator and gives "d/".
  const Case cases[] = {
      {"xxxx", "/dir", "/dir"},           {"xxxx", "\\dir", "\\dir"},    {"xxxx", "~dir", "~dir"},
      {"xxxx", "c:\\dir", "c:\\dir"},     {"xxxx", "\\\\dir", "\\\\dir"}, {"xxxx", "yyy", "xxxx/yyy"},
      {"xxxx/", "yyy", "xxxx/yyy"},       {"xxxx\\", "yyy", "xxxx\\yyy"}, {"", "x", "x"},
      {"d", "x", "d/x"},                  {"d", "c:", "c:"},              {"d", "", "d/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Path::Combine(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(Path, ProgramDirectory) {
  const std::string saved = program_path();
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::string program, folder;
  };
  // A bare program name counts as lying in "./" and so gives the working directory, while
  // "engines/" does not start with "./" and stays relative.
  const Case cases[] = {
      {"TavumEngine", cwd + "/"},
      {"./TavumEngine", cwd + "/"},
      {"./engines/TavumEngine", cwd + "/engines/"},
      {"/opt/tavum/engines/TavumEngine", "/opt/tavum/engines/"},
      {"engines/TavumEngine", "engines/"},
      {".\\dir\\TavumEngine", cwd + "\\dir\\"},
  };
  for (const Case& c : cases) {
    set_program_path(c.program);
    EXPECT_EQ(program_directory(), c.folder) << c.program;
  }
  set_program_path(saved);
}

TEST(ResultCode, Names) {
  EXPECT_EQ(to_string(ResultCode::Success), "OtherError");
  EXPECT_EQ(to_string(ResultCode::EndOfFile), "OtherError");
  // 12 is one past the last enumerator, NotImplementedError = 11, so it reaches the default case.
  EXPECT_EQ(to_string(static_cast<ResultCode>(12)), "OtherError");
  EXPECT_EQ(to_string(ResultCode::FileMissMatch), "FileMissMatch");
  EXPECT_EQ(to_string(ResultCode::FileOpenError), "FileOpenError");
  EXPECT_EQ(to_string(ResultCode::NotImplementedError), "NotImplementedError");
}

}  // namespace path_test
}  // namespace
}  // namespace engine
