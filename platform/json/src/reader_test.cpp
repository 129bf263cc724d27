// Both readers against one table: each row is a type, an input text, and the outcome of the text
// reader and of the value reader (the text parsed into a JsonValue first). An outcome is "ok " and the
// compact JSON of the value read, or the error text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tavum_json/json.hpp"
#include "test_types.hpp"

namespace fixture {
namespace {
namespace reader_test {

// Reads the text straight into T, with no JsonValue in between, and turns the outcome into one
// string that a table row can compare. An accepted value is serialized again, so a row also pins
// what the writer drops or adds: `{"inner":60,"x":1}` read as a Square gives `ok {"inner":60}`. A
// refused one gives the error text with its position.
template <class T>
std::string read_text(std::string_view input) {
  auto read = json::deserialize<T>(input);
  if (!read) return read.error().text();
  return "ok " + *json::serialize(*read);
}

// Takes two steps, parse and then from_value, so the type sees a finished tree instead of a stream
// of bytes. That is why its errors carry no position, and why it can word a refusal differently
// from read_text: a tree knows how many entries a map or array has before the first one is read.
template <class T>
std::string read_value(std::string_view input) {
  auto value = json::parse(input);
  // The prefix keeps a syntax error apart from a refusal by the type, so a row with malformed
  // input cannot match by accident the message that read_text gives for the same input.
  if (!value) return "unparsable: " + value.error().text();
  auto read = json::from_value<T>(*value);
  if (!read) return read.error().text();
  return "ok " + *json::serialize(*read);
}

// Plain function pointers hide T, which lets rows for different types sit in one array and go
// through the same run().
struct Readers {
  std::string (*text)(std::string_view);
  std::string (*value)(std::string_view);
};
// Naming `readers<Color>` in a row instantiates both functions for that type, so the two halves of
// a row cannot be set to different types.
template <class T>
constexpr Readers readers{&read_text<T>, &read_value<T>};

// "=" as the value outcome: the text outcome without its position; "" skips the value reader (for
// inputs that are not one JSON value).
struct Case {
  // Only a label for the failure trace; the type that is really read is fixed by `read`.
  std::string_view type;
  Readers read;
  std::string_view input;
  std::string_view text_outcome;
  std::string_view value_outcome = "=";
};

std::string without_position(std::string_view text) {
  auto at = text.rfind(" at line ");
  return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

// Checks one row with EXPECT and not ASSERT, so a mismatch in the text reader still lets the value
// reader run, and a failing row does not stop the rows after it.
void run(const Case& c) {
  // Every row fails at the same two lines below, so the trace with type and input is what tells
  // which row it was.
  SCOPED_TRACE(::testing::Message() << c.type << " from " << c.input);
  EXPECT_EQ(c.read.text(c.input), c.text_outcome);
  // Must come before the value reader is called: for malformed input read_value would return its
  // "unparsable: " text, which no row expects.
  if (c.value_outcome.empty()) return;
  std::string expected =
      c.value_outcome == "=" ? without_position(c.text_outcome) : std::string(c.value_outcome);
  EXPECT_EQ(c.read.value(c.input), expected);
}

// Written without a position because it is compared with the output of read_value, which has none.
constexpr std::string_view ALL_HANDICAPS =
    "one of `Hirate`, `DroppedKY`, `DroppedKYR`, `DroppedKA`, `DroppedHI`, `DroppedHIKY`, `Dropped2`, "
    "`Dropped3`, `Dropped4`, `Dropped5`, `Dropped5L`, `Dropped6`, `Dropped7L`, `Dropped7R`, `Dropped8`, "
    "`Dropped10`, `Other`";

// A variant without payload has two spellings, a bare string and a map of that one key to null,
// and both are written back as the string. Names match by exact case, so `"black"` is refused.
// With a second key the text reader stops after the first pair and complains about the syntax,
// while the value reader sees a map of two entries and says that a single key was expected.
TEST(Readers, UnitEnumerations) {
  // Columns start at 1, and a refused scalar is placed at its last byte: `"black"` is seven bytes
  // long and fails at column 7. Input that ends too soon is placed at its length, so
  // `{"Black":null` gives column 13 and the empty input gives column 0.
  const Case cases[] = {
      {"Color", readers<Color>, R"("Black")", R"(ok "Black")"},
      {"Color", readers<Color>, R"( {"White" : null} )", R"(ok "White")"},
      {"Color", readers<Color>, R"({"Black":0})",
       "invalid type: integer `0`, expected unit at line 1 column 10"},
      {"Color", readers<Color>, R"("black")",
       "unknown variant `black`, expected `Black` or `White` at line 1 column 7"},
      {"Color", readers<Color>, R"({"Black":null,"White":null})", "expected value at line 1 column 13",
       "invalid value: map, expected map with a single key"},
      {"Color", readers<Color>, R"({"Black":nul})", "expected ident at line 1 column 13", ""},
      {"Color", readers<Color>, R"({"Black":null)", "EOF while parsing an object at line 1 column 13", ""},
      {"Color", readers<Color>, "1", "expected value at line 1 column 1",
       "invalid type: integer `1`, expected string or map"},
      {"Color", readers<Color>, "[]", "expected value at line 1 column 1",
       "invalid type: sequence, expected string or map"},
      {"Color", readers<Color>, "", "EOF while parsing a value at line 1 column 0", ""},
      {"Color", readers<Color>, "{1:null}",
       "invalid type: integer `1`, expected variant identifier at line 1 column 2", ""},
      {"Color", readers<Color>, "{}", "expected value at line 1 column 2",
       "invalid value: map, expected map with a single key"},
      {"Color", readers<Color>, R"("Black" x)", "trailing characters at line 1 column 9", ""},
      {"DiagramDirection", readers<DiagramDirection>, R"("vertical")", R"(ok "vertical")"},
      {"DiagramDirection", readers<DiagramDirection>, R"("Vertical")",
       "unknown variant `Vertical`, expected `vertical` or `horizontal` at line 1 column 10"},
      {"Handicap", readers<Handicap>, R"("Dropped11")",
       std::string_view(
           "unknown variant `Dropped11`, expected one of `Hirate`, `DroppedKY`, `DroppedKYR`, `DroppedKA`, "
           "`DroppedHI`, `DroppedHIKY`, `Dropped2`, `Dropped3`, `Dropped4`, `Dropped5`, `Dropped5L`, "
           "`Dropped6`, `Dropped7L`, `Dropped7R`, `Dropped8`, `Dropped10`, `Other` at line 1 column 11")},
      {"Handicap", readers<Handicap>, R"({"Hirate":null,"Other":null})", "expected value at line 1 column 14",
       "invalid value: map, expected map with a single key"},
      {"PieceType", readers<PieceType>, R"({"ProPawn":null})", R"(ok "ProPawn")"},
      {"PieceType", readers<PieceType>, R"("Dragon")",
       "unknown variant `Dragon`, expected one of `King`, `Rook`, `Bishop`, `Gold`, `Silver`, `Knight`, "
       "`Lance`, `Pawn`, `ProRook`, `ProBishop`, `ProSilver`, `ProKnight`, `ProLance`, `ProPawn` at line 1 "
       "column 8"},
  };
  for (const Case& c : cases)
    run(c);
  // The table row for this input gets its value outcome by stripping the position. Here the
  // expected message is put together from the constant instead, so the value reader is also
  // checked without help from without_position.
  EXPECT_EQ(read_value<Handicap>(R"("Dropped11")"),
            "unknown variant `Dropped11`, expected " + std::string(ALL_HANDICAPS));
}

// Covers the payload shapes: one value under the key (`Square`), a fixed-length array (`Hand`),
// named members (`Normal`, `Drop`) and none (`Draw`). A bare string carries no payload, so
// `"Hand"` is refused with the shape the variant needs, while `"Draw"` is complete as it stands.
// An absent `note` is read as null and then written out.
TEST(Readers, VariantsWithPayloads) {
  // The readers part ways on arrays. For `{"Hand":["White","Bishop",1]}` the text reader has its
  // two elements and objects to the extra one at column 27, while the value reader counts three
  // and reports the length. An empty `Hand` array is a length of 0 to the first and a null to the
  // second. `Drop` given as an array is accepted from text and written back with member names, but
  // the value reader refuses a sequence there.
  const Case cases[] = {
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Hand":["White","Rook"]})",
       R"(ok {"Hand":["White","Rook"]})"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Square":{"inner":40}})",
       R"(ok {"Square":{"inner":40}})"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Box":"King"})", R"(ok {"Box":"King"})"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"("Hand")",
       "invalid type: unit variant, expected tuple variant at line 1 column 6"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"("Square")",
       "invalid type: unit variant, expected newtype variant at line 1 column 8"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Hand":["White"]})",
       "invalid length 1, expected tuple variant ExtendedSquare::Hand with 2 elements at line 1 column 17"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Hand":[]})",
       "invalid length 0, expected tuple variant ExtendedSquare::Hand with 2 elements at line 1 column 10",
       "invalid type: null, expected tuple variant ExtendedSquare::Hand"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Hand":["White","Bishop",1]})",
       "trailing characters at line 1 column 27", "invalid length 3, expected fewer elements in array"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Hand":"White"})",
       "invalid type: string \"White\", expected tuple variant at line 1 column 15"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Hand":["White","King"]})",
       "unknown variant `King`, expected one of `Pawn`, `Lance`, `Knight`, `Silver`, `Gold`, `Bishop`, "
       "`Rook` at "
       "line 1 column 23"},
      {"ExtendedSquare", readers<ExtendedSquare>, R"({"Drawer":1})",
       "unknown variant `Drawer`, expected one of `Square`, `Hand`, `Box` at line 1 column 9"},
      {"ExtendedSquare", readers<ExtendedSquare>, "5", "expected value at line 1 column 1",
       "invalid type: integer `5`, expected string or map"},
      {"Move", readers<Move>, R"({"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}})",
       R"(ok {"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}})"},
      {"Move", readers<Move>, R"("Normal")",
       "invalid type: unit variant, expected struct variant at line 1 column 8"},
      {"Move", readers<Move>, R"({"Drop":{"to":{"inner":40}}})",
       "missing field `piece_type` at line 1 column 27"},
      {"Move", readers<Move>, R"({"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":1}})",
       "invalid type: integer `1`, expected a boolean at line 1 column 60"},
      {"Move", readers<Move>, R"({"Castle":null})",
       "unknown variant `Castle`, expected `Normal` or `Drop` at line 1 "
       "column 9"},
      {"Move", readers<Move>, R"({"Drop":[{"inner":40},"Pawn"]})",
       R"(ok {"Drop":{"to":{"inner":40},"piece_type":"Pawn"}})",
       "invalid type: sequence, expected struct variant"},
      {"Move", readers<Move>, R"({"Drop":[{"inner":40}]})",
       "invalid length 1, expected struct variant Move::Drop with 2 elements at line 1 column 22", ""},
      {"Move", readers<Move>, R"({"Drop":7})",
       "invalid type: integer `7`, expected struct variant at line 1 column 9"},
      {"GameResult", readers<GameResult>, R"({"Win":"White"})", R"(ok {"Win":"White"})"},
      {"GameResult", readers<GameResult>, R"("Draw")", R"(ok "Draw")"},
      {"GameResult", readers<GameResult>, R"({"Draw":null})", R"(ok "Draw")"},
      {"GameResult", readers<GameResult>, R"("Win")",
       "invalid type: unit variant, expected newtype variant at line 1 "
       "column 5"},
      {"GameState", readers<GameState>, R"({"Starting":{"pending":["Black","White"]}})",
       R"(ok {"Starting":{"pending":["Black","White"]}})"},
      {"GameState", readers<GameState>, R"({"Playing":{"current_turn":"White"}})",
       R"(ok {"Playing":{"current_turn":"White","note":null}})"},
  };
  for (const Case& c : cases)
    run(c);
}

