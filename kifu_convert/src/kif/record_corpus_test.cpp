// Every KIF, KI2 and CSA file of the shared corpus (real records from other programs) reads to a
// normalised record whose main line the rules library accepts move by move.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "kifu_convert/csa_reader.hpp"
#include "kifu_convert/kif_reader.hpp"
#include "tavum_log/log.hpp"
#include "testing/fixture_folder.hpp"
#include "testing/record_testing.hpp"

namespace kifu_convert {
namespace {
namespace record_corpus_test {

// Bytes that neither UTF-8 nor Shift_JIS decode.
const std::set<std::string> kUndecodable{"csa_2005_yamada_gps_eucjp.csa"};

// A diagram without moves.
const std::set<std::string> kNoMoves{"kif_shogidroid_position_only.kif"};

// Games lost by a foul on the last move (a king left in check and the like): the record keeps the
// move and the rules library refuses exactly that one.
const std::set<std::string> kFoulOnTheLastMove{"kif_2000_hansoku_noeol.kif", "kif_81dojo_2018_crlf.kif",
                                               "kif_81dojo_2019_unpadded.kif",
                                               "kif_shogigui_engine_hansoku.kif"};

// Records that end with the ILLEGAL_MOVE game end written in the text (反則負け, %ILLEGAL_MOVE).
const std::set<std::string> kWrittenIllegalMove{"kif_shogidokoro_hansoku_make.kifu",
                                                "csa_wcsc31_illegal_sjis.csa"};

// A move section that stops at a numbered line it cannot read (the sealed move "封じ手").
const std::set<std::string> kWarnsAboutUnreadLines{"kif_pro_meijin2018_sealed.kif"};

// Main lines whose length pins a reading that once failed: "同馬左" with one horse on the
// destination's file and the other to its right.
const std::map<std::string, std::size_t> kMainLineLengths{{"ki2_mate_kinsho1967_bod.ki2", 49}};
// The last comment of the main line's last move, where it is written after the closing line.
const std::map<std::string, std::string> kLastComments{
    {"ki2_elmo_jishogi_comments.ki2", "Win by entering king declaration."}};

// Header entries and start positions that odd layouts must not lose.
const std::map<std::string, std::pair<std::string, std::string>> kHeaderEntries{
    {"kif_pro_aclass2006_blanklines.kif", {"先手", "羽生善治"}},  // after blank lines in the header
    {"kif_handicap_kyo_2008.kif", {"上手", "深浦康市"}},          // CR CR LF line ends
};
const std::map<std::string, Preset> kPresets{
    {"kif_handicap_kyo_2008.kif", Preset::Ky},
    {"kif_handicap_8mai_kfw7.kif", Preset::Eight},
    {"ki2_handicap_left7mai_utf8.ki2", Preset::SevenL},
    {"csa_handicap_8mai_kfw.csa", Preset::Eight},
};

std::size_t count_forks(const std::vector<MoveFormat>& moves) {
  std::size_t forks = 0;
  std::vector<const std::vector<MoveFormat>*> pending{&moves};
  while (!pending.empty()) {
    const std::vector<MoveFormat>* line = pending.back();
    pending.pop_back();
    for (const MoveFormat& entry : *line) {
      if (!entry.forks) continue;
      forks += entry.forks->size();
      for (const auto& fork : *entry.forks)
        pending.push_back(&fork);
    }
  }
  return forks;
}

std::size_t count_variation_headings(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("変化："); at != std::string_view::npos; at = text.find("変化：", at + 1)) {
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}

std::expected<JsonKifuFormat, ConvertError> read_by_extension(const std::filesystem::path& path,
                                                              std::string_view text) {
  std::string extension = path.extension().string();
  if (extension == ".ki2") return read_ki2_text(text);
  if (extension == ".csa") return read_csa_text(text);
  return read_kif_text(text);
}

TEST(RecordCorpus, EveryKifKi2AndCsaFileReadsAndReplays) {
  TAVUM_FIXTURE_RECORDS_OR_SKIP(folder);
  std::size_t files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path& path = item.path();
    std::string extension = path.extension().string();
    if (extension != ".kif" && extension != ".kifu" && extension != ".ki2" && extension != ".csa") continue;
    std::string name = path.filename().string();
    SCOPED_TRACE(name);
    ++files;
    auto text = testing::decode_record_bytes(testing::read_bytes(path));
    if (kUndecodable.contains(name)) {
      ASSERT_FALSE(text);
      EXPECT_EQ(text.error(), testing::kUnknownEncodingMessage);
      continue;
    }
    if (!text) {
      ADD_FAILURE() << text.error();
      continue;
    }
    tavum::log::ScopedLogCapture capture;
    auto record = read_by_extension(path, *text);
    EXPECT_EQ(capture.contains(tavum::log::Level::Warn, "move section ended"),
              kWarnsAboutUnreadLines.contains(name));
    if (!record) {
      ADD_FAILURE() << record.error().debug();
      continue;
    }
    JsonKifuFormat& jkf = *record;
    EXPECT_EQ(count_forks(jkf.moves), count_variation_headings(*text));  // every variation block is kept
    if (auto entry = kHeaderEntries.find(name); entry != kHeaderEntries.end()) {
      EXPECT_EQ(jkf.header[entry->second.first], entry->second.second);
    }
    if (auto preset = kPresets.find(name); preset != kPresets.end()) {
      EXPECT_EQ(jkf.initial->preset, preset->second);
    }
    std::size_t moves = 0;
    while (moves + 1 < jkf.moves.size() && jkf.moves[moves + 1].move)
      ++moves;
    if (kFoulOnTheLastMove.contains(name)) {
      ASSERT_GT(moves, 0U);
      jkf.moves.resize(moves);  // without the foul
      --moves;
    }
    auto played = testing::replay_main_line(jkf);
    if (!played) {
      ADD_FAILURE() << played.error();
      continue;
    }
    EXPECT_EQ(*played, moves);
    if (auto length = kMainLineLengths.find(name); length != kMainLineLengths.end()) {
      EXPECT_EQ(moves, length->second);
    }
    if (auto last = kLastComments.find(name); last != kLastComments.end()) {
      const auto& comments = jkf.moves[moves].comments;
      ASSERT_TRUE(comments && !comments->empty());
      EXPECT_EQ(comments->back(), last->second);
    }
    EXPECT_EQ(moves == 0, kNoMoves.contains(name));
    bool illegal_move_end =
        moves + 1 < jkf.moves.size() && jkf.moves[moves + 1].special == Special::IllegalMove;
    EXPECT_EQ(illegal_move_end, kWrittenIllegalMove.contains(name));
  }
  EXPECT_EQ(files, 71U);
}

}  // namespace record_corpus_test
}  // namespace
}  // namespace kifu_convert
