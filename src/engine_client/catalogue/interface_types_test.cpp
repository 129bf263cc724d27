// The interface forms of the shogi, record, engine-search and time types: each written as its exact
// JSON, read back by both readers and shown by its debug text; the readers' refusals; the catalogue.
#include "src/engine_client/catalogue/interface_types.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shogi/json.hpp"
#include "src/record/converter/kifu_format.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/extended_square.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu_error.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"
#include "src/engine_client/options.hpp"
#include "src/testing/json_forms.hpp"
#include "tavum_json/json.hpp"
#include "usi/search_info.hpp"

namespace tavum::shogi {
namespace {
namespace interface_types_test {

using namespace kifu;  // NOLINT(google-build-using-namespace): the record types under test
using rules::Color;
using rules::Move;
using rules::PieceType;
using rules::Square;
using tavum::testing::form;
using tavum::testing::reads;
using tavum::testing::refusal;
using tavum::testing::value_refusal;
using util::time::DurationMS;
using util::time::UnixTime;

// The even-game start as SFEN: board, side to move (b for Black), empty hands and move number 1.
// The cases expect a default-constructed BoardSfen to hold exactly this text, so it stands in for
// the board wherever one is written.
constexpr std::string_view kEvenGame = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Ten minutes a side, no increment, then 30 seconds of byoyomi. The last two values are
// black_unlimited and white_unlimited; they differ on purpose here, so a writer that swapped the
// two sides would not match the expected text.
TimeControl byoyomi_control() {
  return TimeControl{DurationMS(600000), DurationMS(600000), std::nullopt, DurationMS(30000), false, true};
}

// Sets the time stamp and leaves the rest at its defaults, which are written as null, or as an
// empty array for pv. Tests start from this and fill in just the members they need.
usi_protocol::SearchInfo report_at(std::uint64_t millis) {
  usi_protocol::SearchInfo info;
  info.timestamp = UnixTime(millis);
  return info;
}

// Each case holds a value, its exact JSON and its debug text. The JSON is compared as written, so
// member order counts and an unset optional must appear as null, while the debug text shows the
// same member as None or Some(...).
TEST(ShogiInterfaceTypes, WrittenReadBackAndShown) {
  GameInfo info;
  info.black_player = "先手";
  info.handicap = Handicap::DroppedKA;
  info.others = {{"棋戦", "竜王戦"}};

  // The counterpart of the bare report: a negative score with a bound kind, a duration and one
  // line of play. Members left out here, such as nodes and hashfull, must still be written as null
  // between the filled ones.
  usi_protocol::SearchInfo deep = report_at(1700000000123);
  deep.depth = 12;
  deep.score = usi_protocol::EvalScore{-35, usi_protocol::ScoreKind::CpLowerbound};
  deep.time = DurationMS(1500);
  // The line of play has one drop, no score, the text "x" and a resignation at its end. Square 40
  // is 5e: squares count from 0 by file and then rank, so (5-1)*9 + (5-1) = 40. The 7g7f case
  // below follows the same rule, going from 6*9+6 = 60 to 6*9+5 = 59.
  deep.pv = {usi_protocol::Pv{
      {Move::drop(Square{40}, PieceType::Pawn)}, std::nullopt, "x", usi_protocol::PvTerminal::Resign}};
  // This terminal belongs to the whole report and is written as an object with kind, winner and
  // plies. The one inside the line of play above is another type, written as a bare name.
  deep.terminal = usi_protocol::TerminalResult{usi_protocol::TerminalKind::Mate, Color::White, 3};

  // Only White's side is set, so the expected JSON has "black":null rather than no black member.
  // The nested report at time 5 also checks that a full report is written inside another record.
  GameAnalysis white_only;
  white_only.white = GameSideAnalysis{"e", report_at(5), true};

  usi::Options options;
  // Entered before Style but expected after it: the entries are written in key order, where "S"
  // comes before "U", not in the order of insertion. The spin has default 256, minimum 1 and no
  // maximum, which is written as "max":null.
  options.entries.emplace(usi::OptionKey("USI_Hash"),
                          usi_protocol::OptionKind(usi_protocol::OptionKind::Spin{256, 1, std::nullopt}));
  options.entries.emplace(usi::OptionKey("Style"), usi_protocol::OptionKind(usi_protocol::OptionKind::Combo{
                                                       "Normal", {"Normal", "Risky"}}));

  // form turns every value into the same FormCase type, so values of unrelated types can share one
  // array. Where an expected text is built with fmt::format, {{ and }} stand for single braces and
  // {} takes the start position. Variants without data are written as a bare string, such as
  // "Draw", and variants with data as an object with one member, such as {"Win":"Black"}. When a
  // type gains a member, both of its expected texts must change, also where it is nested in
  // another case.
  const tavum::testing::FormCase cases[] = {
      // Basic shogi values.
      form(HandPieceType::Silver, R"("Silver")", "Silver"),
      form(BasicPieceType::King, R"("King")", "King"),
      form(ExtendedSquare(Square{40}), R"({"Square":{"inner":40}})", "Square(Square { inner: 40 })"),
      form(ExtendedSquare(HandSquare{Color::White, HandPieceType::Rook}), R"({"Hand":["White","Rook"]})",
           "Hand(White, Rook)"),
      form(ExtendedSquare(BoxSquare{BasicPieceType::King}), R"({"Box":"King"})", "Box(King)"),
      form(BoardSfen(), fmt::format("\"{}\"", kEvenGame), fmt::format("BoardSfen(\"{}\")", kEvenGame)),
      form(PositionValidationError(DoublePawn{5, "先手"}), R"({"DoublePawn":{"file":5,"color":"先手"}})",
           R"(DoublePawn { file: 5, color: "先手" })"),
      form(PositionError::NoMoveHistory, R"("NoMoveHistory")", "NoMoveHistory"),
      // The game record.
      form(NodeId("n1"), R"("n1")", R"(NodeId("n1"))"),
      form(StartPosition{NodeId("r"), BoardSfen()},
           fmt::format(R"({{"node_id":"r","sfen":"{}"}})", kEvenGame),
           fmt::format(R"(StartPosition {{ node_id: NodeId("r"), sfen: BoardSfen("{}") }})", kEvenGame)),
      form(KifuAction(Move::drop(Square{40}, PieceType::Pawn)),
           R"({"Move":{"Drop":{"to":{"inner":40},"piece_type":"Pawn"}}})",
           "Move(Drop { to: Square { inner: 40 }, piece_type: Pawn })"),
      form(KifuAction(GameEnd{GameResult::draw(), GameEndReason::Sennichite}),
           R"({"GameEnd":{"result":"Draw","reason":"Sennichite"}})",
           "GameEnd(GameEnd { result: Draw, reason: Sennichite })"),
      form(GameResult::win(Color::Black), R"({"Win":"Black"})", "Win(Black)"),
      form(GameResult::draw(), R"("Draw")", "Draw"),
      form(KifuTime{DurationMS(1000), std::nullopt, DurationMS(5)},
           R"({"black_remaining":1000,"white_remaining":null,"consumed":5})",
           "KifuTime { black_remaining: Some(DurationMS(1000)), white_remaining: None, consumed: "
           "Some(DurationMS(5)) }"),
      form(
          info,
          R"({"black_player":"先手","white_player":null,"handicap":"DroppedKA","others":{"棋戦":"竜王戦"}})",
          R"(GameInfo { black_player: Some("先手"), white_player: None, handicap: Some(DroppedKA), others: {"棋戦": "竜王戦"} })"),
      form(Handicap::Dropped10, R"("Dropped10")", "Dropped10"),
      form(BoardPreset::Tsume, R"("Tsume")", "Tsume"),
      form(KingDisplaySetting{false, true}, R"({"black_is_gyoku":false,"white_is_gyoku":true})",
           "KingDisplaySetting { black_is_gyoku: false, white_is_gyoku: true }"),
      form(GameRules{byoyomi_control(), ImpasseRule::Points27},
           R"({"time_control":{"black_time_ms":600000,"white_time_ms":600000,"increment_ms":null,)"
           R"("byoyomi_ms":30000,"black_unlimited":false,"white_unlimited":true},"impasse_rule":"Points27"})",
           "GameRules { time_control: Some(TimeControl { black_time_ms: DurationMS(600000), white_time_ms: "
           "DurationMS(600000), increment_ms: None, byoyomi_ms: Some(DurationMS(30000)), black_unlimited: "
           "false, "
           "white_unlimited: true }), impasse_rule: Points27 }"),
      form(EngineProfileName("検討用"), R"("検討用")", R"(EngineProfileName("検討用"))"),
      form(NodeAnalysis(white_only),
           R"({"Game":{"black":null,"white":{"profile_name":"e","search_info":{"depth":null,"seldepth":null,)"
           R"("currmove":null,"nodes":null,"nps":null,"score":null,"time":null,"hashfull":null,"pv":[],)"
           R"("timestamp":5,"terminal":null},"is_ponder":true}}})",
           R"(Game { black: None, white: Some(GameSideAnalysis { profile_name: EngineProfileName("e"), )"
           "search_info: SearchInfo { depth: None, seldepth: None, currmove: None, nodes: None, nps: None, "
           "score: "
           "None, time: None, hashfull: None, pv: [], timestamp: UnixTime(5), terminal: None }, is_ponder: "
           "true "
           "}) }"),
      form(KifuError::comment_unchanged(), R"("CommentUnchanged")", "CommentUnchanged"),
      form(KifuError::parent_not_found(NodeId("p")), R"({"ParentNotFound":{"parent_id":"p"}})",
           R"(ParentNotFound { parent_id: NodeId("p") })"),
      form(converter::KifuFormat::Ki2, R"("Ki2")", "Ki2"),
      // Engine search: a report holding only its time stamp still writes every key.
      form(
          report_at(1700000000123),
          R"({"depth":null,"seldepth":null,"currmove":null,"nodes":null,"nps":null,"score":null,"time":null,)"
          R"("hashfull":null,"pv":[],"timestamp":1700000000123,"terminal":null})",
          "SearchInfo { depth: None, seldepth: None, currmove: None, nodes: None, nps: None, score: None, "
          "time: "
          "None, hashfull: None, pv: [], timestamp: UnixTime(1700000000123), terminal: None }"),
      form(
          deep,
          R"({"depth":12,"seldepth":null,"currmove":null,"nodes":null,"nps":null,"score":[-35,"CpLowerbound"],)"
          R"("time":1500,"hashfull":null,"pv":[{"moves":[{"Drop":{"to":{"inner":40},"piece_type":"Pawn"}}],)"
          R"("score":null,"text":"x","terminal":"Resign"}],"timestamp":1700000000123,)"
          R"("terminal":{"kind":"Mate","winner":"White","plies":3}})",
          "SearchInfo { depth: Some(12), seldepth: None, currmove: None, nodes: None, nps: None, score: "
          "Some(EvalScore(-35, CpLowerbound)), time: Some(DurationMS(1500)), hashfull: None, pv: [Pv { "
          "moves: "
          "[Drop { to: Square { inner: 40 }, piece_type: Pawn }], score: None, text: Some(\"x\"), terminal: "
          "Some(Resign) }], timestamp: UnixTime(1700000000123), terminal: Some(TerminalResult { kind: Mate, "
          "winner: White, plies: 3 }) }"),
      form(
          usi_protocol::DisplayPv{
              {"☗７六歩"},
              {*Move::from_usi("7g7f")},
              usi_protocol::EvalScore{5, usi_protocol::ScoreKind::MateExact},
              std::nullopt,
              usi_protocol::TerminalResult{usi_protocol::TerminalKind::DeclarationWin, Color::Black, 0}},
          R"({"move_texts":["☗７六歩"],"moves":[{"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}}],)"
          R"("score":[5,"MateExact"],"text":null,"terminal":{"kind":"DeclarationWin","winner":"Black","plies":0}})",
          R"(DisplayPv { move_texts: ["☗７六歩"], moves: [Normal { from: Square { inner: 60 }, to: Square { inner: 59 }, promote: false }], )"
          "score: Some(EvalScore(5, MateExact)), text: None, terminal: Some(TerminalResult { kind: "
          "DeclarationWin, winner: Black, plies: 0 }) }"),
      form(usi_protocol::EvalScore{35, usi_protocol::ScoreKind::CpExact}, R"([35,"CpExact"])",
           "EvalScore(35, CpExact)"),
      form(usi_protocol::PvTerminal::Win, R"("Win")", "Win"),
      // Engine options.
      form(usi::OptionKey("Threads"), R"("Threads")", R"(OptionKey("Threads"))"),
      form(usi::OptionValue::integer(-256), R"({"Int":-256})", "Int(-256)"),
      form(usi::OptionValue::text("a b"), R"({"Str":"a b"})", R"(Str("a b"))"),
      form(usi::OptionValue::boolean(true), R"({"Bool":true})", "Bool(true)"),
      form(usi::OptionWarning::InvalidValue, R"("InvalidValue")", "InvalidValue"),
      form(options,
           R"({"Style":{"Combo":{"default":"Normal","vars":["Normal","Risky"]}},)"
           R"("USI_Hash":{"Spin":{"default":256,"min":1,"max":null}}})",
           R"(Options({OptionKey("Style"): Combo { default: Some("Normal"), vars: ["Normal", "Risky"] }, )"
           R"(OptionKey("USI_Hash"): Spin { default: Some(256), min: Some(1), max: None }}))"),
      // Time: milliseconds, so present-day points in time have thirteen digits.
      form(UnixTime(1700000000123), "1700000000123", "UnixTime(1700000000123)"),
      form(DurationMS(30000), "30000", "DurationMS(30000)"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
  // The display text is separate from the JSON name: the same value is written as "Sfen" in JSON,
  // and that spelling is what the reader takes.
  EXPECT_EQ(converter::kifu_format_display_text(converter::KifuFormat::Sfen), "SFEN");
}

// Covers reading alone, with texts the writer would not produce: members left out, unknown
// members, and input of the wrong shape. The refusals are compared word for word, so rewording a
// reader's message means changing the case here.
TEST(ShogiInterfaceTypes, ReadersTakeMissingOptionalMembersAndRefuseTheRest) {
  // What the first case must give. Its JSON holds just the two main times and an unknown member:
  // the missing increment and byoyomi become empty, the missing flags become false, and "unknown"
  // is passed over. Hence the byoyomi and White's flag are taken back out of the shared control.
  TimeControl limited = byoyomi_control();
  limited.white_unlimited = false;
  limited.byoyomi_ms.reset();
  // The value expected from {"moves":[]}: score, text and terminal may all be missing and then
  // stay unset.
  usi_protocol::Pv bare_pv;
  // A variant without data may also come as an object with one member whose value is null, so
  // {"Resign":null} is read, {"Dropped2":1} is refused for its value, and objects with no member
  // or two are refused for their size. Names are matched by case: "tsume" is not Tsume. The
  // integer 3000000000 is refused because an i32 ends at 2147483647. A score is read from an
  // array, never from an object, and a Hand needs both its colour and its piece.
  const tavum::testing::FormCase cases[] = {
      reads<TimeControl>(R"({"black_time_ms":600000,"white_time_ms":600000,"unknown":[1]})", limited),
      refusal<TimeControl>(R"({"white_time_ms":600000})", "missing field `black_time_ms`"),
      reads<GameSideAnalysis>(R"({"profile_name":"e","search_info":{"pv":[],"timestamp":5}})",
                              GameSideAnalysis{"e", report_at(5), false}),
      reads<usi_protocol::Pv>(R"({"moves":[]})", bare_pv),
      reads<usi_protocol::DisplayPv>(R"({"move_texts":[],"moves":[],"score":null,"text":null})",
                                     usi_protocol::DisplayPv{}),
      reads<usi_protocol::PvTerminal>(R"({"Resign":null})", usi_protocol::PvTerminal::Resign),
      refusal<Handicap>(
          R"("Dropped11")",
          "unknown variant `Dropped11`, expected one of `Hirate`, `DroppedKY`, `DroppedKYR`, "
          "`DroppedKA`, `DroppedHI`, `DroppedHIKY`, `Dropped2`, `Dropped3`, `Dropped4`, `Dropped5`, "
          "`Dropped5L`, `Dropped6`, `Dropped7L`, `Dropped7R`, `Dropped8`, `Dropped10`, `Other`"),
      value_refusal<Handicap>("{}", "invalid value: map, expected map with a single key"),
      value_refusal<Handicap>(R"({"Hirate":null,"Other":null})",
                              "invalid value: map, expected map with a single key"),
      refusal<Handicap>(R"({"Dropped2":1})", "invalid type: integer `1`, expected unit"),
      refusal<BoardPreset>(R"("tsume")", "unknown variant `tsume`, expected `Empty` or `Tsume`"),
      refusal<ExtendedSquare>(R"("Hand")", "invalid type: unit variant, expected tuple variant"),
      refusal<ExtendedSquare>(
          R"({"Hand":["White"]})",
          "invalid length 1, expected tuple variant ExtendedSquare::Hand with 2 elements"),
      refusal<ExtendedSquare>(R"("Box")", "invalid type: unit variant, expected newtype variant"),
      refusal<KifuError>(R"({"NodeNotFound":{}})", "missing field `node_id`"),
      refusal<converter::KifuFormat>(
          R"("KIF")",
          "unknown variant `KIF`, expected one of `Kif`, `Ki2`, `Csa`, `Jkf`, `Sfen`, "
          "`Unknown`"),
      refusal<usi_protocol::EvalScore>(R"({"value":1})",
                                       "invalid type: map, expected tuple struct EvalScore"),
      refusal<usi::OptionValue>(R"("Str")", "invalid type: unit variant, expected newtype variant"),
      refusal<usi::OptionValue>(R"({"Int":3000000000})", "invalid value: integer `3000000000`, expected i32"),
      refusal<usi::OptionValue>(R"({"Bool":"true"})", "invalid type: string \"true\", expected a boolean"),
      refusal<usi::OptionValue>(R"({"Float":1.5})",
                                "unknown variant `Float`, expected one of `Str`, `Int`, `Bool`"),
      refusal<usi::Options>("[]", "invalid type: sequence, expected a map"),
      refusal<UnixTime>("1.5", "invalid type: floating point `1.5`, expected u64"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}

// Every line of a documentation text begins with one blank, except empty lines (and KifuAction's).
bool lines_begin_with_a_blank(std::string_view text) {
  // The offset where the current line starts. For " a\n b" it takes the values 0 and 3, then 6,
  // which is past the size of 5 and ends the loop.
  std::size_t start = 0;
  // With <= the empty line after a final newline is visited too, as is the single empty line of an
  // empty text. At start == size, find gives npos and substr gives an empty view, both of which
  // are well defined.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line has no newline after it, so it ends where the text ends.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Testing for empty first also guards front(), which must not be called on an empty view.
    if (!line.empty() && line.front() != ' ') return false;
    // Steps over the newline. After the last line this gives size + 1, so the loop always ends.
    start = end + 1;
  }
  return true;
}

// Checks the catalogue from two sides: every entry must be a name expected here, and the number of
// entries must equal the number of names expected. Together with the check for repeats this shows
// that no expected type is missing.
TEST(ShogiInterfaceTypes, CatalogueHoldsEachTypeOnceWithItsDocumentation) {
  tavum::json::TypeCatalogue catalogue;
  register_shogi_interface_types(catalogue);
  register_shogi_interface_types(catalogue);  // a second registration adds nothing

  // The names as the catalogue holds them, without C++ namespaces, so converter::KifuFormat is
  // plain KifuFormat. A type added to the registration lists must be added here as well, and the
  // count below raised.
  const std::set<std::string> family = {"HandPieceType",
                                        "BasicPieceType",
                                        "ExtendedSquare",
                                        "BoardSfen",
                                        "PositionValidationError",
                                        "PositionError",
                                        "ExtendedMoveRecord",
                                        "NodeId",
                                        "StartPosition",
                                        "KifuAction",
                                        "GameEnd",
                                        "GameResult",
                                        "GameEndReason",
                                        "KifuTime",
                                        "GameInfo",
                                        "Handicap",
                                        "BoardPreset",
                                        "KingDisplaySetting",
                                        "GameRules",
                                        "TimeControl",
                                        "ImpasseRule",
                                        "EngineProfileName",
                                        "NodeAnalysis",
                                        "ReviewAnalysis",
                                        "GameSideAnalysis",
                                        "KifuError",
                                        "KifuFormat",
                                        "SearchInfo",
                                        "Pv",
                                        "DisplayPv",
                                        "EvalScore",
                                        "PvTerminal",
                                        "TerminalKind",
                                        "TerminalResult",
                                        "OptionKey",
                                        "OptionValue",
                                        "OptionWarning",
                                        "Options",
                                        "UnixTime",
                                        "DurationMS"};
  // The family's types that must have empty documentation. The check below works in both
  // directions, so a type given a text has to leave this set.
  const std::set<std::string> undocumented = {"GameResult", "UnixTime", "DurationMS"};
  // The types of the rules library and the USI protocol that the family's shapes mention.
  const std::set<std::string> mentioned = {"Square", "Color",     "Move",      "MoveRecord",
                                           "Piece",  "PieceType", "ScoreKind", "OptionKind"};
  // The registration lists hold 7 + 20 + 11 + 2 = 40 types. A set drops repeats, so a name typed
  // twice above would show up here as a smaller size, before the totals further down rely on it.
  ASSERT_EQ(family.size(), 40U);

  // A multiset keeps repeats, so a name entered twice can be seen; a set would hide it.
  std::multiset<std::string> names;
  for (const tavum::json::TypeEntry* entry : catalogue.entries()) {
    names.insert(entry->name);
    SCOPED_TRACE(entry->name);
    // A type outside the family must be one of the eight mentioned ones. Its documentation is not
    // checked, so the loop goes on to the next entry.
    if (!family.contains(entry->name)) {
      EXPECT_TRUE(mentioned.contains(entry->name));
      continue;
    }
    // The one text without a leading blank, so it is compared whole instead of going through the
    // line check.
    if (entry->name == "KifuAction") {
      EXPECT_EQ(entry->documentation, "行動");
    } else {
      // Compares two truth values: the text must be empty exactly when the name is listed as
      // undocumented. An empty text then passes the line check as well.
      EXPECT_EQ(entry->documentation.empty(), undocumented.contains(entry->name));
      EXPECT_TRUE(lines_begin_with_a_blank(entry->documentation));
    }
    // The prefix takes in OptionKey, OptionValue, OptionWarning and Options. OptionKind begins the
    // same way but is a mentioned type, so it has already left the loop. The module is part of the
    // entry's identity and does not follow the C++ namespace: SearchInfo lives in usi_protocol
    // here.
    if (entry->name.starts_with("Option") || entry->name == "SearchInfo" || entry->name == "DisplayPv") {
      EXPECT_EQ(entry->identity.module, "tavum_lib::shogi::usi");
    }
  }
  // 40 + 8 = 48 entries. Each name is known to be in one of the two sets, which share no name, so
  // 48 entries without repeats must be all of them.
  EXPECT_EQ(names.size(), family.size() + mentioned.size());
  for (const std::string& name : names)
    EXPECT_EQ(names.count(name), 1U) << name;

  // Lookup takes the name and the module together. ScoreKind is found under the protocol's own
  // module, unlike the search types that mention it.
  const auto* kind = catalogue.find({"ScoreKind", "usi::protocol::command"});
  ASSERT_NE(kind, nullptr);
  const auto* handicap = catalogue.find({"Handicap", "tavum_lib::shogi::kifu::types"});
  ASSERT_NE(handicap, nullptr);
  // std::get throws if the shape is not an enum, so this line also checks the kind of shape.
  const auto& handicaps = std::get<tavum::json::EnumShape>(handicap->shape).variants;
  // Must hold before the index below is used. The 17 variants are the ones listed in the refusal
  // of "Dropped11", in the same order: Hirate is 0, the five DroppedKY to DroppedHIKY are 1 to 5,
  // and Dropped2 is 6.
  ASSERT_EQ(handicaps.size(), 17U);
  EXPECT_EQ(handicaps[6].name, "Dropped2");
  EXPECT_EQ(handicaps[6].documentation, " 二枚落ち");
  const auto* control = catalogue.find({"TimeControl", "tavum_lib::shogi::kifu::types"});
  // Fields are in the order they are written: 0 and 1 are the main times, 2 is increment_ms, 3
  // byoyomi_ms, 4 black_unlimited and 5 white_unlimited. Moving a member shifts the indexes used
  // below.
  const auto& fields = std::get<tavum::json::RecordShape>(control->shape).fields;
  // Being optional and allowing null are separate marks. increment_ms is not marked optional
  // although it may be null, while black_unlimited is marked optional.
  EXPECT_FALSE(fields[2].optional);
  EXPECT_TRUE(fields[4].optional);
  // A named type is shown as a reference in backquotes, and the possible null is added as an
  // alternative.
  EXPECT_EQ(tavum::json::to_notation(fields[2].type), "`DurationMS` | null");
}

// Pins the order of the entries, which decides the order of anything produced by walking them.
// Reordering members of a type can change it.
TEST(ShogiInterfaceTypes, RegistrationIsDepthFirstInFieldOrder) {
  tavum::json::TypeCatalogue catalogue;
  // The returned reference is not needed; the call is made for the entries it adds. A fresh
  // catalogue with a single root keeps other types from being entered earlier and hiding the
  // order.
  catalogue.type_reference<usi_protocol::SearchInfo>();
  std::vector<std::string> names;
  for (const tavum::json::TypeEntry* entry : catalogue.entries())
    names.push_back(entry->name);
  // A type comes before the types it mentions. SearchInfo is first; its plain numbers add nothing;
  // currmove brings Move, then Square and PieceType; score brings EvalScore and ScoreKind; time
  // brings DurationMS. pv adds just Pv and PvTerminal, as Move and EvalScore are already there.
  // The time stamp and the terminal follow, and Color is last because TerminalResult's winner is
  // the first to mention it.
  EXPECT_EQ(names, (std::vector<std::string>{"SearchInfo", "Move", "Square", "PieceType", "EvalScore",
                                             "ScoreKind", "DurationMS", "Pv", "PvTerminal", "UnixTime",
                                             "TerminalResult", "TerminalKind", "Color"}));
}

}  // namespace interface_types_test
}  // namespace
}  // namespace tavum::shogi
