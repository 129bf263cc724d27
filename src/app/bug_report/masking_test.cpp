// Masking: the replacement pairs built from home folders, and texts and JSON values masked with them.
#include "src/app/bug_report/masking.hpp"

#include <gtest/gtest.h>

#include "tavum_json/json.hpp"

namespace tavum::app::bug_report {
namespace {
namespace masking_test {

namespace fs = std::filesystem;

TEST(HomePathReplacements, PairsFromTheHomeFolderAndTheMountFoldersNamedAfterTheLogin) {
  EXPECT_EQ(home_path_replacements(fs::path("/home/someone")),
            (Replacements{{"/home/someone", "/home/<user>"},
                          {"/home/someone", "/home/<user>"},
                          {"/home/someone", "/home/<user>"},
                          {"/run/media/someone", "/run/media/<user>"},
                          {"/media/someone", "/media/<user>"}}));
  // Joined with a slash, never a backslash, and the root not doubled.
  EXPECT_EQ(home_path_replacements(fs::path("/root")).front(), (Replacement{"/root", "/<user>"}));
  EXPECT_EQ(home_path_replacements(fs::path("/home/someone/")).front(),
            (Replacement{"/home/someone", "/home/<user>"}));
  // A backslash is a file name's character here: JSON text doubles it.
  EXPECT_EQ(home_path_replacements(fs::path("/home/a\\b")).front(),
            (Replacement{"/home/a\\\\b", "/home/<user>"}));
  EXPECT_TRUE(home_path_replacements(std::nullopt).empty());
  EXPECT_TRUE(home_path_replacements(fs::path("/")).empty());
  EXPECT_TRUE(home_path_replacements(fs::path("someone")).empty());
}

TEST(AnonymizeText, MasksEveryPathBelowTheHomeAndTheMountFolders) {
  struct Row {
    std::string home;
    std::string text;
    std::string masked;
  };
  const std::vector<Row> rows = {
      {"/home/someone", "/home/someone/Documents/a.kif", "/home/<user>/Documents/a.kif"},
      // The matched part takes the replacement's letters; the rest keeps its own.
      {"/home/someone", "/HOME/SOMEONE/Docs", "/home/<user>/Docs"},
      {"/home/someone", "a /home/someone/x and /home/someone/y", "a /home/<user>/x and /home/<user>/y"},
      // A plain substring: a sibling whose name begins with the user name is masked in its leading part.
      {"/home/someone", "/home/someone2/x", "/home/<user>2/x"},
      // The name alone, outside the path (a player's name), stays.
      {"/home/someone", "先手：someone", "先手：someone"},
      {"/home/someone", "/media/someone/USB/a.kif", "/media/<user>/USB/a.kif"},
      {"/home/someone", "/run/media/someone/USB/a.kif", "/run/media/<user>/USB/a.kif"},
      {"/home/someone", "/Media/Someone/x", "/media/<user>/x"},
      {"/home/someone", "/media/other/x", "/media/other/x"},
      {"/root", "/root/.local/share/Tavum/logs/Tavum.log", "/<user>/.local/share/Tavum/logs/Tavum.log"},
      // Inside JSON text a backslash in the path is doubled, and the doubled form is masked.
      {"/home/a\\b", R"({"p":"/home/a\\b/x"})", R"({"p":"/home/<user>/x"})"},
      {"/home/a\\b", "/home/a\\b/x", "/home/<user>/x"},
      {"/home/someone", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(anonymize_text(row.text, home_path_replacements(fs::path(row.home))), row.masked) << row.text;
  }
  EXPECT_EQ(anonymize_text("/home/someone/x", {}), "/home/someone/x");
  EXPECT_EQ(anonymize_text("abc", {{"", "x"}, {"b", "B"}}), "aBc");
}

TEST(AnonymizeJsonValue, MasksStringsAndKeysAtEveryDepth) {
  const Replacements pairs = home_path_replacements(fs::path("/home/someone"));
  const json::JsonValue value =
      *json::parse(R"({"/home/someone/a.kif":{"path":"/home/someone/b","n":5,"on":true,"none":null},)"
                   R"("list":["/media/someone/c",["/home/someone"]],"name":"someone"})");
  EXPECT_EQ(json::write(anonymize_json_value(value, pairs)),
            R"({"/home/<user>/a.kif":{"n":5,"none":null,"on":true,"path":"/home/<user>/b"},)"
            R"("list":["/media/<user>/c",["/home/<user>"]],"name":"someone"})");
}

}  // namespace masking_test
}  // namespace
}  // namespace tavum::app::bug_report
