/*
 * Compares the composed lines, the score conversion and the handler variants with exact texts and
 * values. The helper report() fills a record with fixed counts, so a case varies only the parts
 * that change the shape of a line: score, selective depth, bound and variation. The handler test
 * captures standard output to tell the silent variants from the printing ones.
 */
#include "usi/output_lines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {
namespace output_lines_test {

// The record keeps views of `bound` and `pv`; the callers pass string literals, which outlive it.
InfoFull report(Score score, int32_t seldepth, std::string_view bound, std::string_view pv) {
  return InfoFull{.depth = 12,
                  .score = score,
                  .seldepth = seldepth,
                  .multipv = 1,
                  .bound = bound,
                  .time_ms = 125,
                  .nodes = 123456,
                  .nps = 987648,
                  .pv = pv,
                  .hashfull = 3};
}

TEST(OutputLines, FullInfo) {
  struct Case {
    InfoFull info;
    std::string line;
  };
  // The rows cover both kinds of score, a selective depth of 0 and an empty bound, which drop out
  // of the line, and an empty variation, which still leaves "pv " at the end.
  const Case cases[] = {
      {report(ScoreCentipawns{57}, 18, "lowerbound", "7g7f 3c3d"),
       "info depth 12 seldepth 18 multipv 1 score cp 57 lowerbound nodes 123456 nps 987648 hashfull 3 time 125 "
       "pv 7g7f 3c3d"},
      {report(ScoreCentipawns{0}, 0, "", "7g7f"),
       "info depth 12 multipv 1 score cp 0 nodes 123456 nps 987648 hashfull 3 time 125 pv 7g7f"},
      {report(ScoreMate{-5}, 7, "upperbound", "5i5h"),
       "info depth 12 seldepth 7 multipv 1 score mate -5 upperbound nodes 123456 nps 987648 hashfull 3 time 125 "
       "pv 5i5h"},
      {report(ScoreMate{3}, 0, "", ""),
       "info depth 12 multipv 1 score mate 3 nodes 123456 nps 987648 hashfull 3 time 125 pv "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(full_info_line(c.info), c.line);
}

TEST(OutputLines, ShortLines) {
  EXPECT_EQ(short_info_line({.depth = 3, .score = ScoreCentipawns{-120}}), "info depth 3 score cp -120");
  EXPECT_EQ(short_info_line({.depth = 9, .score = ScoreMate{-5}}), "info depth 9 score mate -5");
  EXPECT_EQ(current_move_line({.depth = 4, .currmove = "P*5e", .currmovenumber = 17}),
            "info depth 4 currmove P*5e currmovenumber 17");
  EXPECT_EQ(bestmove_line("7g7f", ""), "bestmove 7g7f");
  EXPECT_EQ(bestmove_line("7g7f", "3c3d"), "bestmove 7g7f ponder 3c3d");
  EXPECT_EQ(bestmove_line("resign", ""), "bestmove resign");
  EXPECT_EQ(bestmove_line("win", ""), "bestmove win");
}

TEST(OutputLines, InfoStrings) {
  // One line as it is, line breaks and all; a text is split into its non-blank pieces.
  EXPECT_EQ(info_string_line("x\ny"), "info string x\ny");
  // The text splits into "a", "", two blanks and "b"; only the first and last hold more than white
  // space.
  EXPECT_EQ(info_string_lines("a\n\n  \nb"), "info string a\ninfo string b\n");
  EXPECT_EQ(info_string_lines("Available processors: 0-15\nUsing 1 thread"),
            "info string Available processors: 0-15\ninfo string Using 1 thread\n");
  EXPECT_EQ(info_string_lines(""), "");
  EXPECT_EQ(info_string_lines("\t\r\n"), "");
  EXPECT_EQ(info_string_lines(" x "), "info string  x \n");
}

TEST(OutputLines, ScoresFromSearchValues) {
  EXPECT_EQ(to_score(0), Score(ScoreCentipawns{0}));
  EXPECT_EQ(to_score(90), Score(ScoreCentipawns{100}));
  // -8900 / 90 is -98.9 and is cut toward zero, so -98 and not -99.
  EXPECT_EQ(to_score(-89), Score(ScoreCentipawns{-98}));
  // The last value still given in centipawns: 3175300 / 90 = 35281 after truncation.
  EXPECT_EQ(to_score(31753), Score(ScoreCentipawns{35281}));
  EXPECT_EQ(to_score(31995), Score(ScoreMate{5}));
  // The kind of score is compared too: a mate in 5 never equals 5 centipawns.
  EXPECT_EQ(to_score(-31995), Score(ScoreMate{-5}));
  EXPECT_EQ(score_text(ScoreMate{-5}), "mate -5");
  EXPECT_EQ(score_text(ScoreCentipawns{0}), "cp 0");
}

TEST(OutputLines, HandlerVariants) {
  // Starting at 7 shows that the handler stores the count: adding it would give 123463.
  std::atomic<uint64_t> nodes{7};
  const InfoFull info = report(ScoreCentipawns{1}, 0, "", "7g7f");
  ::testing::internal::CaptureStdout();
  node_recorder(nodes)(info);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(nodes.load(), 123456u);

  // Cleared so that the last check cannot pass on the count stored by the first handler.
  nodes = 0;
  ::testing::internal::CaptureStdout();
  node_recorder_with_output(nodes)(info);
  full_info_printer()(info);
  silent_bestmove()("7g7f", "");
  silent_info_string()("x");
  silent_short_info()({});
  silent_current_move()({});
  print_info_string("a\nb");
  // The full line appears twice, once from the recording handler and once from the plain printer;
  // the silent handlers between them and the info strings add nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            full_info_line(info) + "\n" + full_info_line(info) + "\ninfo string a\ninfo string b\n");
  EXPECT_EQ(nodes.load(), 123456u);
}

}  // namespace output_lines_test
}  // namespace
}  // namespace engine