// A record is read from an object, in any member order, or from an array in declared order, and is
// written as an object. Unknown keys are skipped with whatever they contain. An absent `parent_id`
// becomes null, but an absent `ply` is an error, placed at the closing brace because only there is
// it known to be missing. The array form is stricter: seven elements for KifuNode are refused,
// although the eighth, `time`, may be null.
TEST(Readers, Records) {
  // Repeats depend on the target. For a record member the text reader refuses the second `inner`
  // at that key, column 18, while the value reader gets a tree that has kept the last, 2. For map
  // keys the last wins in both, so node `a` ends with ply 1. Among numbers, 256 is an integer
  // outside u8 and so an invalid value, but `40.0`, `2e0` and `-0` count as floating point and are
  // an invalid type. The other way round an integer is accepted for a float: 1 is written as
  // `1.0`.
  const Case cases[] = {
      {"Square", readers<Square>, R"({"inner":60,"x":1})", R"(ok {"inner":60})"},
      {"Square", readers<Square>, R"({"x":{"deep":[1,{"y":null}]},"inner":60})", R"(ok {"inner":60})"},
      {"Square", readers<Square>, "[40]", R"(ok {"inner":40})"},
      {"Square", readers<Square>, R"({"inner":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 12"},
      {"Square", readers<Square>, R"({"inner":40.0})",
       "invalid type: floating point `40.0`, expected u8 at line 1 column 13"},
      {"Square", readers<Square>, R"({"inner":2e0})",
       "invalid type: floating point `2.0`, expected u8 at line 1 column 12"},
      {"Square", readers<Square>, R"({"inner":-1})",
       "invalid value: integer `-1`, expected u8 at line 1 column 11"},
      {"Square", readers<Square>, R"({"inner":-0})",
       "invalid type: floating point `-0.0`, expected u8 at line 1 column 11"},
      {"Square", readers<Square>, "[]",
       "invalid length 0, expected struct Square with 1 element at line 1 column 2"},
      {"Square", readers<Square>, "[40,1]", "trailing characters at line 1 column 5",
       "invalid length 2, expected fewer elements in array"},
      {"Square", readers<Square>, "{}", "missing field `inner` at line 1 column 2"},
      {"Square", readers<Square>, R"({"inner":1,"inner":2})", "duplicate field `inner` at line 1 column 18",
       R"(ok {"inner":2})"},
      {"Square", readers<Square>, R"("x")",
       "invalid type: string \"x\", expected struct Square at line 1 column 3"},
      {"Square", readers<Square>, "null", "invalid type: null, expected struct Square at line 1 column 4"},
      {"Square", readers<Square>, "true",
       "invalid type: boolean `true`, expected struct Square at line 1 column 4"},
      {"Square", readers<Square>, R"({"inner":"4\"0"})",
       "invalid type: string \"4\\\"0\", expected u8 at line 1 column 15"},
      {"Piece", readers<Piece>, R"({"color":"White","piece_type":"Rook"})",
       R"(ok {"piece_type":"Rook","color":"White"})"},
      {"Piece", readers<Piece>, R"({"piece_type":"Rook"})", "missing field `color` at line 1 column 21"},
      {"KifuNode", readers<KifuNode>,
       R"({"id":"n1","root_id":"r","children":[],"last_action":null,"ply":3,"turn":"White","time":null})",
       R"(ok {"id":"n1","parent_id":null,"root_id":"r","children":[],"last_action":null,"ply":3,"turn":"White","time":null})"},
      {"KifuNode", readers<KifuNode>,
       R"({"id":"n1","parent_id":"r","root_id":"r","children":[],"last_action":null,"turn":"White","time":null})",
       "missing field `ply` at line 1 column 101"},
      {"KifuNode", readers<KifuNode>, R"(["n1",null,"r",[],null,3,"White"])",
       "invalid length 7, expected struct KifuNode with 8 elements at line 1 column 33"},
      {"KifuNode", readers<KifuNode>, R"(["n1",null,"r",["a","b"],null,3,"Black",5])",
       R"(ok {"id":"n1","parent_id":null,"root_id":"r","children":["a","b"],"last_action":null,"ply":3,"turn":"Black","time":5})"},
      {"AnalysisSettings", readers<AnalysisSettings>,
       R"({"engine_profile":"e","multi_pv":2,"split_ratio":0.3,"win_rate_constant":600})",
       R"(ok {"engine_profile":"e","end_ply":null,"multi_pv":2,"split_ratio":0.3,"win_rate_constant":600.0,"verbose":false})"},
      {"AnalysisSettings", readers<AnalysisSettings>,
       R"({"engine_profile":"e","end_ply":null,"multi_pv":2,"split_ratio":1,"win_rate_constant":1.5})",
       R"(ok {"engine_profile":"e","end_ply":null,"multi_pv":2,"split_ratio":1.0,"win_rate_constant":1.5,"verbose":false})"},
      {"AnalysisSettings", readers<AnalysisSettings>,
       R"({"engine_profile":"e","end_ply":7,"multi_pv":2,"split_ratio":"x","win_rate_constant":1})",
       "invalid type: string \"x\", expected f32 at line 1 column 64"},
      {"EvalScore", readers<EvalScore>, R"([-120,"MateExact"])", R"(ok [-120,"MateExact"])"},
      {"EvalScore", readers<EvalScore>, "[1]",
       "invalid length 1, expected tuple struct EvalScore with 2 elements at line 1 column 3"},
      {"EmptyRecord", readers<Empty>, R"({"anything":[1,2]})", "ok {}"},
      {"KifuFile", readers<KifuFile>,
       R"({"path":"/r/a.kif","nodes":{"a":[ "a",null,"a",[],null,0,"Black",null],"a":["a",null,"a",[],null,1,"Black",null]},"others":{},"comment":"","row":[null,{"piece_type":"Pawn","color":"White"}],"extra":{"b":1,"a":[true]}})",
       R"(ok {"path":"/r/a.kif","nodes":{"a":{"id":"a","parent_id":null,"root_id":"a","children":[],"last_action":null,"ply":1,"turn":"Black","time":null}},"others":{},"comment":"","row":[null,{"piece_type":"Pawn","color":"White"}],"extra":{"a":[true],"b":1}})"},
      {"KifuFile", readers<KifuFile>, R"({"path":7})",
       "invalid type: integer `7`, expected path string at line 1 column 9"},
      {"KifuFile", readers<KifuFile>, R"({"path":"p","nodes":[]})",
       "invalid type: sequence, expected a map at line 1 column 20"},
  };
  for (const Case& c : cases)
    run(c);
}

