/*
 * Checks the component rules through small tables of spellings, then the remainder of a path and
 * its use as a key in a hashed set.
 */
#include "src/util/path_components.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace tavum::util {
namespace {
namespace path_components_test {

TEST(PathComponentsTest, SamePathComparesComponentsNotText) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // "/" and "//" are both a root without names, so they match. An empty path has no names while
  // "." keeps its leading dot, so those differ, and "/w/../a" keeps three names against one in
  // "/a".
  const std::vector<Case> cases = {
      {"/w/a", "/w/a/", true},    {"/w/a", "/w//a", true},   {"/w/./a", "/w/a", true},
      {"./a", "a", false},        {"/w/a", "/w/A", false},   {"/w/../a", "/a", false},
      {"/w", "w", false},         {"/", "//", true},         {"", ".", false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(PathComponentsTest, LyingInsideNeedsEveryComponentOfTheFolderAndNoParentName) {
  struct Case {
    std::string path, folder;
    bool inside;
  };
  const std::vector<Case> cases = {
      {"/w/a/b.kif", "/w/a", true},
      {"/w/a", "/w/a", true},
      {"/w/a/", "/w/a", true},
      // A trailing separator on the folder makes no child look outside.
      {"/w/a/b.kif", "/w/a/", true},
      {"/w/ab", "/w/a", false},
      {"/w/a/../b", "/w/a", false},
      {"/w/a/..", "/w/a", false},
      {"/w", "/w/a", false},
      {"w/a", "/w", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lies_inside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(PathComponentsTest, TheRestBelowABaseAndHashesThatFollowSamePath) {
  EXPECT_EQ(path_rest("/w/a/b/c.kif", "/w/a/"), std::filesystem::path("b/c.kif"));
  EXPECT_EQ(path_rest("/w/a", "/w/a"), std::filesystem::path());
  // A lookup succeeds only if PathHash and SamePath agree, so finding other spellings of "/w/a"
  // tests both together.
  std::unordered_set<std::filesystem::path, PathHash, SamePath> set{"/w/a"};
  EXPECT_TRUE(set.contains("/w//a/"));
  EXPECT_TRUE(set.contains("/w/./a"));
  EXPECT_FALSE(set.contains("/w/A"));
}

}  // namespace path_components_test
}  // namespace
}  // namespace tavum::util
