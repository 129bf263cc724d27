// Every JKF record of the shared corpus (real files from other programs) reads and normalises.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kifu_convert/jkf.hpp"
#include "kifu_convert/normalizer.hpp"
#include "kifu_convert/text_encoding.hpp"

namespace kifu_convert {
namespace {

std::size_t count_entries(const std::vector<MoveFormat>& moves) {
  std::size_t count = 0;
  std::vector<const std::vector<MoveFormat>*> pending{&moves};
  while (!pending.empty()) {
    const auto* line = pending.back();
    pending.pop_back();
    count += line->size();
    for (const MoveFormat& entry : *line) {
      if (!entry.forks) continue;
      for (const auto& fork : *entry.forks)
        pending.push_back(&fork);
    }
  }
  return count;
}

TEST(FixtureRecordsTest, EveryJkfFileReadsAndNormalises) {
  const std::filesystem::path folder = std::filesystem::path(TAVUM_FIXTURES_DIR) / "records";
  std::size_t files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.path().extension() != ".jkf") continue;
    SCOPED_TRACE(item.path().filename().string());
    ++files;
    std::ifstream in(item.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto text = decode_with_bom(bytes.str(), Encoding::Utf8);
    ASSERT_TRUE(text.has_value());
    auto record = JsonKifuFormat::from_json(*text);
    ASSERT_TRUE(record.has_value()) << record.error().to_string();
    ASSERT_FALSE(record->moves.empty());
    const std::size_t entries = count_entries(record->moves);
    const auto normalised = normalize_jkf(*record);
    ASSERT_TRUE(normalised.has_value()) << normalised.error().to_string();
    // Real records hold only legal moves: nothing may be cut away.
    EXPECT_EQ(count_entries(record->moves), entries);
  }
  EXPECT_GE(files, 6u);
}

}  // namespace
}  // namespace kifu_convert
