// The move accounting of a game: engine moves through `apply_move` (the repetition judge, perpetual
// check, a refused move), a human move that mates, the final reading fixed once, and the judge's
// history rewound past its start.
#include "src/app/state/session/sessions/game/shared_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "src/record/kifu/kifu.hpp"

namespace tavum::app::state::session::sessions::game {
namespace {
namespace shared_state_test {

using namespace std::chrono_literals;
using tavum::shogi::BoardSfen;
using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::KifuTime;
using tavum::shogi::kifu::TimeControl;

// The text must parse, since the result is dereferenced unchecked. Parsing looks at the form of
// the move and not at the position, which is how the refused move 5a5c can still be built here and
// handed to `apply_move`.
shogi::rules::Move usi_move(const char* text) { return *shogi::rules::Move::from_usi(text); }

// A game between two users from `sfen`, begun as the session begins it, with its notices captured.
struct AccountingRig {
  // By default a side has 600 s of main time and 30 s of byoyomi, so an untouched total reads 630
  // 000 ms in the expectations below.
  explicit AccountingRig(const char* sfen = "startpos",
                         std::optional<TimeControl> time_control = TimeControl{DurationMS(600'000), DurationMS(600'000),
                                                                               std::nullopt, DurationMS(30'000)})
      : shared(GameSharedState(workspace::legal::LegalWorkspace::create(Kifu(*BoardSfen::create(sfen)), false),
                               GameClock(std::move(time_control), time), GameJudge(tavum::shogi::kifu::ImpasseRule::Points24),
                               GameState(GameState::Playing{BoardSfen::create(sfen)->turn()}))) {
    // The same two steps `enter_playing` takes: afterwards the clock runs for the side to move and
    // the judge's history holds one entry, the start position. The history sizes below count from
    // that entry.
    shared.write([](GameSharedState& game) {
      game.clock.start_turn(game.workspace.position().turn());
      game.judge.restart(game.workspace.position());
    });
  }

  // Moves the virtual clock before making the move, so `thinking` is exactly what the side whose
  // clock runs is charged. Nothing else moves this clock, which keeps the expected times exact.
  std::optional<GameEnd> play(Color side, const char* move, ClockDuration thinking = 1s) {
    time.advance_to(time.now() + thinking);
    return apply_move(shared, notifier, side, usi_move(move));
  }
  // Empties the channel, so a second call counts only what was sent since the first.
  std::size_t notices() {
    std::size_t count = 0;
    while (received.try_receive()) ++count;
    return count;
  }
  template <class F>
  decltype(auto) look(F&& f) {
    return shared.read(std::forward<F>(f));
  }

  // Declared before `shared`, because the game clock inside the shared state is built on this
  // object and members are constructed in the order of their declaration.
  async::VirtualClock time;
  SharedGame shared;
  // The two references below are bound to this pair, so it has to come before them.
  std::pair<SessionNotifier, async::Receiver<SessionUpdate>> channel = async::unbounded_channel<SessionUpdate>();
  SessionNotifier& notifier = channel.first;
  async::Receiver<SessionUpdate>& received = channel.second;
};

struct RepetitionCase {
  const char* name;
  const char* sfen;
  std::vector<const char*> cycle;  // four moves, Black first, back to the start
  GameEnd expected;
};

TEST(MoveAccounting, RepetitionJudgedThroughEngineMoves) {
  const RepetitionCase cases[] = {
      {"kings stepping back and forth: the fourth occurrence is a draw", "startpos",
       {"5i5h", "5a5b", "5h5i", "5b5a"}, GameEnd{GameResult::draw(), GameEndReason::Sennichite}},
      // Black's rook checks along the rows a and b; White escapes between 1a and 1b.
      {"perpetual check loses for the checking side", "8k/R8/9/9/9/9/9/9/4K4 b - 1",
       {"9b9a", "1a1b", "9a9b", "1b1a"}, GameEnd{GameResult::win(Color::White), GameEndReason::OuteSennichite}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AccountingRig rig(c.sfen);
    std::optional<GameEnd> end;
    std::size_t played = 0;
    // Sixteen moves are four more than a correct judge needs, so a judge that misses the
    // repetition fails the checks below instead of looping forever.
    for (; played < 16 && !end; ++played) {
      // Both start positions have Black to move, so even counts are Black's moves, in step with
      // the order of `cycle`.
      const Color side = played % 2 == 0 ? Color::Black : Color::White;
      end = rig.play(side, c.cycle[played % 4]);
    }
    // The start stands for the fourth time after three full cycles.
    EXPECT_EQ(played, 12u);
    EXPECT_EQ(end, c.expected);
    // The ending move is in the record, but the history does not hold its position, the turn did
    // not pass and nobody was told: the game loop records the end.
    EXPECT_EQ(rig.notices(), 11u);
    rig.look([](const GameSharedState& game) {
      // Twelve entries are the start and the eleven moves that passed the turn. The record has
      // thirteen nodes, the root and all twelve moves.
      EXPECT_EQ(game.judge.history().size(), 12u);
      // The twelfth move was White's, and as the turn did not pass, White is still shown on turn
      // although the clock has stopped.
      EXPECT_EQ(game.current_turn(), Color::White);
      EXPECT_EQ(game.workspace.kifu().nodes().size(), 13u);
      EXPECT_EQ(game.clock.running(), std::nullopt);
    });
  }
}

TEST(MoveAccounting, RefusedEngineMoveLosesAndChangesNothing) {
  AccountingRig rig;
  ASSERT_EQ(rig.play(Color::Black, "7g7f"), std::nullopt);
  EXPECT_EQ(rig.notices(), 1u);
  const std::size_t nodes = rig.look([](const GameSharedState& game) { return game.workspace.kifu().nodes().size(); });
  // A king cannot step from 5a to 5c, so the record refuses the move. The end comes back only as
  // the return value, hence no notice and an unchanged turn.
  EXPECT_EQ(rig.play(Color::White, "5a5c"), (GameEnd{GameResult::win(Color::Black), GameEndReason::IllegalMove}));
  EXPECT_EQ(rig.notices(), 0u);
  rig.look([&](const GameSharedState& game) {
    EXPECT_EQ(game.workspace.kifu().nodes().size(), nodes);
    EXPECT_EQ(game.current_turn(), Color::White);
    EXPECT_EQ(game.workspace.position().turn(), Color::White);
    // The start and the position after 7g7f; the refused move adds nothing.
    EXPECT_EQ(game.judge.history().size(), 2u);
  });
}

TEST(MoveAccounting, EngineMoveStoresTimesAndPassesTheTurn) {
  AccountingRig rig;
  // 600 000 - 12 345 leaves 587 655 ms of main time, and the 30 000 ms of byoyomi on top give
  // Black's 617 655 below. White's 630 000 is untouched, and the third value is what this move
  // consumed.
  ASSERT_EQ(rig.play(Color::Black, "7g7f", 12'345ms), std::nullopt);
  rig.look([](const GameSharedState& game) {
    const auto* node = game.workspace.kifu().node(game.workspace.current_node_id());
    ASSERT_NE(node, nullptr);
    // Totals are main time plus the full byoyomi.
    EXPECT_EQ(node->time, (KifuTime{DurationMS(617'655), DurationMS(630'000), DurationMS(12'345)}));
    EXPECT_EQ(game.current_turn(), Color::White);
    EXPECT_EQ(game.clock.running(), Color::White);
  });
}

TEST(MoveAccounting, MatingHumanMoveFreezesTheClockWithoutPassingTheTurn) {
  // Black has a gold in hand and a pawn on 5c. The gold dropped on 5b is guarded by that pawn and
  // covers 4a, 6a, 4b and 6b, so the king on 5a is mated.
  AccountingRig rig("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
  rig.time.advance_to(rig.time.now() + 3s);
  rig.shared.write([](GameSharedState& game) {
    const KifuAction drop(usi_move("G*5b"));
    ASSERT_TRUE(game.workspace.make_action(drop, std::nullopt));
    // Called after `make_action`, because it stores the times on the node that the move has just
    // created and judges the position it led to.
    game.on_human_move(drop);
  });
  // A minute after the mate must not show up in the reading, which was fixed when the move ended
  // the game.
  rig.time.advance_to(rig.time.now() + 1min);
  rig.look([](const GameSharedState& game) {
    EXPECT_EQ(game.game_end, (GameEnd{GameResult::win(Color::Black), GameEndReason::Checkmate}));
    EXPECT_EQ(game.current_turn(), Color::Black);
    EXPECT_EQ(game.clock.running(), std::nullopt);
    EXPECT_EQ(game.judge.history().size(), 1u);
    // 600 000 - 3 000 + 30 000 = 627 000. The consumed value is 0 because the move had already
    // been charged and no turn was running when the clock was read; the 3 000 ms are on the move's
    // node instead.
    EXPECT_EQ(game.final_time, (KifuTime{DurationMS(627'000), DurationMS(630'000), DurationMS(0)}));
    EXPECT_EQ(game.workspace.kifu().node(game.workspace.current_node_id())->time.consumed, DurationMS(3'000));
  });
  // A later end (an abort) keeps the first reading.
  rig.shared.write([](GameSharedState& game) { game.freeze_clock(); });
  rig.look([](const GameSharedState& game) {
    EXPECT_EQ(game.final_time, (KifuTime{DurationMS(627'000), DurationMS(630'000), DurationMS(0)}));
  });
}

TEST(MoveAccounting, FreezingWhileATurnRunsRecordsWhatWasLeft) {
  AccountingRig rig;
  // 605 s use up the 600 s of main time and 5 s of the byoyomi, which leaves Black 25 000 ms. The
  // running turn is not charged to a move, so its 605 000 ms appear as consumed.
  rig.time.advance_to(rig.time.now() + 10min + 5s);
  rig.shared.write([](GameSharedState& game) { game.freeze_clock(); });
  rig.time.advance_to(rig.time.now() + 1h);
  // A second freeze an hour later must leave the reading alone.
  rig.shared.write([](GameSharedState& game) { game.freeze_clock(); });
  rig.look([](const GameSharedState& game) {
    EXPECT_EQ(game.final_time, (KifuTime{DurationMS(25'000), DurationMS(630'000), DurationMS(605'000)}));
  });
}

TEST(GameJudge, RewindPastTheHistoryKeepsOnlyThePosition) {
  AccountingRig rig;
  ASSERT_EQ(rig.play(Color::Black, "7g7f"), std::nullopt);
  ASSERT_EQ(rig.play(Color::White, "3c3d"), std::nullopt);
  rig.shared.write([](GameSharedState& game) {
    ASSERT_EQ(game.judge.history().size(), 3u);
    // Only the judge is rewound, not the record, so the position passed in is still the one after
    // 3c3d. Dropping one of three entries leaves two.
    game.judge.rewind(1, game.workspace.position());
    EXPECT_EQ(game.judge.history().size(), 2u);
    // Nine is more than the two entries left. The history then starts over from the position
    // passed in, and the text compared below is that position and not the game's first one.
    game.judge.rewind(9, game.workspace.position());
    ASSERT_EQ(game.judge.history().size(), 1u);
    EXPECT_EQ(game.judge.history()[0].text, game.workspace.position().rules_position().fmt());
  });
}

TEST(MoveAccounting, DebugFormNamesTheStateAndTheEnd) {
  AccountingRig rig;
  EXPECT_EQ(rig.look([](const GameSharedState& game) { return debug_text(game); }),
            "GameSharedState { state: Playing { current_turn: Black }, black_engine_thinking: None, "
            "white_engine_thinking: None, game_end: None }");
}

}  // namespace shared_state_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
