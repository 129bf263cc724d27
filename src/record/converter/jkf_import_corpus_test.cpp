// Every record file of the shared corpus (real records from other programs) imports through the whole
// path, bytes to `Kifu`: decoding, the reader of its format, the conversion; saved as KIF it opens
// again as the same record. Files that hold the same game or problem in several formats give the
// same start position and main line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kifu_convert/csa_reader.hpp"
#include "kifu_convert/jkf.hpp"
#include "kifu_convert/kif_reader.hpp"
#include "kifu_convert/src/testing/fixture_folder.hpp"
#include "kifu_convert/src/testing/record_testing.hpp"
#include "src/record/converter/jkf_import.hpp"
#include "src/record/converter/kif.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::converter::jkf {
namespace {
namespace jkf_import_corpus_test {

using kifu_convert::JsonKifuFormat;

// Bytes that neither UTF-8 nor Shift_JIS decode.
const std::set<std::string> kUndecodable{"csa_2005_yamada_gps_eucjp.csa"};

// The warnings some files give, each for a part of the text the import leaves out.
const std::map<std::string, std::string> kWarnings{
    {"kif_pro_meijin2018_sealed.kif", "KIF move section ended at line"},  // the sealed move 封じ手
    {"kif_kifukaisetsu_eiou2018.kif", "the game ended at move 122; the entries after it"},  // 投了, then 中断
    {"csa_aobazero_viper_kachi.csa", "the game ended at move 401; the entries after it"},  // %KACHI twice
};

// Games lost by a foul on the last move: the conversion ends the main line with the foul's game end.
const std::set<std::string> kFoulOnTheLastMove{"kif_2000_hansoku_noeol.kif", "kif_81dojo_2018_crlf.kif",
                                               "kif_81dojo_2019_unpadded.kif",
                                               "kif_shogigui_engine_hansoku.kif"};

// Files holding the same game or problem in several formats.
const std::vector<std::vector<std::string>> kSameRecord{
    {"kif_mate_9fu_uwate_bod.kif", "ki2_mate_9fu_uwate_bod.ki2", "csa_mate_9fu_kfw.csa"},
    {"kif_handicap_8mai_kfw7.kif", "ki2_handicap_8mai_kfw.ki2", "csa_handicap_8mai_kfw.csa"},
    {"ki2_shogidb2_ouza2017.ki2", "csa_ouza2017_v22.csa"},
    {"ki2_elmo_jishogi_comments.ki2", "csa_elmo_jishogi_dotrows.csa"},
    {"kif_pro_ryuou2014_kfwpro.kif", "jkf_ryuou2014_comments.jkf"},
    {"kif_handicap_kyo_piyo.kif", "jkf_handicap_ky.jkf"},
    {"kif_var_shogidokoro.kifu", "jkf_forks_sugyan.jkf"},
    {"csa_mate_al.csa", "jkf_mate_other.jkf"},
};

std::expected<JsonKifuFormat, std::string> read_by_extension(const std::filesystem::path& path,
                                                             std::string_view text) {
  const std::string extension = path.extension().string();
  if (extension == ".jkf") {
    auto record = JsonKifuFormat::from_json(text);
    if (!record) return std::unexpected(record.error().message);
    return std::move(*record);
  }
  auto record = extension == ".ki2"   ? kifu_convert::read_ki2_text(text)
                : extension == ".csa" ? kifu_convert::read_csa_text(text)
                                      : kifu_convert::read_kif_text(text);
  if (!record) return std::unexpected(record.error().debug());
  return std::move(*record);
}

// The moves written at the head of the record's main line.
std::size_t written_main_line_moves(const JsonKifuFormat& record) {
  std::size_t moves = 0;
  while (moves + 1 < record.moves.size() && record.moves[moves + 1].move)
    ++moves;
  return moves;
}

// The start SFEN and the main line's moves, as text; KI2 files write no game end, so none is taken.
std::string main_line_moves(const kifu::Kifu& kifu) {
  std::string out = kifu.start_position().sfen.text();
  for (const kifu::NodeId& id : kifu.mainline_ids()) {
    const auto& action = kifu.node(id)->last_action;
    if (action && std::holds_alternative<rules::Move>(*action)) out += fmt::format("\n{}", *action);
  }
  return out;
}

TEST(RecordImportCorpus, EveryFileImportsToAKifu) {
  TAVUM_FIXTURE_RECORDS_OR_SKIP(folder);
  std::map<std::string, std::string> main_lines;
  std::size_t files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path& path = item.path();
    if (path.filename() == "MANIFEST.md") continue;
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    ++files;
    auto text = kifu_convert::testing::decode_record_bytes(kifu_convert::testing::read_bytes(path));
    if (kUndecodable.contains(name)) {
      EXPECT_FALSE(text.has_value());
      continue;
    }
    ASSERT_TRUE(text.has_value()) << text.error();
    log::ScopedLogCapture capture;
    auto record = read_by_extension(path, *text);
    ASSERT_TRUE(record.has_value()) << record.error();
    const std::size_t written = written_main_line_moves(*record);
    auto kifu = jkf_to_kifu(std::move(*record));
    ASSERT_TRUE(kifu.has_value()) << kifu.error().debug();

    if (auto warning = kWarnings.find(name); warning != kWarnings.end()) {
      EXPECT_TRUE(capture.contains(log::Level::Warn, warning->second));
    } else {
      for (const log::Record& logged : capture.records())
        EXPECT_NE(logged.level, log::Level::Warn) << logged.message;
    }
    const std::size_t played = written - (kFoulOnTheLastMove.contains(name) ? 1 : 0);
    EXPECT_EQ(kifu->mainline_length(), played);
    if (kFoulOnTheLastMove.contains(name)) {
      const auto& end = kifu->node(kifu->mainline_ids()[played + 1])->last_action;
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(std::get<kifu::GameEnd>(*end).reason, kifu::GameEndReason::IllegalMove);
    }
    main_lines[name] = main_line_moves(*kifu);

    // Saved as KIF and opened again, the record comes back whole.
    auto saved = export_kif(*kifu);
    ASSERT_TRUE(saved.has_value());
    auto reread = kifu_convert::read_kif_text(*saved);
    ASSERT_TRUE(reread.has_value()) << reread.error().debug();
    auto reopened = jkf_to_kifu(std::move(*reread));
    ASSERT_TRUE(reopened.has_value()) << reopened.error().debug();
    EXPECT_TRUE(*reopened == *kifu);
  }
  EXPECT_EQ(files, 77U);
  for (const auto& group : kSameRecord) {
    for (const std::string& name : group) {
      SCOPED_TRACE(name);
      EXPECT_EQ(main_lines[name], main_lines[group.front()]);
    }
  }
}

}  // namespace jkf_import_corpus_test
}  // namespace
}  // namespace tavum::shogi::converter::jkf