// Settings records: defaults where the array form ends early (by the first member that may not be
// left out, at its position), null as a float's default, older members read but not written.
TEST(Readers, MembersWithDefaults) {
  // In `["p"]` the members after `path` are tried in order: `side` and `duration` have defaults
  // and are passed over, then `old_path` may not be left out, so the length reported is 3 and not
  // 1. With four elements just `old_flag` is absent, and it has a default. `[]` already stops at
  // `path`, with length 0. The object form is more lenient: `{}` fills in every member.
  const Case cases[] = {
      {"ImageSetting", readers<ImageSetting>, "{}", R"(ok {"path":null,"side":"White","duration":0.15})"},
      {"ImageSetting", readers<ImageSetting>, R"({"duration":null,"side":"Black"})",
       R"(ok {"path":null,"side":"Black","duration":0.15})"},
      {"ImageSetting", readers<ImageSetting>, R"({"duration":0.5})",
       R"(ok {"path":null,"side":"White","duration":0.5})"},
      {"ImageSetting", readers<ImageSetting>, R"({"duration":"x"})",
       "invalid type: string \"x\", expected f32 at line 1 column 15"},
      {"ImageSetting", readers<ImageSetting>, "[]",
       "invalid length 0, expected struct ImageSetting with 5 elements at line 1 column 2"},
      {"ImageSetting", readers<ImageSetting>, R"(["p"])",
       "invalid length 3, expected struct ImageSetting with 5 elements at line 1 column 5"},
      {"ImageSetting", readers<ImageSetting>, R"(["p","Black",null,null])",
       R"(ok {"path":"p","side":"Black","duration":0.15})"},
      {"ImageSetting", readers<ImageSetting>, R"([null,"Black",1,null,false,0])",
       "trailing characters at line 1 column 28", "invalid length 6, expected fewer elements in array"},
  };
  for (const Case& c : cases)
    run(c);

  // Whole values are compared here because the table could not show these two members: its
  // outcomes are serialized text, and the writer leaves `old_path` and `old_flag` out.
  const ImageSetting older{"p", Color::White, 0.15F, "q", false};
  EXPECT_EQ(json::from_value<ImageSetting>(*json::parse(R"({"path":"p","old_path":"q","old_flag":false})")),
            older);
  // The null in third place turns into the default 0.15, so this array gives the same value as the
  // object above, which has no `duration` at all.
  EXPECT_EQ(json::deserialize<ImageSetting>(R"(["p","White",null,"q",false])"), older);
  // The duration is a float and is written with the shortest digits that give it back, `0.15`, not
  // with the digits of the float widened to double, which begin 0.150000006.
  EXPECT_EQ(*json::serialize(older), R"({"path":"p","side":"White","duration":0.15})");
  // Unlike the serialized form, the debug text shows all five members, with a filled optional as
  // `Some(...)`.
  EXPECT_EQ(
      json::debug_text(older),
      R"(ImageSetting { path: Some("p"), side: White, duration: 0.15, old_path: Some("q"), old_flag: false })");
}

