#include "src/app/store/store_plugin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "src/app/store/test_support.hpp"

namespace tavum::app::store {
namespace {
namespace store_plugin_test {

using json::JsonValue;
using testing::json_of;
using testing::StoreFolder;

JsonValue number(std::uint64_t n) {
  return JsonValue(n);
}

// The first open reads the file; every later open gives the same store with what was set since, and
// edits made to the file from outside meanwhile are not seen.
TEST_F(StoreFolder, OneStorePerFileReadOnce) {
  write("layout_prefs.json", R"({"a":1})");
  auto first = plugin().open("layout_prefs.json");
  ASSERT_TRUE(first.has_value());
  (*first)->set("b", number(2));
  write("layout_prefs.json", R"({"a":9})");
  auto again = plugin().open("layout_prefs.json");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *first);
  EXPECT_EQ((*again)->get("a"), number(1));
  EXPECT_EQ((*again)->get("b"), number(2));
  EXPECT_EQ((*again)->get("c"), std::nullopt);
}

// The store resolves names inside the data folder only.
TEST_F(StoreFolder, OnlyPlainFileNamesOpen) {
  for (const char* name : {"../escape.json", "sub/inner.json", "", ".", ".."}) {
    auto store = plugin().open(name);
    ASSERT_FALSE(store.has_value()) << name;
    EXPECT_EQ(store.error(), fmt::format("\"{}\" is not a plain file name", name));
  }
}

// A folder in place of the file cannot be kept aside, so it is not replaced either.
TEST_F(StoreFolder, WhatCannotBeKeptIsNotReplaced) {
  std::filesystem::create_directories(folder() / "explorer.json" / "inside");
  auto store = plugin().open("explorer.json");
  ASSERT_TRUE(store.has_value());
  (*store)->set("_version", number(0));
  auto saved = (*store)->save();
  ASSERT_FALSE(saved.has_value());
  const std::string path = (folder() / "explorer.json").string();
  EXPECT_EQ(
      saved.error(),
      fmt::format("cannot keep a copy of {0}: {0} is not a regular file, so it was left as it is", path));
  EXPECT_TRUE(std::filesystem::is_directory(folder() / "explorer.json" / "inside"));
  EXPECT_EQ(files(), std::vector<std::string>{"explorer.json"});
}

// Saves from many threads at once, each after its own set: the file ends with the members the store
// holds in memory, whichever save came last.
TEST_F(StoreFolder, OverlappingSavesLeaveTheLastMembersSet) {
  auto store = plugin().open("recent_files.json");
  ASSERT_TRUE(store.has_value());
  constexpr int kThreads = 8;
  constexpr int kSavesEach = 12;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSavesEach; ++i) {
        (*store)->set("recent", number(static_cast<std::uint64_t>(t * kSavesEach + i)));
        EXPECT_TRUE((*store)->save().has_value());
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  const std::optional<JsonValue> in_memory = (*store)->get("recent");
  const JsonValue on_disk = json_of(read("recent_files.json").value_or(""));
  ASSERT_TRUE(in_memory.has_value());
  ASSERT_NE(on_disk.find("recent"), nullptr);
  EXPECT_EQ(*on_disk.find("recent"), *in_memory);
}

}  // namespace store_plugin_test
}  // namespace
}  // namespace tavum::app::store
