// The values of a game between users and engines: the configuration a game starts from
// (`GameConfig` with `GamePlayers`, `PlayerType`, `GameEngineConfig` and `StartingPosition`), its
// phase (`GameState`), what an engine side thinks (`EngineThinkingState`), a side's entering-king
// declaration status (`ImpasseCondition`) and the snapshot the interface draws a game from
// (`GameSessionSnapshot` with `ClockSnapshot`, `PlayersSnapshot` and `PlayerSnapshot`).
//
//   GameConfig config;  // two users, no time limit, 24-point rule, the even game, no pondering
//   config.starting_position = StartingPosition(StartingPosition::Handicap{kifu::Handicap::DroppedKA});
//   tavum::json::serialize(config.starting_position);  // {"Handicap":"DroppedKA"}
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "shogi/json.hpp"
#include "shogi/types.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/types.hpp"
#include "src/engine_client/options.hpp"
#include "src/util/time.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::state::session::sessions::game {

// Shared by every descriptor in this header, so that they all name the same module.
inline constexpr std::string_view kGameTypesModule = "tavum_lib::app::state::session::sessions::game::types";

using shogi::rules::Color;
using util::time::DurationMS;

// Human is 0 and Engine is 1. The names in `describe` are given in this same order, so a new kind
// goes at the same place in both.
enum class PlayerType : std::uint8_t { Human, Engine };

// Like the other `describe` functions here, it is found through the type inside `type_tag` and
// must stay in that type's namespace. This enum has no sealed line at the end of the header,
// unlike the structs.
inline auto describe(tavum::json::type_tag<PlayerType>) {
  return tavum::json::unit_enum<PlayerType>({"PlayerType", kGameTypesModule, " プレイヤー種別"}, "Human",
                                            "Engine");
}

// Says only who plays each side. Which engine plays is in `GameConfig`, so switching a side to a
// human does not lose its engine.
struct GamePlayers {
  PlayerType black = PlayerType::Human;
  PlayerType white = PlayerType::Human;

  friend bool operator==(const GamePlayers&, const GamePlayers&) = default;
};

inline auto describe(tavum::json::type_tag<GamePlayers>) {
  namespace json = tavum::json;
  return json::record<GamePlayers>(
      {"GamePlayers", kGameTypesModule, " 対局形式（先手・後手のプレイヤー種別）"},
      json::field("black", &GamePlayers::black), json::field("white", &GamePlayers::white));
}

// `engine_path` is kept as the interface sends it; the engine launched is the registered profile
// whose path is the same (`EngineProfilesState::find_registered_engine`, the built-in's included), at
// that profile's own path, and nothing is launched when no profile has it.
struct GameEngineConfig {
  // The name and the path are independent values; this struct does not check that they belong to
  // the same profile.
  tavum::shogi::kifu::EngineProfileName profile_name;
  std::filesystem::path engine_path;
  tavum::shogi::usi::OptionValues engine_options;

  friend bool operator==(const GameEngineConfig&, const GameEngineConfig&) = default;
};

inline auto describe(tavum::json::type_tag<GameEngineConfig>) {
  namespace json = tavum::json;
  using C = GameEngineConfig;
  return json::record<C>(
      {"GameEngineConfig", kGameTypesModule, " 対局用エンジン設定"},
      json::field("profile_name", &C::profile_name).documented(" プロファイル名"),
      json::field("engine_path", &C::engine_path).documented(" エンジンのパス"),
      json::field("engine_options", &C::engine_options).documented(" エンジンのオプション値"));
}