// A refused value names what was found and what the type allows; a nested one is placed after the
// enclosing value, as a number out of its type's range is. An accepted value comes back in the type's
// own form.
TEST(Readers, CheckedNewtypes) {
  // The underlying type is read first and the type's own rule is applied after it. For DepthLimit,
  // 65 fits i8 and is refused by the rule with its range, whereas 300 fails as an i8 and the rule
  // is not reached; -1 and 64 are the ends that still pass. In the list, `"no!"` closes at column
  // 12 but the refusal stands at column 13, the list's own `]`. Accepted handles may change:
  // `"Tavum"` is written as `"tavum"` and `"*"` as `"anyone"`.
  const Case cases[] = {
      {"Handle", readers<Handle>, R"("Tavum")", R"(ok "tavum")"},
      {"Handle", readers<Handle>, R"("*")", R"(ok "anyone")"},
      {"Handle", readers<Handle>, R"("a b")",
       "invalid value: string \"a b\", expected a handle of letters at line 1 column 5"},
      {"Handle", readers<Handle>, R"("")", "invalid value: string \"\", expected a handle of letters at line 1 column 2"},
      {"Handle", readers<Handle>, "7", "invalid type: integer `7`, expected a string at line 1 column 1"},
      {"Handle[]", readers<std::vector<Handle>>, R"(["ok", "no!"] )",
       "invalid value: string \"no!\", expected a handle of letters at line 1 column 13"},
      {"DepthLimit", readers<DepthLimit>, "64", "ok 64"},
      {"DepthLimit", readers<DepthLimit>, "-1", "ok -1"},
      {"DepthLimit", readers<DepthLimit>, "65",
       "invalid value: integer `65`, expected a depth from -1 to 64 at line 1 column 2"},
      {"DepthLimit", readers<DepthLimit>, "-2",
       "invalid value: integer `-2`, expected a depth from -1 to 64 at line 1 column 2"},
      {"DepthLimit", readers<DepthLimit>, "300",
       "invalid value: integer `300`, expected i8 at line 1 column 3"},
  };
  for (const Case& c : cases)
    run(c);
  // The debug text names the wrapping type, while JSON holds just the inner string.
  EXPECT_EQ(json::debug_text(Handle{"tavum"}), R"(Handle("tavum"))");
}

