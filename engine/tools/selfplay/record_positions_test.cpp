/*
 * Checks record_positions in two ways: a table of short CSA texts is compared with the exact USI
 * lines expected, and a folder of record files is run through it, with each resulting line
 * replayed on a fresh Position. The table pins down which starts are refused and where a main line
 * stops. The folder test needs files on disk, so it skips when they are absent, except where the
 * CI variable is set and their absence fails it.
 */
#include "record_positions.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "movegen.hpp"
#include "position.hpp"

namespace engine::training {
namespace {

// Each row is 30 characters: "P" and the digit, 27 for nine cells, and the newline. The "another
// board" case counts on this: offset 35 is 5 into the second row, where "-HI" stands, so replacing
// three characters there empties that square. The blanks before the newlines are part of the
// width.
constexpr std::string_view EVEN_BOARD =
    "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n"
    "P2 * -HI *  *  *  *  * -KA * \n"
    "P3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
    "P4 *  *  *  *  *  *  *  *  * \n"
    "P5 *  *  *  *  *  *  *  *  * \n"
    "P6 *  *  *  *  *  *  *  *  * \n"
    "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\n"
    "P8 * +KA *  *  *  *  * +HI * \n"
    "P9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n";

// A bishop exchange: a capture with promotion, a plain recapture and a drop.
constexpr std::string_view EXCHANGE = "+7776FU\n-3334FU\n+8822UM\n-3122GI\n+0045KA\n";

struct Case {
  const char* name;
  std::string text;
  // Step in plies between lines. The five-ply EXCHANGE gives one line at 5, and at 2 gives lines
  // after plies 2 and 4, with the fifth ply in none.
  int every;
  std::vector<std::string> expected;
};

TEST(RecordPositions, ReadsTheMainLineOfRecordsFromTheEvenStart) {
  const std::string all = "startpos moves 7g7f 3c3d 8h2b+ 3a2b B*4e";
  const Case cases[] = {
      {"PI", "V2.2\nPI\n+\n" + std::string(EXCHANGE), 5, {all}},
      {"full board",
       std::string(EVEN_BOARD) + "+\n" + std::string(EXCHANGE),
       2,
       {"startpos moves 7g7f 3c3d", "startpos moves 7g7f 3c3d 8h2b+ 3a2b"}},
      {"no position lines", "+\n" + std::string(EXCHANGE), 5, {all}},
      {"times, comments and commas",
       "PI\n+\n+7776FU,T3\n'** 30\n-3334FU  ,T1 ,'comment\nT0\n+8822UM\n-3122GI,T1,+0045KA\n",
       5,
       {all}},
      {"rows ending in dots and empty hands",
       "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\nP2 * -HI *  *  *  *  * -KA *.\nP3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
       "P4 *  *  *  *  *  *  *  *  *.\nP5 *  *  *  *  *  *  *  *  *.\nP6 *  *  *  *  *  *  *  *  *.\n"
       "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\nP8 * +KA *  *  *  *  * +HI *.\nP9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n"
       "P+\nP-\n+\n" +
           std::string(EXCHANGE),
       5,
       {all}},
      {"CRLF", "PI\r\n+\r\n+7776FU\r\n-3334FU\r\n", 1, {"startpos moves 7g7f", "startpos moves 7g7f 3c3d"}},
      {"the game's end closes the main line",
       "PI\n+\n+7776FU\n-3334FU\n%TORYO\n+2726FU\n",
       1,
       {"startpos moves 7g7f", "startpos moves 7g7f 3c3d"}},
      {"an illegal move ends the record",
       "PI\n+\n+7776FU\n-3334FU\n+7775FU\n-8384FU\n",
       1,
       {"startpos moves 7g7f", "startpos moves 7g7f 3c3d"}},
      {"a move by the wrong side ends the record", "PI\n+\n+7776FU\n+2726FU\n", 1, {"startpos moves 7g7f"}},
      {"a move that does not read ends the record", "PI\n+\n+7776FU\n-3334XX\n", 1, {"startpos moves 7g7f"}},
      {"a handicap", "PI82HI22KA\n-\n-3334FU\n", 1, {}},
      {"pieces in hand", "PI\nP+00FU\n+\n+7776FU\n", 1, {}},
      {"another board", std::string(EVEN_BOARD).replace(35, 3, " * ") + "+\n+7776FU\n", 1, {}},
      {"White first", "PI\n-\n-3334FU\n", 1, {}},
      {"a zero step", "PI\n+\n" + std::string(EXCHANGE), 0, {}},
      {"empty", "", 1, {}},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
  for (const Case& c : cases)
    EXPECT_EQ(record_positions(c.text, c.every), c.expected) << c.name;
}

// Any non-empty value of CI counts, even "0" or "false"; unset or empty means a missing folder
// only skips the test.
bool fixtures_required() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

// Every CSA record of the corpus from the even start gives positions, each of which replays.
TEST(RecordPositions, TheCorpusRecordsGivePositionsThatReplay) {
  const std::filesystem::path folder = std::filesystem::path(TAVUM_FIXTURES_DIR) / "records";
  if (!std::filesystem::is_directory(folder)) {
    // A failed ASSERT returns from the test, so the skip below is reached only when the fixtures
    // are not required.
    ASSERT_FALSE(fixtures_required()) << "missing fixture folder " << folder.string();
    GTEST_SKIP() << "missing fixture folder " << folder.string() << " (CI always has it)";
  }
  size_t records = 0, lines = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.path().extension() != ".csa") continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> found = record_positions(text.str(), 10);
    // A record with fewer than ten legal plies gives no line and is not counted here, just like
    // one refused for its start.
    records += found.empty() ? 0u : 1u;
    lines += found.size();
    for (const std::string& line : found) {
      std::istringstream words(line);
      std::string word;
      words >> word >> word;  // "startpos moves"
      // A deque keeps its elements in place as it grows at the end, so the states already handed
      // to pos keep their addresses through the replay.
      std::deque<StateInfo> states(1);
      Position pos;
      ASSERT_TRUE(pos.set(START_SFEN, &states.back()).has_value());
      while (words >> word) {
        const Move m = pos.to_move(word);
        ASSERT_NE(m, MOVE_NONE) << item.path() << ": " << word;
        states.emplace_back();
        pos.do_move(m, states.back(), pos.gives_check(m));
      }
    }
  }
  // Without these floors an empty folder, or a reader that refused every record, would pass with
  // the loops never checking a move.
  EXPECT_GE(records, 10u);
  EXPECT_GE(lines, 100u);
}

}  // namespace
}  // namespace engine::training