// The even game, the current position of the record being edited, or a handicap's start.
struct StartingPositionKinds {
  struct Hirate {
    friend bool operator==(const Hirate&, const Hirate&) = default;
  };
  // Carries no position itself. The board has to come from the record that is open when the game
  // starts, so the same configuration can give different games.
  struct Current {
    friend bool operator==(const Current&, const Current&) = default;
  };
  // The struct hides the enum of the same name inside this scope, which is why the member's type
  // is written with its full namespace.
  struct Handicap {
    // A default value names the even game, yet it is not equal to `StartingPosition::Hirate`: the
    // two are different alternatives of the variant, and comparison looks at the alternative
    // first.
    tavum::shogi::kifu::Handicap handicap = tavum::shogi::kifu::Handicap::Hirate;
    friend bool operator==(const Handicap&, const Handicap&) = default;
  };
  using Variant = std::variant<Hirate, Current, Handicap>;
};

// The order of the alternatives fixes the index of the variant: 0 for `Hirate`, 1 for `Current`, 2
// for `Handicap`.
class StartingPosition : public tavum::json::OneOf<StartingPosition, StartingPositionKinds> {
 public:
  using OneOf::OneOf;

  // Default constructors are not inherited, so this one is written out. It is what makes a default
  // `GameConfig` start from the even game.
  StartingPosition() : OneOf(Hirate{}) {}
};

inline auto describe(tavum::json::type_tag<StartingPosition>) {
  namespace json = tavum::json;
  using P = StartingPosition;
  // The two starts without data are units. The handicap is a bare value under its name, as in
  // {"Handicap":"DroppedKA"}, with no inner "handicap" key.
  return json::variants<P>({"StartingPosition", kGameTypesModule, " 開始局面の種類"},
                           json::unit_variant<P::Hirate>("Hirate").documented(" 平手初期局面"),
                           json::unit_variant<P::Current>("Current").documented(" 現在の局面"),
                           json::newtype_variant("Handicap", &P::Handicap::handicap).documented(" 駒落ち"));
}

// Fixed when the game starts. An engine of a side played by a user is kept for the next game.
struct GameConfig {
  GamePlayers players;
  std::optional<tavum::shogi::kifu::TimeControl> time_control;  // absent: no time limit
  // Decides the points a side needs to declare: 24 by default, 27 under the 27-point rule.
  tavum::shogi::kifu::ImpasseRule impasse_rule = tavum::shogi::kifu::ImpasseRule::Points24;
  // Set or absent independently of `players`: a side may be `Engine` with no configuration here,
  // or `Human` with one. Read `players` to learn who plays.
  std::optional<GameEngineConfig> black_engine;
  std::optional<GameEngineConfig> white_engine;
  StartingPosition starting_position;
  bool ponder = false;

  friend bool operator==(const GameConfig&, const GameConfig&) = default;
};

inline auto describe(tavum::json::type_tag<GameConfig>) {
  namespace json = tavum::json;
  using C = GameConfig;
  // Seven members and seven fields: a setting added to the struct but not listed here would be
  // compared by equality but missing from the description.
  return json::record<C>(
      {"GameConfig", kGameTypesModule, " 対局設定（対局開始時に決定、途中で変更不可）"},
      json::field("players", &C::players).documented(" プレイヤー種別（先手・後手）"),
      json::field("time_control", &C::time_control)
          .documented(
              " 時間設定\n\n バックエンドは None（時間無制限の対局）にも対応しているが、\n"
              " フロントの対局設定ダイアログ（GameSettingsDialog）は時間ありの対局のみを提供するため、\n"
              " 通常は値が渡される。"),
      json::field("impasse_rule", &C::impasse_rule).documented(" 持将棋ルール"),
      json::field("black_engine", &C::black_engine)
          .documented(" 先手エンジン設定（Engine選択時に参照、Human時も記憶として保持）"),
      json::field("white_engine", &C::white_engine)
          .documented(" 後手エンジン設定（Engine選択時に参照、Human時も記憶として保持）"),
      json::field("starting_position", &C::starting_position).documented(" 開始局面"),
      json::field("ponder", &C::ponder).documented(" Ponder（相手番中の先読み）を有効にするか"));
}

