/*
 * Runs engine lines as text through the real parser and checks what the merge functions make of
 * them. In the info tests, `merge` parses each line with `items_of` and hands the items to
 * `handle_info`, stopping at the first error. The report is carried from line to line, and often
 * from one `merge` call to the next within a test, so later expectations depend on the lines fed
 * before them. The last test takes single bestmove and checkmate replies, which need no report.
 */
#include "src/engine_client/info_merge.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {
namespace {
namespace info_merge_test {

using usi_protocol::EvalScore;
using usi_protocol::PvTerminal;
using usi_protocol::ScoreKind;

// The parse result is dereferenced unchecked, so pass only text that is a valid move.
rules::Move info_move(std::string_view text) { return *rules::Move::from_usi(text); }

// The line must parse as an info line: the expectation reports a parse failure but does not stop
// the function before the result is used.
std::vector<usi_protocol::InfoItem> items_of(std::string_view line) {
  auto parsed = usi_protocol::parse_engine_line(line);
  EXPECT_TRUE(parsed.has_value()) << line;
  return parsed->get_if<usi_protocol::UsiResponse::Info>()->items;
}

// Merges the lines in order into a fresh report; stops at the first failure, which it describes.
std::string merge(SearchInfo& report, const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) {
    auto merged = handle_info(report, items_of(line));
    if (!merged) return json::debug_text(merged.error());
  }
  return "ok";
}

TEST(HandleInfoTest, MergesBySlotAndKeepsWhatALineDoesNotSay) {
  SearchInfo report;
  ASSERT_EQ(merge(report, {"info depth 10 seldepth 14 multipv 2 score cp 35 pv 7g7f 3c3d"}), "ok");
  EXPECT_EQ(report.depth, 10u);
  EXPECT_EQ(report.seldepth, 14u);
  ASSERT_EQ(report.pv.size(), 2u);
  // Writing multipv 2 grows the list to two slots, so slot 1 exists with default contents before
  // any line has filled it.
  EXPECT_EQ(report.pv[0], usi_protocol::Pv{});
  EXPECT_EQ(report.pv[1].score, (EvalScore{35, ScoreKind::CpExact}));
  EXPECT_EQ(report.pv[1].moves, (std::vector{info_move("7g7f"), info_move("3c3d")}));
  EXPECT_FALSE(report.score.has_value()) << "only the first slot's score is the report's";

  // The first line names no slot and no seldepth, so depth becomes 11 while 14 stays. In the
  // second, the lowerbound makes `handle_info` skip both score and pv.
  ASSERT_EQ(merge(report, {"info depth 11", "info multipv 1 score cp -20 lowerbound pv 2g2f"}), "ok");
  EXPECT_EQ(report.depth, 11u);
  EXPECT_EQ(report.seldepth, 14u);
  EXPECT_FALSE(report.score.has_value()) << "a bound is skipped";
  EXPECT_TRUE(report.pv[0].moves.empty()) << "so is the variation that came with it";

  // The multipv item stands after several others here; a separate pass finds the slot before any
  // item is applied, so its place in the line does not matter.
  ASSERT_EQ(merge(report, {"info nodes 5000 nps 2500 time 2000 hashfull 17 currmove 2g2f multipv 1 score cp 40 pv 2g2f"}),
            "ok");
  EXPECT_EQ(report.nodes, 5000u);
  EXPECT_EQ(report.nps, 2500u);
  EXPECT_EQ(report.time, usi_protocol::DurationMS(2000));
  EXPECT_EQ(report.hashfull, 17u);
  EXPECT_EQ(report.currmove, info_move("2g2f"));
  EXPECT_EQ(report.score, (EvalScore{40, ScoreKind::CpExact}));
  EXPECT_EQ(report.pv[0].score, report.score);
  // Nothing is removed here because the other slot starts with 7g7f, not 2g2f.
  EXPECT_EQ(report.pv.size(), 2u) << "the list never shrinks";
  EXPECT_FALSE(report.terminal.has_value());
}

// A new iteration's lines arrive one by one: a move that rose to a better slot leaves its old line
// behind, which must not stand beside the new one as a second candidate.
TEST(HandleInfoTest, KeepsOneLinePerMoveTheNewestIterations) {
  const auto first_moves = [](const SearchInfo& report) {
    std::string text;
    for (const auto& slot : report.pv) text += (slot.moves.empty() ? std::string("-") : slot.moves.front().to_usi()) + " ";
    return text;
  };
  SearchInfo report;
  ASSERT_EQ(merge(report, {"info depth 10 multipv 1 score cp 50 pv 7g7f 3c3d", "info depth 10 multipv 2 score cp 30 pv 2g2f",
                           "info depth 10 multipv 3 score cp 10 pv 5g5f"}),
            "ok");
  EXPECT_EQ(first_moves(report), "7g7f 2g2f 5g5f ");
  // The bound line changes no slot. The exact one overwrites 7g7f in slot 1 with 2g2f, then the
  // old 2g2f in slot 2 is erased and 5g5f moves from slot 3 to slot 2.
  ASSERT_EQ(merge(report, {"info depth 11 multipv 1 score cp 60 lowerbound pv 2g2f", "info depth 11 multipv 1 score cp 70 pv 2g2f 8c8d"}),
            "ok");
  EXPECT_EQ(first_moves(report), "2g2f 5g5f ") << "the older 2g2f line goes, the later ones move up";
  EXPECT_EQ(report.pv[0].score, (EvalScore{70, ScoreKind::CpExact}));
  // The list has two slots at this point: multipv 2 overwrites 5g5f with 7g7f, and multipv 3 grows
  // the list again to take 5g5f back.
  ASSERT_EQ(merge(report, {"info depth 11 multipv 2 score cp 40 pv 7g7f", "info depth 11 multipv 3 score cp 20 pv 5g5f"}), "ok");
  EXPECT_EQ(first_moves(report), "2g2f 7g7f 5g5f ");
  EXPECT_EQ(report.pv[2].score, (EvalScore{20, ScoreKind::CpExact})) << "the newest iteration's line of 5g5f";

  // A line without moves and a bound line take nothing away.
  ASSERT_EQ(merge(report, {"info depth 12 multipv 2 score cp 45 upperbound pv 2g2f", "info multipv 3 score cp 5"}), "ok");
  EXPECT_EQ(first_moves(report), "2g2f 7g7f 5g5f ");
}

TEST(HandleInfoTest, EndMarkersAndTexts) {
  SearchInfo report;
  // A score may be negative, unlike the counts: -1 is stored as it is. The marker alone gives a
  // variation with a terminal and no moves.
  ASSERT_EQ(merge(report, {"info score mate -1 pv resign"}), "ok");
  EXPECT_TRUE(report.pv[0].moves.empty());
  EXPECT_EQ(report.pv[0].terminal, PvTerminal::Resign);
  EXPECT_EQ(report.score, (EvalScore{-1, ScoreKind::MateExact}));

  // Reading stops at the end marker, so 8c8d is never looked at.
  ASSERT_EQ(merge(report, {"info pv 7g7f win 8c8d"}), "ok");
  EXPECT_EQ(report.pv[0].moves, std::vector{info_move("7g7f")});
  EXPECT_EQ(report.pv[0].terminal, PvTerminal::Win);
  ASSERT_EQ(merge(report, {"info pv 2g2f"}), "ok");
  EXPECT_FALSE(report.pv[0].terminal.has_value()) << "a new variation without a marker clears it";

  SearchInfo texts;
  ASSERT_EQ(merge(texts, {"info string hello"}), "ok");
  ASSERT_EQ(texts.pv.size(), 1u);
  EXPECT_EQ(texts.pv[0].text, "hello");
  ASSERT_EQ(merge(texts, {"info string again"}), "ok");
  EXPECT_EQ(texts.pv[0].text, "again");
  SearchInfo expected;
  expected.pv.resize(1);
  expected.pv[0].text = "again";
  EXPECT_EQ(texts, expected);
  // An empty item list still selects slot 1, but that slot exists already, so the report stays
  // equal.
  EXPECT_TRUE(handle_info(texts, {}).has_value());
  EXPECT_EQ(texts, expected);
}

TEST(HandleInfoTest, EngineWordsThatCannotBeStoredAsGiven) {
  log::ScopedLogCapture logs;
  SearchInfo report;
  // The fields start with values so that the checks show a negative count erases the old one
  // instead of leaving it in place.
  report.depth = 3;
  report.seldepth = 4;
  report.hashfull = 5;
  ASSERT_EQ(merge(report, {"info depth -1 seldepth -2 hashfull -3"}), "ok");
  EXPECT_FALSE(report.depth.has_value());
  EXPECT_FALSE(report.seldepth.has_value());
  EXPECT_FALSE(report.hashfull.has_value());
  EXPECT_TRUE(logs.contains(log::Level::Debug, "negative depth -1"));

  // A word that is neither move nor marker cuts the variation; the search goes on.
  ASSERT_EQ(merge(report, {"info score cp 0 pv 7g7f rep_draw 3c3d"}), "ok");
  EXPECT_EQ(report.pv[0].moves, std::vector{info_move("7g7f")});
  EXPECT_FALSE(report.pv[0].terminal.has_value());
  EXPECT_TRUE(logs.contains(log::Level::Warn, "rep_draw"));
}

TEST(HandleInfoTest, LinesThatEndTheSearch) {
  struct Case {
    std::string_view line;
    std::string_view error;
    // Tells apart two ways to the same error: an index outside 1 to 1024 is logged before it
    // fails, while a second multipv that disagrees with the first fails without a log.
    bool warned;
  };
  const Case cases[] = {
      {"info multipv 0", "UnexpectedCommand", true},
      {"info multipv 1025", "UnexpectedCommand", true},
      {"info multipv 1 multipv 2", "UnexpectedCommand", false},
      {"info currmove 9z9z", "ParseError { raw_str: \"9z9z\" }", false},
  };
  for (const Case& c : cases) {
    log::ScopedLogCapture logs;
    SearchInfo report;
    EXPECT_EQ(merge(report, {c.line}), c.error) << c.line;
    EXPECT_EQ(logs.contains(log::Level::Warn, "handle_info: multipv out of range"), c.warned) << c.line;
  }
  SearchInfo widest;
  // 1024 is the highest index accepted, and this one line grows the list to its full size at once.
  EXPECT_EQ(merge(widest, {"info multipv 1024 pv 7g7f"}), "ok");
  EXPECT_EQ(widest.pv.size(), 1024u);
}

TEST(FinalReplyTest, BestmoveAndCheckmateLines) {
  auto bestmove = [](std::string_view line) {
    auto parsed = usi_protocol::parse_engine_line(line);
    return bestmove_kind(parsed->get_if<usi_protocol::UsiResponse::BestMove>()->reply);
  };
  EXPECT_EQ(*bestmove("bestmove 7g7f ponder 3c3d"), BestMoveKind(BestMove{info_move("7g7f"), info_move("3c3d")}));
  EXPECT_EQ(*bestmove("bestmove P*5e"), BestMoveKind(BestMove{info_move("P*5e"), std::nullopt}));
  EXPECT_EQ(*bestmove("bestmove resign"), BestMoveKind(BestMoveKind::Resign{}));
  EXPECT_EQ(*bestmove("bestmove win"), BestMoveKind(BestMoveKind::Win{}));
  // With a ponder move after it, "resign" is taken as the move to make, and fails as one.
  EXPECT_EQ(bestmove("bestmove resign ponder 7g7f").error(), UsiError(UsiError::ParseError{"resign"}));
  // A bad ponder move fails the whole reply, even though the best move is valid.
  EXPECT_EQ(bestmove("bestmove 7g7f ponder 0i0i").error(), UsiError(UsiError::ParseError{"0i0i"}));
  EXPECT_EQ(json::debug_text(*bestmove("bestmove resign")), "Resign");

  auto checkmate = [](std::string_view line) {
    auto parsed = usi_protocol::parse_engine_line(line);
    return checkmate_result(parsed->get_if<usi_protocol::UsiResponse::Checkmate>()->reply);
  };
  EXPECT_EQ(*checkmate("checkmate nomate"), CheckmateResult(CheckmateResult::NoMate{}));
  EXPECT_EQ(*checkmate("checkmate notimplemented"), CheckmateResult(CheckmateResult::NotImplemented{}));
  EXPECT_EQ(*checkmate("checkmate timeout"), CheckmateResult(CheckmateResult::Timeout{}));
  EXPECT_EQ(*checkmate("checkmate G*5b 5a5b"), CheckmateResult(CheckmateResult::Mate{{info_move("G*5b"), info_move("5a5b")}}));
  // One bad word fails the whole mate, whereas an info variation would keep the moves before it.
  EXPECT_EQ(checkmate("checkmate G*5b x").error(), UsiError(UsiError::ParseError{"x"}));
}

}  // namespace info_merge_test
}  // namespace
}  // namespace tavum::shogi::usi
