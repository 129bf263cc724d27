/*
 * Checks the ids by their text: ids drawn on two threads go into one set, where a repeat shows as
 * a failed insert, and fixed bytes pin down the digit order and the hyphens.
 */
#include "src/util/uuid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tavum::util {
namespace {
namespace uuid_test {

// Enough ids to pass through several refills of a thread's pool of random bytes.
constexpr int kIdsPerThread = 2000;

std::vector<std::string> draw_ids(int count) {
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) ids.push_back(uuid_text(random_uuid()));
  return ids;
}

TEST(UuidTest, IdsAreVersionFourAndNeverRepeatAcrossRefillsAndThreads) {
  std::vector<std::string> here = draw_ids(kIdsPerThread);
  std::vector<std::string> there;
  std::thread other([&] { there = draw_ids(kIdsPerThread); });
  // `there` is written by the other thread, so it may be read only after the join.
  other.join();

  std::unordered_set<std::string> seen;
  for (const auto* ids : {&here, &there}) {
    for (const std::string& id : *ids) {
      ASSERT_EQ(id.size(), 36u);
      EXPECT_EQ(id[14], '4') << id;                                          // version 4
      EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // variant 10xx
      EXPECT_TRUE(seen.insert(id).second) << "repeated: " << id;
    }
  }
}

TEST(UuidTest, TextIsLowercaseHyphenatedHex) {
  UuidBytes bytes{};
  // 17 is 0x11, so byte i shows its own digit twice: byte 10 is 170, written "aa".
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(uuid_text(bytes), "00112233-4455-6677-8899-aabbccddeeff");
}

}  // namespace uuid_test
}  // namespace
}  // namespace tavum::util