// Starting while engines are being started (the sides still waiting, Black first), then Playing. The
// end of a game is the snapshot's `game_end`, not a state.
struct GameStateKinds {
  // `pending` names the sides still awaited, so with two engines it can hold Black and White, then
  // the one that is left.
  struct Starting {
    std::vector<Color> pending;
    friend bool operator==(const Starting&, const Starting&) = default;
  };
  struct Playing {
    // Belongs to `Playing` alone: while engines are starting there is no turn to read, and code
    // must look at the alternative first.
    Color current_turn = Color::Black;
    friend bool operator==(const Playing&, const Playing&) = default;
  };
  using Variant = std::variant<Starting, Playing>;
};

class GameState : public tavum::json::OneOf<GameState, GameStateKinds> {
 public:
  using OneOf::OneOf;

  // A default state is `Starting` with nobody pending, so an empty list alone does not mean that
  // play has begun; the alternative does.
  GameState() : OneOf(Starting{}) {}
};

inline auto describe(tavum::json::type_tag<GameState>) {
  namespace json = tavum::json;
  using S = GameState;
  // Both use `struct_variant` although each holds a single field, so the field keeps its name,
  // unlike the handicap of `StartingPosition`.
  return json::variants<S>(
      {"GameState", kGameTypesModule, " 対局状態"},
      json::struct_variant<S::Starting>(
          "Starting",
          json::field("pending", &S::Starting::pending).documented(" 起動待ちのプレイヤー（エンジン）"))
          .documented(" エンジン起動中"),
      json::struct_variant<S::Playing>(
          "Playing", json::field("current_turn", &S::Playing::current_turn).documented(" 現在の手番"))
          .documented(" 対局中"));
}

// Main time and byoyomi are kept apart; the interface shows the main time while it lasts, then the
// byoyomi, which is reset at every move.
struct ClockSnapshot {
  // Milliseconds, as are the three below. With 0 here and 30000 in `black_byoyomi_remaining`, the
  // interface shows 30 seconds of byoyomi; with 5000 here it shows the 5 seconds of main time.
  DurationMS black_main_remaining;
  DurationMS black_byoyomi_remaining;
  DurationMS white_main_remaining;
  DurationMS white_byoyomi_remaining;
  // At most one clock runs, since this holds one side or none.
  std::optional<Color> running_for;  // absent while no clock runs
  // Stored as a flag beside the times, one for each side, because one side may be in byoyomi while
  // the other still has main time.
  bool black_in_byoyomi = false;
  bool white_in_byoyomi = false;

  friend bool operator==(const ClockSnapshot&, const ClockSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<ClockSnapshot>) {
  namespace json = tavum::json;
  using C = ClockSnapshot;
  return json::record<C>(
      {"ClockSnapshot", kGameTypesModule,
       " 時計状態のスナップショット\n\n 持ち時間と秒読み時間を分離して保持する。\n"
       " UIではフェーズに応じて適切な方を表示する：\n - 持ち時間中（main_time > 0）: 持ち時間を表示\n"
       " - 秒読み中（main_time == 0 && byoyomi > 0）: 秒読み時間を表示"},
      json::field("black_main_remaining", &C::black_main_remaining).documented(" 先手残り持ち時間（ミリ秒）"),
      json::field("black_byoyomi_remaining", &C::black_byoyomi_remaining)
          .documented(" 先手残り秒読み時間（ミリ秒、毎手リセット）"),
      json::field("white_main_remaining", &C::white_main_remaining).documented(" 後手残り持ち時間（ミリ秒）"),
      json::field("white_byoyomi_remaining", &C::white_byoyomi_remaining)
          .documented(" 後手残り秒読み時間（ミリ秒、毎手リセット）"),
      json::field("running_for", &C::running_for).documented(" 現在計測中のプレイヤー"),
      json::field("black_in_byoyomi", &C::black_in_byoyomi).documented(" 秒読み中か（先手）"),
      json::field("white_in_byoyomi", &C::white_in_byoyomi).documented(" 秒読み中か（後手）"));
}

struct PlayerSnapshot {
  PlayerType player_type = PlayerType::Human;
  // Absent when the side has no name to show.
  std::optional<std::string> name;
  bool is_thinking = false;

