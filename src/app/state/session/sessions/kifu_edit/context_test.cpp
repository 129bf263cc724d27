/*
 * Tests what a review task reads, publishes and stores, over a short record with a root, one Black
 * move and a resignation. The fixture joins a fresh shared state, a signal channel and the context
 * under test; the tests call the context, then look at the shared state directly and drain the
 * channel to see what was signalled. Conclusions and score signs are checked by tables of cases,
 * the phases and stored analyses by sequences of calls whose order matters.
 */
#include "src/app/state/session/sessions/kifu_edit/context.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {
namespace {
namespace context_test {

using tavum::shogi::kifu::Kifu;
using tavum::shogi::usi::BestMove;
using tavum::shogi::usi::BestMoveKind;
using usi_protocol::EvalScore;
using usi_protocol::ScoreKind;
using usi_protocol::TerminalKind;
using usi_protocol::TerminalResult;
using workspace::test_support::move;

constexpr ::shogi::Color kBlack = ::shogi::Color::Black;
constexpr ::shogi::Color kWhite = ::shogi::Color::White;
// Black to move and mated: a White gold on 5h, guarded by a pawn on 5g, against the king on 5i.
constexpr std::string_view kBlackMated = "4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1";

// Each text must parse as a USI move, since the result is dereferenced at once. Without an end or
// a score the variation carries moves alone.
usi_protocol::Pv pv_of(std::vector<const char*> moves,
                       std::optional<usi_protocol::PvTerminal> end = std::nullopt,
                       std::optional<EvalScore> score = std::nullopt) {
  usi_protocol::Pv pv;
  for (const char* text : moves)
    pv.moves.push_back(*::shogi::Move::from_usi(text));
  pv.terminal = end;
  pv.score = score;
  return pv;
}

// Black is to move at root and White at m1, which gives both directions of the score change;
// resigned is a game end.
struct ContextRecord {
  Kifu kifu{tavum::shogi::BoardSfen()};
  NodeId root, m1, resigned;
  ContextRecord() {
    root = kifu.root_id();
    m1 = *kifu.add_action(root, move("7g7f"), {});
    resigned = *kifu.add_action(m1, workspace::test_support::resign(kBlack), {});
  }
};

class ReviewContextTest : public ::testing::Test {
 protected:
  // Over `record` unless another record is given.
  explicit ReviewContextTest(std::optional<Kifu> kifu = std::nullopt)
      : shared(std::make_shared<KifuEditShared>(
            workspace::LegalWorkspace::create(kifu ? *kifu : record.kifu, false))),
        channel(async::unbounded_channel<SessionUpdate>()),
        context(shared, channel.first, "エンジンA") {}

  // Takes what is queued without waiting and leaves the channel empty, so each call reports only
  // the signals sent since the one before.
  std::vector<SessionUpdate> signals() {
    std::vector<SessionUpdate> sent;
    while (auto update = channel.second.try_receive())
      sent.push_back(*update);
    return sent;
  }

