/*
 * Fixes the JSON form of the game's types: what is written, which input is read or refused and
 * with what message, the debug texts, and the type catalogue. Reading goes two ways, straight from
 * text and through a parsed value, and read_text and read_value fold either result into one string
 * so that cases fit a table. The last tests send moves through both ways and compare the
 * separately made compact text of moves with the indented one.
 */
#include "shogi/json.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tavum_json/json.hpp"

namespace shogi {
namespace {
namespace json_test {

namespace json = tavum::json;

// Returns "ok " and the value written again, or the error's text. Writing it back shows what was
// understood: an ignored key or an array form comes out in the plain form.
template <class T>
std::string read_text(std::string_view input) {
  auto read = json::deserialize<T>(input);
  return read ? "ok " + *json::serialize(*read) : read.error().text();
}

template <class T>
std::string read_value(std::string_view input) {
  // The input has to be valid JSON here, since the parsed value is taken directly. Errors from a
  // parsed value carry no line and column.
  auto read = json::from_value<T>(*json::parse(input));
  return read ? "ok " + *json::serialize(*read) : read.error().text();
}

// Literal texts pin the key order as well as the names. An absent capture is written as null, not
// left out.
TEST(ShogiJson, WrittenForms) {
  EXPECT_EQ(*json::serialize(Color::White), R"("White")");
  EXPECT_EQ(*json::serialize(PieceType::ProPawn), R"("ProPawn")");
  EXPECT_EQ(*json::serialize(Square{60}), R"({"inner":60})");
  EXPECT_EQ(*json::serialize(Piece{PieceType::Pawn, Color::Black}),
            R"({"piece_type":"Pawn","color":"Black"})");
  EXPECT_EQ(*json::serialize(Move::normal(Square{60}, Square{59}, false)),
            R"({"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}})");
  EXPECT_EQ(*json::serialize(Move::drop(Square{40}, PieceType::Pawn)),
            R"({"Drop":{"to":{"inner":40},"piece_type":"Pawn"}})");
  EXPECT_EQ(
      *json::serialize(MoveRecord(MoveRecord::Normal{
          Square{60}, Square{59}, Piece{PieceType::Pawn, Color::Black}, std::nullopt, false})),
      R"({"Normal":{"from":{"inner":60},"to":{"inner":59},"placed":{"piece_type":"Pawn","color":"Black"},"captured":null,"promoted":false}})");
  EXPECT_EQ(
      *json::serialize(
          MoveRecord(MoveRecord::Normal{Square{20}, Square{11}, Piece{PieceType::ProRook, Color::Black},
                                        Piece{PieceType::ProBishop, Color::White}, true})),
      R"({"Normal":{"from":{"inner":20},"to":{"inner":11},"placed":{"piece_type":"ProRook","color":"Black"},"captured":{"piece_type":"ProBishop","color":"White"},"promoted":true}})");
  EXPECT_EQ(*json::serialize(MoveRecord(MoveRecord::Drop{Square{40}, Piece{PieceType::Pawn, Color::Black}})),
            R"({"Drop":{"to":{"inner":40},"piece":{"piece_type":"Pawn","color":"Black"}}})");
  EXPECT_EQ(*json::serialize(SfenError::IllegalBoardState), R"("IllegalBoardState")");
}

TEST(ShogiJson, Reading) {
  // Each row picks a type and a reading way through the function pointer. The rows cover unknown,
  // repeated and missing keys, arrays in place of objects, and numbers out of range. 81 fits a
  // byte and is refused as a square, while 256 already fails as a u8. Columns point at the last
  // character read: in {"inner":81} the second digit is column 11.
  const struct {
    std::string (*read)(std::string_view);
    std::string_view input;
    std::string_view outcome;
  } cases[] = {
      {&read_text<Square>, R"({"inner":60,"x":1})", R"(ok {"inner":60})"},
      {&read_text<Square>, "[60]", R"(ok {"inner":60})"},
      {&read_text<Square>, R"({"inner":80})", R"(ok {"inner":80})"},
      {&read_text<Square>, R"({"inner":81})",
       "invalid value: integer `81`, expected a square index from 0 to 80 at line 1 column 11"},
      {&read_value<Square>, R"({"inner":255})",
       "invalid value: integer `255`, expected a square index from 0 to 80"},
      {&read_text<Square>, "[81]",
       "invalid value: integer `81`, expected a square index from 0 to 80 at line 1 column 3"},
      {&read_text<Square>, R"({"inner":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 12"},
      {&read_text<Square>, "[]",
       "invalid length 0, expected struct Square with 1 element at line 1 column 2"},
      {&read_value<Square>, "[1,2]", "invalid length 2, expected fewer elements in array"},
      {&read_text<Square>, "{}", "missing field `inner` at line 1 column 2"},
      {&read_text<Square>, R"({"inner":1,"inner":1})", "duplicate field `inner` at line 1 column 18"},
      {&read_text<Color>, R"({"Black":null})", R"(ok "Black")"},
      {&read_value<Color>, "1", "invalid type: integer `1`, expected string or map"},
      {&read_value<Color>, R"("Red")", "unknown variant `Red`, expected `Black` or `White`"},
      {&read_text<PieceType>, R"({"ProPawn":null})", R"(ok "ProPawn")"},
      {&read_value<PieceType>, R"("Queen")",
       "unknown variant `Queen`, expected one of `King`, `Rook`, `Bishop`, `Gold`, `Silver`, `Knight`, "
       "`Lance`, "
       "`Pawn`, `ProRook`, `ProBishop`, `ProSilver`, `ProKnight`, `ProLance`, `ProPawn`"},
      {&read_value<Move>, R"("Normal")", "invalid type: unit variant, expected struct variant"},
      {&read_value<Move>, R"("Castle")", "unknown variant `Castle`, expected `Normal` or `Drop`"},
      {&read_value<Move>, "[]", "invalid type: sequence, expected string or map"},
      {&read_value<Move>, R"({"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":0}})",
       "invalid type: integer `0`, expected a boolean"},
      {&read_value<Move>, R"({"Normal":{"from":{"inner":60},"promote":true}})", "missing field `to`"},
      {&read_value<Move>, R"({"Drop":{"to":{"inner":40}}})", "missing field `piece_type`"},
      {&read_value<Move>, R"({"Drop":{"to":{"inner":99},"piece_type":"Pawn"}})",
       "invalid value: integer `99`, expected a square index from 0 to 80"},
      {&read_text<Move>, R"({"Drop":{"to":{"inner":40},"piece_type":"Pawn"}})",
       R"(ok {"Drop":{"to":{"inner":40},"piece_type":"Pawn"}})"},
  };
  // The input is shown on failure, since the rows share one check.
  for (const auto& c : cases)
    EXPECT_EQ(c.read(c.input), c.outcome) << c.input;
}

// Records print as name and fields, enumerators as the bare name, and a move as its variant
// without the type's name.
TEST(ShogiJson, DebugTexts) {
  EXPECT_EQ(json::debug_text(Color::Black), "Black");
  EXPECT_EQ(json::debug_text(PieceType::ProPawn), "ProPawn");
  EXPECT_EQ(json::debug_text(Square{40}), "Square { inner: 40 }");
  EXPECT_EQ(json::debug_text(Move::normal(Square{60}, Square{59}, false)),
            "Normal { from: Square { inner: 60 }, to: Square { inner: 59 }, promote: false }");
  EXPECT_EQ(json::debug_text(Move::drop(Square{40}, PieceType::Pawn)),
            "Drop { to: Square { inner: 40 }, piece_type: Pawn }");
  EXPECT_EQ(json::debug_text(SfenError::IllegalBoardState), "IllegalBoardState");
  EXPECT_EQ(json::debug_text(MoveError{MoveError::Kind::Nifu}), "Nifu");
  EXPECT_EQ(json::debug_text(MoveError::inconsistent("No piece found")), "Inconsistent(\"No piece found\")");
}

TEST(ShogiJson, CatalogueEntries) {
  json::TypeCatalogue catalogue;
  // Asking for one type also enters the types it uses, in the order they are first met: Square,
  // then Piece with its PieceType and Color.
  catalogue.type_reference<MoveRecord>();
  std::vector<std::string> names;
  for (const json::TypeEntry* entry : catalogue.entries())
    names.push_back(entry->name);
  EXPECT_EQ(names, (std::vector<std::string>{"MoveRecord", "Square", "Piece", "PieceType", "Color"}));
  catalogue.type_reference<Move>();
  catalogue.type_reference<SfenError>();
  // Move and SfenError add two entries to the five, since the Square and PieceType that Move uses
  // are already there.
  EXPECT_EQ(catalogue.size(), 7U);

  // Entries are found by name and module together.
  const json::TypeEntry* color = catalogue.find({"Color", "shogi::color"});
  ASSERT_NE(color, nullptr);
  EXPECT_TRUE(
      color->documentation.starts_with("  Represents each side of player. Black player moves first.\n"));
  EXPECT_EQ(catalogue.find({"Piece", "shogi::piece"})->documentation,
            " Represents a piece on the game board.   ");
  EXPECT_EQ(catalogue.find({"MoveRecord", "shogi::position"})->documentation,
            " MoveRecord stores information necessary to undo the move.");
  const auto& record = std::get<json::EnumShape>(catalogue.find({"MoveRecord", "shogi::position"})->shape);
  // Field 3 of the first variant, Normal, is the captured piece, which may be null; field 4 is the
  // promotion flag.
  EXPECT_EQ(json::to_notation(record.variants[0].fields[3].type), "`Piece` | null");
  EXPECT_EQ(json::to_notation(record.variants[0].fields[4].type), "boolean");
  const auto& square = std::get<json::RecordShape>(catalogue.find({"Square", "shogi::square"})->shape);
  EXPECT_EQ(json::to_notation(square.fields[0].type), "integer (u8)");
}

TEST(ShogiJson, RoundTripOfMovesFromUsi) {
  // A plain move, a promotion and two drops, each sent through text and through a value.
  for (std::string_view usi : {"7g7f", "8h2b+", "P*5e", "K*1a"}) {
    Move move = *Move::from_usi(usi);
    EXPECT_EQ(json::deserialize<Move>(*json::serialize(move)).value(), move) << usi;
    EXPECT_EQ(json::from_value<Move>(*json::to_value(move)).value(), move) << usi;
  }
}

// Compact text of moves is made apart from the described form (for speed); the indented text still
// comes from the description. Both must carry the same members in the same order for every move,
// also inside a list, where the separators come from the list.
TEST(ShogiJson, CompactMovesAreTheDescribedFormWithoutWhiteSpace) {
  // No name or value in a move holds a space, so stripping removes layout alone.
  const auto without_white_space = [](std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
  };
  std::vector<Move> moves;
  // Each pair of squares is taken with and without promotion, 81 x 81 x 2 = 13122 moves, including
  // pairs no piece could play, as only the text matters.
  for (std::uint8_t from = 0; from < 81; ++from) {
    for (std::uint8_t to = 0; to < 81; ++to) {
      moves.push_back(Move::normal(Square{from}, Square{to}, false));
      moves.push_back(Move::normal(Square{from}, Square{to}, true));
    }
  }
  for (std::uint8_t to = 0; to < 81; ++to) {
    for (PieceType kind : ALL_PIECE_TYPES)
      moves.push_back(Move::drop(Square{to}, kind));
  }
  moves.push_back(Move::normal(Square{255}, Square{100}, true));  // no board square: three digits
  for (const Move& move : moves) {
    ASSERT_EQ(*json::serialize(move), without_white_space(*json::serialize_pretty(move)))
        << json::debug_text(move);
  }
  EXPECT_EQ(*json::serialize(moves), without_white_space(*json::serialize_pretty(moves)));
  // An empty list has no move to write and still gives both brackets.
  const std::vector<Move> none;
  EXPECT_EQ(*json::serialize(none), "[]");
}

}  // namespace json_test
}  // namespace
}  // namespace shogi
