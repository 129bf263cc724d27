// The game session with a recording task in place of the real one: take-back, the operations
// refused once the game has ended, the board's move policy, abort, the messages a move sends, the
// session's end with the game end written into the record, and the snapshot.
#include "src/app/state/session/sessions/game/game_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/record/kifu/kifu.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session::sessions::game {
namespace {
namespace game_session_test {

using namespace std::chrono_literals;
using tavum::shogi::BoardSfen;
using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::KifuTime;
using tavum::shogi::kifu::NodeId;
using tavum::shogi::kifu::TimeControl;
using workspace::legal::LegalWorkspace;

constexpr PlayerType kHuman = PlayerType::Human;
constexpr PlayerType kEngine = PlayerType::Engine;

// Ten minutes of main time a side, no increment, 30 s of byoyomi. The totals stored in nodes add a
// full byoyomi, so an untouched clock reads 600 + 30 = 630 s there.
const TimeControl kTenMinutes{DurationMS(600'000), DurationMS(600'000), std::nullopt, DurationMS(30'000)};

// An engine configuration is set only for a side an engine plays; the other side's stays empty,
// which the golden snapshot shows as null.
GameConfig config_of(PlayerType black, PlayerType white) {
  GameConfig config;
  config.players = {black, white};
  config.time_control = kTenMinutes;
  if (black == kEngine) config.black_engine = GameEngineConfig{"Black engine", "/engines/b", {}};
  if (white == kEngine) config.white_engine = GameEngineConfig{"TavumEngine", "/engines/tavum", {}};
  return config;
}

// The parsed move is dereferenced unchecked, so `usi` has to be a valid move literal.
KifuAction action(const char* usi) { return KifuAction(*shogi::rules::Move::from_usi(usi)); }

// The record holds just its root, so its node count is 1 before the first move.
LegalWorkspace fresh_record(const char* sfen = "startpos") {
  return LegalWorkspace::create(Kifu(*BoardSfen::create(sfen)), false);
}

// What the game task saw: each command with the number of record nodes at that moment and whether
// Session had already been sent.
struct Seen {
  GameCommand command;
  std::size_t nodes = 0;
  // True when at least one Session notice was waiting as the command was taken in. It says
  // something about one particular move only if earlier notices were drained first.
  bool session_sent_before = false;
};

// Shared by the rig and the recording task, both of which drain the same notice channel. A shared
// pointer keeps it readable after the session has been moved away and its task has finished.
struct Recorder {
  std::vector<Seen> seen;
  std::optional<async::Receiver<SessionUpdate>> notes;
  // Running total over both readers. Without it, a notice the task had already drained would be
  // missing from the test's count.
  std::size_t notes_received = 0;
  bool finished = false;

  // Empties the channel without waiting and returns what this call alone found; the total grows by
  // the same number.
  std::size_t take_notes() {
    std::size_t count = 0;
    while (notes && notes->try_receive()) ++count;
    notes_received += count;
    return count;
  }
};

// Runs until the command channel closes or an Abort arrives, then marks itself finished. It
// changes nothing in the game, so whatever state a test sees comes from the session or from the
// rig.
async::Task<void> record_commands(GameTaskInputs inputs, std::shared_ptr<Recorder> recorder) {
  while (auto command = co_await inputs.commands.receive()) {
    // Read through the shared state at the moment the command arrives, so the count shows whether
    // a move was already in the record when the task heard of it.
    const std::size_t nodes = inputs.shared->read([](const GameSharedState& game) { return game.workspace.kifu().nodes().size(); });
    const bool noted = recorder->take_notes() > 0;
    recorder->seen.push_back({*command, nodes, noted});
    // Ending the session sends Abort and waits for the task, so the loop has to stop here as a
    // real task would.
    if (command->kind == GameCommand::Kind::Abort) break;
  }
  recorder->finished = true;
}

// A session over `record` whose task records what it is sent.
struct SessionRig {
  // Builds the notice channel, creates the session with a launcher that spawns the recording task,
  // and begins the game. With an engine side the game is still `Starting` afterwards, and a test
  // that wants moves calls `enter_playing` first.
  explicit SessionRig(GameConfig config, LegalWorkspace record = fresh_record()) {
    auto [sender, receiver] = async::unbounded_channel<SessionUpdate>();
    // The copy is made before `sender` is moved into the session, so that `engine_move` can
    // announce its moves on the same channel.
    notifier = sender;
    recorder->notes = std::move(receiver);
    session.emplace(GameSession::create(std::move(record), std::move(config), std::move(sender), runtime.clock(),
                                        [this](GameTaskInputs inputs) {
                                          // The launcher reaches the runtime and the recorder
                                          // through `this`, so the rig has to stay where it was
                                          // built while the launcher may still run.
                                          return runtime.spawn(record_commands(std::move(inputs), recorder));
                                        }));
    session->begin();
  }

  // What the game task does once its engines are ready.
  void enter_playing() {
    // State, clock and history change in one write, so no reader sees a game that is `Playing`
    // with a stopped clock or an old history. The turn comes from the position, which also suits a
    // record with White to move.
    session->shared()->write([](GameSharedState& game) {
      const Color turn = game.workspace.position().turn();
      game.state = GameState(GameState::Playing{turn});
      game.clock.start_turn(turn);
      game.judge.restart(game.workspace.position());
    });
  }
  // The time passes before the first click, so it is charged to the side on turn. The first click
  // selects the piece and the second one moves it. A failed assertion leaves only this helper, not
  // the test that called it.
  void human_move(const char* from, const char* to, ClockDuration thinking = 1s) {
    runtime.advance(thinking);
    ASSERT_EQ(session->click_square(*shogi::rules::Square::from_sfen(from)), true);
    ASSERT_EQ(session->click_square(*shogi::rules::Square::from_sfen(to)), true);
  }
  // Plays through `apply_move` on the shared game, past the session. The session's click handling
  // and its MoveApplied command are not involved, so `commands()` does not grow by an engine's
  // move.
  void engine_move(Color side, const char* usi, ClockDuration thinking = 1s) {
    runtime.advance(thinking);
    ASSERT_EQ(apply_move(*session->shared(), notifier, side, *shogi::rules::Move::from_usi(usi)), std::nullopt);
  }
  // Commands the task has received so far, and the notices that reached nobody else.
  std::vector<GameCommand::Kind> commands() {
    // The task takes in commands only while the runtime runs, so without this the newest ones
    // would be missing. The list covers the whole session, and tests compare its size before and
    // after a step.
    runtime.run_until_idle();
    std::vector<GameCommand::Kind> kinds;
    for (const Seen& s : recorder->seen) kinds.push_back(s.command.kind);
    return kinds;
  }
  // Session notices sent since the last call, whether the test or the task took them in.
  std::size_t notices() {
    // Lets the task take its share first, then drains the rest and returns the growth of the
    // total. If the task drained one notice and one is still waiting, the result is 2.
    runtime.run_until_idle();
    recorder->take_notes();
    const std::size_t fresh = recorder->notes_received - notes_counted;
    notes_counted = recorder->notes_received;
    return fresh;
  }
  template <class F>
  decltype(auto) look(F&& f) {
    return session->shared()->read(std::forward<F>(f));
  }
  // Sets the end directly, as if the game had been decided elsewhere. The clock is frozen in the
  // same write, so time that passes later is not charged to anyone.
  void end_game(GameEnd end) {
    session->shared()->write([&](GameSharedState& game) {
      game.game_end = end;
      game.freeze_clock();
    });
  }

  // Members are destroyed in reverse order, so the session goes before the runtime its task was
  // spawned on. Keep the runtime declared first.
  async::TestRuntime runtime;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  // A sender from a throwaway channel, needed only because the member must hold something until
  // the constructor replaces it.
  SessionNotifier notifier = async::unbounded_channel<SessionUpdate>().first;
  std::optional<GameSession> session;
  std::size_t notes_counted = 0;
};

// Counts the whole record with its root and all branches, not the length of the line being played.
std::size_t node_count(const GameSharedState& game) { return game.workspace.kifu().nodes().size(); }

// A record holding four moves, shown at its root.
LegalWorkspace record_with_four_moves() {
  LegalWorkspace record = fresh_record();
  for (const char* usi : {"7g7f", "3c3d", "2g2f", "8c8d"}) EXPECT_TRUE(record.make_action(action(usi), std::nullopt));
  // Going back to the root makes it the game's first node while the four moves stay below it. The
  // record then holds 5 nodes before the game begins.
  EXPECT_TRUE(record.navigate(record.kifu().root_id(), workspace::NavigationAnimationMode::None));
  return record;
}

// One take-back: the players and record it starts from, the moves played before it, the number
// asked for and what must hold afterwards.
struct TakeBackCase {
  const char* name;
  PlayerType black, white;
  std::function<LegalWorkspace()> record;
  std::function<void(SessionRig&)> play;
  std::uint64_t count;
  std::optional<GameError> error;
  // Nodes in the record and moves played are separate counts: in a record that already had moves,
  // taking back can leave 5 nodes with 0 moves played.
  std::size_t nodes_after;
  std::uint32_t moves_played_after;
  bool announced;                      // TakeBack and Session sent
  // Set only where Black is on turn after the take-back, because the loop then also expects
  // Black's clock to be running.
  std::optional<ClockReading> black_clock;  // after: Black's main time and byoyomi
};

TEST(GameSession, TakeBack) {
  // Black thinks 10 s and 30 s, White 20 s and 40 s. After the second move Black has 590 s of main
  // time left, which is the reading expected when two of the four moves are taken back.
  const auto played_by_users = [](SessionRig& rig) {
    rig.human_move("7g", "7f", 10s);
    rig.human_move("3c", "3d", 20s);
    rig.human_move("2g", "2f", 30s);
    rig.human_move("8c", "8d", 40s);
  };
  const TakeBackCase cases[] = {
      {"2 after a human and an engine move", kHuman, kEngine, [] { return fresh_record(); },
       [](SessionRig& rig) {
         // The engine's reply makes it the human's turn again, which a take-back needs. Taking
         // back both moves leaves only the root.
         rig.enter_playing();
         rig.human_move("7g", "7f");
         rig.engine_move(Color::White, "3c3d");
       },
       2, std::nullopt, 1, 0, true, ClockReading{600s, 30s}},
      {"5 with 4 played stops at the game's first node", kHuman, kHuman, [] { return fresh_record(); }, played_by_users,
       5, std::nullopt, 1, 0, true, ClockReading{600s, 30s}},
      {"clocks restored from the times of the node reached", kHuman, kHuman, [] { return fresh_record(); },
       played_by_users, 2, std::nullopt, 3, 2, true, ClockReading{590s, 30s}},
      {"over nodes the record already had: walked back over, kept", kHuman, kHuman, record_with_four_moves,
       [](SessionRig& rig) {
         // The first three moves follow nodes the record already has; the fourth differs from its
         // 8c8d and adds a sixth node. Taking back four removes only that one, which leaves 5.
         rig.human_move("7g", "7f");
         rig.human_move("3c", "3d");
         rig.human_move("2g", "2f");
         rig.human_move("8b", "7b");  // a new branch
       },
       4, std::nullopt, 5, 0, true, ClockReading{600s, 30s}},
      {"0 changes nothing", kHuman, kHuman, [] { return fresh_record(); },
       [](SessionRig& rig) { rig.human_move("7g", "7f"); }, 0, std::nullopt, 2, 1, false, std::nullopt},
      {"at the game's first node there is nothing to take back", kHuman, kHuman, [] { return fresh_record(); },
       [](SessionRig&) {}, 3, std::nullopt, 1, 0, false, std::nullopt},
      {"on the engine's turn", kHuman, kEngine, [] { return fresh_record(); },
       [](SessionRig& rig) {
         rig.enter_playing();
         // The move hands the turn to the engine, so the request is refused and both nodes stay.
         rig.human_move("7g", "7f");
       },
       1, GameError::not_your_turn(), 2, 1, false, std::nullopt},
      {"before the engines have started", kHuman, kEngine, [] { return fresh_record(); }, [](SessionRig&) {}, 1,
       GameError::not_in_progress(), 1, 0, false, std::nullopt},
      {"after the game has ended the record keeps its end", kHuman, kHuman, [] { return fresh_record(); },
       [](SessionRig& rig) {
         // Two moves and the root make 3 nodes, and all of them must survive the refusal.
         rig.human_move("7g", "7f");
         rig.human_move("3c", "3d");
         rig.end_game(GameEnd{GameResult::win(Color::White), GameEndReason::TimeUp});
       },
       2, GameError::not_in_progress(), 3, 2, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is built anew for each case because the session takes it over.
    SessionRig rig(config_of(c.black, c.white), c.record());
    c.play(rig);
    // Counting the commands also runs the task, and the next call clears the notices left by the
    // set-up. What is counted later therefore belongs to the take-back alone.
    const std::size_t commands_before = rig.commands().size();
    (void)rig.notices();
    const auto taken = rig.session->take_back(c.count);
    if (c.error) {
      EXPECT_EQ(taken, std::unexpected(*c.error));
    } else {
      EXPECT_TRUE(taken);
    }
    rig.look([&](const GameSharedState& game) {
      EXPECT_EQ(node_count(game), c.nodes_after);
      EXPECT_TRUE(game.workspace.is_consistent());
    });
    EXPECT_EQ(rig.session->snapshot().moves_played, c.moves_played_after);
    const auto commands = rig.commands();
    if (c.announced) {
      // However many moves are taken back, the task gets one command and one Session notice goes
      // out.
      ASSERT_EQ(commands.size(), commands_before + 1);
      EXPECT_EQ(commands.back(), GameCommand::Kind::TakeBack);
      EXPECT_EQ(rig.notices(), 1u);
    } else {
      EXPECT_EQ(commands.size(), commands_before);
      EXPECT_EQ(rig.notices(), 0u);
    }
    if (c.black_clock) {
      rig.look([&](const GameSharedState& game) {
        EXPECT_EQ(game.clock.remaining(Color::Black), *c.black_clock);
        EXPECT_EQ(game.clock.running(), Color::Black);
        EXPECT_EQ(game.current_turn(), Color::Black);
        // The history holds the positions up to the one reached, and no more.
        EXPECT_EQ(game.judge.history().size(), c.moves_played_after + 1);
      });
    }
  }
}

TEST(GameSession, TakeBackToTheFirstNodeIgnoresTimesLeftThereByAnEarlierRecord) {
  LegalWorkspace record = fresh_record();
  // The times are Black's total, White's total and the time spent on the move. They belong to the
  // earlier record, not to this game's ten minutes.
  ASSERT_TRUE(record.make_action(action("7g7f"), KifuTime{DurationMS(5'000), DurationMS(7'000), DurationMS(1)}));
  ASSERT_TRUE(record.make_action(action("3c3d"), KifuTime{DurationMS(4'000), DurationMS(6'000), DurationMS(1)}));
  SessionRig rig(config_of(kHuman, kHuman), std::move(record));
  rig.human_move("2g", "2f", 10s);
  rig.human_move("8c", "8d", 10s);
  // Two moves back is the node of 3c3d, which still carries 4 s and 6 s. Restoring from it would
  // leave almost no time, so at the game's first node the configured 600 s and 30 s have to come
  // back.
  ASSERT_TRUE(rig.session->take_back(2));
  rig.look([](const GameSharedState& game) {
    EXPECT_EQ(game.clock.remaining(Color::Black), (ClockReading{600s, 30s}));
    EXPECT_EQ(game.clock.remaining(Color::White), (ClockReading{600s, 30s}));
  });
}

// A game begun from a position inside a record takes back at most to that position, never into the
// moves the record had before it.
TEST(GameSession, TakeBackStopsAtTheGamesFirstNodeInsideARecord) {
  LegalWorkspace record = fresh_record();
  ASSERT_TRUE(record.make_action(action("7g7f"), std::nullopt));
  ASSERT_TRUE(record.make_action(action("3c3d"), std::nullopt));
  const NodeId first = record.current_node_id();
  SessionRig rig(config_of(kHuman, kHuman), std::move(record));
  rig.human_move("2g", "2f");
  rig.human_move("8c", "8d");
  // Five are asked for with two played in the game and four on the line. The walk stops at
  // `first`, leaving the root and the two earlier moves.
  ASSERT_TRUE(rig.session->take_back(5));
  rig.look([&](const GameSharedState& game) {
    EXPECT_EQ(game.workspace.current_node_id(), first);
    EXPECT_EQ(node_count(game), 3u);
    EXPECT_EQ(game.current_turn(), Color::Black);
  });
  EXPECT_EQ(rig.session->snapshot().moves_played, 0u);
}

TEST(GameSession, OperationsAfterTheEndAreRefused) {
  SessionRig rig(config_of(kHuman, kHuman));
  rig.human_move("7g", "7f");
  rig.end_game(GameEnd{GameResult::win(Color::Black), GameEndReason::Checkmate});
  (void)rig.notices();
  const std::size_t commands_before = rig.commands().size();
  // After 7g7f White is on turn, so these calls would pass the turn check. The refusals can only
  // come from the end of the game.
  EXPECT_EQ(rig.session->declare_win(Color::White), std::unexpected(GameError::not_in_progress()));
  EXPECT_EQ(rig.session->instant_move(), std::unexpected(GameError::not_in_progress()));
  EXPECT_EQ(rig.session->resign(Color::White), std::unexpected(GameError::not_in_progress()));
  EXPECT_EQ(rig.session->take_back(1), std::unexpected(GameError::not_in_progress()));
  EXPECT_EQ(rig.commands().size(), commands_before);
  EXPECT_EQ(rig.notices(), 0u);
  rig.look([](const GameSharedState& game) {
    EXPECT_EQ(game.game_end, (GameEnd{GameResult::win(Color::Black), GameEndReason::Checkmate}));
    EXPECT_EQ(node_count(game), 2u);
  });
}

// Passing on a resignation depends on who plays the side, not on whose turn it is, and the command
// names the side that gave up.
TEST(GameSession, ResignationCarriesItsSide) {
  SessionRig rig(config_of(kHuman, kEngine));
  EXPECT_EQ(rig.session->resign(Color::Black), std::unexpected(GameError::not_in_progress()));  // Starting
  rig.enter_playing();
  rig.human_move("7g", "7f");
  // On the engine's turn, while it searches: passed on all the same.
  rig.session->shared()->write([](GameSharedState& game) {
    game.white_engine_thinking = EngineThinkingState{Color::White, true, std::nullopt, {}, false};
  });
  EXPECT_TRUE(rig.session->resign(Color::Black));
  EXPECT_EQ(rig.session->resign(Color::White), std::unexpected(GameError::not_your_turn()));
  rig.runtime.run_until_idle();
  // The move and the accepted resignation are the only two commands; the two refused calls sent
  // nothing.
  ASSERT_EQ(rig.recorder->seen.size(), 2u);
  EXPECT_EQ(rig.recorder->seen[1].command, GameCommand::human(HumanAction::Resign, Color::Black));
}

TEST(GameSession, DeclareWin) {
  // Black's king in White's camp with ten pieces and 28 points.
  SessionRig rig(config_of(kHuman, kHuman), fresh_record("GGSS5/R7B/NNLLK4/9/9/9/9/9/4k4 b RB 1"));
  // Both sides are users, so White is refused only because Black is on turn.
  EXPECT_EQ(rig.session->declare_win(Color::White), std::unexpected(GameError::not_your_turn()));
  EXPECT_TRUE(rig.session->declare_win(Color::Black));
  rig.runtime.run_until_idle();
  ASSERT_EQ(rig.recorder->seen.size(), 1u);
  EXPECT_EQ(rig.recorder->seen[0].command, GameCommand::human(HumanAction::DeclareWin, Color::Black));

  // The same board with empty hands: rook and bishop give 10 points and the eight other pieces 8.
  // That makes 18, under the 24 required.
  SessionRig short_of_points(config_of(kHuman, kHuman), fresh_record("GGSS5/R7B/NNLLK4/9/9/9/9/9/4k4 b - 1"));
  EXPECT_EQ(short_of_points.session->declare_win(Color::Black),
            std::unexpected(GameError::impasse_not_satisfied()));
  EXPECT_TRUE(short_of_points.session->instant_move());
  // InstantMove is the only command, which also shows that the refused declaration never reached
  // the task.
  EXPECT_EQ(short_of_points.commands(), std::vector{GameCommand::Kind::InstantMove});
}

struct PolicyCase {
  const char* name;
  PlayerType black, white;
  std::function<void(SessionRig&)> setup;
  bool may_move;
};

TEST(GameSession, MovePolicy) {
  // Returns a set-up step for a game in play with White's engine marked as thinking. Black, the
  // human, is on turn either way, so the `ponder` flag alone decides between the two cases.
  const auto thinking = [](bool ponder) {
    return [ponder](SessionRig& rig) {
      rig.enter_playing();
      rig.session->shared()->write([&](GameSharedState& game) {
        game.white_engine_thinking = EngineThinkingState{Color::White, true, std::nullopt, {}, ponder};
      });
    };
  };
  const PolicyCase cases[] = {
      {"the game has ended", kHuman, kHuman,
       [](SessionRig& rig) { rig.end_game(GameEnd{GameResult::draw(), GameEndReason::Sennichite}); }, false},
      {"engines still starting", kHuman, kEngine, [](SessionRig&) {}, false},
      {"an engine searching on its own turn", kHuman, kEngine, thinking(false), false},
      {"an engine pondering", kHuman, kEngine, thinking(true), true},
      {"the engine's turn", kEngine, kHuman, [](SessionRig& rig) { rig.enter_playing(); }, false},
      {"the human's turn", kHuman, kEngine, [](SessionRig& rig) { rig.enter_playing(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig rig(config_of(c.black, c.white));
    c.setup(rig);
    (void)rig.notices();
    EXPECT_EQ(rig.session->click_square(*shogi::rules::Square::from_sfen("7g")), c.may_move);
    // The second click is made only where the first may select a piece. An error counts as no move
    // here.
    const bool moved = c.may_move && rig.session->click_square(*shogi::rules::Square::from_sfen("7f")).value_or(false);
    EXPECT_EQ(moved, c.may_move);
    rig.look([&](const GameSharedState& game) { EXPECT_EQ(node_count(game), c.may_move ? 2u : 1u); });
    // A move by two clicks sends two notices, one for the selection and one for the move; a
    // refused click sends none.
    EXPECT_EQ(rig.notices(), c.may_move ? 2u : 0u);
  }
}

TEST(GameSession, MoveMessagesFollowTheReleasedLock) {
  SessionRig rig(config_of(kHuman, kEngine));
  rig.enter_playing();
  rig.runtime.advance(4s);
  ASSERT_EQ(rig.session->click_square(*shogi::rules::Square::from_sfen("7g")), true);
  // Counting here also drains the selection's notice. Otherwise the check below that Session came
  // before the command could be met by this older one.
  EXPECT_EQ(rig.notices(), 1u);  // a selection: Session only
  EXPECT_TRUE(rig.recorder->seen.empty());
  ASSERT_EQ(rig.session->click_square(*shogi::rules::Square::from_sfen("7f")), true);
  rig.runtime.run_until_idle();
  ASSERT_EQ(rig.recorder->seen.size(), 1u);
  const Seen& seen = rig.recorder->seen[0];
  EXPECT_EQ(seen.command, GameCommand::human(HumanAction::MoveApplied, Color::Black));
  // When the task hears of the move, the move is in the record and Session has gone out.
  EXPECT_EQ(seen.nodes, 2u);
  EXPECT_TRUE(seen.session_sent_before);
  rig.look([](const GameSharedState& game) {
    EXPECT_EQ(game.current_turn(), Color::White);
    EXPECT_EQ(game.clock.running(), Color::White);
    // Black used 4 s: 600 - 4 + 30 = 626 s. White's total is untouched at 630 s.
    EXPECT_EQ(game.workspace.kifu().node(game.workspace.current_node_id())->time,
              (KifuTime{DurationMS(626'000), DurationMS(630'000), DurationMS(4'000)}));
  });
  // The task has already taken this notice in, but the running total still counts it for the test.
  EXPECT_EQ(rig.notices(), 1u);
  // A click that changes nothing sends nothing.
  EXPECT_EQ(rig.session->click_square(*shogi::rules::Square::from_sfen("5e")), false);
  EXPECT_EQ(rig.notices(), 0u);
}

TEST(GameSession, PromotionAnsweredAfterTheEndMakesNoMove) {
  // Moves the pawn from 2d to 2c, where it may promote or not, so the board asks before any move
  // is made.
  const auto asked = [](SessionRig& rig) {
    ASSERT_EQ(rig.session->click_square(*shogi::rules::Square::from_sfen("2d")), true);
    ASSERT_EQ(rig.session->click_square(*shogi::rules::Square::from_sfen("2c")), true);
    rig.look([](const GameSharedState& game) { ASSERT_TRUE(game.workspace.board().promotion_dialog); });
  };
  SessionRig playing(config_of(kHuman, kHuman), fresh_record("4k4/9/9/7P1/9/9/9/9/4K4 b - 1"));
  asked(playing);
  EXPECT_EQ(playing.session->click_promotion_dialog(true), true);
  playing.look([](const GameSharedState& game) { EXPECT_EQ(node_count(game), 2u); });

  SessionRig ended(config_of(kHuman, kHuman), fresh_record("4k4/9/9/7P1/9/9/9/9/4K4 b - 1"));
  asked(ended);
  // The end falls between the question and the answer. Answering must still close the dialog, but
  // may add no node and send no command.
  ended.end_game(GameEnd{GameResult::win(Color::White), GameEndReason::TimeUp});
  EXPECT_EQ(ended.session->click_promotion_dialog(true), true);  // the dialog closed
  ended.look([](const GameSharedState& game) {
    EXPECT_EQ(node_count(game), 1u);
    EXPECT_FALSE(game.workspace.board().promotion_dialog);
  });
  EXPECT_EQ(ended.commands(), std::vector<GameCommand::Kind>{});
}

TEST(GameSession, AbortEndsOnlyAGameInProgress) {
  SessionRig playing(config_of(kHuman, kHuman));
  playing.runtime.advance(5s);
  EXPECT_EQ(playing.session->abort(), (GameEnd{GameResult::draw(), GameEndReason::Aborted}));
  playing.look([](const GameSharedState& game) {
    // Black thought for 5 s: 600 - 5 + 30 = 625 s, and the clock no longer runs for either side.
    EXPECT_EQ(game.final_time, (KifuTime{DurationMS(625'000), DurationMS(630'000), DurationMS(5'000)}));
    EXPECT_EQ(game.clock.running(), std::nullopt);
  });

  // A gold dropped on 5b is guarded by the pawn on 5c and covers every square the king on 5a could
  // go to, so the drop is mate.
  SessionRig mated(config_of(kHuman, kHuman), fresh_record("4k4/9/4P4/9/9/9/9/9/4K4 b G 1"));
  mated.runtime.advance(3s);
  ASSERT_EQ(mated.session->click_square(shogi::HandSquare{Color::Black, shogi::HandPieceType::Gold}), true);
  ASSERT_EQ(mated.session->click_square(*shogi::rules::Square::from_sfen("5b")), true);
  // A minute after the mate must not count. The final time still shows 600 - 3 + 30 = 627 s for
  // Black and 0 ms spent since the last move.
  mated.runtime.advance(1min);
  const GameEnd checkmate{GameResult::win(Color::Black), GameEndReason::Checkmate};
  EXPECT_EQ(mated.session->abort(), checkmate);
  mated.look([&](const GameSharedState& game) {
    EXPECT_EQ(game.game_end, checkmate);
    EXPECT_EQ(game.final_time, (KifuTime{DurationMS(627'000), DurationMS(630'000), DurationMS(0)}));
  });
}

// Under a Fischer clock each move a user makes earns the increment, as an engine's does.
TEST(GameSession, AUsersMoveEarnsTheIncrement) {
  GameConfig config = config_of(kHuman, kHuman);
  // Ten minutes a side with a 10 s increment and no byoyomi.
  config.time_control = TimeControl{DurationMS(600'000), DurationMS(600'000), DurationMS(10'000), std::nullopt};
  SessionRig rig(std::move(config));
  rig.human_move("7g", "7f", 3s);
  rig.look([](const GameSharedState& game) {
    const auto* node = game.workspace.kifu().node(game.workspace.current_node_id());
    ASSERT_NE(node, nullptr);
    // Totals count the increment the next move will earn, as they count a full byoyomi.
    EXPECT_EQ(node->time, (KifuTime{DurationMS(617'000), DurationMS(610'000), DurationMS(3'000)}));
    EXPECT_EQ(game.clock.running(), Color::White);
  });
}

TEST(GameSession, EndingTheSessionWritesTheEndIntoTheRecord) {
  SessionRig ended(config_of(kHuman, kHuman));
  ended.human_move("7g", "7f", 2s);
  ended.runtime.advance(3s);
  ended.end_game(GameEnd{GameResult::win(Color::Black), GameEndReason::Resign});
  auto recorder = ended.recorder;
  // The session is moved into the coroutine, so `ended.session` must not be used after this.
  auto back = ended.runtime.block_on(GameSession::into_workspace_async(std::move(*ended.session)));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(recorder->finished);
  ASSERT_FALSE(recorder->seen.empty());
  EXPECT_EQ(recorder->seen.back().command.kind, GameCommand::Kind::Abort);
  const auto* end_node = back->kifu().node(back->current_node_id());
  ASSERT_NE(end_node, nullptr);
  EXPECT_EQ(end_node->last_action,
            std::optional<KifuAction>(GameEnd{GameResult::win(Color::Black), GameEndReason::Resign}));
  // Black spent 2 s on the move and White 3 s before the end: 628 s and 627 s, with White's 3 s as
  // the time of the end node.
  EXPECT_EQ(end_node->time, (KifuTime{DurationMS(628'000), DurationMS(627'000), DurationMS(3'000)}));

  // The recording task sets no end when it gets Abort, so there is none to write. The record comes
  // back with its root and one move.
  SessionRig unfinished(config_of(kHuman, kHuman));
  unfinished.human_move("7g", "7f");
  auto same = unfinished.runtime.block_on(GameSession::into_workspace_async(std::move(*unfinished.session)));
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->kifu().nodes().size(), 2u);
  EXPECT_FALSE(same->position().game_end());
}

TEST(GameSession, SnapshotGolden) {
  SessionRig rig(config_of(kHuman, kEngine));
  const GameSessionSnapshot snapshot = rig.session->snapshot();
  // The workspace is serialized on its own and spliced in, so this test fixes the session's fields
  // and not the workspace's layout.
  const std::string workspace_json = *json::serialize(snapshot.workspace);
  const std::string impasse_24 =
      R"({"king_in_enemy_territory":false,"not_in_check":true,"piece_count":0,"piece_count_required":10,)"
      R"("points":0,"points_required":24,"can_declare":false})";
  // The text is compared as a whole, so the order of the keys counts too. White's engine is still
  // pending, hence no running clock although `begin` has been called.
  EXPECT_EQ(*json::serialize(snapshot),
            R"({"workspace":)" + workspace_json +
                R"(,"config":{"players":{"black":"Human","white":"Engine"},)"
                R"("time_control":{"black_time_ms":600000,"white_time_ms":600000,"increment_ms":null,)"
                R"("byoyomi_ms":30000,"black_unlimited":false,"white_unlimited":false},"impasse_rule":"Points24",)"
                R"("black_engine":null,"white_engine":{"profile_name":"TavumEngine","engine_path":"/engines/tavum",)"
                R"("engine_options":{}},"starting_position":"Hirate","ponder":false},)"
                R"("state":{"Starting":{"pending":["White"]}},)"
                R"("players":{"black":{"player_type":"Human","name":null,"is_thinking":false},)"
                R"("white":{"player_type":"Engine","name":"エンジン: TavumEngine","is_thinking":false}},)"
                R"("clock":{"black_main_remaining":600000,"black_byoyomi_remaining":30000,)"
                R"("white_main_remaining":600000,"white_byoyomi_remaining":30000,"running_for":null,)"
                R"("black_in_byoyomi":false,"white_in_byoyomi":false},)"
                R"("black_engine_thinking":null,"white_engine_thinking":null,"game_end":null,"moves_played":0,)"
                R"("black_impasse":)" +
                impasse_24 + R"(,"white_impasse":)" + impasse_24 + "}");
  EXPECT_EQ(rig.session->current_sfen(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
}

TEST(GameSession, TwoUsersPlayAtOnce) {
  SessionRig rig(config_of(kHuman, kHuman), fresh_record("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"));
  // `enter_playing` is not called: `begin` alone has to start the game for the side on turn, here
  // White, with the starting position as the only one in the history.
  rig.look([](const GameSharedState& game) {
    EXPECT_EQ(game.state, GameState(GameState::Playing{Color::White}));
    EXPECT_EQ(game.clock.running(), Color::White);
    EXPECT_EQ(game.judge.history().size(), 1u);
  });
  rig.session->set_flipped(true);
  EXPECT_TRUE(rig.session->snapshot().workspace.is_flipped);
  // Read after the board was flipped, so the growth checked below comes from the move.
  const std::uint64_t revision = rig.session->kifu_revision();
  rig.human_move("3c", "3d");
  EXPECT_GT(rig.session->kifu_revision(), revision);
  rig.session->clear_kifu_changed();
  rig.look([](const GameSharedState& game) { EXPECT_FALSE(game.workspace.changed()); });
}

}  // namespace game_session_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
