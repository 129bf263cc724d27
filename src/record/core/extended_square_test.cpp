/*
 * Checks how a board, stand or box place is shown as debug text, compared, read from JSON, written
 * back and listed in the type catalogue. The JSON cases run from a table in which each row picks
 * one of two readers: straight from the text, or through a parsed tree. Both readers return a
 * plain string, so successes and error messages are compared in the same way.
 */
#include "src/record/core/extended_square.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "src/record/core/rules.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi {
namespace {
namespace extended_square_test {

TEST(ExtendedSquareTest, DebugTextNamesTheVariantAndItsPayload) {
  // The bare enumerators format as their names; the payloads in the debug texts below use the same
  // names.
  EXPECT_EQ(fmt::format("{} {}", HandPieceType::Pawn, BasicPieceType::Rook), "Pawn Rook");
  EXPECT_EQ(tavum::json::debug_text(ExtendedSquare(rules::Square{40})), "Square(Square { inner: 40 })");
  EXPECT_EQ(tavum::json::debug_text(ExtendedSquare(BoxSquare{BasicPieceType::King})), "Box(King)");
  EXPECT_EQ(tavum::json::debug_text(ExtendedSquare(HandSquare{rules::Color::White, HandPieceType::Bishop})),
            "Hand(White, Bishop)");
}

TEST(ExtendedSquareTest, ComparesByValue) {
  EXPECT_EQ(ExtendedSquare(HandSquare{rules::Color::Black, HandPieceType::Pawn}),
            ExtendedSquare(HandSquare{rules::Color::Black, HandPieceType::Pawn}));
  EXPECT_NE(ExtendedSquare(HandSquare{rules::Color::Black, HandPieceType::Pawn}),
            ExtendedSquare(HandSquare{rules::Color::White, HandPieceType::Pawn}));
  // Both hold a pawn, but the variant compares which alternative is held first, so a box place
  // never equals a stand place.
  EXPECT_NE(ExtendedSquare(BoxSquare{BasicPieceType::Pawn}),
            ExtendedSquare(HandSquare{rules::Color::Black, HandPieceType::Pawn}));
}

// "ok " and the value written back, or the reader's message without its position.
std::string read_text(std::string_view text) {
  auto square = tavum::json::deserialize<ExtendedSquare>(text);
  return square ? "ok " + *tavum::json::serialize(*square) : square.error().message;
}
// Like `read_text`, but builds the JSON tree first and converts from it. No row expects
// "unparsable", so a mistyped input fails its case instead of passing as a refusal.
std::string read_square_value(std::string_view text) {
  auto tree = tavum::json::parse(text);
  if (!tree) return "unparsable";
  auto square = tavum::json::from_value<ExtendedSquare>(*tree);
  return square ? "ok " + *tavum::json::serialize(*square) : square.error().message;
}

struct ExtendedSquareCase {
  std::string (*reader)(std::string_view);
  std::string_view input;
  std::string_view outcome;
};

// Reading is looser than writing: `[40]` is taken for `{"inner":40}` and `{"Pawn":null}` for
// `"Pawn"`, yet both are written back in the usual form. A king is refused on a stand but accepted
// in the box, because the two places use different piece enums.
const ExtendedSquareCase kExtendedSquareCases[] = {
    {&read_text, R"({"Square":{"inner":40}})", R"(ok {"Square":{"inner":40}})"},
    {&read_square_value, R"({"Square":[40]})", R"(ok {"Square":{"inner":40}})"},
    {&read_text, R"({"Hand":["White","Bishop"]})", R"(ok {"Hand":["White","Bishop"]})"},
    {&read_square_value, R"({"Hand":["Black",{"Pawn":null}]})", R"(ok {"Hand":["Black","Pawn"]})"},
    {&read_text, R"({"Box":"King"})", R"(ok {"Box":"King"})"},
    {&read_square_value, R"({"Hand":["White"]})",
     "invalid length 1, expected tuple variant ExtendedSquare::Hand with 2 elements"},
    {&read_square_value, R"({"Hand":["White","Bishop",1]})", "invalid length 3, expected fewer elements in array"},
    {&read_square_value, R"({"Hand":"White"})", R"(invalid type: string "White", expected tuple variant)"},
    {&read_square_value, R"({"Hand":["White","King"]})",
     "unknown variant `King`, expected one of `Pawn`, `Lance`, `Knight`, `Silver`, `Gold`, `Bishop`, `Rook`"},
    {&read_square_value, R"("Square")", "invalid type: unit variant, expected newtype variant"},
    {&read_square_value, R"("Hand")", "invalid type: unit variant, expected tuple variant"},
    {&read_square_value, "5", "invalid type: integer `5`, expected string or map"},
    {&read_square_value, R"({"Stand":"Pawn"})", "unknown variant `Stand`, expected one of `Square`, `Hand`, `Box`"},
};

TEST(ExtendedSquareTest, JsonFormsBothWays) {
  for (const ExtendedSquareCase& c : kExtendedSquareCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.reader(c.input), c.outcome);
  }
}

TEST(ExtendedSquareTest, CatalogueEntryRegistersWhatItRefersTo) {
  tavum::json::TypeCatalogue catalogue;
  const auto reference = catalogue.type_reference<ExtendedSquare>();
  const auto* entry = catalogue.find(reference);
  // Stops the test here, as the lines below read through the pointer.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(reference.module, "tavum_lib::shogi::extended_square");
  EXPECT_EQ(entry->documentation, " 駒箱, 駒台を含めたマス");
  // `HandSquare` and `BoxSquare` add no entries: their fields are written directly into the "Hand"
  // and "Box" variants, so only the types of those fields are registered.
  EXPECT_EQ(catalogue.size(), 5u);  // ExtendedSquare, Square, Color, HandPieceType, BasicPieceType
}

}  // namespace extended_square_test
}  // namespace
}  // namespace tavum::shogi
