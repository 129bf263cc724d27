/*
 * Pins down how engine lines are read, mostly through tables that pair a line with the debug text
 * of its result. parsed runs parse_engine_line and renders success or failure as one string, and
 * expect_table compares it for every row. Separate tests compare a time item by value, try the
 * integer readers at their limits, and check the JSON form and catalogue entries of the option and
 * score kinds.
 */
#include "usi/engine_line.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tavum_json/json.hpp"

namespace usi {
namespace {
namespace engine_line_test {

// The parse result in its debug form, or "error: " and the failure's debug form.
std::string parsed(std::string_view line) {
  auto response = parse_engine_line(line);
  // The prefix keeps a failure from being mistaken for a response with the same debug text, and
  // lets one table hold both outcomes.
  if (!response) return "error: " + tavum::json::debug_text(response.error());
  return tavum::json::debug_text(*response);
}

// The views refer to string literals, which live as long as the program, so a case owns nothing.
struct LineCase {
  std::string_view line;
  std::string_view expected;
};

void expect_table(const std::vector<LineCase>& cases) {
  // EXPECT lets the remaining rows run after a mismatch, and the printed line tells which row
  // failed.
  for (const LineCase& c : cases) EXPECT_EQ(parsed(c.line), c.expected) << "line: " << c.line;
}

TEST(ParseEngineLineTest, FirstWord) {
  // Words are separated by more than ASCII blanks: the ideographic space U+3000, the no-break
  // space U+00A0 and a trailing carriage return count too. A line made of them alone has no words
  // and is Malformed, while a line with an unfamiliar first word is Unknown.
  expect_table({
      {"", "error: Malformed"},
      {" \t \u3000", "error: Malformed"},
      {"usiok", "UsiOk"},
      {"usiok and more words", "UsiOk"},
      {"readyok\r", "ReadyOk"},
      {"\u3000readyok\u00A0", "ReadyOk"},
      {"UsiOk", "Unknown"},
      {"Engine v1.0 by somebody", "Unknown"},
      {"info", "Info([])"},
      {"infostring x", "Unknown"},
  });
}

TEST(ParseEngineLineTest, Id) {
  // Any run of white space inside the text becomes one ASCII blank. An empty name is accepted, but
  // a missing or unfamiliar second word is not, and "Name" fails because case matters.
  expect_table({
      {"id name Tavum  Engine   v1", "Id(Name(\"Tavum Engine v1\"))"},
      {"id\u3000author\u3000将棋\u2003太郎", "Id(Author(\"将棋 太郎\"))"},
      {"id name", "Id(Name(\"\"))"},
      {"id", "error: Malformed"},
      {"id nickname X", "error: Malformed"},
      {"id Name X", "error: Malformed"},
  });
}

TEST(ParseEngineLineTest, Option) {
  // The failures at the end each break one condition of parse_option: no "name", no "type",
  // nothing between the two, nothing after "type", or a kind that is not known in that exact
  // spelling. The defaults further up never fail the line; at worst they come out as None.
  expect_table({
      {"option name USI_Hash type spin default 256 min 1 max 1024",
       "Option(OptionParams { name: \"USI_Hash\", value: Spin { default: Some(256), min: Some(1), max: Some(1024) } })"},
      {"option name NumaPolicy type combo default auto var none var auto var system var hardware",
       "Option(OptionParams { name: \"NumaPolicy\", value: Combo { default: Some(\"auto\"), vars: [\"none\", "
       "\"auto\", \"system\", \"hardware\"] } })"},
      // A name of several words keeps one blank between them.
      {"option  name  Eval   Dir\ttype string default eval",
       "Option(OptionParams { name: \"Eval Dir\", value: String { default: Some(\"eval\") } })"},
      {"option name BookFile type string default <empty>",
       "Option(OptionParams { name: \"BookFile\", value: String { default: Some(\"\") } })"},
      {"option name BookFile type string", "Option(OptionParams { name: \"BookFile\", value: String { default: None } })"},
      {"option name Dir type filename default C:/my dir",
       "Option(OptionParams { name: \"Dir\", value: Filename { default: Some(\"C:/my\") } })"},
      {"option name Clear type button", "Option(OptionParams { name: \"Clear\", value: Button { default: None } })"},
      {"option name Ponder type check default true",
       "Option(OptionParams { name: \"Ponder\", value: Check { default: Some(true) } })"},
      {"option name Ponder type check false",
       "Option(OptionParams { name: \"Ponder\", value: Check { default: Some(false) } })"},
      {"option name Ponder type check default", "Option(OptionParams { name: \"Ponder\", value: Check { default: None } })"},
      {"option name Ponder type check default TRUE",
       "Option(OptionParams { name: \"Ponder\", value: Check { default: None } })"},
      // Spin: unreadable values and keywords at the end leave a field absent; later keywords win;
      // a value word is never read as a keyword.
      {"option name S type spin default abc min -5 max +7",
       "Option(OptionParams { name: \"S\", value: Spin { default: None, min: Some(-5), max: Some(7) } })"},
      {"option name S type spin default 1 default 2 max",
       "Option(OptionParams { name: \"S\", value: Spin { default: Some(2), min: None, max: None } })"},
      {"option name S type spin min max 3",
       "Option(OptionParams { name: \"S\", value: Spin { default: None, min: None, max: None } })"},
      {"option name S type spin default 5 min 9 default x",
       "Option(OptionParams { name: \"S\", value: Spin { default: None, min: Some(9), max: None } })"},
      {"option name S type spin max 2147483648 min -2147483648",
       "Option(OptionParams { name: \"S\", value: Spin { default: None, min: Some(-2147483648), max: None } })"},
      // Combo: "var" at the end appends nothing, "default" at the end removes the default, a value
      // word is taken literally, a choice keeps its first word.
      {"option name C type combo default <empty> var <empty> var var var",
       "Option(OptionParams { name: \"C\", value: Combo { default: Some(\"\"), vars: [\"<empty>\", \"var\"] } })"},
      {"option name C type combo default a var a b var default",
       "Option(OptionParams { name: \"C\", value: Combo { default: Some(\"a\"), vars: [\"a\", \"default\"] } })"},
      {"option name C type combo default a var a default",
       "Option(OptionParams { name: \"C\", value: Combo { default: None, vars: [\"a\"] } })"},
      {"option name C type combo", "Option(OptionParams { name: \"C\", value: Combo { default: None, vars: [] } })"},
      // Failures.
      {"option", "error: Malformed"},
      {"option nam X type spin", "error: Malformed"},
      {"option name X", "error: Malformed"},
      {"option name X spin", "error: Malformed"},
      {"option name type spin", "error: Malformed"},
      {"option name X type", "error: Malformed"},
      {"option name X type integer", "error: Malformed"},
      {"option name X type Spin", "error: Malformed"},
  });
}

TEST(ParseEngineLineTest, Info) {
  // Position in the line decides how a word is read. In "refutation 7g7f 3c3d seldepth 4 string x"
  // the unknown key takes every word up to "string", seldepth included, because seldepth is not a
  // key that ends the skipping. The same word directly after "info" is refused. Numbers outside a
  // score fail as Malformed, and only score values report a BadInteger with its reason.
  expect_table({
      {"info depth 10 seldepth 15 score cp 32 nodes 1000 pv 7g7f 3c3d",
       "Info([Depth(10, Some(15)), Score(32, CpExact), Nodes(1000), Pv([\"7g7f\", \"3c3d\"])])"},
      {"info score cp 50 lowerbound depth 3", "Info([Score(50, CpLowerbound), Depth(3, None)])"},
      {"info score cp -50 upperbound", "Info([Score(-50, CpUpperbound)])"},
      {"info score mate 5", "Info([Score(5, MateExact)])"},
      {"info score mate -3 lowerbound", "Info([Score(-3, MateLowerbound)])"},
      {"info score mate +3 upperbound", "Info([Score(3, MateUpperbound)])"},
      {"info score mate -", "Info([Score(-1, MateSignOnly)])"},
      {"info score mate + nodes 5", "Info([Score(1, MateSignOnly), Nodes(5)])"},
      {"info time 1500 nps +20 hashfull -1 multipv 2 currmove 7g7f",
       "Info([Time(DurationMS(1500)), Nps(20), HashFull(-1), MultiPv(2), CurrMove(\"7g7f\")])"},
      {"info nodes 18446744073709551615", "Info([Nodes(18446744073709551615)])"},
      {"info depth 1 depth 2", "Info([Depth(1, None), Depth(2, None)])"},
      {"info string  hello   world \u3000 again", "Info([Text(\"hello world again\")])"},
      {"info depth 3 string", "Info([Depth(3, None), Text(\"\")])"},
      {"info depth 3 pv", "Info([Depth(3, None), Pv([])])"},
      {"info pv 7g7f depth 3", "Info([Pv([\"7g7f\", \"depth\", \"3\"])])"},
      {"info\u3000depth\u00A010\u2003nodes\u3000100", "Info([Depth(10, None), Nodes(100)])"},
      // Keys of other engines go with their words up to the next key; the rest of the line counts.
      {"info depth 14 seldepth 22 multipv 1 score cp 149 nodes 338731 nps 366591 tbhits 0 time 924 pv 1g1f",
       "Info([Depth(14, Some(22)), MultiPv(1), Score(149, CpExact), Nodes(338731), Nps(366591), "
       "Time(DurationMS(924)), Pv([\"1g1f\"])])"},
      {"info depth 10 wdl 1 2 3", "Info([Depth(10, None)])"},
      {"info currmovenumber 3 currmove 7g7f", "Info([CurrMove(\"7g7f\")])"},
      {"info tbhits 0", "Info([])"},
      {"info refutation 7g7f 3c3d seldepth 4 string x", "Info([Text(\"x\")])"},
      // Failures: each fails the whole line.
      {"info score mate + lowerbound", "error: Malformed"},
      {"info score cp 2147483648", "error: BadInteger(TooLarge)"},
      {"info score cp -2147483649", "error: BadInteger(TooSmall)"},
      {"info score cp -", "error: BadInteger(InvalidDigit)"},
      {"info score mate 3x", "error: BadInteger(InvalidDigit)"},
      {"info score cp", "error: Malformed"},
      {"info score", "error: Malformed"},
      {"info score wdl 5", "error: Malformed"},
      {"info score cp 1 lowerbound upperbound", "error: Malformed"},
      {"info nodes -5", "error: Malformed"},
      {"info nodes 18446744073709551616", "error: Malformed"},
      {"info nodes", "error: Malformed"},
      {"info depth x", "error: Malformed"},
      {"info depth 5 seldepth", "error: Malformed"},
      {"info depth 5 seldepth x", "error: Malformed"},
      {"info seldepth 15", "error: Malformed"},
      {"info depth 1 lowerbound", "error: Malformed"},
      {"info nodes 5 lowerbound", "error: Malformed"},
      {"info depth 10 nodes 5 currmove", "error: Malformed"},
      {"info time -1", "error: Malformed"},
      {"info multipv 2147483648", "error: Malformed"},
      {"info depth +", "error: Malformed"},
  });
}

TEST(ParseEngineLineTest, TimeIsMilliseconds) {
  auto response = parse_engine_line("info time 1500");
  ASSERT_TRUE(response.has_value());
  // get_if gives null when the response holds another alternative, so the pointer is asserted
  // before it is used.
  const auto* info = response->get_if<UsiResponse::Info>();
  ASSERT_NE(info, nullptr);
  // Asserted, not just expected, because the next line indexes the first item.
  ASSERT_EQ(info->items.size(), 1u);
  // Compares the item by value, so that the unit is checked without relying on the debug text:
  // 1500 in the line is 1500 ms.
  EXPECT_EQ(info->items[0], InfoItem(InfoItem::Time{DurationMS(1500)}));
}

TEST(ParseEngineLineTest, BestMoveAndCheckmate) {
  // The number of words matters for bestmove: a lone "resign" is a resignation, but with a ponder
  // move after it the same word is an ordinary move text. For checkmate the first argument alone
  // decides, so "nomate extra" is still NoMate.
  expect_table({
      {"bestmove 7g7f ponder 3c3d", "BestMove(MakeMove(\"7g7f\", Some(\"3c3d\")))"},
      {"bestmove 7g7f ponder 3c3d extra words", "BestMove(MakeMove(\"7g7f\", Some(\"3c3d\")))"},
      {"bestmove resign ponder 3c3d", "BestMove(MakeMove(\"resign\", Some(\"3c3d\")))"},
      {"bestmove 7g7f", "BestMove(MakeMove(\"7g7f\", None))"},
      {"bestmove resign", "BestMove(Resign)"},
      {"bestmove win", "BestMove(Win)"},
      {"bestmove Resign", "BestMove(MakeMove(\"Resign\", None))"},
      {"bestmove", "error: Malformed"},
      {"bestmove 7g7f ponder", "error: Malformed"},
      {"bestmove 7g7f 3c3d 2g2f", "error: Malformed"},
      {"checkmate nomate", "Checkmate(NoMate)"},
      {"checkmate notimplemented", "Checkmate(NotImplemented)"},
      {"checkmate timeout", "Checkmate(Timeout)"},
      {"checkmate G*5b 5a5b", "Checkmate(Mate([\"G*5b\", \"5a5b\"]))"},
      {"checkmate nomate extra", "Checkmate(NoMate)"},
      {"checkmate", "error: Malformed"},
  });
}

TEST(ParseIntegerTest, SignedAndUnsignedDecimals) {
  EXPECT_EQ(parse_i32("0"), 0);
  EXPECT_EQ(parse_i32("+42"), 42);
  // Leading zeros are read as plain decimal digits, not as an octal prefix.
  EXPECT_EQ(parse_i32("-0012"), -12);
  EXPECT_EQ(parse_i32("2147483647"), std::numeric_limits<std::int32_t>::max());
  // The lowest value has no positive counterpart in 32 bits, which is why it is tested apart from
  // the highest.
  EXPECT_EQ(parse_i32("-2147483648"), std::numeric_limits<std::int32_t>::min());
  // One step past either end, and each side has its own error.
  EXPECT_EQ(parse_i32("2147483648"), std::unexpected(IntegerError::TooLarge));
  EXPECT_EQ(parse_i32("-2147483649"), std::unexpected(IntegerError::TooSmall));
  EXPECT_EQ(parse_i32(""), std::unexpected(IntegerError::InvalidDigit));
  EXPECT_EQ(parse_i32("+"), std::unexpected(IntegerError::InvalidDigit));
  // Only one sign is taken off, so the second one is met as a digit and refused.
  EXPECT_EQ(parse_i32("--1"), std::unexpected(IntegerError::InvalidDigit));
  EXPECT_EQ(parse_i32("1e3"), std::unexpected(IntegerError::InvalidDigit));
  // A full-width digit is several bytes, none of which is an ASCII digit.
  EXPECT_EQ(parse_i32("１"), std::unexpected(IntegerError::InvalidDigit));
  // The largest value that fits, with the optional plus sign; the next line is one more and must
  // not wrap round to 0.
  EXPECT_EQ(parse_u64("+18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_u64("18446744073709551616"), std::unexpected(IntegerError::TooLarge));
  // The unsigned reader strips no minus sign, so a negative number is a bad digit and not a value
  // that is too small.
  EXPECT_EQ(parse_u64("-1"), std::unexpected(IntegerError::InvalidDigit));
  EXPECT_EQ(parse_u64("+"), std::unexpected(IntegerError::InvalidDigit));
}

TEST(OptionKindTest, JsonForms) {
  struct JsonCase {
    OptionKind kind;
    std::string_view json;
  };
  // Each kind is an object whose single key is the variant's name. Absent fields are written as
  // null, not left out, and an empty string stays distinct from null.
  const std::vector<JsonCase> cases = {
      {OptionKind(OptionKind::Spin{10, std::nullopt, 100}), R"({"Spin":{"default":10,"min":null,"max":100}})"},
      {OptionKind(OptionKind::Check{true}), R"({"Check":{"default":true}})"},
      {OptionKind(OptionKind::Combo{"a", {"a", "b"}}), R"({"Combo":{"default":"a","vars":["a","b"]}})"},
      {OptionKind(OptionKind::Button{}), R"({"Button":{"default":null}})"},
      {OptionKind(OptionKind::String{""}), R"({"String":{"default":""}})"},
      {OptionKind(OptionKind::Filename{"eval/nn.bin"}), R"({"Filename":{"default":"eval/nn.bin"}})"},
  };
  for (const JsonCase& c : cases) {
    EXPECT_EQ(*tavum::json::serialize(c.kind), c.json);
    // Reading the expected text back, not the text just written, ties both directions to the same
    // fixed form.
    EXPECT_EQ(*tavum::json::deserialize<OptionKind>(c.json), c.kind);
  }
  // A variant without fields is written as a bare string, not as an object.
  EXPECT_EQ(*tavum::json::serialize(ScoreKind::MateSignOnly), R"("MateSignOnly")");
}

TEST(OptionKindTest, CatalogueEntries) {
  tavum::json::TypeCatalogue catalogue;
  const auto* kind = catalogue.find(catalogue.type_reference<OptionKind>());
  // The entry is dereferenced right below, so a missing one has to stop the test here.
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->identity.module, "usi::protocol::command");
  // The documentation is compared byte for byte, including its leading blank.
  EXPECT_EQ(kind->documentation, " Represents a kind of \"option\" command value.");
  // std::get throws if the entry has some other shape, which fails the test as well.
  const auto& variants = std::get<tavum::json::EnumShape>(kind->shape).variants;
  std::vector<std::string> names;
  for (const auto& variant : variants) names.push_back(variant.name);
  // Comparing whole vectors fixes the order of the variants along with their names; the indexes
  // used below depend on it, with 1 for Spin and 2 for Combo.
  EXPECT_EQ(names, (std::vector<std::string>{"Check", "Spin", "Combo", "Button", "String", "Filename"}));
  ASSERT_EQ(variants[1].fields.size(), 3u);
  // The catalogue uses the JSON name. The C++ member is default_value, since default is a keyword.
  EXPECT_EQ(variants[1].fields[0].name, "default");
  // An optional field shows up as a union with null, whereas the vars of a Combo are a plain array
  // that can be empty but not null.
  EXPECT_EQ(tavum::json::to_notation(variants[1].fields[0].type), "integer (i32) | null");
  EXPECT_EQ(tavum::json::to_notation(variants[2].fields[1].type), "string[]");

  const auto* score = catalogue.find(catalogue.type_reference<ScoreKind>());
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->identity.module, "usi::protocol::command");
  EXPECT_EQ(score->documentation, " Represents a kind of \"score\" parameter value in \"info\" command.");
  // Three kinds for cp, three for mate, and MateSignOnly for a mate score that gives a sign
  // without a number.
  EXPECT_EQ(std::get<tavum::json::EnumShape>(score->shape).variants.size(), 7u);
}

}  // namespace engine_line_test
}  // namespace
}  // namespace usi