  friend bool operator==(const PlayerSnapshot&, const PlayerSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<PlayerSnapshot>) {
  namespace json = tavum::json;
  using P = PlayerSnapshot;
  return json::record<P>({"PlayerSnapshot", kGameTypesModule, " プレイヤー情報のスナップショット"},
                         json::field("player_type", &P::player_type).documented(" プレイヤー種別"),
                         json::field("name", &P::name).documented(" プレイヤー名"),
                         json::field("is_thinking", &P::is_thinking).documented(" 思考中か"));
}

// Both sides have the same shape, so a human has `is_thinking` as well; `player_type` tells which
// kind of player the flag is about.
struct PlayersSnapshot {
  PlayerSnapshot black;
  PlayerSnapshot white;

  friend bool operator==(const PlayersSnapshot&, const PlayersSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<PlayersSnapshot>) {
  namespace json = tavum::json;
  return json::record<PlayersSnapshot>(
      {"PlayersSnapshot", kGameTypesModule, " 両プレイヤーのスナップショット"},
      json::field("black", &PlayersSnapshot::black), json::field("white", &PlayersSnapshot::white));
}

// `is_active` false: the engine has stopped and the record keeps its last result.
struct EngineThinkingState {
  // The side the thinking belongs to, repeated here so that the value can be read without knowing
  // which field of the snapshot it came from.
  Color thinking_for = Color::Black;
  bool is_active = false;
  // Can hold a value while `is_active` is false, so its presence does not show that a search is
  // running.
  std::optional<usi_protocol::SearchInfo> current_info;
  std::vector<usi_protocol::DisplayPv> display_pvs;
  // True while the engine thinks during the other side's turn, so `thinking_for` need not be the
  // side to move.
  bool is_ponder = false;

  friend bool operator==(const EngineThinkingState&, const EngineThinkingState&) = default;
};

inline auto describe(tavum::json::type_tag<EngineThinkingState>) {
  namespace json = tavum::json;
  using E = EngineThinkingState;
  return json::record<E>({"EngineThinkingState", kGameTypesModule, " エンジンの思考状態"},
                         json::field("thinking_for", &E::thinking_for).documented(" 思考中のプレイヤー"),
                         json::field("is_active", &E::is_active)
                             .documented(" 現在アクティブに思考中か（false = 最後の思考結果を保持中）"),
                         json::field("current_info", &E::current_info).documented(" 現在の探索情報"),
                         json::field("display_pvs", &E::display_pvs).documented(" Ki2形式に変換済みの読み筋"),
                         json::field("is_ponder", &E::is_ponder).documented(" Ponder（先読み）中か"));
}

// Holds each condition with its requirement, so the interface can show which one is missing and
// not only the verdict.
struct ImpasseCondition {
  bool king_in_enemy_territory = false;
  bool not_in_check = false;
  // Counts pieces on the board only, while `points` also takes in the pieces in hand. A side can
  // therefore reach the points and still be short of pieces.
  std::uint32_t piece_count = 0;  // own pieces in the enemy camp, the king not counted
  std::uint32_t piece_count_required = 0;
  std::uint32_t points = 0;
  std::uint32_t points_required = 0;
  // True only when all four conditions hold. With the king in the camp, no check, 11 pieces of 10
  // and 23 points of 24, it is false; one more point makes it true. It is a stored value, so it
  // has to be set together with the fields above.
  bool can_declare = false;