  // Members are initialised in this order: the shared state is built from the record, and the
  // context from the shared state and the channel's sender.
  ContextRecord record;
  std::shared_ptr<KifuEditShared> shared;
  std::pair<SessionNotifier, async::Receiver<SessionUpdate>> channel;
  ReviewContext context;
};

TEST_F(ReviewContextTest, ConclusionsFromTheEnginesOwnSigns) {
  struct Case {
    std::string name;
    std::vector<usi_protocol::Pv> pvs;
    std::optional<EvalScore> score;
    std::optional<BestMoveKind> best_move;
    std::optional<TerminalResult> terminal;
  };
  const EvalScore cp{120, ScoreKind::CpExact};
  // All cases are searched at the root, with Black to move. The plies before the end mark tell who
  // acts: after 3 plies White is to move and declares a win, after 2 Black is to move and resigns,
  // so White wins both. A mate score takes precedence over the resignation: -5 is a mate in 5
  // against Black, and a bare plus sign is Black's mate with 0 plies. Without a variation the
  // bestmove speaks for Black, the side at the node.
  const std::vector<Case> cases = {
      {"win after 3 plies",
       {pv_of({"7g7f", "3c3d", "2g2f"}, usi_protocol::PvTerminal::Win)},
       cp,
       std::nullopt,
       TerminalResult{TerminalKind::DeclarationWin, kWhite, 3}},
      {"resign after 2 plies with a cp score",
       {pv_of({"7g7f", "3c3d"}, usi_protocol::PvTerminal::Resign)},
       cp,
       std::nullopt,
       TerminalResult{TerminalKind::Resign, kWhite, 2}},
      {"resign with MateExact -5",
       {pv_of({"7g7f"}, usi_protocol::PvTerminal::Resign)},
       EvalScore{-5, ScoreKind::MateExact},
       std::nullopt,
       TerminalResult{TerminalKind::Mate, kWhite, 5}},
      {"resign with MateSignOnly +1",
       {pv_of({}, usi_protocol::PvTerminal::Resign)},
       EvalScore{1, ScoreKind::MateSignOnly},
       std::nullopt,
       TerminalResult{TerminalKind::Mate, kBlack, 0}},
      {"no variation, bestmove resign",
       {},
       cp,
       BestMoveKind(BestMoveKind::Resign{}),
       TerminalResult{TerminalKind::Resign, kWhite, 0}},
      {"no variation, bestmove win",
       {},
       cp,
       BestMoveKind(BestMoveKind::Win{}),
       TerminalResult{TerminalKind::DeclarationWin, kBlack, 0}},
      {"no variation, a move",
       {},
       cp,
       BestMoveKind(BestMove{*::shogi::Move::from_usi("7g7f"), std::nullopt}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    usi_protocol::SearchInfo report;
    report.pv = c.pvs;
    report.score = c.score;
    report.terminal = TerminalResult{TerminalKind::Resign, kBlack, 9};  // stale: always recomputed
    context.prepare_info(report, record.root, c.best_move);
    // The value put in beforehand, a win for Black after 9 plies, equals none of the expected
    // ones, so a conclusion left in place would show up here.
    EXPECT_EQ(report.terminal, c.terminal);
  }
}

TEST_F(ReviewContextTest, ScoresLeaveInBlacksView) {
  struct Case {
    std::string name;
    NodeId node;
    std::int32_t engine;
    std::int32_t stored;
  };
  // With White to move the sign turns. The smallest 32-bit value has no positive counterpart in
  // range, so it is expected to stop at INT32_MAX, while INT32_MAX turns exactly into -INT32_MAX.
  const std::vector<Case> cases = {
      {"Black to move", record.root, 300, 300},
      {"White to move", record.m1, 300, -300},
      {"White to move, the smallest value", record.m1, INT32_MIN, INT32_MAX},
      {"White to move, the largest value", record.m1, INT32_MAX, -INT32_MAX},
      {"a node the record lacks: the current position (Black)", NodeId("gone"), 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    usi_protocol::SearchInfo report;
    report.score = EvalScore{c.engine, ScoreKind::CpExact};
    // The first variation has a score of its own, which must turn together with the report's; the
    // second has none and must not gain one.
    report.pv = {pv_of({"7g7f"}, std::nullopt, EvalScore{c.engine, ScoreKind::CpExact}), pv_of({"2g2f"})};
    context.prepare_info(report, c.node, std::nullopt);
    EXPECT_EQ(report.score->value, c.stored);
    EXPECT_EQ(report.pv[0].score->value, c.stored);
    EXPECT_FALSE(report.pv[1].score);
  }
}

TEST_F(ReviewContextTest, DisplayLinesStartFromTheReviewedNode) {
  // The user has moved back to the root; the review still shows the line of the node it reviewed.
  usi_protocol::SearchInfo report;
  // White's reply to 7g7f, then Black's pawn going on from 7f. At the root it is Black's turn and
  // 7f is still empty, so the same moves cannot be played there.
  report.pv = {pv_of({"3c3d", "7f7e"})};
  const auto from_m1 = context.build_display_pvs(report, record.m1);
  ASSERT_EQ(from_m1.pvs.size(), 1u);
  EXPECT_EQ(from_m1.pvs[0].move_texts, (std::vector<std::string>{"☖３四歩", "☗７五歩"}));
  EXPECT_FALSE(from_m1.conversion_failed);

  // From the root the same line is unplayable.
  EXPECT_TRUE(context.build_display_pvs(report, record.root).conversion_failed);

  // A conclusion without variations still gives one line, which has no moves and carries the
  // conclusion and the score.
  usi_protocol::SearchInfo concluded;
  concluded.score = EvalScore{-3, ScoreKind::MateExact};
  concluded.terminal = TerminalResult{TerminalKind::Mate, kWhite, 3};
  const auto alone = context.build_display_pvs(concluded, record.root);
  ASSERT_EQ(alone.pvs.size(), 1u);
  EXPECT_TRUE(alone.pvs[0].moves.empty());
  EXPECT_EQ(alone.pvs[0].terminal, concluded.terminal);
  EXPECT_EQ(alone.pvs[0].score, concluded.score);
}

TEST_F(ReviewContextTest, PhasesAndTheirSignals) {
  log::ScopedLogCapture logs;
  // The settings start with a think time of 0, so there is no limit until the next line sets one.
  EXPECT_FALSE(context.think_time_limit());
  shared->review.settings.think_time_ms = 1500;
  EXPECT_EQ(context.think_time_limit(), std::chrono::milliseconds(1500));

  context.set_target_node(record.m1);
  EXPECT_EQ(shared->review.target_node_id, record.m1);
  EXPECT_TRUE(signals().empty());

  context.set_thinking(std::nullopt, {}, 0, usi_protocol::UnixTime::now());
  EXPECT_EQ(signals(), std::vector<SessionUpdate>{SessionUpdate::ReviewProgress});

  // The phase set just before had a start time, so its absence below shows that the whole phase
  // was replaced.
  context.set_terminal_phase(record.resigned);  // a game end shows nothing
  // Refers into the shared phase and must not be read once set_error below has replaced that
  // phase.
  const auto& thinking = std::get<ReviewPhase::Thinking>(shared->review.phase.variant());
  EXPECT_FALSE(thinking.current_info);
  EXPECT_TRUE(thinking.display_pvs.empty());
  EXPECT_FALSE(thinking.started_at);
  EXPECT_EQ(signals(), std::vector<SessionUpdate>{SessionUpdate::ReviewProgress});

  context.set_error("失敗");
  EXPECT_EQ(signals(), std::vector<SessionUpdate>{SessionUpdate::Session});
  // Must neither replace the error nor send a signal.
  context.set_stopped();
  EXPECT_EQ(shared->review.phase, ReviewPhase(ReviewPhase::Error{"失敗"}));
  EXPECT_TRUE(logs.contains(log::Level::Debug, "set_stopped: keeping error phase"));
  EXPECT_TRUE(signals().empty());
}

TEST_F(ReviewContextTest, SavedReportsReplaceTheAnalysisAndOnlyTheFirstSignals) {
  log::ScopedLogCapture logs;
  // A default report counts as empty: the skip is logged, nothing is signalled and the revision
  // stays at 0.
  usi_protocol::SearchInfo empty;
  context.save_analysis(record.m1, empty);
  EXPECT_TRUE(logs.contains(log::Level::Debug, "save_analysis: skipping empty info for NodeId("));
  EXPECT_TRUE(signals().empty());
  EXPECT_EQ(shared->workspace.kifu_revision(), 0u);

  // One report has only a score and the other only a variation, so finding exactly the second in
  // the record shows that reports replace each other and are not merged.
  usi_protocol::SearchInfo first;
  first.score = EvalScore{10, ScoreKind::CpExact};
  usi_protocol::SearchInfo second;
  second.pv = {pv_of({"3c3d"})};
  context.save_analysis(record.m1, first);
  context.save_analysis(record.m1, second);
  EXPECT_EQ(signals(), std::vector<SessionUpdate>{SessionUpdate::Session});
  EXPECT_TRUE(shared->workspace.changed());
  // Each of the two stores raises the revision, although just one signal went out.
  EXPECT_EQ(shared->workspace.kifu_revision(), 2u);
  const auto& stored =
      std::get<tavum::shogi::kifu::ReviewAnalysis>(shared->workspace.kifu().node_analyses().at(record.m1));
  EXPECT_EQ(stored.search_info, second);
  EXPECT_EQ(stored.profile_name, tavum::shogi::kifu::EngineProfileName("エンジンA"));

  context.save_analysis(NodeId("gone"), first);  // nothing stored, nothing marked
  EXPECT_EQ(shared->workspace.kifu_revision(), 2u);
}

// Hands the base fixture a record of its own. The inherited record member still exists but is not
// the one in the workspace, so the test asks the workspace for its root.
class MatedReviewContextTest : public ReviewContextTest {
 protected:
  MatedReviewContextTest()
      : ReviewContextTest(Kifu(*tavum::shogi::BoardSfen::create_record_start(kBlackMated))) {}
};

TEST_F(MatedReviewContextTest, AMatedNodeShowsTheMateWonByTheSideNotToMove) {
  const NodeId root = shared->workspace.kifu().root_id();
  EXPECT_TRUE(context.is_terminal_node(root));
  EXPECT_FALSE(context.is_terminal_node(NodeId("gone")));
  context.set_terminal_phase(root);
  const auto& thinking = std::get<ReviewPhase::Thinking>(shared->review.phase.variant());
  ASSERT_EQ(thinking.display_pvs.size(), 1u);
  EXPECT_TRUE(thinking.display_pvs[0].moves.empty());
  EXPECT_FALSE(thinking.display_pvs[0].score);
  // The mate already stands on the board, hence 0 plies; Black is to move and cannot, so White is
  // the winner.
  EXPECT_EQ(thinking.display_pvs[0].terminal, (TerminalResult{TerminalKind::Mate, kWhite, 0}));
}

}  // namespace context_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::kifu_edit
