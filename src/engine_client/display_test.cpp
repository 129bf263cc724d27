/*
 * Exercises the display conversion on short variations from the starting position and on
 * hand-built reports. The helpers at the top turn move texts into moves, positions and variations,
 * which the tests feed to the conversion, to the conclusion logic and to the score flip.
 * Conclusions are compared through their JSON text, the other results field by field or as whole
 * values.
 */
#include "src/engine_client/display.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::usi {
namespace {
namespace display_test {

using rules::Color;
using usi_protocol::EvalScore;
using usi_protocol::Pv;
using usi_protocol::PvTerminal;
using usi_protocol::ScoreKind;
using usi_protocol::TerminalKind;
using usi_protocol::TerminalResult;

// Dereferences the parse result unchecked, so the texts given here must be valid USI moves.
rules::Move mv(std::string_view text) { return *rules::Move::from_usi(text); }

// Keeps the order of the texts, which is the order of play.
std::vector<rules::Move> moves(std::initializer_list<std::string_view> texts) {
  std::vector<rules::Move> out;
  for (std::string_view text : texts) out.push_back(mv(text));
  return out;
}

// Plays the moves from the default board. A refused move is reported through EXPECT_TRUE, which
// records the failure but does not stop the helper.
Position even_after(std::initializer_list<std::string_view> played) {
  Position position = Position::from_board_sfen(BoardSfen());
  for (std::string_view text : played) EXPECT_TRUE(position.make_action(kifu::KifuAction{mv(text)}).has_value());
  return position;
}

// Fills the fields in the order moves, score, text, terminal. The text is left empty, so a test
// that needs one builds its Pv directly.
Pv pv_of(std::initializer_list<std::string_view> texts, std::optional<EvalScore> score = std::nullopt,
         std::optional<PvTerminal> terminal = std::nullopt) {
  return Pv{moves(texts), score, std::nullopt, terminal};
}

TEST(DisplayPvsTest, VariationsInKi2FromTheSearchedPosition) {
  // Built without the helper because this case also checks that the engine's text is carried over.
  const Pv opening{moves({"7g7f", "3c3d", "2g2f"}), EvalScore{50, ScoreKind::CpExact}, "note", std::nullopt};
  const DisplayPvs shown = to_display_pvs({opening}, even_after({}), std::nullopt);
  EXPECT_FALSE(shown.conversion_failed);
  ASSERT_EQ(shown.pvs.size(), 1u);
  EXPECT_EQ(shown.pvs[0].move_texts, (std::vector<std::string>{"☗７六歩", "☖３四歩", "☗２六歩"}));
  // The moves have to come back next to their texts, one for one, since nothing was cut.
  EXPECT_EQ(shown.pvs[0].moves, opening.moves);
  EXPECT_EQ(shown.pvs[0].score, opening.score);
  EXPECT_EQ(shown.pvs[0].text, "note");
  EXPECT_FALSE(shown.pvs[0].terminal.has_value());

  // The recapture after 8h2b+ is 同 only when the move that led here is known.
  const Position exchanged = even_after({"7g7f", "3c3d", "8h2b+"});
  EXPECT_EQ(to_display_pvs({pv_of({"3a2b"})}, exchanged, rules::Square::from_sfen("2b")).pvs[0].move_texts,
            std::vector<std::string>{"☖同　銀"});
  // The same move without a known previous destination names its square in full, so the two calls
  // differ only in `previous_to`.
  EXPECT_EQ(to_display_pvs({pv_of({"3a2b"})}, exchanged, std::nullopt).pvs[0].move_texts,
            std::vector<std::string>{"☖２二銀"});
  // Within a variation, the previous move's destination decides.
  EXPECT_EQ(to_display_pvs({pv_of({"3a2b", "7i8h", "2b3a"})}, exchanged, std::nullopt).pvs[0].move_texts,
            (std::vector<std::string>{"☖２二銀", "☗８八銀", "☖３一銀"}));
}

TEST(DisplayPvsTest, IllegalMovesCutTheirVariationOnly) {
  // After 7g7f the pawn has left 7g and White is to move, so the repeated move is refused. The
  // second variation starts again from the searched position and keeps both of its moves.
  const DisplayPvs shown = to_display_pvs(
      {pv_of({"7g7f", "7g7f"}, EvalScore{1, ScoreKind::CpExact}), pv_of({"2g2f", "8c8d"})}, even_after({}), std::nullopt);
  EXPECT_TRUE(shown.conversion_failed);
  ASSERT_EQ(shown.pvs.size(), 2u);
  EXPECT_EQ(shown.pvs[0].move_texts, std::vector<std::string>{"☗７六歩"});
  EXPECT_EQ(shown.pvs[0].moves, moves({"7g7f"}));
  EXPECT_EQ(shown.pvs[1].move_texts.size(), 2u);

  // 3c3d moves a White pawn while Black is to move, so the cut comes before the first move. The
  // entry still exists and keeps its score, which leaves the entries aligned with the reported
  // variations.
  const DisplayPvs first_illegal = to_display_pvs({pv_of({"3c3d"}, EvalScore{2, ScoreKind::CpExact})}, even_after({}),
                                                  std::nullopt);
  EXPECT_TRUE(first_illegal.conversion_failed);
  EXPECT_TRUE(first_illegal.pvs[0].move_texts.empty());
  EXPECT_TRUE(first_illegal.pvs[0].moves.empty());
  EXPECT_EQ(first_illegal.pvs[0].score, (EvalScore{2, ScoreKind::CpExact}));

  // A position whose game is over accepts no further move, even one that would be legal on its
  // board.
  Position ended = even_after({});
  ASSERT_TRUE(ended.make_action(kifu::KifuAction{kifu::GameEnd{kifu::GameResult::win(Color::White),
                                                               kifu::GameEndReason::Resign}}));
  const DisplayPvs after_end = to_display_pvs({pv_of({"7g7f"}), pv_of({})}, ended, std::nullopt);
  // The flag comes from the first variation alone, as the second has no move that could be
  // refused.
  EXPECT_TRUE(after_end.conversion_failed);
  EXPECT_TRUE(after_end.pvs[0].moves.empty());

  const DisplayPvs nothing = to_display_pvs({pv_of({})}, even_after({}), std::nullopt);
  EXPECT_FALSE(nothing.conversion_failed) << "a variation without moves stopped nowhere";
  EXPECT_TRUE(to_display_pvs({}, even_after({}), std::nullopt).pvs.empty());
}

TEST(DisplayPvsTest, TheConclusionGoesOnTheFirstEntry) {
  // The same conclusion is used with and without variations, to show where it is attached in each
  // case.
  const TerminalResult mate{TerminalKind::Mate, Color::Black, 3};
  SearchInfo report;
  report.score = EvalScore{3, ScoreKind::MateExact};
  report.terminal = mate;
  const DisplayPvs alone = display_pvs_for_info(report, even_after({}), std::nullopt);
  ASSERT_EQ(alone.pvs.size(), 1u);
  // The entry made for the conclusion has no texts and no moves, only the report's score and the
  // conclusion.
  EXPECT_EQ(alone.pvs[0], (DisplayPv{{}, {}, report.score, std::nullopt, mate}));

  // With variations present no extra entry is added: three go in and three come out, and only the
  // first carries the conclusion.
  report.pv = {pv_of({"7g7f"}), pv_of({"2g2f"}), pv_of({"5g5f"})};
  const DisplayPvs three = display_pvs_for_info(report, even_after({}), std::nullopt);
  ASSERT_EQ(three.pvs.size(), 3u);
  EXPECT_EQ(three.pvs[0].terminal, mate);
  EXPECT_FALSE(three.pvs[1].terminal.has_value());
  EXPECT_FALSE(three.pvs[2].terminal.has_value());

  // With neither a conclusion nor a variation the list stays empty, even though the report still
  // has a score.
  report.terminal.reset();
  report.pv.clear();
  EXPECT_TRUE(display_pvs_for_info(report, even_after({}), std::nullopt).pvs.empty());
}

TEST(ResolveTerminalTest, ConclusionsFromMarkersAndFinalReplies) {
  // The three kinds of final reply: two that end the game and an ordinary move, which must not
  // produce a conclusion.
  const BestMoveKind resign(BestMoveKind::Resign{});
  const BestMoveKind win(BestMoveKind::Win{});
  const BestMoveKind move(BestMove{mv("7g7f"), std::nullopt});
  struct Case {
    std::string_view name;
    Color side;
    std::vector<Pv> pvs;
    std::optional<EvalScore> score;
    std::optional<BestMoveKind> final_reply;
    std::string_view expected;  // the conclusion's JSON, or "null"
  };
  // Each row gives the side to move, the variations, the report's score and the final reply. For
  // "resign marker after one move" Black is to move and plays 7g7f, so White is the one resigning
  // and Black wins at ply 1. The row with a two-move variation and a final win expects the
  // marker's result, White winning at ply 2. The row with the smallest score expects 2147483648
  // plies, one more than a signed 32-bit value can hold.
  const Case cases[] = {
      {"resign marker after one move", Color::Black, {pv_of({"7g7f"}, {}, PvTerminal::Resign)},
       EvalScore{300, ScoreKind::CpExact}, {}, R"({"kind":"Resign","winner":"Black","plies":1})"},
      {"win marker after one move", Color::Black, {pv_of({"7g7f"}, {}, PvTerminal::Win)}, {}, {},
       R"({"kind":"DeclarationWin","winner":"White","plies":1})"},
      {"resign with an exact mate score", Color::White, {pv_of({}, {}, PvTerminal::Resign)},
       EvalScore{-1, ScoreKind::MateExact}, {}, R"({"kind":"Mate","winner":"Black","plies":1})"},
      {"resign with a mate known by its sign", Color::White, {pv_of({}, {}, PvTerminal::Resign)},
       EvalScore{-1, ScoreKind::MateSignOnly}, {}, R"({"kind":"Mate","winner":"Black","plies":0})"},
      {"winning mate score", Color::Black, {pv_of({"7g7f"}, {}, PvTerminal::Resign)},
       EvalScore{5, ScoreKind::MateLowerbound}, {}, R"({"kind":"Mate","winner":"Black","plies":5})"},
      {"final resign", Color::Black, {pv_of({"7g7f"})}, EvalScore{-900, ScoreKind::CpExact}, resign,
       R"({"kind":"Resign","winner":"White","plies":0})"},
      {"final win", Color::Black, {pv_of({"7g7f"})}, {}, win, R"({"kind":"DeclarationWin","winner":"Black","plies":0})"},
      {"final resign with a mate score", Color::Black, {}, EvalScore{-3, ScoreKind::MateExact}, resign,
       R"({"kind":"Mate","winner":"White","plies":3})"},
      {"the marker wins over the final reply", Color::Black, {pv_of({"7g7f", "3c3d"}, {}, PvTerminal::Resign)}, {},
       win, R"({"kind":"Resign","winner":"White","plies":2})"},
      {"the deepest mate has no negation of its own", Color::White, {pv_of({}, {}, PvTerminal::Resign)},
       EvalScore{std::numeric_limits<std::int32_t>::min(), ScoreKind::MateExact}, {},
       R"({"kind":"Mate","winner":"Black","plies":2147483648})"},
      {"a mate score alone", Color::Black, {pv_of({"7g7f"})}, EvalScore{5, ScoreKind::MateExact}, move, "null"},
      {"a marker on the second variation", Color::Black, {pv_of({"7g7f"}), pv_of({}, {}, PvTerminal::Resign)}, {},
       {}, "null"},
  };
  for (const Case& c : cases) {
    SearchInfo report;
    report.pv = c.pvs;
    report.score = c.score;
    report.terminal = TerminalResult{TerminalKind::DeclarationWin, Color::Black, 99};  // never survives
    // A copy of the input without its conclusion, taken before the call, serves as the reference
    // for the last check.
    const SearchInfo untouched = [&] {
      SearchInfo copy = report;
      copy.terminal.reset();
      return copy;
    }();
    resolve_terminal(report, c.side, c.final_reply);
    // An absent conclusion serializes as "null", so rows with and without a result share one
    // comparison.
    EXPECT_EQ(*json::serialize(report.terminal), c.expected) << c.name;
    // Removed on this side too, so that the equality covers the remaining fields only.
    report.terminal.reset();
    EXPECT_EQ(report, untouched) << c.name << ": only the conclusion changes";
  }
}

TEST(NormalizeTest, ScoresBecomeBlacksView) {
  SearchInfo report;
  report.score = EvalScore{120, ScoreKind::CpExact};
  // The variations cover an ordinary score, a missing one, the smallest value and a mate known by
  // its sign that also has an end marker.
  report.pv = {pv_of({}, EvalScore{3, ScoreKind::MateExact}), pv_of({}),
               pv_of({}, EvalScore{std::numeric_limits<std::int32_t>::min(), ScoreKind::CpExact}),
               pv_of({}, EvalScore{-1, ScoreKind::MateSignOnly}, PvTerminal::Resign)};
  // Works on a copy because the unchanged report is both the expected value here and the input of
  // the White case below.
  SearchInfo black = report;
  normalize_to_black_view(black, Color::Black);
  EXPECT_EQ(black, report);

  normalize_to_black_view(report, Color::White);
  EXPECT_EQ(report.score, (EvalScore{-120, ScoreKind::CpExact}));
  EXPECT_EQ(report.pv[0].score, (EvalScore{-3, ScoreKind::MateExact}));
  // A missing score must stay missing rather than turn into a zero.
  EXPECT_FALSE(report.pv[1].score.has_value());
  // The smallest value has no positive counterpart, so it ends up at the largest one.
  EXPECT_EQ(report.pv[2].score, (EvalScore{std::numeric_limits<std::int32_t>::max(), ScoreKind::CpExact}));
  EXPECT_EQ(report.pv[3].score, (EvalScore{1, ScoreKind::MateSignOnly}));
  // The end marker names no colour, so the change of view leaves it as it was.
  EXPECT_EQ(report.pv[3].terminal, PvTerminal::Resign);
}

}  // namespace display_test
}  // namespace
}  // namespace tavum::shogi::usi