  friend bool operator==(const ImpasseCondition&, const ImpasseCondition&) = default;
};

inline auto describe(tavum::json::type_tag<ImpasseCondition>) {
  namespace json = tavum::json;
  using I = ImpasseCondition;
  return json::record<I>(
      {"ImpasseCondition", kGameTypesModule, " 入玉条件の詳細情報"},
      json::field("king_in_enemy_territory", &I::king_in_enemy_territory)
          .documented(" 自玉が敵陣（相手の3段目以内）にいるか"),
      json::field("not_in_check", &I::not_in_check).documented(" 王手がかかっていないか"),
      json::field("piece_count", &I::piece_count).documented(" 敵陣にいる自駒の数（玉を除く）"),
      json::field("piece_count_required", &I::piece_count_required).documented(" 敵陣駒数の条件（10枚以上）"),
      json::field("points", &I::points).documented(" 現在の点数（敵陣の駒 + 持ち駒）"),
      json::field("points_required", &I::points_required)
          .documented(" 必要な点数（24点法なら24、27点法なら27）"),
      json::field("can_declare", &I::can_declare).documented(" すべての条件を満たしているか"));
}

// Everything needed to draw a game in one value, the configuration included, so a reader needs no
// second query that might see a later state.
struct GameSessionSnapshot {
  workspace::WorkspaceSnapshot workspace;
  GameConfig config;
  GameState state;
  PlayersSnapshot players;
  ClockSnapshot clock;
  // Absent means there is no thinking to show for this side; present with `is_active` false means
  // an earlier result is being kept. White's field below works the same way.
  std::optional<EngineThinkingState> black_engine_thinking;
  std::optional<EngineThinkingState> white_engine_thinking;
  // The sign that the game is over. `state` has no alternative for it, so both have to be read to
  // know whether play goes on.
  std::optional<tavum::shogi::kifu::GameEnd> game_end;  // absent while the game goes on
  // Does not follow the move number of the position: a game begun from a board at move number 3
  // still starts at 0 and is at 1 after its first move.
  std::uint32_t moves_played = 0;                       // from the game's start position
  ImpasseCondition black_impasse;
  ImpasseCondition white_impasse;

  // Includes the clock, so two snapshots of the same position taken at different times usually
  // differ.
  friend bool operator==(const GameSessionSnapshot&, const GameSessionSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<GameSessionSnapshot>) {
  namespace json = tavum::json;
  using S = GameSessionSnapshot;
  // The thinking, the game end and both declaration statuses are described as fields of their own,
  // so each side can be read separately.
  return json::record<S>(
      {"GameSessionSnapshot", kGameTypesModule, " GameSessionのスナップショット"},
      json::field("workspace", &S::workspace).documented(" ワークスペース"),
      json::field("config", &S::config).documented(" 対局設定"),
      json::field("state", &S::state).documented(" 対局状態"),
      json::field("players", &S::players).documented(" プレイヤー情報"),
      json::field("clock", &S::clock).documented(" 時計状態"),
      json::field("black_engine_thinking", &S::black_engine_thinking)
          .documented(" 先手エンジンの思考状態（思考中 or 最後の思考結果）"),
      json::field("white_engine_thinking", &S::white_engine_thinking)
          .documented(" 後手エンジンの思考状態（思考中 or 最後の思考結果）"),
      json::field("game_end", &S::game_end).documented(" 終局情報（終局している場合のみ）"),
      json::field("moves_played", &S::moves_played)
          .documented(" この対局で指した手数（開始局面からの手数。途中局面開始でも0から数える）"),
      json::field("black_impasse", &S::black_impasse).documented(" 先手の入玉条件"),
      json::field("white_impasse", &S::white_impasse).documented(" 後手の入玉条件"));
}

}  // namespace tavum::app::state::session::sessions::game

// Converters compiled once, in types_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::GamePlayers);
// Global scope and full names, placed after the types and their `describe` functions. A struct
// added above that is to be sealed needs its line in this list.
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::GameEngineConfig);
// Only the outer class is sealed; its alternatives are described inside its own `describe`.
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::StartingPosition);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::GameConfig);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::GameState);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::ClockSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::PlayerSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::PlayersSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::EngineThinkingState);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::ImpasseCondition);
// The outermost type comes last, after the game types it is built from.
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::GameSessionSnapshot);