// An integer that fits neither 64-bit type is read as floating point, which decides the kind of
// error. 18446744073709551616 is one more than the largest u64, so it is an invalid type;
// 9223372036854775808 is one more than the largest i64 but still fits u64, so it remains an
// integer and is an invalid value. For doubles, `1e400` is refused as out of range, while `1e-400`
// quietly becomes 0.0.
TEST(Readers, NumbersAndStandardKinds) {
  const Case cases[] = {
      {"u64", readers<std::uint64_t>, "18446744073709551615", "ok 18446744073709551615"},
      {"u64", readers<std::uint64_t>, "18446744073709551616",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20"},
      {"i64", readers<std::int64_t>, "-9223372036854775808", "ok -9223372036854775808"},
      {"i64", readers<std::int64_t>, "9223372036854775808",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {"i32", readers<std::int32_t>, "-2147483649",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 11"},
      {"u16", readers<std::uint16_t>, "1.5",
       "invalid type: floating point `1.5`, expected u16 at line 1 column 3"},
      {"u32", readers<std::uint32_t>, "\"7\"", "invalid type: string \"7\", expected u32 at line 1 column 3"},
      {"f64", readers<double>, "7", "ok 7.0"},
      {"f64", readers<double>, "-0.5e-3", "ok -0.0005"},
      {"f64", readers<double>, "1e400", "number out of range at line 1 column 5", ""},
      {"f64", readers<double>, "1e-400", "ok 0.0"},
      {"f64", readers<double>, "true", "invalid type: boolean `true`, expected f64 at line 1 column 4"},
      {"f32", readers<float>, "null", "invalid type: null, expected f32 at line 1 column 4"},
      {"u8", readers<std::uint8_t>, "01", "invalid number at line 1 column 2", ""},
      {"u8", readers<std::uint8_t>, "-a", "invalid number at line 1 column 2", ""},
      {"u8", readers<std::uint8_t>, "1.", "EOF while parsing a value at line 1 column 2", ""},
      {"u8", readers<std::uint8_t>, "1.x", "invalid number at line 1 column 3", ""},
      {"u8", readers<std::uint8_t>, "1e", "EOF while parsing a value at line 1 column 2", ""},
      {"u8", readers<std::uint8_t>, "1 2", "trailing characters at line 1 column 3", ""},
      {"u8", readers<std::uint8_t>, "\n\n  7 \r\n", "ok 7"},
      {"bool", readers<bool>, "trux", "expected ident at line 1 column 4", ""},
      {"bool", readers<bool>, "tru", "EOF while parsing a value at line 1 column 3", ""},
      {"bool", readers<bool>, "0", "invalid type: integer `0`, expected a boolean at line 1 column 1"},
      {"string", readers<std::string>, R"("a\u00e9\ud83d\ude00\/\b")", "ok \"aé😀/\\b\""},
      {"string", readers<std::string>, "\"abc", "EOF while parsing a string at line 1 column 4", ""},
      {"string", readers<std::string>, R"("\x")", "invalid escape at line 1 column 3", ""},
      {"string", readers<std::string>, R"("\u12g4")", "invalid escape at line 1 column 6", ""},
      {"string", readers<std::string>, R"("\u12)", "EOF while parsing a string at line 1 column 5", ""},
      {"string", readers<std::string>, R"("\udc00")",
       "lone leading surrogate in hex escape at line 1 column 7", ""},
      {"string", readers<std::string>, R"("\ud800\u0041")",
       "lone leading surrogate in hex escape at line 1 column 13", ""},
      {"string", readers<std::string>, R"("\ud800x")", "unexpected end of hex escape at line 1 column 8", ""},
      {"string", readers<std::string>, "\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3", ""},
      {"string", readers<std::string>, "\"a\xff\"", "invalid unicode code point at line 1 column 4", ""},
      {"string", readers<std::string>, "x", "expected value at line 1 column 1", ""},
      {"list", readers<std::vector<std::uint8_t>>, "[1,2 ]", "ok [1,2]"},
      {"list", readers<std::vector<std::uint8_t>>, "[1", "EOF while parsing a list at line 1 column 2", ""},
      {"list", readers<std::vector<std::uint8_t>>, "[1 2]", "expected `,` or `]` at line 1 column 4", ""},
      {"list", readers<std::vector<std::uint8_t>>, "[1,]", "trailing comma at line 1 column 4", ""},
      {"list", readers<std::vector<std::uint8_t>>, "[1,", "EOF while parsing a value at line 1 column 3", ""},
      {"list", readers<std::vector<std::uint8_t>>, "{}",
       "invalid type: map, expected a sequence at line 1 column 0"},
      {"array", readers<std::array<std::uint8_t, 2>>, "[1]",
       "invalid length 1, expected an array of length 2 at line 1 column 3"},
      {"tuple", readers<std::tuple<std::string, bool>>, R"(["a",true])", R"(ok ["a",true])"},
      {"tuple", readers<std::tuple<std::string, bool>>, R"(["a"])",
       "invalid length 1, expected a tuple of size 2 at line 1 column 5"},
      {"optional", readers<std::optional<Color>>, "null", "ok null"},
      {"optional", readers<std::optional<Color>>, R"("White")", R"(ok "White")"},
      {"map", readers<std::map<std::string, std::uint8_t>>, R"({"b":1,"a":2,"b":3})", R"(ok {"a":2,"b":3})"},
      {"map", readers<std::map<std::string, std::uint8_t>>, R"({"a":1,})",
       "trailing comma at line 1 column 8", ""},
      {"map", readers<std::map<std::string, std::uint8_t>>, R"({"a":1 "b":2})",
       "expected `,` or `}` at line 1 column 8", ""},
      {"map", readers<std::map<std::string, std::uint8_t>>, R"({"a" 1})", "expected `:` at line 1 column 6",
       ""},
      {"map", readers<std::map<std::string, std::uint8_t>>, R"({1:1})",
       "key must be a string at line 1 column 2", ""},
      {"map", readers<std::map<std::string, std::uint8_t>>, R"({"a":1)",
       "EOF while parsing an object at line 1 column 6", ""},
      {"value", readers<json::JsonValue>, R"({"b":[1,-2,2.5,"x",null,false],"a":{}})",
       R"(ok {"a":{},"b":[1,-2,2.5,"x",null,false]})"},
  };
  for (const Case& c : cases)
    run(c);
}

// A newline starts the column count again: on the second line two spaces, the quoted key, the
// colon and a space take columns 1 to 11, so 300 ends at column 14. In the Piece input the opening
// quote is column 15, the character takes 16 to 18 and the closing quote is 19; counting
// characters would give 17.
TEST(Readers, PositionsCountLinesAndBytes) {
  EXPECT_EQ(read_text<Square>("{\n  \"inner\": 300\n}"),
            "invalid value: integer `300`, expected u8 at line 2 column 14");
  // Columns count bytes: the three bytes of a Japanese character are three columns.
  EXPECT_EQ(
      read_text<Piece>("{\"piece_type\":\"歩\"}"),
      "unknown variant `歩`, expected one of `King`, `Rook`, `Bishop`, `Gold`, `Silver`, `Knight`, `Lance`, "
      "`Pawn`, `ProRook`, `ProBishop`, `ProSilver`, `ProKnight`, `ProLance`, `ProPawn` at line 1 column 19");
}

// Text read by type refuses a repeated field; a value parsed for that reading refuses it too, at any
// depth, where plain parsing keeps the last.
TEST(Readers, RepeatedKeysCanBeRefusedAsTheTypedReadersRefuseThem) {
  struct RepeatedKeyCase {
    std::string_view text;
    std::string_view refusal;  // empty: parsed
  };
  // Only a repeat within one object counts, so the same key in a nested object, in sibling objects
  // or in separate list elements passes. The refusal is placed at the brace that closes the object
  // with the repeat: column 13 for `{"a":1,"a":2}`, column 31 for the inner `config` object. The
  // typed reader, by contrast, stops at the second key itself.
  const RepeatedKeyCase cases[] = {
      {R"({"a":1,"b":2})", ""},
      {R"({"a":{"x":1},"b":{"x":2}})", ""},
      {R"([{"a":1},{"a":2}])", ""},
      {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 13"},
      {R"({"args":{"config":{"x":1,"x":1}}})", "duplicate field `x` at line 1 column 31"},
      {"[{\"a\":1,\n\"a\":[]}]", "duplicate field `a` at line 2 column 7"},
  };
  for (const RepeatedKeyCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto strict = json::parse(c.text, json::RepeatedKeys::Refuse);
    // Plain parsing has to accept every text in the table, which shows that a refusal comes from
    // the option and not from broken syntax.
    EXPECT_TRUE(json::parse(c.text).has_value());
    if (c.refusal.empty()) {
      EXPECT_TRUE(strict.has_value());
    } else {
      // ASSERT, because error() is used on the next line and is meaningful only when the parse
      // failed.
      ASSERT_FALSE(strict.has_value());
      EXPECT_EQ(strict.error().text(), c.refusal);
    }
  }
  // Shows which of the two survives in plain parsing: the later value, 2, in a single entry.
  EXPECT_EQ(json::write(*json::parse(R"({"a":1,"a":2})")), R"({"a":2})");
}

// Depth counts open arrays and objects together; 127 is the deepest accepted, and the error is
// placed at the bracket that opens level 128.
TEST(Readers, NestingLimit) {
  // Builds `depth` opening brackets followed by as many closing ones, so the column of an opening
  // bracket equals its depth.
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  EXPECT_TRUE(json::parse(nested(127)).has_value());
  EXPECT_EQ(json::parse(nested(128)).error().text(), "recursion limit exceeded at line 1 column 128");
  // The limit holds inside typed values and in the values of unknown keys that are skipped.
  EXPECT_EQ(read_text<Square>(R"({"x":)" + nested(127) + R"(,"inner":1})"),
            "recursion limit exceeded at line 1 column 132");
  EXPECT_EQ(read_text<Square>(R"({"x":)" + nested(126) + R"(,"inner":1})"), R"(ok {"inner":1})");
  std::string objects;
  // Each round adds five bytes and one level, so the brace of level 128 is at column 127 * 5 + 1 =
  // 636. The objects are left unclosed on purpose: the limit is met before the end of the input,
  // so no EOF error can come first.
  for (int i = 0; i < 128; ++i)
    objects += R"({"a":)";
  EXPECT_EQ(json::parse(objects).error().text(), "recursion limit exceeded at line 1 column 636");
}

// The error comes after `id`, `root_id` and one child have been read, yet the result holds an
// error and no half-filled node. It is raised at the 7 itself, column 42, before the missing
// members such as `ply` could be noticed at the closing brace.
TEST(Readers, FailedReadLeavesNoValue) {
  auto read = json::deserialize<KifuNode>(R"({"id":"n1","root_id":"r","children":["a",7]})");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().text(), "invalid type: integer `7`, expected a string at line 1 column 42");
  // The position is also kept as numbers, so a caller need not take it out of the message; both
  // must agree with the text above.
  EXPECT_EQ(read.error().line, 1U);
  EXPECT_EQ(read.error().column, 42U);
}

// Like read_text, but with the Document wording. The text is still read by type and the errors
// keep their position; what changes is how some refusals are phrased, such as the single-key
// message that the value reader gives for a map of two keys.
template <class T>
std::string read_document(std::string_view input) {
  auto read = json::deserialize<T>(input, json::TextErrors::Document);
  if (!read) return read.error().text();
  return "ok " + *json::serialize(*read);
}

// The same inputs in the two wordings: where they differ, and that what reads is the same.
TEST(Readers, DocumentErrorsWordAsTheParsedDocumentWould) {
  // Both functions take text here, so these rows cannot use Case and run(), whose second reader
  // works on a parsed tree and gives no positions.
  struct Row {
    std::string (*streaming)(std::string_view);
    std::string (*document)(std::string_view);
    std::string_view input;
    std::string_view streaming_outcome;
    std::string_view document_outcome;
  };
  // In every refused row the position is the same in both wordings; only the message differs.
  // Document errors quote a number as it was spelled, `1e3` and `-2.50`, where the streaming ones
  // print the value read, `1000.0` and `-2.5`. In `[40,]` the comma alone counts as the start of a
  // second element, so the Document error says length 2 where the streaming one names the trailing
  // comma.
  const Row rows[] = {
      {read_text<Color>, read_document<Color>, R"({"White":null})", R"(ok "White")", R"(ok "White")"},
      {read_text<Color>, read_document<Color>, R"({"Black":0})",
       "invalid type: integer `0`, expected unit at line 1 column 10",
       "invalid type: integer `0`, expected unit variant at line 1 column 10"},
      {read_text<Color>, read_document<Color>, R"({"Black":null,"White":null})",
       "expected value at line 1 column 13",
       "invalid value: map, expected map with a single key at line 1 column 13"},
      {read_text<Color>, read_document<Color>, "{ }", "expected value at line 1 column 3",
       "invalid value: map, expected map with a single key at line 1 column 3"},
      {read_text<Color>, read_document<Color>, "1", "expected value at line 1 column 1",
       "invalid type: integer `1`, expected string or map at line 1 column 1"},
      {read_text<GameResult>, read_document<GameResult>, R"({"Draw":0})",
       "invalid type: integer `0`, expected unit at line 1 column 9",
       "invalid type: integer `0`, expected unit variant at line 1 column 9"},
      {read_text<Square>, read_document<Square>, "[40, 1]", "trailing characters at line 1 column 6",
       "invalid length 2, expected fewer elements in array at line 1 column 6"},
      {read_text<Square>, read_document<Square>, "[40,]", "trailing comma at line 1 column 5",
       "invalid length 2, expected fewer elements in array at line 1 column 5"},
      {read_text<std::vector<std::uint8_t>>, read_document<std::vector<std::uint8_t>>, "[1,2,3]",
       "ok [1,2,3]", "ok [1,2,3]"},
      {read_text<std::uint32_t>, read_document<std::uint32_t>, "1e3",
       "invalid type: floating point `1000.0`, expected u32 at line 1 column 3",
       "invalid type: floating point `1e3`, expected u32 at line 1 column 3"},
      {read_text<std::string>, read_document<std::string>, "-2.50",
       "invalid type: floating point `-2.5`, expected a string at line 1 column 5",
       "invalid type: floating point `-2.50`, expected a string at line 1 column 5"},
  };
  for (const Row& row : rows) {
    // Only the input is traced, since the row carries no type label; a failure is told apart by
    // this text and by which of the two checks below it comes from.
    SCOPED_TRACE(row.input);
    EXPECT_EQ(row.streaming(row.input), row.streaming_outcome);
    EXPECT_EQ(row.document(row.input), row.document_outcome);
  }
}

}  // namespace reader_test
}  // namespace
}  // namespace fixture
