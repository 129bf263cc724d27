// The game configuration as the interface sends it (the reader's rows beyond the session types'
// table), the minimal configuration written back, a new game's state and players, and the texts of
// the game errors.
#include "src/app/state/session/types/game.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/app/state/session/sessions/game/game_error.hpp"
#include "src/app/state/session/sessions/game/game_session.hpp"
#include "src/testing/json_forms.hpp"

namespace tavum::app::state::session::sessions::game {
namespace {
namespace game_test {

using tavum::testing::form;
using tavum::testing::reads;
using tavum::testing::refusal;

// The adjacent raw literals join into one line of JSON without spaces. The default GameConfig must
// match this text, so a new member or a changed default has to be reflected here too.
constexpr std::string_view kMinimalConfig =
    R"({"players":{"black":"Human","white":"Human"},"time_control":null,"impasse_rule":"Points24",)"
    R"("black_engine":null,"white_engine":null,"starting_position":"Hirate","ponder":false})";

// Puts the argument into the text verbatim, so the caller passes finished JSON: a plain name needs
// its own quotes, as in "hirate", while a handicap is an object. The time control and both engines
// are left out, which the reader takes as empty.
std::string config_with(std::string_view starting_position) {
  return R"({"players":["Human","Human"],"impasse_rule":"Points24","starting_position":)" +
         std::string(starting_position) + R"(,"ponder":false})";
}

// Each row pairs a JSON text with either the value it must give or the message it must be refused
// with; the first row also fixes the written text and the debug text. The rows cover both shapes a
// record may arrive in, an object with keys or an array in member order.
TEST(GameTypes, ConfigReaderRows) {
  GameConfig dropped_lance;
  dropped_lance.starting_position =
      StartingPosition(StartingPosition::Handicap{tavum::shogi::kifu::Handicap::DroppedKY});
  // Expected value of the row whose engine_options is {}. An empty options object is accepted, but
  // leaving the key out is refused as a missing field, as the row after it shows.
  GameConfig engine_without_options;
  engine_without_options.players.white = PlayerType::Engine;
  engine_without_options.white_engine = GameEngineConfig{"e", "/engines/e", {}};

  // In array form the position decides the member: players, time_control, impasse_rule,
  // black_engine, white_engine, starting_position, ponder. Seven elements fill it exactly, so an
  // eighth, even a null, gives "invalid length 8". In object form the time control and engines may
  // be absent, but players may not; the row that lacks both players and ponder is refused for
  // players, the earlier member. Variant names are matched with their case, so hirate is not
  // Hirate.
  const tavum::testing::FormCase cases[] = {
      // Written with its three empty members as null, in member order.
      form(GameConfig{}, kMinimalConfig,
           "GameConfig { players: GamePlayers { black: Human, white: Human }, time_control: None, "
           "impasse_rule: Points24, black_engine: None, white_engine: None, starting_position: Hirate, "
           "ponder: false }"),
      reads<GameConfig>(R"({"players":{"black":"Human","white":"Human"},"time_control":null,)"
                        R"("impasse_rule":"Points24","starting_position":"Hirate","ponder":false})",
                        GameConfig{}),
      // A key that names no member is skipped, whatever its value.
      reads<GameConfig>(R"({"colour":[{"x":null}],"players":["Human","Human"],"impasse_rule":"Points24",)"
                        R"("starting_position":"Hirate","ponder":false})",
                        GameConfig{}),
      refusal<GameConfig>(R"({"impasse_rule":"Points24","starting_position":"Hirate"})", "missing field `players`"),
      reads<GameConfig>(R"([["Human","Human"],null,"Points24",null,null,"Hirate",false])", GameConfig{}),
      tavum::testing::value_refusal<GameConfig>(R"([["Human","Human"],null,"Points24",null,null,"Hirate",false,null])",
                                                "invalid length 8, expected fewer elements in array"),
      refusal<GameConfig>(config_with(R"("hirate")"),
                          "unknown variant `hirate`, expected one of `Hirate`, `Current`, `Handicap`"),
      reads<GameConfig>(config_with(R"({"Handicap":"DroppedKY"})"), dropped_lance),
      refusal<GameConfig>(R"({"players":["Human","Human"],"impasse_rule":"Points24","starting_position":"Hirate",)"
                          R"("ponder":"yes"})",
                          "invalid type: string \"yes\", expected a boolean"),
      reads<GameConfig>(R"({"players":["Human","Engine"],"impasse_rule":"Points24","starting_position":"Hirate",)"
                        R"("ponder":false,"white_engine":{"profile_name":"e","engine_path":"/engines/e",)"
                        R"("engine_options":{}}})",
                        engine_without_options),
      refusal<GameConfig>(R"({"players":["Human","Engine"],"impasse_rule":"Points24","starting_position":"Hirate",)"
                          R"("ponder":false,"white_engine":{"profile_name":"e","engine_path":"/engines/e"}})",
                          "missing field `engine_options`"),
      refusal<GameEngineConfig>(R"(["e","/engines/e"])",
                                "invalid length 2, expected struct GameEngineConfig with 3 elements"),
      refusal<GamePlayers>(R"(["Human"])", "invalid length 1, expected struct GamePlayers with 2 elements"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);

  // A repeated member is refused by the text reader; the value tree keeps one value per key, so
  // only text can show the repeat.
  const auto repeated = tavum::json::deserialize<GameConfig>(
      R"({"players":["Human","Human"],"players":["Human","Human"],"impasse_rule":"Points24",)"
      R"("starting_position":"Hirate","ponder":false})");
  // Must be an ASSERT: the next line reads error(), which is there only when the read failed.
  ASSERT_FALSE(repeated);
  // Only the start of the message is compared, so whatever the reader adds after it does not
  // matter here. The full message is printed on failure.
  EXPECT_TRUE(repeated.error().message.starts_with("duplicate field `players`")) << repeated.error().message;
}

// Fixes the exact Japanese text of each error. The workspace and internal errors put their prefix
// before the text they are given and leave that text as it is, so a workspace message that already
// starts with its own prefix shows two in a row.
TEST(GameTypes, ErrorMessages) {
  const struct {
    GameError error;
    const char* message;
  } cases[] = {
      {GameError::not_in_progress(), "対局が進行中ではありません"},
      {GameError::not_your_turn(), "あなたの手番ではありません"},
      {GameError::impasse_not_satisfied(), "入玉宣言の条件を満たしていません"},
      {GameError::workspace("局面エラー: 違法な手です"), "ワークスペースエラー: 局面エラー: 違法な手です"},
      {GameError::internal("Node not found"), "内部エラー: Node not found"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.error.message(), c.message);
}

TEST(GameTypes, NewGameStateAndPlayers) {
  // Builds the first state of a game from the two player types alone, with White to move and no
  // engine configured. Using White shows that the side to move is taken from the argument and not
  // assumed to be Black.
  const auto pending = [](PlayerType black, PlayerType white) {
    GameConfig config;
    config.players = {black, white};
    return initial_game_state(config, Color::White);
  };
  // Starting lists the sides played by engines, whichever side is to move: White alone here, both
  // sides in the next check.
  EXPECT_EQ(pending(PlayerType::Human, PlayerType::Engine), GameState(GameState::Starting{{Color::White}}));
  EXPECT_EQ(pending(PlayerType::Engine, PlayerType::Engine),
            GameState(GameState::Starting{{Color::Black, Color::White}}));
  // With no engine to wait for, the game skips Starting and is at once in play, with White to move
  // as passed in.
  EXPECT_EQ(pending(PlayerType::Human, PlayerType::Human), GameState(GameState::Playing{Color::White}));

  // An engine side without its configuration has no name; a user's remembered engine is not shown.
  GameConfig config;
  // Black is an engine with no configuration, while White is a human with one left over. Neither
  // may yield a name, so both are expected as nullopt.
  config.players = {PlayerType::Engine, PlayerType::Human};
  config.white_engine = GameEngineConfig{"remembered", "/engines/r", {}};
  EXPECT_EQ(players_of(config), (PlayersSnapshot{{PlayerType::Engine, std::nullopt, false},
                                                 {PlayerType::Human, std::nullopt, false}}));
  // Once Black has its configuration, the name is the prefix "エンジン: " followed by the profile
  // name.
  config.black_engine = GameEngineConfig{"TavumEngine", "/engines/t", {}};
  EXPECT_EQ(players_of(config).black.name, "エンジン: TavumEngine");
}

}  // namespace game_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
