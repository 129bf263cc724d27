/*
 * Checks what happens when one session gives way to another, driving the state through `StateRig`.
 * A test puts the rig into a starting session, calls `rig.start` or another way out, then reads
 * back the session kind, the record, the shown board and sometimes the log. Game tests must call
 * `set_game_config` before the start, because the configuration decides which position the new
 * record begins from. Successful switches are checked for what the new session holds, and refused
 * ones for the exact error and for what survives. Apart from the text constants and the list of
 * kinds nothing is shared, since each pair or case builds its own rig.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/app/state/session/state.hpp"
#include "src/app/state/session/state_test_support.hpp"
#include "src/app/state/workspace/legal/test_support.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {
namespace {
namespace switch_test {

using sessions::SessionType;
using sessions::game::GameConfig;
using sessions::game::PlayerType;
using sessions::game::StartingPosition;
using test_support::kifu_of;
using test_support::StateRig;
using tavum::shogi::kifu::Handicap;
using tavum::shogi::kifu::Kifu;

// Upper case is Black in SFEN: the only piece is Black's king in the middle of the last rank, so
// White has none.
constexpr const char* kSwitchNoWhiteKing = "9/9/9/9/9/9/9/9/4K4 b - 1";
// An empty board with Black to move and one Black pawn in hand, so neither side has a king.
constexpr const char* kSwitchNoKings = "9/9/9/9/9/9/9/9/9 b P 1";

const std::vector<SessionType> kAllKinds = {SessionType::KifuEdit, SessionType::StartPositionEdit,
                                            SessionType::Analysis, SessionType::Game};

// The enumerator's value is used as an index, so the names must stand in the order `SessionType`
// declares its kinds. The lookup is not bounds-checked: a fifth kind needs a fifth name here.
std::string switch_kind_name(SessionType type) {
  const std::vector<std::string> names = {"KifuEdit", "StartPositionEdit", "Analysis", "Game"};
  return names[static_cast<std::size_t>(type)];
}

// Two Black pawns on file 7: the free board then fails the legality check.
void make_board_illegal(StateRig& rig) {
  // The first click picks up the pawn on 8g and the second puts it on 7f, in front of the pawn
  // still on 7g. A failed assertion returns from this helper only, not from the test that called
  // it.
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("8g")));
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
}

// Runs all 16 ordered pairs of the four kinds, a kind to itself included.
TEST(SessionSwitch, EveryKindBecomesEveryKind) {
  for (const SessionType from : kAllKinds) {
    for (const SessionType to : kAllKinds) {
      SCOPED_TRACE(switch_kind_name(from) + " -> " + switch_kind_name(to));
      StateRig rig;
      // A fresh rig already stands in record editing, so that kind needs no start of its own.
      if (from != SessionType::KifuEdit) {
        ASSERT_TRUE(rig.start(from));
      }
      // Capturing begins after the first session is in place, so messages from setting it up
      // cannot satisfy the checks below.
      log::ScopedLogCapture logs;
      ASSERT_TRUE(rig.start(to));
      EXPECT_EQ(rig.type(), to);
      EXPECT_TRUE(logs.contains(log::Level::Info, "start_session: from=" + switch_kind_name(from) +
                                                      ", to=" + switch_kind_name(to)));
      // A start-position edit is let through without this message; from the three other kinds it
      // is required.
      EXPECT_TRUE(logs.contains(log::Level::Info, "interrupt_session: interrupting " + switch_kind_name(from)) ||
                  from == SessionType::StartPositionEdit);
      EXPECT_TRUE(logs.contains(log::Level::Info, "start_session completed: current=" + switch_kind_name(to)));
      // The new session's first view shows no piece movement.
      EXPECT_FALSE(rig.shown().board.animation_cache);
    }
  }
}

// The record that leaves a start-position edit is a new record, whichever way it leaves: a save of
// the old one finishing later must not take it for its own.
TEST(SessionSwitch, EveryWayOutOfTheStartPositionEditMakesANewRecordIdentity) {
  struct Way {
    const char* name;
    std::function<void(StateRig&)> leave;
  };
  // The first three ways must succeed. The analysis start may end either way, so its result is
  // dropped and only the identity afterwards counts.
  const std::vector<Way> ways = {
      {"finish", [](StateRig& rig) { ASSERT_TRUE(rig.state->finish_start_position_edit()); }},
      {"cancel", [](StateRig& rig) { rig.state->cancel_start_position_edit(); }},
      {"start the record edit", [](StateRig& rig) { ASSERT_TRUE(rig.start(SessionType::KifuEdit)); }},
      {"start an analysis", [](StateRig& rig) { (void)rig.start(SessionType::Analysis); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    StateRig rig;
    // Taken before the edit begins, so the comparison spans entering and leaving it, not just the
    // last step.
    const auto before = rig.state->kifu_revision();
    ASSERT_TRUE(before);
    ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
    way.leave(rig);
    const auto after = rig.state->kifu_revision();
    ASSERT_TRUE(after);
    // Only the identity is compared; the other parts of the revision may or may not differ.
    EXPECT_NE(after->identity, before->identity);
  }
}

// Nine cases: four listed, one per target kind from an illegal board, and one from an analysis.
// Each gives the preparation, the kind asked for, the exact error, and the session that must be
// active after the refusal.
TEST(SessionSwitch, RefusalsAndTheirStates) {
  struct Case {
    std::string name;
    std::function<void(StateRig&)> before;
    SessionType target;
    SessionError error;
    std::optional<SessionType> after;  // absent: no session
  };
  const auto interruption = [](const char* text) { return SessionError(SessionError::InterruptionFailed{text}); };
  const auto start_failed = [](const char* text) { return SessionError(SessionError::StartFailed{text}); };
  // Returns a preparation step that owns a copy of `start`, so it can run later, when the case is
  // reached. All other settings keep their defaults, which means two human players.
  const auto game_from = [](StartingPosition start) {
    return [start](StateRig& rig) {
      GameConfig config;
      config.starting_position = start;
      rig.state->set_game_config(config);
    };
  };
  std::vector<Case> cases = {
      {"no session", [](StateRig& rig) { rig.state->active().reset(); }, SessionType::KifuEdit,
       interruption("アクティブセッションがありません"), std::nullopt},
      {"current position without White's king",
       [&](StateRig& rig) {
         // The record is loaded before the configuration is set, and the game is then asked to
         // start from the record's current position.
         rig.load(kifu_of(kSwitchNoWhiteKing));
         game_from(StartingPosition(StartingPosition::Current{}))(rig);
       },
       SessionType::Game, start_failed("後手の玉がありません"), SessionType::KifuEdit},
      {"current position without kings",
       [&](StateRig& rig) {
         rig.load(kifu_of(kSwitchNoKings));
         game_from(StartingPosition(StartingPosition::Current{}))(rig);
       },
       SessionType::Game, start_failed("先手と後手の玉がありません"), SessionType::KifuEdit},
      {"the handicap without a start position",
       game_from(StartingPosition(StartingPosition::Handicap{Handicap::Other})), SessionType::Game,
       start_failed("手合割 Other には開始局面がありません"), SessionType::KifuEdit},
  };
  // Staying in the same kind is refused too: the four targets include the start-position edit
  // itself.
  for (const SessionType target : kAllKinds) {
    cases.push_back({"illegal start-position edit to " + switch_kind_name(target),
                     [](StateRig& rig) {
                       ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
                       make_board_illegal(rig);
                     },
                     target, interruption("セッションを中断できませんでした（非合法局面）"),
                     SessionType::StartPositionEdit});
  }
  // A refused game start leaves record editing over the interrupted record, from an analysis too.
  cases.push_back({"the handicap without a start position, from an analysis",
                   [&](StateRig& rig) {
                     ASSERT_TRUE(rig.start(SessionType::Analysis));
                     game_from(StartingPosition(StartingPosition::Handicap{Handicap::Other}))(rig);
                   },
                   SessionType::Game, start_failed("手合割 Other には開始局面がありません"), SessionType::KifuEdit});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateRig rig;
    // The edit comes before the case's own preparation, so a case that loads a record does so on
    // top of it.
    rig.edit("中断される棋譜");
    c.before(rig);
    // These three values are read after the preparation and just before the switch, so a
    // difference later can only come from the refused start.
    const auto record_before = rig.state->current_kifu();
    // Without a session there is no view to read, so the board stays absent and the unsaved mark
    // counts as false.
    const auto board_before = rig.state->active() ? std::optional(rig.shown().board) : std::nullopt;
    const bool changed_before = rig.state->active() && rig.changed();
    log::ScopedLogCapture logs;
    const auto done = rig.start(c.target);
    // The comparison covers the kind of error as well as its text. The extra parentheses keep the
    // comma in the template arguments from splitting the macro's arguments.
    EXPECT_EQ(done, (std::expected<void, SessionError>(std::unexpected(c.error))));
    // Must stop the case on a mismatch, because the lines below read the active session and
    // `*c.after`.
    ASSERT_EQ(rig.state->active().has_value(), c.after.has_value());
    if (!c.after) continue;
    EXPECT_EQ(rig.type(), *c.after);
    // The same record, with its unsaved mark.
    const auto record_after = rig.state->current_kifu();
    ASSERT_TRUE(record_after);
    // The root comment and the start position stand for the whole record in this comparison.
    EXPECT_EQ(record_after->kifu.comment_of(record_after->kifu.root_id()),
              record_before->kifu.comment_of(record_before->kifu.root_id()));
    EXPECT_EQ(record_after->kifu.start_position().sfen, record_before->kifu.start_position().sfen);
    EXPECT_EQ(rig.changed(), changed_before);
    // The illegal board must still be on show, so the user can go on correcting it. `board_before`
    // holds a value here, since these cases had a session before the switch.
    if (*c.after == SessionType::StartPositionEdit) {
      EXPECT_EQ(rig.shown().board, *board_before);
      EXPECT_TRUE(logs.contains(log::Level::Error,
                                "interrupt_session: cannot interrupt StartPositionEdit (illegal position)"));
    }
  }
}

TEST(SessionSwitch, TheGameRecordFollowsTheStartingPosition) {
  using workspace::test_support::move;
  struct Case {
    std::string name;
    StartingPosition start;
    std::string start_sfen;
    std::optional<Handicap> handicap;
  };
  const std::vector<Case> cases = {
      {"even game", StartingPosition(StartingPosition::Hirate{}), std::string(tavum::shogi::hirate_sfen()),
       std::nullopt},
      {"two-piece handicap", StartingPosition(StartingPosition::Handicap{Handicap::Dropped2}),
       std::string(*tavum::shogi::start_sfen(Handicap::Dropped2)), Handicap::Dropped2},
      // The record stands at its game end; the game starts from the position before it.
      {"current position", StartingPosition(StartingPosition::Current{}),
       "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Kifu record(tavum::shogi::BoardSfen{});
    // Of the three starts, only the one from the current position is expected to carry this
    // setting into the game record.
    record.set_king_display(tavum::shogi::kifu::KingDisplaySetting{false, true});
    const auto m1 = *record.add_action(record.root_id(), move("7g7f"), {});
    const auto m2 = *record.add_action(m1, move("3c3d"), {});
    // Black, to move after two moves, resigns, so White wins. The end is a node of its own below
    // the second move.
    const auto end = *record.add_action(
        m2, tavum::shogi::kifu::KifuAction{tavum::shogi::kifu::GameEnd{
                tavum::shogi::kifu::GameResult::win(::shogi::Color::White), tavum::shogi::kifu::GameEndReason::Resign}},
        {});
    StateRig rig(std::move(record));
    // Makes the game end the current node. The current-position case then has to yield the board
    // after 7g7f and 3c3d, with Black to move at move number 3.
    ASSERT_TRUE(rig.active_as<KifuEditSession>().navigate(end, workspace::NavigationAnimationMode::None));
    GameConfig config;
    config.starting_position = c.start;
    rig.state->set_game_config(config);
    ASSERT_TRUE(rig.start(SessionType::Game));
    ASSERT_EQ(rig.type(), SessionType::Game);
    const auto game = rig.state->current_kifu();
    EXPECT_EQ(game->kifu.start_position().sfen.text(), c.start_sfen);
    // The one remaining node is the root: neither the two moves nor the game end is carried over,
    // even when the game starts from their position.
    EXPECT_EQ(game->kifu.nodes().size(), 1u) << "the old record is gone";
    EXPECT_EQ(game->kifu.game_info().handicap, c.handicap);
    // The record a player files: both players and the start time (the time control when there is one).
    EXPECT_EQ(game->kifu.game_info().black_player, std::optional<std::string>("人間"));
    // The default configuration has a human on both sides, so both get the same name.
    EXPECT_EQ(game->kifu.game_info().white_player, std::optional<std::string>("人間"));
    EXPECT_TRUE(game->kifu.game_info().others.contains("開始日時"));
    const bool from_current = std::holds_alternative<StartingPosition::Current>(c.start.variant());
    const auto expected_kings = from_current ? tavum::shogi::kifu::KingDisplaySetting{false, true}
                                             : Kifu(tavum::shogi::BoardSfen{}).king_display();
    EXPECT_EQ(game->kifu.king_display(), expected_kings);
    EXPECT_FALSE(rig.changed());
  }
}

// Three conditions must hold together: Black is an engine, White is a human, and the start is not
// the current position. The cases break them in turn.
TEST(SessionSwitch, AGameIsFlippedOnlyForAnEngineBlackAgainstAUserFromAFreshRecord) {
  struct Case {
    PlayerType black;
    PlayerType white;
    StartingPosition start;
    bool flipped;
  };
  const std::vector<Case> cases = {
      {PlayerType::Engine, PlayerType::Human, StartingPosition(StartingPosition::Hirate{}), true},
      {PlayerType::Engine, PlayerType::Human, StartingPosition(StartingPosition::Handicap{Handicap::DroppedKA}), true},
      {PlayerType::Engine, PlayerType::Human, StartingPosition(StartingPosition::Current{}), false},
      {PlayerType::Human, PlayerType::Engine, StartingPosition(StartingPosition::Hirate{}), false},
      {PlayerType::Human, PlayerType::Human, StartingPosition(StartingPosition::Hirate{}), false},
      {PlayerType::Engine, PlayerType::Engine, StartingPosition(StartingPosition::Hirate{}), false},
  };
  for (const auto& c : cases) {
    // The trace is three digits: Black's type, White's type and the index of the start. Engine
    // against human reads 100 for the even game, 101 for the current position and 102 for a
    // handicap.
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.black) << static_cast<int>(c.white)
                                      << c.start.variant().index());
    StateRig rig;
    GameConfig config;
    // No engine configuration is given even for the engine sides; the start must succeed all the
    // same.
    config.players = {c.black, c.white};
    config.starting_position = c.start;
    rig.state->set_game_config(config);
    ASSERT_TRUE(rig.start(SessionType::Game));
    EXPECT_EQ(rig.shown().is_flipped, c.flipped);
  }
}

}  // namespace switch_test
}  // namespace
}  // namespace tavum::app::state::session
