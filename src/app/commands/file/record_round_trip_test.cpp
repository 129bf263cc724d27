// Every record of the shared corpus, opened, saved as ".kif" and opened again, is the same record,
// node ids, comments, times and analyses included: the record copy a saved file carries restores it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kifu_convert/src/testing/fixture_folder.hpp"
#include "src/app/commands/file/record_save.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "tavum_json/json.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::commands::file {
namespace {
namespace record_round_trip_test {

std::string whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(RecordRoundTrip, EveryCorpusRecordSavedAsKifReopensEqual) {
  TAVUM_FIXTURE_RECORDS_OR_SKIP(folder);
  const tavum::testing::TempFolder scratch;
  std::size_t saved = 0;
  std::vector<std::string> changed;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path& path = item.path();
    if (path.filename() == "MANIFEST.md") continue;
    SCOPED_TRACE(path.filename().string());
    auto format = kifu_format_from_path(path);
    ASSERT_TRUE(format.has_value());
    auto opened = import_record_bytes(whole_file(path), *format);
    if (!opened) continue;  // the corpus test tells which files are meant to be refused
    const std::filesystem::path target = scratch / (path.stem().string() + ".kif");
    auto bytes = record_file_bytes(*opened, target);
    ASSERT_TRUE(bytes.has_value()) << json::debug_text(bytes.error());
    ASSERT_TRUE(write_record_file(target, bytes->bytes).has_value());
    auto reopened = import_record_bytes(whole_file(target), KifuFormat::Kif);
    ASSERT_TRUE(reopened.has_value()) << json::debug_text(reopened.error());
    if (!(*reopened == *opened)) changed.push_back(path.filename().string());
    ++saved;
  }
  EXPECT_GT(saved, 50u);
  // Every record reopens as it was saved, sibling variations that open with the same move included.
  EXPECT_EQ(changed, std::vector<std::string>{});
}

}  // namespace record_round_trip_test
}  // namespace
}  // namespace tavum::app::commands::file
