/*
 * Checks how game-record values are read from JSON and written back. Most cases are table rows run
 * through check, which reads a text with from_json, compares the value or the error message, and
 * sends good values through to_json and back. Cases that pin exact output, large numbers or a line
 * and column call from_json and to_json directly. The closing tests compare to_json with
 * tavum::json::serialize, then look at the JSON form of KifuError and its entry in the type
 * catalogue.
 */
#include "src/record/kifu/json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu_error.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::kifu {
namespace {
namespace json_test {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A text that must read, and the value it must read as; or a text that must fail with `error` (the
// reader adds " at line … column …").
template <typename T>
struct Row {
  // Borrowed, not copied: the characters have to live until check returns.
  const char* text;
  // Decides the branch in check: a value means the text must read, std::nullopt means it must
  // fail.
  std::optional<T> value;
  // Must be set when value is std::nullopt, because check builds a std::string from it and that
  // needs a non-null pointer. Rows that read successfully leave it null.
  const char* error = nullptr;
};

// Runs the rows in order. A failed ASSERT returns from this function, so the remaining rows of
// that table are skipped, while the calling test goes on to its next statement.
template <typename T>
void check(const std::vector<Row<T>>& rows) {
  for (const Row<T>& row : rows) {
    // Failures in different rows are reported at the same source lines, so the row's text is
    // attached to tell them apart.
    SCOPED_TRACE(row.text);
    auto read = from_json<T>(row.text);
    if (row.value) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_TRUE(*read == *row.value);
      // What is written reads back as the same value.
      auto again = from_json<T>(to_json(*read));
      ASSERT_TRUE(again.has_value()) << to_json(*read) << ": " << again.error();
      EXPECT_TRUE(*again == *row.value);
    } else {
      ASSERT_FALSE(read.has_value());
      // Appending " at line " pins the end of the message as well as its start: a reader that
      // added words between the expected text and the position would fail here.
      EXPECT_THAT(read.error(), StartsWith(std::string(row.error) + " at line "));
    }
  }
}

// A variant without content reads both as a bare name and as an object whose value is null, so
// "Draw" and {"Draw": null} are the same result. Any other content, such as 0, is refused, and
// "Win" as a bare name fails because it has to carry a colour.
TEST(KifuJsonTest, GameResults) {
  check<GameResult>({
      {R"({"Win": "Black"})", GameResult::win(rules::Color::Black)},
      {R"("Draw")", GameResult::draw()},
      {R"({"Draw": null})", GameResult::draw()},
      {R"("Win")", std::nullopt, "invalid type: unit variant, expected newtype variant"},
      {R"({"Draw": 0})", std::nullopt, "invalid type: integer `0`, expected unit variant"},
      {R"("Lose")", std::nullopt, "unknown variant `Lose`, expected `Win` or `Draw`"},
  });
}

TEST(KifuJsonTest, GameEndsAndActions) {
  // Shared by the two tables below, which reach the same value once nested inside an action and
  // once through the array form.
  const GameEnd jishogi{GameResult::draw(), GameEndReason::Jishogi};
  // A square reads as {"inner":60} or as the one-element array [60], and an unknown key beside
  // "inner" is skipped. The index runs from 0 to 80, so 81 is the first value refused at the upper
  // end.
  check<KifuAction>({
      {R"({"GameEnd": {"result": "Draw", "reason": "Jishogi"}})", KifuAction{jishogi}},
      {R"({"Move":{"Drop":{"to":{"inner":40},"piece_type":"Pawn"}}})",
       KifuAction{rules::Move::drop(rules::Square{40}, rules::PieceType::Pawn)}},
      {R"({"Move":{"Normal":{"from":[60],"to":{"inner":59,"x":1},"promote":false}}})",
       KifuAction{rules::Move::normal(rules::Square{60}, rules::Square{59}, false)}},
      {R"("GameEnd")", std::nullopt, "invalid type: unit variant, expected newtype variant"},
      {R"({"Pass": null})", std::nullopt, "unknown variant `Pass`, expected `Move` or `GameEnd`"},
      {R"({"Move":"Normal"})", std::nullopt, "invalid type: unit variant, expected struct variant"},
      {R"({"Move":{"Normal":{"from":{"inner":81},"to":{"inner":59},"promote":false}}})", std::nullopt,
       "invalid value: integer `81`, expected a square index from 0 to 80"},
      {R"({"Move":{"Normal":{"from":{"inner":60},"to":{"inner":59}}}})", std::nullopt,
       "missing field `promote`"},
  });
  // In object form the first missing field in declaration order is the one named, so {} reports
  // `result` and not `reason`. In array form the elements are taken in that same order and both
  // are needed.
  check<GameEnd>({
      {R"({"reason": "Jishogi"})", std::nullopt, "missing field `result`"},
      {R"({})", std::nullopt, "missing field `result`"},
      {R"(["Draw", "Jishogi"])", jishogi},
      {R"(["Draw"])", std::nullopt, "invalid length 1, expected struct GameEnd with 2 elements"},
  });
  // Variant names are case-sensitive, hence "resign" fails. With more than two variants the
  // message says "expected one of" and lists them in order; the two-variant types above are worded
  // with "or" instead.
  check<GameEndReason>({
      {R"({"Resign": null})", GameEndReason::Resign},
      {R"("EngineFailed")", GameEndReason::EngineFailed},
      {R"("resign")", std::nullopt,
       "unknown variant `resign`, expected one of `Resign`, `TimeUp`, `IllegalMove`, `Checkmate`, "
       "`DeclarationWin`, `Sennichite`, `Jishogi`, `DrawByAgreement`, `OuteSennichite`, `ForfeitWin`, "
       "`Aborted`, `EngineFailed`"},
  });
}

TEST(KifuJsonTest, NodesAndClockReadings) {
  KifuNode root;
  // ply and turn are left at their defaults. The comparison with a text saying ply 1 and turn
  // Black therefore also fixes what those defaults are.
  root.id = NodeId("A");
  root.root_id = NodeId("A");
  KifuNode max_ply = root;
  // 2^32 - 1, the largest value a u32 holds; it must survive reading without loss.
  max_ply.ply = 4294967295u;
  // The written form of a time with no readings: the three keys stay, each with null, although {}
  // is enough when reading.
  const char* kTime = R"("time":{"black_remaining":null,"white_remaining":null,"consumed":null})";
  // parent_id, last_action and the contents of time are left out here and must read as unset.
  auto read =
      from_json<KifuNode>(R"({"id":"A","root_id":"A","children":[],"ply":1,"turn":"Black","time":{}})");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, root);
  // Fixes the writer's exact output: unset optional fields appear as null, fields keep this order,
  // and no spaces are added.
  EXPECT_EQ(
      to_json(root),
      std::string(R"({"id":"A","parent_id":null,"root_id":"A","children":[],"last_action":null,"ply":1,)"
                  R"("turn":"Black",)") +
          kTime + "}");
  auto big = from_json<KifuNode>(
      R"({"id":"A","root_id":"A","children":[],"ply":4294967295,"turn":"Black","time":{}})");
  ASSERT_TRUE(big.has_value()) << big.error();
  EXPECT_EQ(*big, max_ply);
  // One step past each end of the u32 range. Both are integers, so the message speaks of an
  // invalid value, while 1.5 further down is refused for its type.
  for (const char* ply : {"4294967296", "-1"}) {
    // Doubled braces are fmt's escape for literal ones; the single {} takes the ply under test.
    auto refused = from_json<KifuNode>(
        fmt::format(R"({{"id":"A","root_id":"A","children":[],"ply":{},"turn":"Black","time":{{}}}})", ply));
    ASSERT_FALSE(refused.has_value()) << ply;
    EXPECT_THAT(refused.error(), HasSubstr(fmt::format("invalid value: integer `{}`, expected u32", ply)));
  }
  auto fraction =
      from_json<KifuNode>(R"({"id":"A","root_id":"A","children":[],"ply":1.5,"turn":"Black","time":{}})");
  ASSERT_FALSE(fraction.has_value());
  EXPECT_THAT(fraction.error(), HasSubstr("invalid type: floating point `1.5`, expected u32"));
  // The readings inside time may be missing, but time itself may not.
  auto no_time = from_json<KifuNode>(R"({"id":"A","root_id":"A","children":[],"ply":1,"turn":"Black"})");
  ASSERT_FALSE(no_time.has_value());
  EXPECT_THAT(no_time.error(), StartsWith("missing field `time`"));
}

// Array form gives the fields by position: id, parent_id, root_id, children, last_action, ply,
// turn, time. The nested time is an array as well, and its third element is consumed, so [null,
// null, 5] yields 5 ms. Leaving off time gives seven elements and is refused, just as the object
// form refuses a missing time.
TEST(KifuJsonTest, KifuNodeArrayFormNeedsAllEight) {
  auto node = from_json<KifuNode>(R"(["A", null, "A", [], null, 1, "White", [null, null, 5]])");
  ASSERT_TRUE(node.has_value()) << node.error();
  EXPECT_EQ(node->turn, rules::Color::White);
  EXPECT_EQ(node->time.consumed, DurationMS{5});
  auto short_form = from_json<KifuNode>(R"(["A", null, "A", [], null, 1, "White"])");
  ASSERT_FALSE(short_form.has_value());
  EXPECT_THAT(short_form.error(), StartsWith("invalid length 7, expected struct KifuNode with 8 elements"));
}

TEST(KifuJsonTest, GameInformation) {
  GameInfo empty;
  GameInfo with_handicap;
  with_handicap.handicap = Handicap::Hirate;
  with_handicap.others = {{"棋戦", "名人戦"}};
  // Of the four fields `others` alone is required, and a null handicap equals an absent one. The
  // unknown key "x" is skipped together with its nested value. A repeated struct field is an
  // error, unlike a repeated key in a map, where the later entry wins (see RecordLevelForms).
  check<GameInfo>({
      {R"({"others": {}})", empty},
      {R"({"handicap": null, "others": {}})", empty},
      {R"({"handicap": {"Hirate": null}, "others": {"棋戦": "名人戦"}, "x": [1, {"y": 2}]})", with_handicap},
      {R"({})", std::nullopt, "missing field `others`"},
      {R"({"others": {"a": 1}})", std::nullopt, "invalid type: integer `1`, expected a string"},
      {R"({"others": {}, "others": {}})", std::nullopt, "duplicate field `others`"},
      {R"([null, null, null])", std::nullopt, "invalid length 3, expected struct GameInfo with 4 elements"},
      {R"({"handicap": "Dropped9", "others": {}})", std::nullopt,
       "unknown variant `Dropped9`, expected one of `Hirate`, `DroppedKY`, `DroppedKYR`, `DroppedKA`, "
       "`DroppedHI`, `DroppedHIKY`, `Dropped2`, `Dropped3`, `Dropped4`, `Dropped5`, `Dropped5L`, `Dropped6`, "
       "`Dropped7L`, `Dropped7R`, `Dropped8`, `Dropped10`, `Other`"},
  });
  EXPECT_EQ(to_json(empty), R"({"black_player":null,"white_player":null,"handicap":null,"others":{}})");
}

TEST(KifuJsonTest, RulesAndTimeControls) {
  // The last two values are the unlimited flags. The texts that omit them must come out equal to
  // this, so they default to false.
  const TimeControl plain{DurationMS{600000}, DurationMS{300000}, std::nullopt, std::nullopt, false, false};
  // The array form may stop before the two flags, so four elements are enough, but three are too
  // few even though the object form lets increment_ms and byoyomi_ms be absent. The message still
  // gives the full count of 6. 1e3 equals 1000 but is refused because its spelling makes it a
  // floating-point number; 18446744073709551615 is 2^64 - 1, the largest u64, and must read
  // exactly.
  check<TimeControl>({
      {R"({"black_time_ms": 600000, "white_time_ms": 300000})", plain},
      {R"([600000, 300000, null, null])", plain},
      {R"([600000, 300000, null])", std::nullopt,
       "invalid length 3, expected struct TimeControl with 6 elements"},
      {R"({"black_time_ms": 600000})", std::nullopt, "missing field `white_time_ms`"},
      {R"({"black_time_ms": -1, "white_time_ms": 0})", std::nullopt,
       "invalid value: integer `-1`, expected u64"},
      {R"({"black_time_ms": 1e3, "white_time_ms": 0})", std::nullopt,
       "invalid type: floating point `1e3`, expected u64"},
      {R"({"black_time_ms": 18446744073709551615, "white_time_ms": 0, "black_unlimited": true})",
       TimeControl{DurationMS{18446744073709551615ull}, DurationMS{0}, std::nullopt, std::nullopt, true,
                   false}},
  });
  // time_control may be absent or null, but impasse_rule must be given. An enum is read from a
  // string or a map, so the number 3 fails before any name is compared.
  check<GameRules>({
      {R"({"impasse_rule": "Points27"})", GameRules{std::nullopt, ImpasseRule::Points27}},
      {R"({"time_control": null})", std::nullopt, "missing field `impasse_rule`"},
      {R"({"impasse_rule": 3})", std::nullopt, "invalid type: integer `3`, expected string or map"},
  });
  EXPECT_EQ(to_json(plain),
            R"({"black_time_ms":600000,"white_time_ms":300000,"increment_ms":null,"byoyomi_ms":null,)"
            R"("black_unlimited":false,"white_unlimited":false})");
}

// The key "extra" is unknown and nested; it must be skipped without disturbing the fields around
// it. What remains equals a SearchInfo with an empty pv and timestamp 5.
constexpr const char* kInfo = R"({"pv":[],"timestamp":5,"extra":{"deep":[1,2,3]}})";

TEST(KifuJsonTest, Analyses) {
  usi_protocol::SearchInfo info;
  info.timestamp = usi_protocol::UnixTime{5};
  // The final false is the ponder flag, which the texts below do not mention.
  const GameSideAnalysis side{"e", info, false};
  // The strings joined with kInfo are temporaries whose c_str() goes into a row. They live until
  // the end of this full expression, which includes the call to check. Moving the table into a
  // named variable would leave those pointers dangling.
  check<NodeAnalysis>({
      {(std::string(R"({"Game": {"black": null, "white": {"profile_name": "e", "search_info": )") + kInfo +
        "}}}")
           .c_str(),
       NodeAnalysis{GameAnalysis{std::nullopt, side}}},
      {R"({"Game": {}})", NodeAnalysis{GameAnalysis{}}},
      {(std::string(R"({"Review": ["e", )") + kInfo + "]}").c_str(), NodeAnalysis{ReviewAnalysis{"e", info}}},
      {R"("Review")", std::nullopt, "invalid type: unit variant, expected newtype variant"},
      {R"("Game")", std::nullopt, "invalid type: unit variant, expected struct variant"},
      {R"({"Other": {}})", std::nullopt, "unknown variant `Other`, expected `Review` or `Game`"},
      {R"({"Game": {"white": {"search_info": {"pv":[],"timestamp":5}}}})", std::nullopt,
       "missing field `profile_name`"},
      {R"({"Review": {"profile_name": "e", "search_info": {"timestamp": 5}}})", std::nullopt,
       "missing field `pv`"},
  });
}

TEST(KifuJsonTest, SearchReportsKeepEveryField) {
  // Already in the writer's own field order and spacing, so the text itself is the expected
  // output: a field dropped, renamed or moved on the way through makes the comparison fail. The
  // terminal inside a pv line is a plain string, while the one at the end is an object told apart
  // by its "kind".
  const char* text =
      R"({"depth":1,"seldepth":2,"currmove":{"Drop":{"to":{"inner":3},"piece_type":"Gold"}},"nodes":4,)"
      R"("nps":5,"score":[-6,"MateUpperbound"],"time":7,"hashfull":8,)"
      R"("pv":[{"moves":[{"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":true}}],"score":null,)"
      R"("text":"x","terminal":"Resign"}],"timestamp":10,)"
      R"("terminal":{"kind":"Mate","winner":"Black","plies":11}})";
  auto info = from_json<usi_protocol::SearchInfo>(text);
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(to_json(*info), text);
  auto bad_score = from_json<usi_protocol::SearchInfo>(R"({"pv":[],"timestamp":1,"score":[1]})");
  ASSERT_FALSE(bad_score.has_value());
  EXPECT_THAT(bad_score.error(),
              StartsWith("invalid length 1, expected tuple struct EvalScore with 2 elements"));
  // 2147483648 is 2^31, one more than an i32 can hold.
  auto wide_score =
      from_json<usi_protocol::SearchInfo>(R"({"pv":[],"timestamp":1,"score":[2147483648,"CpExact"]})");
  ASSERT_FALSE(wide_score.has_value());
  EXPECT_THAT(wide_score.error(), StartsWith("invalid value: integer `2147483648`, expected i32"));
  auto bad_kind =
      from_json<usi_protocol::SearchInfo>(R"({"pv":[],"timestamp":1,"terminal":{"kind":"Draw"}})");
  ASSERT_FALSE(bad_kind.has_value());
  EXPECT_THAT(bad_kind.error(),
              StartsWith("unknown variant `Draw`, expected one of `Mate`, `Resign`, `DeclarationWin`"));
}

TEST(KifuJsonTest, RecordLevelForms) {
  // These five pieces are joined below into whole records, by position in the arrays and under
  // their field names in the object.
  const std::string start = R"({"node_id":"A","sfen":"startpos"})";
  const std::string node = R"({"A":{"id":"A","root_id":"A","children":[],"ply":1,"turn":"Black","time":{}}})";
  const std::string king = R"({"black_is_gyoku":true,"white_is_gyoku":false})";
  const std::string rules = R"({"impasse_rule":"Points24"})";
  const std::string info = R"({"others":{}})";
  // Six of the seven elements: the {} at the end is the comment map, and the missing node_analyses
  // reads as empty. With five elements comment is missing too, and that is refused.
  auto as_array =
      from_json<RawKifu>("[" + start + "," + node + "," + king + "," + rules + "," + info + ",{}]");
  ASSERT_TRUE(as_array.has_value()) << as_array.error();
  EXPECT_TRUE(as_array->node_analyses.empty());
  auto five = from_json<RawKifu>("[" + start + "," + node + "," + king + "," + rules + "," + info + "]");
  ASSERT_FALSE(five.has_value());
  EXPECT_THAT(five.error(), StartsWith("invalid length 5, expected struct RawKifu with 7 elements"));
  // Both maps hold the key "A" twice. The first node carries the id "X", so the surviving entry
  // can be recognised.
  auto twice = from_json<RawKifu>(
      R"({"start_position":)" + start +
      R"(,"nodes":{"A":{"id":"X","root_id":"A","children":[],"ply":1,)"
      R"("turn":"Black","time":{}},"A":{"id":"A","root_id":"A","children":[],"ply":1,"turn":"Black",)"
      R"("time":{}}},"king_display":)" +
      king + R"(,"game_rules":)" + rules + R"(,"game_info":)" + info + R"(,"comment":{"A":"a","A":"b"}})");
  ASSERT_TRUE(twice.has_value()) << twice.error();
  EXPECT_EQ(twice->nodes.at(NodeId("A")).id, NodeId("A"));  // the later entry wins
  EXPECT_EQ(twice->comment.at(NodeId("A")), "b");
  auto not_object = from_json<RawKifu>("\"x\"");
  ASSERT_FALSE(not_object.has_value());
  EXPECT_THAT(not_object.error(), StartsWith("invalid type: string \"x\", expected struct RawKifu"));
}

TEST(KifuJsonTest, SyntaxAndNesting) {
  // The brackets sit under an unknown key, which shows that the nesting limit also covers values
  // that are read just to be skipped.
  auto deep =
      from_json<GameInfo>(R"({"x":)" + std::string(200, '[') + std::string(200, ']') + R"(,"others":{}})");
  ASSERT_FALSE(deep.has_value());
  EXPECT_THAT(deep.error(), StartsWith("recursion limit exceeded"));
  auto trailing = from_json<GameInfo>(R"({"others":{}} x)");
  ASSERT_FALSE(trailing.has_value());
  // Columns count from 1: the object fills columns 1 to 13, the space is 14 and the stray x is 15.
  EXPECT_THAT(trailing.error(), HasSubstr("trailing characters at line 1 column 15"));
  auto second_line = from_json<GameInfo>("{\n  \"others\": 5}");
  ASSERT_FALSE(second_line.has_value());
  EXPECT_THAT(second_line.error(), HasSubstr("at line 2 column"));
  auto escapes = from_json<GameInfo>(R"({"black_player":"\u5148\ud83d\ude00\n\"","others":{}})");
  ASSERT_TRUE(escapes.has_value()) << escapes.error();
  EXPECT_EQ(escapes->black_player, "先\xF0\x9F\x98\x80\n\"");
  // Half of a surrogate pair stands for no character, so the text is refused.
  auto lone = from_json<GameInfo>(R"({"black_player":"\ud83d","others":{}})");
  EXPECT_FALSE(lone.has_value());
  // Reading is stricter than writing: a bad byte in the input is an error and is not replaced.
  auto bad_utf8 = from_json<GameInfo>("{\"black_player\":\"\xff\",\"others\":{}}");
  EXPECT_FALSE(bad_utf8.has_value());
  // A text that is not UTF-8 is written with U+FFFD in place of the bad byte, so it still reads back.
  GameInfo broken;
  // The literal is split because a hex escape takes as many hex digits as follow, and the b would
  // otherwise join \x85. The bytes e5 85 start a three-byte character that is cut short.
  broken.black_player =
      "a\xff\xe5\x85"
      "b";
  auto written = from_json<GameInfo>(to_json(broken));
  ASSERT_TRUE(written.has_value()) << written.error();
  // EF BF BD is U+FFFD in UTF-8. It appears three times, once for each of ff, e5 and 85, so a
  // truncated character is replaced byte by byte and not as a whole.
  EXPECT_EQ(written->black_player,
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
}

TEST(KifuJsonTest, KingDisplayAndPresets) {
  // Too few and too many elements are reported differently: a short array names the struct and its
  // size, a long one says that fewer elements were expected. The number 1 does not pass for true.
  check<KingDisplaySetting>({
      {R"([true, false])", KingDisplaySetting{true, false}},
      {R"([true])", std::nullopt, "invalid length 1, expected struct KingDisplaySetting with 2 elements"},
      {R"([true, false, true])", std::nullopt, "invalid length 3, expected fewer elements in array"},
      {R"({})", std::nullopt, "missing field `black_is_gyoku`"},
      {R"({"black_is_gyoku": 1, "white_is_gyoku": false})", std::nullopt,
       "invalid type: integer `1`, expected a boolean"},
  });
  // Comparing the std::expected with a plain value holds when it contains that value, so a failed
  // read fails this line too.
  EXPECT_EQ(from_json<BoardPreset>(R"({"Tsume": null})"), BoardPreset::Tsume);
  // An enum written as a map needs exactly one key; two keys and none give the same message.
  EXPECT_THAT(from_json<BoardPreset>(R"({"Empty": null, "Tsume": null})").error(),
              StartsWith("invalid value: map, expected map with a single key"));
  EXPECT_THAT(from_json<BoardPreset>(R"({})").error(),
              StartsWith("invalid value: map, expected map with a single key"));
  EXPECT_THAT(from_json<BoardPreset>("5").error(),
              StartsWith("invalid type: integer `5`, expected string or map"));
}

// The record's own writer and the JSON layer's descriptions must give the same text for every type both
// write, since records and interface snapshots carry the same values.
TEST(KifuJsonTest, RecordWriterAgreesWithTheDescriptions) {
  // The quotation marks bring escaping into the comparison, and the unset black_player brings in
  // null.
  GameInfo info;
  info.white_player = "後手 \"名\"";
  info.handicap = Handicap::Dropped10;
  info.others = {{"場所", "東京"}};
  // An ASSERT inside a lambda returns from the lambda alone, so a type that fails to serialize
  // does not stop the calls after it.
  const auto agree = [](const auto& value) {
    auto described = tavum::json::serialize(value);
    ASSERT_TRUE(described.has_value());
    EXPECT_EQ(to_json(value), *described);
  };
  agree(info);
  agree(GameInfo{});
  agree(KingDisplaySetting{false, true});
  agree(ImpasseRule::Other);
  agree(GameEndReason::OuteSennichite);
  agree(GameResult::win(rules::Color::White));
  agree(GameResult::draw());
  agree(GameEnd{GameResult::draw(), GameEndReason::Jishogi});
  agree(KifuAction{rules::Move::normal(rules::Square{70}, rules::Square{10}, true)});
  agree(KifuAction{rules::Move::drop(rules::Square{40}, rules::PieceType::Knight)});
  agree(KifuAction{GameEnd{GameResult::win(rules::Color::Black), GameEndReason::Resign}});
}

// An error without details is written as its bare name; one with details becomes an object whose
// single key is that name. A nested action keeps the same form it has in a record.
TEST(KifuErrorJsonTest, ExternallyTagged) {
  EXPECT_EQ(tavum::json::serialize(KifuError::comment_unchanged()).value(), R"("CommentUnchanged")");
  EXPECT_EQ(tavum::json::serialize(KifuError::already_at_target_index(NodeId("A"), 3)).value(),
            R"({"AlreadyAtTargetIndex":{"node_id":"A","index":3}})");
  EXPECT_EQ(tavum::json::serialize(KifuError::node_not_in_parent_children(NodeId("A"), NodeId("B"))).value(),
            R"({"NodeNotInParentChildren":{"node_id":"A","parent_id":"B"}})");
  EXPECT_EQ(
      tavum::json::serialize(KifuError::illegal_action(
                                 NodeId("P"), KifuAction{GameEnd{GameResult::draw(), GameEndReason::Aborted}},
                                 "GameAlreadyEnded"))
          .value(),
      R"({"IllegalAction":{"parent_id":"P","action":{"GameEnd":{"result":"Draw","reason":"Aborted"}},)"
      R"("error":"GameAlreadyEnded"}})");
  tavum::json::TypeCatalogue catalogue;
  const tavum::json::TypeEntry* entry = catalogue.find(catalogue.type_reference<KifuError>());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->identity.module, "tavum_lib::shogi::kifu::error");
  // std::get throws if the catalogue describes the type as something other than an enum, which
  // fails the test.
  const auto& variants = std::get<tavum::json::EnumShape>(entry->shape).variants;
  // Asserted before the indexing below, which reads up to element 6.
  ASSERT_EQ(variants.size(), 7u);
  EXPECT_EQ(variants[5].name, "CommentUnchanged");
  // The leading space belongs to the expected text: documentation is compared exactly as the
  // catalogue holds it.
  EXPECT_EQ(variants[6].documentation, " 非合法な指し手（add_node時）");
  const tavum::json::TypeEntry* action = catalogue.find(catalogue.type_reference<KifuAction>());
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->documentation, "行動");
}

}  // namespace json_test
}  // namespace
}  // namespace tavum::shogi::kifu
