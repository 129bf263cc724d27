// The interface forms of the session types: each written as its exact JSON, read back by both readers
// and shown by its debug text; the refusals of the readers of what commands receive; the catalogue.
#include "src/app/state/session/interface_types.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "src/app/state/session/sessions/session_type.hpp"
#include "src/app/state/session/types/session_error.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/testing/json_forms.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session {
namespace {
namespace interface_types_test {

using namespace sessions::game;       // NOLINT(google-build-using-namespace): the types under test
using namespace sessions::kifu_edit;  // NOLINT(google-build-using-namespace)
using namespace sessions::analysis;   // NOLINT(google-build-using-namespace)
using tavum::shogi::kifu::NodeId;
using tavum::testing::form;
using tavum::testing::reads;
using tavum::testing::refusal;
using tavum::testing::value_refusal;
using util::time::UnixTime;

// The text of a default GameConfig, with members in their written order and absent options as
// null. It is passed to fmt as an argument, not as a format string, so its braces are not doubled.
constexpr std::string_view kDefaultGame =
    R"({"players":{"black":"Human","white":"Human"},"time_control":null,"impasse_rule":"Points24",)"
    R"("black_engine":null,"white_engine":null,"starting_position":"Hirate","ponder":false})";
// The text of default AnalysisSettings. The default here is one variation and 3000 ms, unlike the
// review settings, which start at three variations and 0 ms.
constexpr std::string_view kDefaultAnalysis =
    R"({"engine_profile":"","engine_path":"","engine_options":{},"think_time_ms":3000,"start_ply":0,)"
    R"("end_ply":null,"multi_pv":1})";
// The debug form of the same default game: an absent option is None and the enum names stand
// without quotes.
constexpr std::string_view kDefaultGameDebug =
    "GameConfig { players: GamePlayers { black: Human, white: Human }, time_control: None, impasse_rule: "
    "Points24, black_engine: None, white_engine: None, starting_position: Hirate, ponder: false }";
// The debug form shows the wrapper type, EngineProfileName(""), where the JSON has only the bare
// string.
constexpr std::string_view kDefaultAnalysisDebug =
    R"(AnalysisSettings { engine_profile: EngineProfileName(""), engine_path: "", engine_options: {}, )"
    "think_time_ms: 3000, start_ply: 0, end_ply: None, multi_pv: 1 }";

// Sets nothing but the timestamp, so in the expected text every other member is null, apart from
// pv, which is an empty list.
usi_protocol::SearchInfo session_report_at(std::uint64_t millis) {
  usi_protocol::SearchInfo info;
  info.timestamp = UnixTime(millis);
  return info;
}

// Each case gives a value, its exact JSON and its debug text. The comparison is literal, so
// renaming or reordering a member, or changing a default, fails here.
TEST(SessionInterfaceTypes, WrittenReadBackAndShown) {
  // The profile name is Japanese to show that such text is written as it is, without escapes.
  ReviewSettings review{"検討", "/engines/a", {}, 0, 3};
  // The option's value carries its kind, so it is written {"Int":3} and shown as Int(3). The key
  // is a plain string in JSON but shows its wrapper in the debug text.
  review.engine_options.emplace(tavum::shogi::usi::OptionKey("MultiPV"),
                                tavum::shogi::usi::OptionValue::integer(3));

  GameConfig game;
  // One side of each kind, so a single case covers both an engine entry that is null and one that
  // holds settings.
  game.players = {PlayerType::Human, PlayerType::Engine};
  game.white_engine = GameEngineConfig{"e", "/engines/e", {}};
  // A start that carries a value, written {"Handicap":"DroppedKA"}; the default start carries none
  // and is the bare string "Hirate".
  game.starting_position =
      StartingPosition(StartingPosition::Handicap{tavum::shogi::kifu::Handicap::DroppedKA});
  game.ponder = true;

  // The rows show one rule for all the variant types. An alternative without data is a bare
  // string, as "Starting"; one with a single value is an object with one key, as {"Error":"..."};
  // one with named members holds an object under that key, as
  // {"Playing":{"current_turn":"White"}}. Nesting repeats the rule, as in
  // {"Workspace":{"Position":"IllegalMove"}}. Durations, node ids and times are bare numbers or
  // strings in JSON and show their wrapper type only in the debug text, as DurationMS(60000).
  const tavum::testing::FormCase cases[] = {
      form(sessions::SessionType::StartPositionEdit, R"("StartPositionEdit")", "StartPositionEdit"),
      // The settings records without members are written as {} and SessionSettings holds all four keys.
      form(SessionSettings{},
           fmt::format(R"({{"kifu_edit":{{}},"start_position_edit":{{}},"game":{},"analysis":{}}})",
                       kDefaultGame, kDefaultAnalysis),
           fmt::format("SessionSettings {{ kifu_edit: KifuEditSettings, start_position_edit: "
                       "StartPositionEditSettings, game: {}, analysis: {} }}",
                       kDefaultGameDebug, kDefaultAnalysisDebug)),
      form(SessionError(SessionError::OperationNotAllowed{"対局セッションではありません"}),
           R"({"OperationNotAllowed":"対局セッションではありません"})",
           R"(OperationNotAllowed("対局セッションではありません"))"),
      form(SessionError(workspace::WorkspaceError(tavum::shogi::PositionError::IllegalMove)),
           R"({"Workspace":{"Position":"IllegalMove"}})", "Workspace(Position(IllegalMove))"),
      form(SessionError(SessionError::EditError{}), R"("EditError")", "EditError"),
      form(SessionError(SessionError::GameError{"あなたの手番ではありません"}),
           R"({"GameError":"あなたの手番ではありません"})", R"(GameError("あなたの手番ではありません"))"),
      // Review.
      form(review,
           R"({"engine_profile":"検討","engine_path":"/engines/a","engine_options":{"MultiPV":{"Int":3}},)"
           R"("think_time_ms":0,"multi_pv":3})",
           R"(ReviewSettings { engine_profile: EngineProfileName("検討"), engine_path: "/engines/a", )"
           R"(engine_options: {OptionKey("MultiPV"): Int(3)}, think_time_ms: 0, multi_pv: 3 })"),
      form(ReviewPhase(ReviewPhase::Starting{}), R"("Starting")", "Starting"),
      form(ReviewPhase(ReviewPhase::Thinking{}),
           R"({"Thinking":{"current_info":null,"display_pvs":[],"elapsed_ms":0,"started_at":null}})",
           "Thinking { current_info: None, display_pvs: [], elapsed_ms: 0, started_at: None }"),
      form(ReviewPhase(ReviewPhase::Error{"エンジンが終了しました"}), R"({"Error":"エンジンが終了しました"})",
           R"(Error("エンジンが終了しました"))"),
      // A new record-editing session's review: stopped, MultiPV 3, no target.
      form(
          ReviewState{},
          R"({"phase":"Stopped","settings":{"engine_profile":"","engine_path":"","engine_options":{},)"
          R"("think_time_ms":0,"multi_pv":3},"target_node_id":null})",
          R"(ReviewState { phase: Stopped, settings: ReviewSettings { engine_profile: EngineProfileName(""), )"
          R"(engine_path: "", engine_options: {}, think_time_ms: 0, multi_pv: 3 }, target_node_id: None })"),
      // Analysis.
      form(AnalysisPhase(AnalysisPhase::Running{40, 3, NodeId("n3"), std::nullopt}),
           R"({"Running":{"total":40,"current_index":3,"current_node_id":"n3","current_info":null}})",
           R"(Running { total: 40, current_index: 3, current_node_id: NodeId("n3"), current_info: None })"),
      form(AnalysisPhase(AnalysisPhase::Completed{}), R"("Completed")", "Completed"),
      form(AnalysisProgress{},
           R"({"total":0,"completed":0,"current_node_id":null,"current_info":null,"current_display_pvs":[],)"
           R"("phase":"Preparing","current_started_at":null,"last_completed_node_id":null})",
           "AnalysisProgress { total: 0, completed: 0, current_node_id: None, current_info: None, "
           "current_display_pvs: [], phase: Preparing, current_started_at: None, last_completed_node_id: "
           "None }"),
      // Game: a user's side keeps no engine here; the side played by the engine carries its settings.
      form(game,
           R"({"players":{"black":"Human","white":"Engine"},"time_control":null,"impasse_rule":"Points24",)"
           R"("black_engine":null,"white_engine":{"profile_name":"e","engine_path":"/engines/e",)"
           R"("engine_options":{}},"starting_position":{"Handicap":"DroppedKA"},"ponder":true})",
           "GameConfig { players: GamePlayers { black: Human, white: Engine }, time_control: None, "
           "impasse_rule: "
           "Points24, black_engine: None, white_engine: Some(GameEngineConfig { profile_name: "
           R"(EngineProfileName("e"), engine_path: "/engines/e", engine_options: {} }), starting_position: )"
           "Handicap(DroppedKA), ponder: true }"),
      form(GameState(GameState::Starting{{Color::Black, Color::White}}),
           R"({"Starting":{"pending":["Black","White"]}})", "Starting { pending: [Black, White] }"),
      form(GameState(GameState::Playing{Color::White}), R"({"Playing":{"current_turn":"White"}})",
           "Playing { current_turn: White }"),
      form(
          ClockSnapshot{util::time::DurationMS(60000), util::time::DurationMS(30000),
                        util::time::DurationMS(0), util::time::DurationMS(10000), Color::White, false, true},
          R"({"black_main_remaining":60000,"black_byoyomi_remaining":30000,"white_main_remaining":0,)"
          R"("white_byoyomi_remaining":10000,"running_for":"White","black_in_byoyomi":false,"white_in_byoyomi":true})",
          "ClockSnapshot { black_main_remaining: DurationMS(60000), black_byoyomi_remaining: "
          "DurationMS(30000), "
          "white_main_remaining: DurationMS(0), white_byoyomi_remaining: DurationMS(10000), running_for: "
          "Some(White), black_in_byoyomi: false, white_in_byoyomi: true }"),
      form(
          PlayersSnapshot{{PlayerType::Human, "あなた", false}, {PlayerType::Engine, std::nullopt, true}},
          R"({"black":{"player_type":"Human","name":"あなた","is_thinking":false},)"
          R"("white":{"player_type":"Engine","name":null,"is_thinking":true}})",
          R"(PlayersSnapshot { black: PlayerSnapshot { player_type: Human, name: Some("あなた"), is_thinking: false }, )"
          "white: PlayerSnapshot { player_type: Engine, name: None, is_thinking: true } }"),
      form(
          EngineThinkingState{Color::White, true, session_report_at(9), {}, true},
          R"({"thinking_for":"White","is_active":true,"current_info":{"depth":null,"seldepth":null,"currmove":null,)"
          R"("nodes":null,"nps":null,"score":null,"time":null,"hashfull":null,"pv":[],"timestamp":9,"terminal":null},)"
          R"("display_pvs":[],"is_ponder":true})",
          "EngineThinkingState { thinking_for: White, is_active: true, current_info: Some(SearchInfo { "
          "depth: None, "
          "seldepth: None, currmove: None, nodes: None, nps: None, score: None, time: None, hashfull: None, "
          "pv: [], "
          "timestamp: UnixTime(9), terminal: None }), display_pvs: [], is_ponder: true }"),
      form(
          ImpasseCondition{true, true, 10, 10, 27, 24, true},
          R"({"king_in_enemy_territory":true,"not_in_check":true,"piece_count":10,"piece_count_required":10,)"
          R"("points":27,"points_required":24,"can_declare":true})",
          "ImpasseCondition { king_in_enemy_territory: true, not_in_check: true, piece_count: 10, "
          "piece_count_required: 10, points: 27, points_required: 24, can_declare: true }"),
      // A node's stored game result with only one side's thinking writes the other as null.
      form(NodeDisplayPvs(NodeDisplayPvs::Game{GameSideDisplay{"b", {}, false}, std::nullopt}),
           R"({"Game":{"black":{"profile_name":"b","display_pvs":[],"is_ponder":false},"white":null}})",
           R"(Game { black: Some(GameSideDisplay { profile_name: EngineProfileName("b"), display_pvs: [], )"
           "is_ponder: false }), white: None }"),
      form(NodeDisplayPvs(NodeDisplayPvs::Review{"r", {}}),
           R"({"Review":{"profile_name":"r","display_pvs":[]}})",
           R"(Review { profile_name: EngineProfileName("r"), display_pvs: [] })"),
      form(
          ReviewProgressSnapshot{ReviewState{}, std::nullopt, NodeId("c"), "r"},
          R"({"review":{"phase":"Stopped","settings":{"engine_profile":"","engine_path":"","engine_options":{},)"
          R"("think_time_ms":0,"multi_pv":3},"target_node_id":null},"current_node_analysis":null,)"
          R"("current_node_id":"c","profile_name":"r"})",
          R"(ReviewProgressSnapshot { review: ReviewState { phase: Stopped, settings: ReviewSettings { )"
          R"(engine_profile: EngineProfileName(""), engine_path: "", engine_options: {}, think_time_ms: 0, )"
          R"(multi_pv: 3 }, target_node_id: None }, current_node_analysis: None, current_node_id: NodeId("c"), )"
          R"(profile_name: EngineProfileName("r") })"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);

  // message() is a third text beside the JSON and the debug form. An alternative that carries a
  // detail puts a fixed Japanese phrase and a colon in front of it.
  EXPECT_EQ(SessionError(SessionError::OperationNotAllowed{"対局セッションではありません"}).message(),
            "操作が許可されていません: 対局セッションではありません");
  EXPECT_EQ(SessionError(SessionError::InterruptionFailed{"セッションを中断できませんでした（非合法局面）"})
                .message(),
            "セッション中断に失敗しました: セッションを中断できませんでした（非合法局面）");
  // A wrapped workspace error adds its own message after the session's prefix, so the inner
  // wording is part of the result.
  EXPECT_EQ(SessionError(workspace::WorkspaceError(workspace::WorkspaceError::CannotDeleteRoot{})).message(),
            "ワークスペースエラー: ルートノードは削除できません");
  // The alternatives without a detail give a complete sentence, with no colon left hanging.
  EXPECT_EQ(SessionError(SessionError::EditError{}).message(), "編集操作に失敗しました");
  EXPECT_EQ(SessionError(SessionError::NavigationError{}).message(), "ナビゲーション操作に失敗しました");
  EXPECT_EQ(SessionError(SessionError::PieceOperationError{}).message(), "駒操作に失敗しました");
  EXPECT_EQ(SessionError(SessionError::GameError{"対局が進行中ではありません"}).message(),
            "対局エラー: 対局が進行中ではありません");
}

// What the commands receive: the session settings, review settings, the game configuration, the kind.
TEST(SessionInterfaceTypes, ReadersOfCommandArguments) {
  // A record can also be given as an array of its members in order. The first two settings records
  // have no members, and this line checks that such a record is accepted both as {} and as [].
  const std::string four = fmt::format(R"([{{}},[],{},{}])", kDefaultGame, kDefaultAnalysis);
  // Describes the input that leaves end_ply out: the member stays empty, just as if null had been
  // given. multi_pv is 2, not the default 1, to prove that the value was really read from the
  // text.
  AnalysisSettings to_the_end;
  to_the_end.multi_pv = 2;
  // The rules the rows fix: an unknown key, here "own", is ignored. Optional members may be left
  // out of an object, as time_control and both engines are, but any other missing member is
  // refused by name. An array needs its full length, so for four settings both 3 and 5 elements
  // are refused. Counts are u32: -1, 1.5 and 4294967296, one above the largest u32, are refused.
  // An alternative that needs a value cannot be given by its name alone, as "Int" and "Handicap"
  // show.
  const tavum::testing::FormCase cases[] = {
      reads<SessionSettings>(four, SessionSettings{}),
      reads<SessionSettings>(
          fmt::format(R"({{"kifu_edit":{{"own":1}},"start_position_edit":{{}},"game":{},"analysis":{}}})",
                      kDefaultGame, kDefaultAnalysis),
          SessionSettings{}),
      refusal<SessionSettings>(
          fmt::format(R"({{"kifu_edit":{{}},"start_position_edit":{{}},"game":{}}})", kDefaultGame),
          "missing field `analysis`"),
      refusal<SessionSettings>(fmt::format("[{{}},{{}},{}]", kDefaultGame),
                               "invalid length 3, expected struct SessionSettings with 4 elements"),
      value_refusal<SessionSettings>(four.substr(0, four.size() - 1) + ",null]",
                                     "invalid length 5, expected fewer elements in array"),
      value_refusal<SessionSettings>(fmt::format(R"([[1],{{}},{},{}])", kDefaultGame, kDefaultAnalysis),
                                     "invalid length 1, expected fewer elements in array"),
      reads<AnalysisSettings>(
          R"({"engine_profile":"","engine_path":"","engine_options":{},"think_time_ms":3000,)"
          R"("start_ply":0,"multi_pv":2})",
          to_the_end),
      refusal<ReviewSettings>(
          R"({"engine_profile":"","engine_path":"","engine_options":{},"think_time_ms":0})",
          "missing field `multi_pv`"),
      refusal<ReviewSettings>(R"(["","",{},0])",
                              "invalid length 4, expected struct ReviewSettings with 5 elements"),
      refusal<ReviewSettings>(R"(["","",{},-1,3])", "invalid value: integer `-1`, expected u32"),
      refusal<ReviewSettings>(R"(["","",{"Hash":"Int"},0,3])",
                              "invalid type: unit variant, expected newtype variant"),
      refusal<ReviewSettings>(R"(["","",{},0,4294967296])",
                              "invalid value: integer `4294967296`, expected u32"),
      refusal<ReviewSettings>(R"(["","",{},1.5,3])", "invalid type: floating point `1.5`, expected u32"),
      refusal<AnalysisSettings>(
          R"({"engine_profile":"","engine_path":"","engine_options":{},"think_time_ms":2.5,)"
          R"("start_ply":0,"end_ply":null,"multi_pv":1})",
          "invalid type: floating point `2.5`, expected u32"),
      reads<GameConfig>(R"({"players":{"black":"Human","white":"Human"},"impasse_rule":"Points24",)"
                        R"("starting_position":"Hirate","ponder":false})",
                        GameConfig{}),
      refusal<GameConfig>(
          R"({"players":["Human","Human"],"impasse_rule":"Points24","starting_position":"Hirate"})",
          "missing field `ponder`"),
      refusal<GameConfig>(R"([["Human","Human"],null,"Points24",null,null,"Hirate"])",
                          "invalid length 6, expected struct GameConfig with 7 elements"),
      refusal<GameConfig>(R"({"players":{"black":"Human","white":"Human"},"impasse_rule":"Points24",)"
                          R"("starting_position":"Handicap","ponder":false})",
                          "invalid type: unit variant, expected newtype variant"),
      refusal<sessions::SessionType>(
          R"("Review")",
          "unknown variant `Review`, expected one of `KifuEdit`, `StartPositionEdit`, "
          "`Analysis`, `Game`"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);

  // A key given twice: the text reader refuses it.
  const auto twice = [](auto type, std::string_view json) {
    using T = typename decltype(type)::type;
    // The type arrives through the std::type_identity argument, because a generic lambda is
    // awkward to call with explicit template arguments. The expected message is left empty, since
    // only what the text reader reported is taken from the case and compared by the caller.
    return tavum::testing::refusal<T>(json, "").text_read;
  };
  // The two values differ, 3 and 4, and neither the first nor the last is taken: the repeated key
  // itself is the error.
  EXPECT_EQ(twice(std::type_identity<ReviewSettings>{},
                  R"({"engine_profile":"","engine_path":"","engine_options":{},"think_time_ms":0,"multi_pv":3,)"
                  R"("multi_pv":4})"),
            "duplicate field `multi_pv`");
  // The same rule for a key in the middle of the record, with the remaining members still to come.
  EXPECT_EQ(twice(std::type_identity<AnalysisSettings>{},
                  R"({"engine_profile":"","engine_path":"","engine_options":{},"think_time_ms":0,"start_ply":0,)"
                  R"("start_ply":1,"end_ply":null,"multi_pv":1})"),
            "duplicate field `start_ply`");
}

// Covers the four kinds of active session. The expected texts are put together around a separately
// serialized workspace, so these checks fix the session layer's own keys and their order without
// repeating the workspace's form.
TEST(SessionInterfaceTypes, SnapshotsOfTheActiveSession) {
  workspace::WorkspaceSnapshot workspace;
  // The result is dereferenced without a check, so this line relies on a default workspace being
  // serializable.
  const std::string workspace_json = *tavum::json::serialize(workspace);
  const SessionSnapshot resting{
      SessionSettings{}, ActiveSessionSnapshot(ActiveSessionSnapshot::KifuEdit{workspace, std::nullopt})};
  // Only the end of the text is compared, as the settings in front of it are covered by the table
  // above. The three closing braces end the KifuEdit body, the active session and the snapshot.
  const std::string text = *tavum::json::serialize(resting);
  // A record-editing session without a running review still writes the key review.
  EXPECT_TRUE(
      text.ends_with(R"(,"active":{"KifuEdit":{"workspace":)" + workspace_json + R"(,"review":null}}})"))
      << text;
  // Reading the text back has to give an equal snapshot, including the absent review and the
  // settings that the check of the ending skips.
  EXPECT_EQ(tavum::json::deserialize<SessionSnapshot>(text), resting);

  // A start position with one validation error, to show the list filled. The error is an
  // alternative with a named member, so it is written as an object inside an object.
  const ActiveSessionSnapshot editing(
      ActiveSessionSnapshot::StartPositionEdit{workspace, {tavum::shogi::KingInCheck{"後手"}}});
  EXPECT_EQ(*tavum::json::serialize(editing),
            R"({"StartPositionEdit":{"workspace":)" + workspace_json +
                R"(,"validation_errors":[{"KingInCheck":{"color":"後手"}}]}})");

  // Default settings and progress: the first has to match the constant used in the table, the
  // second is serialized on its own and inserted.
  const ActiveSessionSnapshot analysis(AnalysisSessionSnapshot{workspace, {}, {}});
  EXPECT_EQ(*tavum::json::serialize(analysis), R"({"Analysis":{"workspace":)" + workspace_json +
                                                   R"(,"settings":)" + std::string(kDefaultAnalysis) +
                                                   R"(,"progress":)" +
                                                   *tavum::json::serialize(AnalysisProgress{}) + "}}");

  // A finished game is still Playing (or Starting); its end is game_end.
  GameSessionSnapshot game;
  game.workspace = workspace;
  // Black is to move while the end below records a win for White by resignation, so both facts
  // have to be written side by side.
  game.state = GameState(GameState::Playing{Color::Black});
  game.game_end = tavum::shogi::kifu::GameEnd{tavum::shogi::kifu::GameResult::win(Color::White),
                                              tavum::shogi::kifu::GameEndReason::Resign};
  const std::string game_text = *tavum::json::serialize(ActiveSessionSnapshot(game));
  // The game snapshot is checked in pieces instead of as one long text: here that the workspace
  // comes first and the configuration directly after it.
  EXPECT_TRUE(game_text.starts_with(R"({"Game":{"workspace":)" + workspace_json + R"(,"config":)"));
  EXPECT_NE(game_text.find(R"("state":{"Playing":{"current_turn":"Black"}})"), std::string::npos);
  // Fixes the order and adjacency of these keys, and that both engines' thinking is written as
  // null when absent instead of being left out.
  EXPECT_NE(game_text.find(R"("black_engine_thinking":null,"white_engine_thinking":null,)"
                           R"("game_end":{"result":{"Win":"White"},"reason":"Resign"},"moves_played":0,)"),
            std::string::npos);
  // The whole value is compared after reading back, which covers the members that the pieces above
  // do not mention.
  EXPECT_EQ(tavum::json::deserialize<ActiveSessionSnapshot>(game_text), ActiveSessionSnapshot(game));
}

// Checks the registration from the outside: which names arrive, how often, with what documentation
// and module, and then the recorded shape of a few chosen types.
TEST(SessionInterfaceTypes, CatalogueHoldsEachTypeOnceWithItsDocumentation) {
  tavum::json::TypeCatalogue catalogue;
  register_session_interface_types(catalogue);
  // The names that have to be present. The catalogue may hold more, since registering a type can
  // bring in the types it mentions, so entries outside this set are accepted as long as their
  // names are unique.
  const std::set<std::string> family = {"SessionSnapshot",
                                        "ActiveSessionSnapshot",
                                        "SessionSettings",
                                        "SessionType",
                                        "SessionError",
                                        "ReviewProgressSnapshot",
                                        "NodeDisplayPvs",
                                        "GameSideDisplay",
                                        "KifuEditSettings",
                                        "ReviewSettings",
                                        "ReviewState",
                                        "ReviewPhase",
                                        "StartPositionEditSettings",
                                        "AnalysisSettings",
                                        "AnalysisPhase",
                                        "AnalysisProgress",
                                        "AnalysisSessionSnapshot",
                                        "GameConfig",
                                        "GamePlayers",
                                        "PlayerType",
                                        "GameEngineConfig",
                                        "StartingPosition",
                                        "GameState",
                                        "ClockSnapshot",
                                        "PlayerSnapshot",
                                        "PlayersSnapshot",
                                        "EngineThinkingState",
                                        "ImpasseCondition",
                                        "GameSessionSnapshot"};
  // A multiset, because a plain set would merge repeated names and hide the very duplicates the
  // last two loops look for.
  std::multiset<std::string> names;
  for (const tavum::json::TypeEntry* entry : catalogue.entries()) {
    names.insert(entry->name);
    if (family.contains(entry->name)) {
      // Compares two conditions: the documentation is empty exactly when the type is SessionError.
      // A type that loses its text fails, and so does SessionError if it gains one.
      EXPECT_EQ(entry->documentation.empty(), entry->name == "SessionError") << entry->name;
      // Only a prefix is compared, because the types sit in different modules below the session
      // one.
      EXPECT_TRUE(entry->identity.module.starts_with("tavum_lib::app::state::session")) << entry->name;
    }
  }
  // Finds a family type that is missing, with count 0, as well as one entered twice.
  for (const std::string& name : family)
    EXPECT_EQ(names.count(name), 1U) << name;
  // Extends the check to the types brought in from other layers: two different types that share a
  // name would fail here even if their modules differ.
  for (const std::string& name : names)
    EXPECT_EQ(names.count(name), 1U) << name;

  // A type is looked up by its name together with its module, so the module text has to match in
  // full.
  const auto* config =
      catalogue.find({"GameConfig", "tavum_lib::app::state::session::sessions::game::types"});
  // Stops the test when the lookup fails, because the next line follows the pointer.
  ASSERT_NE(config, nullptr);
  const auto& members = std::get<tavum::json::RecordShape>(config->shape).fields;
  // Index 3 counts from zero in the written order: players, time_control, impasse_rule,
  // black_engine. An optional member is noted as its type or null.
  EXPECT_EQ(tavum::json::to_notation(members[3].type), "`GameEngineConfig` | null");
  const auto* engine =
      catalogue.find({"GameEngineConfig", "tavum_lib::app::state::session::sessions::game::types"});
  // Index 2 is engine_options, after profile_name and engine_path. The notation names the key's
  // own type, although in JSON the keys are plain strings.
  EXPECT_EQ(tavum::json::to_notation(std::get<tavum::json::RecordShape>(engine->shape).fields[2].type),
            "map `OptionKey` → `OptionValue`");
  // This type is registered under the kifu_edit module itself, without the types part that the
  // game's types have at the end.
  const auto* phase = catalogue.find({"ReviewPhase", "tavum_lib::app::state::session::sessions::kifu_edit"});
  const auto& phases = std::get<tavum::json::EnumShape>(phase->shape).variants;
  // The count is fixed before indexing. The alternative at index 2 is the thinking one, and its
  // field 3 is started_at, after current_info, display_pvs and elapsed_ms.
  ASSERT_EQ(phases.size(), 4U);
  // The documentation is compared exactly, including the space at its start, so trimming the
  // stored text would fail here.
  EXPECT_EQ(phases[2].fields[3].documentation, " 思考開始時のUnix時刻（フロント側のリアルタイム表示用）");
  EXPECT_EQ(tavum::json::to_notation(phases[2].fields[3].type), "`UnixTime` | null");
}

}  // namespace interface_types_test
}  // namespace
}  // namespace tavum::app::state::session
