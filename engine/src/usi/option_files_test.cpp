#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.hpp"
#include "usi/options.hpp"

namespace engine {
namespace {
namespace option_files_test {

std::string override_line(std::string_view name, std::string_view value) {
  return "info string engine option override. name = " + std::string(name) + " , value = " + std::string(value) +
         "\n";
}

const std::string HEADER = "info string read engine options, path = <path>\n";

struct SampleFile {
  SampleFile() {
    options.add("Threads", Option(int64_t{4}, 1, 1024));
    options.add("USI_Hash", Option(int64_t{1024}, 1, 33554432));
    options.add("MultiPV", Option(int64_t{1}, 1, 600));
    options.add("BookDir", Option("book"));
    options.add("BookFile", Option({"no_book", "standard_book.db"}, "standard_book.db"));
    options.add("FV_SCALE", Option(int64_t{16}, 1, 128));
  }

  // Reads a file of these bytes and returns what the reader printed (the path shown as "<path>").
  std::string read(std::string_view bytes) {
    folder.write("engine_options.txt", bytes);
    const std::string path = folder.file("engine_options.txt");
    ::testing::internal::CaptureStdout();
    options.read_option_file(path);
    std::string printed = ::testing::internal::GetCapturedStdout();
    for (size_t at; (at = printed.find(path)) != std::string::npos;)
      printed.replace(at, path.size(), "<path>");
    return printed;
  }

  testing::TempFolder folder;
  OptionsMap options;
};

TEST(OptionFile, LineShapes) {
  struct Case {
    std::string file, printed, option, value;
  };
  const Case cases[] = {
      {"Threads 8\n", override_line("Threads", "8"), "Threads", "8"},
      {"USI_Hash = 256\n", override_line("USI_Hash", "256"), "USI_Hash", "256"},
      {"BookFile=no_book\n", override_line("BookFile", "no_book"), "BookFile", "no_book"},
      // The name in the file's letter case; the value after the name is the only one read.
      {"threads 2 3\n", override_line("threads", "2"), "Threads", "2"},
      {"BookDir my books\n", override_line("BookDir", "my"), "BookDir", "my"},
      // The shape of the "usi" lines.
      {"option name FV_SCALE type spin default 20 min 1 max 128\n", override_line("FV_SCALE", "20"), "FV_SCALE",
       "20"},
      {"option name MultiPV defualt 3\n",
       "Error : invalid command: defualt\nError : invalid command: 3\n" + override_line("MultiPV", ""), "MultiPV",
       "1"},
      {"option name Missing default 3\n", "Error : option name not found : Missing\n", "MultiPV", "1"},
      // No comment syntax: "#" names an option.
      {"# Threads 8\n", "Error : option name not found : #\n", "Threads", "4"},
      // A rejected value still locks the option.
      {"Threads 0\n", override_line("Threads", "0"), "Threads", "4"},
      // A tab belongs to the word, blanks and empty lines are skipped, CR and CR LF end lines, the
      // byte-order mark is dropped.
      {"Threads\t8\n", "Error : option name not found : Threads\t8\n", "Threads", "4"},
      {"\n   \nThreads 8", override_line("Threads", "8"), "Threads", "8"},
      {"\xEF\xBB\xBFThreads 6\rMultiPV 2\r\n", override_line("Threads", "6") + override_line("MultiPV", "2"),
       "MultiPV", "2"},
  };
  for (const Case& c : cases) {
    SampleFile fresh;
    EXPECT_EQ(fresh.read(c.file), HEADER + c.printed) << c.file;
    EXPECT_EQ(fresh.options[c.option].text(), c.value) << c.file;
  }
}

TEST(OptionFile, OverriddenOptionsStayAsTheFileSetThem) {
  SampleFile t;
  t.read("USI_Hash = 256\n");
  EXPECT_TRUE(t.options["USI_Hash"].overridden());
  t.options["USI_Hash"] = "64";
  EXPECT_EQ(t.options["USI_Hash"].text(), "256");
  // A second read prints its lines again but changes nothing that is overridden.
  EXPECT_EQ(t.read("USI_Hash 512\nThreads 3\n"),
            HEADER + override_line("USI_Hash", "512") + override_line("Threads", "3"));
  EXPECT_EQ(t.options["USI_Hash"].text(), "256");
  EXPECT_EQ(t.options["Threads"].text(), "3");
  EXPECT_FALSE(t.options["MultiPV"].overridden());
}

TEST(OptionFile, AMissingFilePrintsNothing) {
  SampleFile t;
  ::testing::internal::CaptureStdout();
  t.options.read_option_file(t.folder.file("absent.txt"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(t.read(""), HEADER);
}

}  // namespace option_files_test
}  // namespace
}  // namespace engine
