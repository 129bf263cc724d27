/*
 * Checks the exact text the JSON writers produce for numbers, strings, paths, structs and
 * variants. Values take two routes to text: `serialize` and its pretty and lossy forms write a C++
 * value directly, while `to_value` builds a tree that `write` or `write_pretty` then prints. The
 * routes differ in two visible ways that the tests pin down: key order, and the digits of a
 * `float`. Several tests also read the text back, with the library's own reader or with nlohmann's
 * parser, so that a writer and reader sharing one mistake cannot hide it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "tavum_json/json.hpp"
#include "test_types.hpp"

namespace fixture {
namespace {
namespace writer_test {

TEST(Writers, ShortestDoubles) {
  // The rows sit on both sides of each change of notation. 1e15 is still written out with a
  // trailing ".0" while 1e16 takes an exponent; 0.000015 stays in decimal form while 0.0000015
  // becomes "1.5e-6". A whole number keeps its ".0". The last row needs 17 digits because, as a
  // double, 0.3F is a different number from 0.3.
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {3.0, "3.0"},
      {1000000.0, "1000000.0"},
      {123.456, "123.456"},
      {0.15, "0.15"},
      {0.5, "0.5"},
      {0.0001, "0.0001"},
      {0.000015, "0.000015"},
      {0.0000015, "1.5e-6"},
      {1e15, "1000000000000000.0"},
      {1234567890123456.0, "1234567890123456.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1e21, "1e21"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {static_cast<double>(0.3F), "0.30000001192092896"},
  };
  for (const auto& c : cases) {
    // Only this text comparison checks the sign of zero: -0.0 == 0.0 holds, so the read-back check
    // below would accept either.
    EXPECT_EQ(*json::serialize(c.value), c.text) << c.text;
    // Every text reads back as the same double.
    EXPECT_EQ(json::deserialize<double>(c.text).value(), c.value) << c.text;
  }
}

TEST(Writers, ShortestFloats) {
  // Floats need fewer digits than doubles and change notation at other sizes: 1e12F is written in
  // full but 1e13F as "1e13", and 0.00001F stays decimal while the next power down becomes "1e-6".
  // One third needs eight digits, "0.33333334", to read back as the same float.
  const struct {
    float value;
    std::string_view text;
  } cases[] = {
      {0.3F, "0.3"},
      {0.5F, "0.5"},
      {1.0F / 3.0F, "0.33333334"},
      {16777216.0F, "16777216.0"},
      {1e12F, "1000000000000.0"},
      {1e13F, "1e13"},
      {0.00001F, "0.00001"},
      {1e-5F / 10, "1e-6"},
      {-0.0F, "-0.0"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(*json::serialize(c.value), c.text) << c.text;
    EXPECT_EQ(json::deserialize<float>(c.text).value(), c.value) << c.text;
  }
  // The value writer keeps the exact double of the single-precision number.
  EXPECT_EQ(json::write(*json::to_value(0.3F)), "0.30000001192092896");
  // Widening a float to double is exact, so narrowing the tree's number gives back the very same
  // float, although its text is longer than "0.3".
  EXPECT_EQ(json::from_value<float>(*json::to_value(0.3F)).value(), 0.3F);
}

TEST(Writers, NonFiniteNumbersAreNull) {
  // JSON has no notation for NaN or infinity, so these values succeed as null instead of returning
  // an error.
  EXPECT_EQ(*json::serialize(std::nan("")), "null");
  EXPECT_EQ(*json::serialize(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(*json::serialize(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_TRUE(json::to_value(std::nanf(""))->is_null());
  AnalysisSettings settings;
  // Inside a struct the key stays in its place and only the value turns into null.
  settings.split_ratio = std::nanf("");
  EXPECT_EQ(
      *json::serialize(settings),
      R"({"engine_profile":"","end_ply":null,"multi_pv":1,"split_ratio":null,"win_rate_constant":600.0,"verbose":false})");
}

// The writer scans long texts several bytes at a time; an escape must be found wherever it stands,
// next to multi-byte characters too.
TEST(Writers, StringEscapesAtEveryOffset) {
  // Builds the expected text one byte at a time, as a plain counterpart to the scanning writer. It
  // knows just the special characters used in the loop below and copies other bytes unchanged,
  // which keeps multi-byte characters whole.
  const auto escaped = [](std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\x1f':
          out += "\\u001f";
          break;
        case '\0':
          out += "\\u0000";
          break;
        default:
          out += c;
      }
    }
    return out + "\"";
  };
  for (const char special : {'"', '\\', '\n', '\x1f', '\0', '~'}) {
    for (const std::string_view filler : {"x", "角"}) {
      std::string base;
      // The fillers take one and three bytes in UTF-8, so both reach exactly 24 bytes: 24 times
      // "x" or 8 times the kanji.
      while (base.size() < 24)
        base += filler;
      // The end position is included, so the special character is also tried as the last byte.
      // That makes 25 offsets for "x" and 9 for the three-byte filler, at 0, 3 and so on up to 24.
      for (std::size_t at = 0; at <= base.size(); ++at) {
        std::string text = base;
        text.insert(at, 1, special);
        if (filler == "角" && at % 3 != 0) continue;  // keep the text valid UTF-8
        EXPECT_EQ(*json::serialize(text), escaped(text)) << "offset " << at;
      }
    }
  }
}

TEST(Writers, StringEscapes) {
  EXPECT_EQ(*json::serialize(std::string("角換わり\t\"q\" \\ /")), "\"角換わり\\t\\\"q\\\" \\\\ /\"");
  EXPECT_EQ(*json::serialize(std::string("\x1f\b\f\n\r\x01", 6)), R"("\u001f\b\f\n\r\u0001")");
  // The explicit length is needed because the constructor would otherwise stop at the NUL and
  // leave just "a".
  EXPECT_EQ(*json::serialize(std::string("a\0b", 3)), R"("a\u0000b")");
  // A string that is not UTF-8 is written with U+FFFD in place of each bad byte, never as invalid JSON.
  EXPECT_EQ(*json::serialize(std::string("a\xff\xc3")), "\"a\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(Writers, PathsMustBeUtf8) {
  KifuFile file;
  file.path = "/home/user/棋譜/a.kif";
  EXPECT_TRUE(json::serialize(file).has_value());
  // The byte 0xFF cannot occur in UTF-8. A path holding it makes all three writers return the same
  // error, unlike an ordinary string, whose bad bytes are replaced.
  file.path = std::filesystem::path("/home/user/\xff.kif");
  EXPECT_EQ(json::serialize(file).error().text(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(json::to_value(file).error().text(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(json::serialize_pretty(file).error().text(), "path contains invalid UTF-8 characters");
}

// Text for display never fails on a path: the bad bytes become U+FFFD, the good ones stay.
TEST(Writers, LossyPathsReplaceInvalidBytes) {
  KifuFile file;
  file.path = std::filesystem::path("/home/user/\xff\xfe棋譜.kif");
  const std::string text = json::serialize_lossy_paths(file);
  EXPECT_NE(text.find("\"/home/user/\uFFFD\uFFFD棋譜.kif\""), std::string::npos) << text;
  // With a valid path the lossy writer must give the same text as `serialize`.
  file.path = "/home/user/a.kif";
  EXPECT_EQ(json::serialize_lossy_paths(file), *json::serialize(file));
}

TEST(Writers, DeclarationOrderAndKeyOrder) {
  Piece piece{PieceType::Rook, Color::White};
  EXPECT_EQ(*json::serialize(piece), R"({"piece_type":"Rook","color":"White"})");
  // A value tree holds its keys in byte order, so settings files list them alphabetically.
  EXPECT_EQ(json::write(*json::to_value(piece)), R"({"color":"White","piece_type":"Rook"})");
  AnalysisSettings settings;
  EXPECT_EQ(
      json::write(*json::to_value(settings)),
      R"({"end_ply":null,"engine_profile":"","multi_pv":1,"split_ratio":0.5,"verbose":false,"win_rate_constant":600.0})");
}

TEST(Writers, Indented) {
  KifuFile file;
  file.path = "a.kif";
  // An empty optional in the row becomes null and keeps its position in the array.
  file.row = {std::nullopt, Piece{PieceType::Pawn, Color::Black}};
  file.extra = json::JsonValue(json::JsonObject{});
  EXPECT_EQ(*json::serialize_pretty(file), R"({
  "path": "a.kif",
  "nodes": {},
  "others": {},
  "comment": "",
  "row": [
    null,
    {
      "piece_type": "Pawn",
      "color": "Black"
    }
  ],
  "extra": {}
})");
  // The input has "b" first, yet "a" is printed first, because parsing builds a value tree. Empty
  // arrays and objects stay on one line.
  EXPECT_EQ(json::write_pretty(*json::parse(R"({"b":[],"a":[1]})")),
            "{\n  \"a\": [\n    1\n  ],\n  \"b\": []\n}");
}

TEST(Writers, ShapesOfEveryKind) {
  EXPECT_EQ(*json::serialize(Color::Black), R"("Black")");
  EXPECT_EQ(*json::serialize(DiagramDirection::Horizontal), R"("horizontal")");
  // A struct with a single field can go either way: `Square` keeps its "inner" key, while `NodeId`
  // is written as the bare string.
  EXPECT_EQ(*json::serialize(Square{60}), R"({"inner":60})");
  EXPECT_EQ(*json::serialize(NodeId{"n1"}), R"("n1")");
  EXPECT_EQ(*json::serialize(EvalScore{-30, ScoreKind::CpLowerbound}), R"([-30,"CpLowerbound"])");
  // A variant becomes an object whose one key names the alternative, with the payload as its
  // value. An alternative without a payload, such as `Draw` below, is just the name as a string.
  EXPECT_EQ(*json::serialize(ExtendedSquare(BasicPieceType::King)), R"({"Box":"King"})");
  EXPECT_EQ(*json::serialize(ExtendedSquare(ExtendedSquare::Hand{Color::Black, HandPieceType::Pawn})),
            R"({"Hand":["Black","Pawn"]})");
  EXPECT_EQ(*json::serialize(ExtendedSquare(Square{40})), R"({"Square":{"inner":40}})");
  EXPECT_EQ(*json::serialize(Move(Move::Drop{Square{40}, PieceType::Pawn})),
            R"({"Drop":{"to":{"inner":40},"piece_type":"Pawn"}})");
  EXPECT_EQ(*json::serialize(GameResult(Draw{})), R"("Draw")");
  EXPECT_EQ(*json::serialize(GameResult(Win{Color::White})), R"({"Win":"White"})");
  EXPECT_EQ(*json::serialize(Empty{}), "{}");
  EXPECT_EQ(*json::serialize(std::optional<Square>()), "null");
  EXPECT_EQ(*json::serialize(std::tuple<int, std::string>(-1, "x")), R"([-1,"x"])");
  EXPECT_EQ(*json::serialize(std::vector<Color>{}), "[]");
}

// The writers' output is JSON that an independent parser accepts and reads to the same values.
TEST(Writers, OutputParsesWithAnotherParser) {
  KifuFile file;
  file.path = "/棋譜/\"a\".kif";
  KifuNode node;
  // The control character ends up in an object key as well, since the id is also the key in
  // `nodes`, so the escaping of keys is covered too.
  node.id = NodeId{"n\x01"};
  node.root_id = NodeId{"r"};
  node.last_action = Move(Move::Normal{Square{60}, Square{59}, true});
  node.time = 1500;
  file.nodes[node.id] = node;
  file.others["先手"] = "羽生\n善治";
  file.comment = std::string("tab\there \x1f end");
  file.row = {std::nullopt, Piece{}};
  // The numbers lie at the edges of their types: the smallest subnormal double, the largest
  // unsigned and the lowest signed 64-bit integer. 18446744073709551615 would lose its last digits
  // if it passed through a double.
  file.extra = *json::parse(R"({"f":[0.1,1e300,-5e-324,18446744073709551615,-9223372036854775808]})");
  // The three texts differ in layout and key order, so the checks look values up by key.
  for (const std::string& text :
       {*json::serialize(file), *json::serialize_pretty(file), json::write(*json::to_value(file))}) {
    SCOPED_TRACE(text);
    nlohmann::json parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed["path"], "/棋譜/\"a\".kif");
    EXPECT_EQ(parsed["nodes"]["n\x01"]["last_action"]["Normal"]["from"]["inner"], 60);
    EXPECT_EQ(parsed["nodes"]["n\x01"]["time"], 1500);
    EXPECT_TRUE(parsed["nodes"]["n\x01"]["parent_id"].is_null());
    EXPECT_EQ(parsed["others"]["先手"], "羽生\n善治");
    EXPECT_EQ(parsed["comment"], "tab\there \x1f end");
    EXPECT_EQ(parsed["extra"]["f"][0].get<double>(), 0.1);
    EXPECT_EQ(parsed["extra"]["f"][1].get<double>(), 1e300);
    EXPECT_EQ(parsed["extra"]["f"][2].get<double>(), -5e-324);
    EXPECT_EQ(parsed["extra"]["f"][3].get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_EQ(parsed["extra"]["f"][4].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  }
}

}  // namespace writer_test
}  // namespace
}  // namespace fixture
