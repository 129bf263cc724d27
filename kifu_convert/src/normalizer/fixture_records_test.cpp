// Every JKF record of the shared corpus (real files from other programs) reads and normalises.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kifu_convert/jkf.hpp"
#include "kifu_convert/normalizer.hpp"
#include "kifu_convert/text_encoding.hpp"
#include "testing/fixture_folder.hpp"

namespace kifu_convert {
namespace {
namespace fixture_records_test {

// Walks the variation tree with an explicit stack, so nesting depth costs no call stack. Each line
// adds its full size, entry 0 of the main line included; a main line of 5 entries with one fork of
// 3 gives 8.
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

// Compares both trees pairwise, looking only at moves, special endings and forks; comments and
// times may differ. A differing entry reports its index within its own line, while a differing
// length just returns false.
bool same_moves(const std::vector<MoveFormat>& normalised, const std::vector<MoveFormat>& written) {
  std::vector<std::pair<const std::vector<MoveFormat>*, const std::vector<MoveFormat>*>> pending{
      {&normalised, &written}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    // Equal lengths are needed before one index can serve both lines.
    if (left->size() != right->size()) return false;
    for (std::size_t i = 0; i < left->size(); ++i) {
      const MoveFormat& a = (*left)[i];
      const MoveFormat& b = (*right)[i];
      if (a.move != b.move || a.special != b.special || a.forks.has_value() != b.forks.has_value()) {
        ADD_FAILURE() << "entry " << i << " differs";
        return false;
      }
      if (!a.forks) continue;
      // The check above has shown that both sides have forks, so b.forks can be dereferenced here.
      if (a.forks->size() != b.forks->size()) return false;
      for (std::size_t j = 0; j < a.forks->size(); ++j)
        pending.emplace_back(&(*a.forks)[j], &(*b.forks)[j]);
    }
  }
  return true;
}

TEST(FixtureRecordsTest, EveryJkfFileReadsAndNormalises) {
  TAVUM_FIXTURE_RECORDS_OR_SKIP(folder);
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
    // An empty move list would make normalize_jkf return early and the comparisons below pass
    // without testing anything.
    ASSERT_FALSE(record->moves.empty());
    // normalize_jkf edits the record in place, so the copy must be taken first.
    const JsonKifuFormat as_read = *record;
    const auto normalised = normalize_jkf(*record);
    ASSERT_TRUE(normalised.has_value()) << normalised.error().to_string();
    // Real records hold only legal moves: nothing may be cut away.
    EXPECT_EQ(count_entries(record->moves), count_entries(as_read.moves));
    // These files were written complete: the origins, captures, promotion flags, 同 and relative
    // words the normaliser derives must be the ones their programs wrote.
    EXPECT_TRUE(same_moves(record->moves, as_read.moves));
  }
  // A lower bound lets the corpus grow, yet still fails when the folder holds no .jkf files.
  EXPECT_GE(files, 6u);
}

}  // namespace fixture_records_test
}  // namespace
}  // namespace kifu_convert
