// Every record file of the shared corpus opens as opening a file does: its bytes decoded, checked and
// imported in the format its extension names, to a record whose main line replays; decoded text
// whose format is found from its content alone comes to the same record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kifu_convert/src/testing/fixture_folder.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "src/record/converter/import.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::file {
namespace {
namespace record_import_corpus_test {

std::string read_fixture_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The start SFEN and the main line's actions.
std::string main_line(const shogi::kifu::Kifu& kifu) {
  std::string out = kifu.start_position().sfen.text();
  for (const auto& id : kifu.mainline_ids()) out += " " + json::serialize(kifu.node(id)->last_action).value_or("?");
  return out;
}

TEST(RecordImportCorpus, EveryRecordFileOpensByItsExtensionAndByItsContent) {
  TAVUM_FIXTURE_RECORDS_OR_SKIP(folder);
  std::size_t opened = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path& path = item.path();
    if (path.filename() == "MANIFEST.md") continue;
    SCOPED_TRACE(path.filename().string());
    auto format = kifu_format_from_path(path);
    ASSERT_TRUE(format.has_value());
    const std::string bytes = read_fixture_bytes(path);
    auto kifu = import_record_bytes(bytes, *format);
    if (path.filename() == "csa_2005_yamada_gps_eucjp.csa") {
      // EUC-JP is none of the encodings a record file may use.
      EXPECT_EQ(kifu.error(), AppError(AppError::Parse{"ファイルの文字コードを認識できませんでした"}));
      continue;
    }
    ASSERT_TRUE(kifu.has_value()) << json::debug_text(kifu.error());
    const std::vector<shogi::kifu::NodeId> line = kifu->mainline_ids();
    EXPECT_TRUE(kifu->position_at(line.empty() ? kifu->root_id() : line.back()).has_value());

    auto text = decode_kifu_bytes(bytes, *format);
    ASSERT_TRUE(text.has_value());
    auto detected = shogi::converter::import_kifu_detecting_format(*text);
    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ(detected->format, *format);
    EXPECT_EQ(main_line(detected->kifu), main_line(*kifu));
    ++opened;
  }
  EXPECT_EQ(opened, 76u);
}

}  // namespace record_import_corpus_test
}  // namespace
}  // namespace tavum::app::commands::file
