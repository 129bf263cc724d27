/*
 * Tests reading JSON text into a JsonKifuFormat, and copying, comparing and destroying such
 * records. Small builders wrap a fragment in the least document that can hold it, so a table case
 * spells out just the part it is about. A table case pairs a text with either a check of the
 * record read or the expected error, and one loop runs the whole table. Separate tests pin the
 * nesting limit, the printed form of an error, record equality, and variations far deeper than the
 * reader accepts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kifu_convert/jkf.hpp"

namespace kifu_convert {
namespace {
namespace jkf_reader_test {

// The least object form the reader takes: `header` and `moves` are both required, while `initial`
// may be left out. It is 26 characters long, which the column expected for a second document after
// it relies on.
const std::string kEmpty = R"({"header":{},"moves":[{}]})";

// A document around one main-line entry.
std::string with_entry(const std::string& entry) {
  // The entry under test lands at index 1, behind an empty entry at index 0. Checks that look at
  // `moves[1]` or call first_move depend on this.
  return R"({"header":{},"moves":[{},)" + entry + "]}";
}
std::string with_move(const std::string& move) {
  return with_entry(R"({"move":)" + move + "}");
}
std::string with_initial(const std::string& initial) {
  // The value is pasted in as raw JSON text, so a case can pass malformed or wrongly typed input
  // as easily as a good value.
  return R"({"header":{},"initial":)" + initial + R"(,"moves":[{}]})";
}
// Colour, board and hands are JSON text rather than typed values, which lets a case pass colour
// `2` or `{}` for a board. The preset is fixed, so a refusal comes from the part the case varies.
std::string with_data(const std::string& color, const std::string& board, const std::string& hands) {
  return with_initial(R"({"preset":"OTHER","data":{"color":)" + color + R"(,"board":)" + board +
                      R"(,"hands":)" + hands + "}}");
}

// All seven counts are written out because a hand that lacks one is refused with a missing field
// error, even when the count would be 0.
const std::string kHand = R"({"FU":0,"KY":0,"KE":0,"GI":0,"KI":0,"KA":0,"HI":0})";
// Built from kHand during start-up. Objects in one source file are initialized in order of
// definition, so kHand has to stay above this line.
const std::string kHands = "[" + kHand + "," + kHand + "]";

// Puts `first_square` at [0][0] and an empty square everywhere else. Other sizes exist for the
// refusals: 8 rows give "invalid length 8", whereas a row of 10 squares gives "trailing
// characters", since the reader stops after the ninth and finds more text.
std::string board_with(const std::string& first_square, int rows = 9, int columns = 9) {
  std::string board = "[";
  for (int x = 0; x < rows; ++x) {
    board += x == 0 ? "[" : ",[";
    for (int y = 0; y < columns; ++y) {
      // The comma goes before each square but the first, so the row has no trailing comma, which
      // would make the JSON malformed.
      board += y == 0 ? "" : ",";
      board += (x == 0 && y == 0) ? first_square : "{}";
    }
    board += "]";
  }
  return board + "]";
}

// Variations nested `levels` deep, each line holding a move.
std::string nested_forks(int levels) {
  // The entry's closing brace is left off on purpose: the innermost line adds it at once, while
  // the outer lines first add a `forks` key to the same object.
  const std::string move = R"({"move":{"color":0,"to":{"x":7,"y":6},"piece":"FU"})";
  std::string line = "[" + move + "}]";
  // Works from the inside out, and each round adds three levels: an entry, its list of forks and
  // the line inside that list. The innermost `to` record therefore sits at level 5 + 3 * levels,
  // which is 125 for 40 rounds and 128 for 41, so 41 is the first count to pass the limit of 127.
  for (int i = 0; i < levels; ++i)
    line = "[" + move + R"(,"forks":[)" + line + "]}]";
  return R"({"header":{},"moves":)" + line + "}";
}

// Hangs `levels` nested empty lists under a key the reader does not know. Such a value is checked
// for form and dropped, and its depth does not count towards the nesting limit. `levels` must not
// be negative, as the cast would turn it into a huge length.
std::string nested_skipped(int levels) {
  return R"({"header":{},"extra":)" + std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']') + R"(,"moves":[{}]})";
}

// One row of the table. Whether `check` holds a function decides which kind of case it is: if it
// does, the text must read and `error` is ignored; if it is empty, the text must be refused with
// `error`.
struct ReadCase {
  const char* what;
  std::string text;
  // Either a check of the record read, or the error expected (line and column 0: not pinned).
  std::function<void(const JsonKifuFormat&)> check;
  JkfReadError error;
};

// The record must come from with_move or have the same shape. A missing entry 1 makes `at` throw,
// but an entry without a move is not caught here, because the optional is dereferenced unchecked.
const MoveMoveFormat& first_move(const JsonKifuFormat& record) {
  return *record.moves.at(1).move;
}

// When no check is given, a function that does nothing takes its place. Leaving `check` empty
// would turn the case into an expected refusal.
ReadCase ok(const char* what, std::string text, std::function<void(const JsonKifuFormat&)> check = {}) {
  return ReadCase{what, std::move(text), check ? std::move(check) : [](const JsonKifuFormat&) {}, {}};
}
// Leaves `check` empty, which marks the case as a refusal. The message is compared whole, so a
// change of wording in the reader shows up here.
ReadCase refused(const char* what, std::string text, std::string message, std::size_t line = 0,
                 std::size_t column = 0) {
  return ReadCase{what, std::move(text), {}, JkfReadError{std::move(message), line, column}};
}

TEST(JkfReaderTest, FormsAndRefusals) {
  // Pinned positions count from 1. A missing field is reported at the brace that closes the
  // object: `{"moves":[{}]}` has 14 characters, hence column 14. A short array is reported at its
  // closing bracket, column 9 of `[{},null]`, and a long one at the comma after the last element
  // wanted, column 12 of `[{},null,[],1]`. A value of the wrong type is reported where it starts,
  // so `42` gives column 1.
  const ReadCase cases[] = {
      // The document and its forms.
      ok("empty record", kEmpty,
         [](const JsonKifuFormat& r) {
           EXPECT_TRUE(r.header.empty());
           EXPECT_FALSE(r.initial.has_value());
           // ASSERT rather than EXPECT, as the next line indexes the list. Inside a lambda it
           // leaves just the lambda, so the loop goes on with the next case.
           ASSERT_EQ(r.moves.size(), 1u);
           EXPECT_EQ(r.moves[0], MoveFormat{});
         }),
      refused("no header", R"({"moves":[{}]})", "missing field `header`", 1, 14),
      refused("no moves", R"({"header":{}})", "missing field `moves`", 1, 13),
      refused("header and moves missing names header first", "{}", "missing field `header`"),
      ok("initial null", R"({"header":{},"initial":null,"moves":[{}]})",
         [](const JsonKifuFormat& r) { EXPECT_FALSE(r.initial.has_value()); }),
      ok("empty moves", R"({"header":{},"moves":[]})",
         [](const JsonKifuFormat& r) { EXPECT_TRUE(r.moves.empty()); }),
      ok("array form", R"([{"a":"b"},null,[{}]])",
         [](const JsonKifuFormat& r) {
           EXPECT_EQ(r.header.at("a"), "b");
           // In array form the elements are taken by position, so `initial` cannot be left out and
           // is written as null to be absent. With `[{},[]]` the second element is read as an
           // `initial` of length 0 and refused.
           EXPECT_FALSE(r.initial.has_value());
           EXPECT_EQ(r.moves.size(), 1u);
         }),
      refused("array form with two elements", R"([{},null])",
              "invalid length 2, expected struct JsonKifuFormat with 3 elements", 1, 9),
      refused("array form with four elements", R"([{},null,[],1])", "trailing characters", 1, 12),
      refused("array form may not leave out an optional element", R"([{},[]])",
              "invalid length 0, expected struct Initial with 2 elements"),
      refused("document of another type", "42", "invalid type: integer `42`, expected struct JsonKifuFormat",
              1, 1),
      refused("null document", "null", "invalid type: null, expected struct JsonKifuFormat"),
      ok("white space around", " \t\r\n" + kEmpty + " \n\t\r "),
      refused("second document", kEmpty + " " + kEmpty, "trailing characters", 1, 28),
      refused("other character after", kEmpty + "x", "trailing characters"),
      refused("form feed is not white space", "\f" + kEmpty, "expected value"),
      refused("empty text", "", "EOF while parsing a value", 1, 1),
      refused("cut off", R"({"header":{},"moves":[{})", "EOF while parsing a list"),
      refused("malformed", R"({"header":{},"moves":[{}],})", "key must be a string"),
      refused("missing colon", R"({"header" {}})", "expected `:`", 1, 11),
      refused("error on a later line", "{\n  \"header\": {},\n  \"moves\": 5\n}",
              "invalid type: integer `5`, expected a sequence", 3, 12),
      // Keys.
      refused("field given twice",
              with_move(R"({"color":0,"to":{"x":1,"y":1},"to":{"x":1,"y":2},"piece":"FU"})"),
              "duplicate field `to`"),
      refused("move without piece", with_move(R"({"color":0,"to":{"x":1,"y":1}})"), "missing field `piece`"),
      refused("keys are case sensitive", with_move(R"({"color":0,"to":{"x":1,"y":1},"Piece":"FU"})"),
              "missing field `piece`"),
      ok("unknown keys skipped at every level",
         R"({"x":{"a":[1,{"b":null}],"c":"\u00e9"},"header":{},"moves":[{"y":[[[]]],"move":)"
         R"({"color":0,"to":{"x":7,"y":6,"z":{}},"piece":"FU","w":true}}],"v":-1.5e3})",
         [](const JsonKifuFormat& r) {
           // This document has a single entry that itself carries the move, so the check uses
           // index 0 where first_move would look at index 1. Unknown keys stand in the document,
           // the entry, the move and the square.
           EXPECT_EQ(r.moves.at(0).move->to, (PlaceFormat{7, 6}));
         }),
      refused("skipped value must be well formed", R"({"x":[1,],"header":{},"moves":[]})", "expected value"),
      refused("skipped string must be well formed", R"({"x":"\q","header":{},"moves":[]})", "invalid escape"),
      // Header.
      ok("header keeps the later of a repeated key", R"({"header":{"先手":"a","先手":"b"},"moves":[]})",
         [](const JsonKifuFormat& r) {
           // Header keys are free text kept in a map, so a repeat replaces the earlier value.
           // Repeating a named field of a record, such as `to`, is an error instead.
           EXPECT_EQ(r.header.size(), 1u);
           EXPECT_EQ(r.header.at("先手"), "b");
         }),
      refused("header value number", R"({"header":{"a":1},"moves":[]})",
              "invalid type: integer `1`, expected a string"),
      refused("header as array", R"({"header":[],"moves":[]})", "invalid type: sequence, expected a map"),
      ok("escapes resolved", R"({"header":{"k\"\\\/\b\f\n\r\t":"\u3042\ud83d\ude00"},"moves":[]})",
         [](const JsonKifuFormat& r) { EXPECT_EQ(r.header.at("k\"\\/\b\f\n\r\t"), "あ\xF0\x9F\x98\x80"); }),
      refused("lone surrogate escape", R"({"header":{"a":"\ud83d"},"moves":[]})",
              "lone leading surrogate in hex escape"),
      refused("control character in a string", "{\"header\":{\"a\":\"\n\"},\"moves\":[]}",
              "control character (\\u0000-\\u001F) found while parsing a string"),
      refused("invalid UTF-8 in a string", "{\"header\":{\"a\":\"\xC0\xAF\"},\"moves\":[]}",
              "invalid UTF-8 in string"),
      // Records in place of records, and null.
      refused("move as a number", with_entry(R"({"move":5})"),
              "invalid type: integer `5`, expected struct MoveMoveFormat"),
      ok("move null is absent", with_entry(R"({"move":null})"),
         [](const JsonKifuFormat& r) { EXPECT_FALSE(r.moves[1].move.has_value()); }),
      refused("required record null", with_move(R"({"color":0,"to":null,"piece":"FU"})"),
              "invalid type: null, expected struct PlaceFormat"),
      ok("move in array form", with_move(R"([1,[7,7],{"x":7,"y":6},"FU",null,false,"KA","R"])"),
         [](const JsonKifuFormat& r) {
           // The eight elements follow a fixed order: color, from, to, piece, same, promote,
           // capture, relative. Array and object form may be mixed within one record: here `from`
           // is `[7,7]` while `to` is an object.
           const MoveMoveFormat& m = first_move(r);
           EXPECT_EQ(m.color, JkfColor::White);
           // Comparing an optional with a plain value also fails when the optional is empty, so
           // this checks presence and content at once.
           EXPECT_EQ(m.from, (PlaceFormat{7, 7}));
           EXPECT_FALSE(m.same.has_value());
           EXPECT_EQ(m.promote, false);
           EXPECT_EQ(m.capture, Kind::Ka);
           EXPECT_EQ(m.relative, Relative::R);
         }),
      refused("move in array form too short", with_move(R"([1,null,{"x":7,"y":6},"FU"])"),
              "invalid length 4, expected struct MoveMoveFormat with 8 elements"),
      ok("drop without from", with_move(R"({"color":0,"to":{"x":5,"y":5},"piece":"KA"})"),
         [](const JsonKifuFormat& r) { EXPECT_FALSE(first_move(r).from.has_value()); }),
      ok("drop with from null", with_move(R"({"color":0,"from":null,"to":{"x":5,"y":5},"piece":"KA"})"),
         [](const JsonKifuFormat& r) { EXPECT_FALSE(first_move(r).from.has_value()); }),
      refused("comments as a string", with_entry(R"({"comments":"a"})"),
              "invalid type: string \"a\", expected a sequence"),
      // The string met is quoted as debug text is, the same as the JSON layer's readers say it.
      refused("comments as a string with a line break", with_entry(R"({"comments":"a\nb\u0301"})"),
              "invalid type: string \"a\\nb\\u{301}\", expected a sequence"),
      ok("comments and forks", with_entry(R"({"comments":["a",""],"forks":[[],[{}]]})"),
         [](const JsonKifuFormat& r) {
           // The empty comment must survive as an element of its own rather than be dropped.
           EXPECT_EQ(r.moves[1].comments, (std::vector<std::string>{"a", ""}));
           // Needed before the next line dereferences `forks`. The two forks are an empty line and
           // a line of one empty entry, and both count.
           ASSERT_TRUE(r.moves[1].forks.has_value());
           EXPECT_EQ(r.moves[1].forks->size(), 2u);
         }),
      refused("fork as an object", with_entry(R"({"forks":[{}]})"), "invalid type: map, expected a sequence"),
      refused("boolean as a number", with_move(R"({"color":0,"to":{"x":1,"y":1},"piece":"FU","same":1})"),
              "invalid type: integer `1`, expected a boolean"),
      // Positions.
      ok("explicit position", with_data("1", board_with(R"({"color":1,"kind":"OU"})"), kHands),
         [](const JsonKifuFormat& r) {
           // The && tests `initial` before looking inside it, and the lines below rely on both
           // being present.
           ASSERT_TRUE(r.initial && r.initial->data);
           EXPECT_EQ(r.initial->preset, Preset::Other);
           EXPECT_EQ(r.initial->data->color, JkfColor::White);
           EXPECT_EQ(r.initial->data->board[0][0], (Piece{JkfColor::White, Kind::Ou}));
         }),
      refused("board with 8 rows", with_data("0", board_with("{}", 8), kHands),
              "invalid length 8, expected an array of length 9"),
      refused("row with 10 squares", with_data("0", board_with("{}", 9, 10), kHands), "trailing characters"),
      refused("board as an object", with_data("0", "{}", kHands),
              "invalid type: map, expected an array of length 9"),
      refused("one hand", with_data("0", board_with("{}"), "[" + kHand + "]"),
              "invalid length 1, expected an array of length 2"),
      ok("square with only a colour", with_data("0", board_with(R"({"color":0})"), kHands),
         [](const JsonKifuFormat& r) {
           // The two parts of a square are independent: a colour without a kind is kept as such,
           // and the kind stays empty. Neither is filled in from the other.
           EXPECT_EQ(r.initial->data->board[0][0], (Piece{JkfColor::Black, {}}));
         }),
      ok("square as an array of nulls", with_data("0", board_with("[null,null]"), kHands),
         [](const JsonKifuFormat& r) { EXPECT_EQ(r.initial->data->board[0][0], Piece{}); }),
      refused("square as an array of one", with_data("0", board_with("[0]"), kHands),
              "invalid length 1, expected struct Piece with 2 elements"),
      refused(
          "hand without HI",
          with_data("0", board_with("{}"), R"([{"FU":0,"KY":0,"KE":0,"GI":0,"KI":0,"KA":0},)" + kHand + "]"),
          "missing field `HI`"),
      ok("hand with an extra OU",
         with_data("0", board_with("{}"),
                   R"([{"FU":0,"KY":0,"KE":0,"GI":0,"KI":0,"KA":0,"HI":2,"OU":1},)" + kHand + "]"),
         [](const JsonKifuFormat& r) { EXPECT_EQ(r.initial->data->hands[0].hi, 2); }),
      refused("hand in array form with 6 elements",
              with_data("0", board_with("{}"), "[[0,0,0,0,0,0]," + kHand + "]"),
              "invalid length 6, expected struct Hand with 7 elements"),
      refused("preset OTHER required", with_initial(R"({"data":null})"), "missing field `preset`"),
      // Numbers and colours.
      ok("u8 accepts 0 and 255", with_move(R"({"color":0,"to":{"x":0,"y":255},"piece":"FU"})"),
         [](const JsonKifuFormat& r) {
           // Both ends of the 8-bit range are accepted. The cases below show what lies outside:
           // 256 and -1 are invalid values, while 1.5 and 1e0 are invalid types, since a number
           // with a fraction or exponent is not taken as an integer even when it is whole.
           EXPECT_EQ(first_move(r).to, (PlaceFormat{0, 255}));
         }),
      ok("square off the board reads",
         with_move(R"({"color":0,"from":{"x":10,"y":0},"to":{"x":1,"y":1},"piece":"FU"})"),
         [](const JsonKifuFormat& r) {
           // The reader checks that a coordinate fits in 8 bits, not that it lies on the board, so
           // x = 10 and y = 0 come through unchanged. Code that indexes a board with these values
           // has to check the range itself.
           EXPECT_EQ(first_move(r).from, (PlaceFormat{10, 0}));
         }),
      refused("u8 256", with_move(R"({"color":0,"to":{"x":256,"y":1},"piece":"FU"})"),
              "invalid value: integer `256`, expected u8"),
      refused("u8 -1", with_move(R"({"color":0,"to":{"x":-1,"y":1},"piece":"FU"})"),
              "invalid value: integer `-1`, expected u8"),
      refused("u8 1.5", with_move(R"({"color":0,"to":{"x":1.5,"y":1},"piece":"FU"})"),
              "invalid type: floating point `1.5`, expected u8"),
      refused("u8 1e0", with_move(R"({"color":0,"to":{"x":1e0,"y":1},"piece":"FU"})"),
              "invalid type: floating point `1e0`, expected u8"),
      refused("u8 huge", with_move(R"({"color":0,"to":{"x":99999999999999999999999,"y":1},"piece":"FU"})"),
              "invalid value: integer `99999999999999999999999`, expected u8"),
      refused("u8 as a string", with_move(R"({"color":0,"to":{"x":"1","y":1},"piece":"FU"})"),
              "invalid type: string \"1\", expected u8"),
      refused("leading zero", with_move(R"({"color":0,"to":{"x":01,"y":1},"piece":"FU"})"), "invalid number"),
      refused("colour 2 in a move", with_move(R"({"color":2,"to":{"x":1,"y":1},"piece":"FU"})"),
              "invalid value: 2, expected one of: 0, 1"),
      refused("colour 2 in a position", with_data("2", board_with("{}"), kHands),
              "invalid value: 2, expected one of: 0, 1"),
      refused("colour 2 on a square", with_data("0", board_with(R"({"color":2})"), kHands),
              "invalid value: 2, expected one of: 0, 1"),
      // Enumerations.
      refused(
          "unknown special", with_entry(R"({"special":"NYUGYOKU"})"),
          "unknown variant `NYUGYOKU`, expected one of `TORYO`, `CHUDAN`, `SENNICHITE`, `TIME_UP`, "
          "`ILLEGAL_MOVE`, `+ILLEGAL_ACTION`, `-ILLEGAL_ACTION`, `JISHOGI`, `KACHI`, `HIKIWAKE`, `MATTA`, "
          "`TSUMI`, `FUZUMI`, `ERROR`"),
      refused(
          "kind in lower case", with_move(R"({"color":0,"to":{"x":1,"y":1},"piece":"fu"})"),
          "unknown variant `fu`, expected one of `FU`, `KY`, `KE`, `GI`, `KI`, `KA`, `HI`, `OU`, `TO`, `NY`, "
          "`NK`, `NG`, `UM`, `RY`"),
      ok("enumerations as objects",
         R"({"header":{},"initial":{"preset":{"KY_R":null}},"moves":[{},{"special":{"+ILLEGAL_ACTION":null},)"
         R"("move":{"color":0,"to":{"x":1,"y":1},"piece":{"RY":null},"relative":{"LU":null}}}]})",
         [](const JsonKifuFormat& r) {
           // An enumeration may be written as an object with the name as its single key and null
           // as the value, and means the same as the plain string. Another value or a second key
           // is refused, as the next cases show.
           EXPECT_EQ(r.initial->preset, Preset::KyR);
           EXPECT_EQ(r.moves[1].special, Special::BlackIllegalAction);
           EXPECT_EQ(first_move(r).piece, Kind::Ry);
           EXPECT_EQ(first_move(r).relative, Relative::LU);
         }),
      refused("enumeration object with a value", with_entry(R"({"special":{"TORYO":1}})"),
              "invalid type: integer `1`, expected unit variant"),
      refused("enumeration object with two keys", with_entry(R"({"special":{"TORYO":null,"CHUDAN":null}})"),
              "expected `}`"),
      refused("enumeration as a number", with_entry(R"({"special":3})"),
              "invalid type: integer `3`, expected enum Special"),
      ok("every preset name", R"({"header":{},"initial":{"preset":"10"},"moves":[]})",
         [](const JsonKifuFormat& r) { EXPECT_EQ(r.initial->preset, Preset::Ten); }),
      // Times.
      ok("time without hours", with_entry(R"({"time":{"now":{"m":1,"s":2},"total":{"h":0,"m":1,"s":2}}})"),
         [](const JsonKifuFormat& r) {
           // A left-out `h` stays absent, while a written 0 is kept as 0, so the two remain
           // distinguishable. `m` has no such freedom and must be given.
           EXPECT_FALSE(r.moves[1].time->now.h.has_value());
           EXPECT_EQ(r.moves[1].time->total.h, 0);
         }),
      refused("time without minutes", with_entry(R"({"time":{"now":{"s":2},"total":{"m":1,"s":2}}})"),
              "missing field `m`"),
      refused("time without total", with_entry(R"({"time":{"now":{"m":1,"s":2}}})"), "missing field `total`"),
      // Nesting.
      ok("variations 40 deep", nested_forks(40)),
      refused("variations 41 deep reach level 128", nested_forks(41), "recursion limit exceeded"),
      ok("skipped values do not count", nested_skipped(10000)),
      ok("header at level 2 beside 125 levels of lists",
         R"({"header":{},"moves":[],"x":)" + std::string(2000, '[') + std::string(2000, ']') + "}"),
  };
  for (const ReadCase& c : cases) {
    // All cases share the assertions below, so the case's name is attached to any failure to tell
    // which row it came from.
    SCOPED_TRACE(c.what);
    const auto result = JsonKifuFormat::from_json(c.text);
    if (c.check) {
      // The error text is built just when the assertion fails, so `error()` is not called on a
      // good result. A failure here or at the other ASSERT in this loop ends the test and leaves
      // the remaining rows unrun.
      ASSERT_TRUE(result.has_value()) << result.error().to_string();
      c.check(*result);
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.error.message);
    // Real lines start at 1, so 0 is free to mean that the case does not pin a position.
    if (c.error.line != 0) {
      EXPECT_EQ(result.error().line, c.error.line);
      EXPECT_EQ(result.error().column, c.error.column);
    }
  }
}

// Level 127 reads and level 128 is refused, counted over lists as well as records.
TEST(JkfReaderTest, NestingLimitIsLevel127) {
  // `depth` must be at least 3, as the document, its `moves` list and one entry are always
  // written. For depth 6 the loop runs three times and the entry becomes `{"forks":[[{}]]}`, whose
  // inner `{}` is at level 6.
  const auto document_at_depth = [](int depth) {
    // Levels: document 1, "moves" 2, entry 3, "forks" 4, then fork lists and entries alternate.
    const std::string inner = (depth - 3) % 3 == 0 ? "{}" : "[]";
    // Holds the level of the next bracket to be opened. It starts at 3 because the document and
    // its `moves` list are added by the return statement.
    int level = 3;
    std::string open;
    std::string close;
    while (level < depth) {
      if ((level - 3) % 3 == 0) {
        open += R"({"forks":)";
        // Closing brackets are put in front, so they come out in the reverse of the order in which
        // they were opened.
        close = "}" + close;
      } else {
        open += "[";
        close = "]" + close;
      }
      ++level;
    }
    return R"({"header":{},"moves":[)" + open + inner + close + "]}";
  };
  // (127 - 3) % 3 is 1, so the deepest value here is a list of forks; for 128 the remainder is 2
  // and it is a line inside such a list. Both sides of the limit are thus met on a list, whereas
  // the variations 41 deep in the table cross it on a record.
  EXPECT_TRUE(JsonKifuFormat::from_json(document_at_depth(127)).has_value());
  const auto refused = JsonKifuFormat::from_json(document_at_depth(128));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "recursion limit exceeded");
}

TEST(JkfReaderTest, ErrorTextNamesLineAndColumn) {
  const auto result = JsonKifuFormat::from_json("{\n\"moves\":[]}");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(), "missing field `header` at line 2 column 11");
}

// Builds the record directly, because the reader's limit of 127 levels would refuse a text this
// deep. With 200000 variations inside one another, a copy, comparison or destructor that called
// itself for each level could exhaust the stack.
TEST(JsonKifuFormatTest, DeepVariationsCopyCompareAndDieWithoutRecursion) {
  JsonKifuFormat record;
  std::vector<MoveFormat>* line = &record.moves;
  for (int i = 0; i < 200000; ++i) {
    MoveFormat& entry = line->emplace_back();
    entry.comments = std::vector<std::string>{std::to_string(i)};
    // Gives the entry one fork holding an empty line and moves into it. The pointer stays valid
    // because nothing more is added to the vectors already passed, so none of them reallocates.
    line = &entry.forks.emplace().emplace_back();
  }
  line->emplace_back().special = Special::Toryo;
  JsonKifuFormat copy = record;
  EXPECT_TRUE(copy == record);
  // `line` still points at the deepest line of `record`, so the change is made there and not in
  // `copy`. The comparison has to reach the last level to see the difference.
  line->back().special = Special::Chudan;
  EXPECT_FALSE(copy == record);
  // Assigning over a record that is already deep also has to release the old 200000 levels, unlike
  // the copy construction above.
  copy = record;
  EXPECT_TRUE(copy == record);
}

TEST(JsonKifuFormatTest, ComparesEveryField) {
  const std::string base =
      R"({"header":{"a":"b"},"moves":[{},{"comments":["x"],"forks":[[{"special":"TORYO"}]]}]})";
  // Each text differs from `base` in one place: a header value, a comment, a fork emptied of its
  // entry, no forks at all, or the `special` inside the fork. The last one is found only if the
  // comparison goes down into variations.
  const std::string others[] = {
      R"({"header":{"a":"c"},"moves":[{},{"comments":["x"],"forks":[[{"special":"TORYO"}]]}]})",
      R"({"header":{"a":"b"},"moves":[{},{"comments":["y"],"forks":[[{"special":"TORYO"}]]}]})",
      R"({"header":{"a":"b"},"moves":[{},{"comments":["x"],"forks":[[]]}]})",
      R"({"header":{"a":"b"},"moves":[{},{"comments":["x"]}]})",
      R"({"header":{"a":"b"},"moves":[{},{"comments":["x"],"forks":[[{"special":"CHUDAN"}]]}]})",
  };
  const auto record = JsonKifuFormat::from_json(base);
  const auto again = JsonKifuFormat::from_json(base);
  // Both results are checked before `value()` is used on them. Two separate reads of the same text
  // must then compare equal.
  ASSERT_TRUE(record.has_value() && again.has_value());
  EXPECT_TRUE(record.value() == again.value());
  for (const std::string& text : others) {
    const auto other = JsonKifuFormat::from_json(text);
    ASSERT_TRUE(other.has_value());
    // The text is printed on failure because the loop shares this one assertion and would
    // otherwise not show which variant compared equal.
    EXPECT_FALSE(record.value() == other.value()) << text;
  }
}

}  // namespace jkf_reader_test
}  // namespace
}  // namespace kifu_convert
