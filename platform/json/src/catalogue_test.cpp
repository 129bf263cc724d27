/*
 * Checks what the catalogue holds after types are registered through `type_reference`, and how
 * their expressions read in notation. Each test starts with a catalogue of its own, so the
 * expected sizes count only what that test registered, including types pulled in by reference. The
 * usual path is to register a type, look up its entry with the returned reference, take the
 * expected shape out of the entry and compare names, flags and notation. The fixture types come
 * from test_types.hpp, and field and variant indexes follow the order of their descriptions.
 */
#include <gtest/gtest.h>

#include "tavum_json/json.hpp"
#include "test_types.hpp"

namespace fixture {
namespace {
namespace catalogue_test {

// Throws std::bad_variant_access if the entry has another shape, which fails the calling test. The
// result refers into the entry, so it must not outlive the catalogue.
const json::RecordShape& record_of(const json::TypeEntry& entry) {
  return std::get<json::RecordShape>(entry.shape);
}
const json::EnumShape& enum_of(const json::TypeEntry& entry) {
  return std::get<json::EnumShape>(entry.shape);
}

TEST(Catalogue, RegistersEachTypeOnceWithItsDescription) {
  json::TypeCatalogue catalogue;
  json::TypeRef piece = catalogue.type_reference<Piece>();
  EXPECT_EQ(piece, (json::TypeRef{"Piece", "shogi::piece"}));
  // Piece registers the types it refers to, depth first.
  ASSERT_EQ(catalogue.size(), 3U);
  std::vector<std::string> names;
  for (const json::TypeEntry* entry : catalogue.entries())
    names.push_back(entry->name);
  // Piece comes first although its fields' types are registered in the course of describing it:
  // its place in the order is taken before theirs.
  EXPECT_EQ(names, (std::vector<std::string>{"Piece", "PieceType", "Color"}));

  const json::TypeEntry* entry = catalogue.find(piece);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->documentation, " Represents a piece on the game board.   ");
  EXPECT_EQ(entry->identity.module, "shogi::piece");
  // Only the file name and the colon are compared, so moving the type within the fixture header
  // does not break the test.
  EXPECT_NE(entry->location.find("test_types.hpp:"), std::string::npos);
  const auto& fields = record_of(*entry).fields;
  ASSERT_EQ(fields.size(), 2U);
  EXPECT_EQ(fields[0].name, "piece_type");
  EXPECT_EQ(json::to_notation(fields[0].type), "`PieceType`");

  // A second reference, direct or through another type, adds nothing.
  catalogue.type_reference<Color>();
  catalogue.type_reference<Move>();
  // Move brings in only itself and Square as new types; Color was already there through Piece, so
  // 3 becomes 5.
  EXPECT_EQ(catalogue.size(), 5U);  // + Move, Square
  const auto& square = record_of(*catalogue.find({"Square", "shogi::square"}));
  EXPECT_EQ(json::to_notation(square.fields[0].type), "integer (u8)");
}

// Covers the variant kinds Newtype, Tuple, Struct and Unit, then a newtype and a tuple that are
// types of their own. The payload list serves Newtype and Tuple variants, while a Struct variant
// has named fields.
TEST(Catalogue, ShapesOfVariants) {
  json::TypeCatalogue catalogue;
  const auto& extended = enum_of(*catalogue.find(catalogue.type_reference<ExtendedSquare>()));
  ASSERT_EQ(extended.variants.size(), 3U);
  EXPECT_EQ(extended.variants[0].kind, json::VariantEntry::Kind::Newtype);
  EXPECT_EQ(json::to_notation(extended.variants[0].payload[0]), "`Square`");
  EXPECT_EQ(extended.variants[1].kind, json::VariantEntry::Kind::Tuple);
  EXPECT_EQ(json::to_notation(extended.variants[1].payload[1]), "`HandPieceType`");
  EXPECT_EQ(extended.variants[2].name, "Box");
  const auto& move = enum_of(*catalogue.find(catalogue.type_reference<Move>()));
  EXPECT_EQ(move.variants[1].kind, json::VariantEntry::Kind::Struct);
  EXPECT_EQ(move.variants[1].fields[1].name, "piece_type");
  const auto& color = enum_of(*catalogue.find(catalogue.type_reference<Color>()));
  EXPECT_EQ(color.variants[1].kind, json::VariantEntry::Kind::Unit);
  EXPECT_EQ(color.variants[1].name, "White");
  const auto& node_id =
      std::get<json::NewtypeShape>(catalogue.find(catalogue.type_reference<NodeId>())->shape);
  EXPECT_EQ(json::to_notation(node_id.inner), "string");
  const auto& score =
      std::get<json::TupleShape>(catalogue.find(catalogue.type_reference<EvalScore>())->shape);
  EXPECT_EQ(json::to_notation(score.elements[0]), "integer (i32)");
}

TEST(Catalogue, TypeExpressionsOfStandardKinds) {
  json::TypeCatalogue catalogue;
  const auto& file = record_of(*catalogue.find(catalogue.type_reference<KifuFile>()));
  EXPECT_EQ(json::to_notation(file.fields[0].type), "string");
  EXPECT_EQ(json::to_notation(file.fields[1].type), "map `NodeId` → `KifuNode`");
  // The brackets matter: the list's elements may be null, not the list itself.
  EXPECT_EQ(json::to_notation(file.fields[4].type), "(`Piece` | null)[]");
  const auto& settings = record_of(*catalogue.find(catalogue.type_reference<AnalysisSettings>()));
  EXPECT_EQ(json::to_notation(settings.fields[1].type), "integer (u32) | null");
  // Accepting null and being optional are separate facts: this field's type includes null, yet the
  // field is not marked optional.
  EXPECT_FALSE(settings.fields[1].optional);
  EXPECT_EQ(json::to_notation(settings.fields[3].type), "number (f32)");
  EXPECT_EQ(json::to_notation(settings.fields[4].type), "number (f64)");
  EXPECT_TRUE(settings.fields[5].optional);
  // Arrays, sets and tuples are asked for their expression through their codec, as they are
  // expressions without a catalogue name of their own.
  json::TypeExpr fixed = json::detail::Codec<std::array<std::uint8_t, 9>>::type_expr(catalogue);
  EXPECT_EQ(json::to_notation(fixed), "integer (u8)[9]");
  EXPECT_EQ(json::to_notation(json::detail::Codec<std::set<std::string>>::type_expr(catalogue)),
            "set string[]");
  EXPECT_EQ(json::to_notation(json::detail::Codec<std::tuple<Color, bool>>::type_expr(catalogue)),
            "[`Color`, boolean]");
}

// Describing TreeItem meets TreeItem again in its children. The inner mention must end as a
// reference to the same type, and the slot must hold the finished entry afterwards, not the
// placeholder.
TEST(Catalogue, SelfReferringTypeIsRegisteredOnce) {
  json::TypeCatalogue catalogue;
  json::TypeRef tree = catalogue.type_reference<TreeItem>();
  EXPECT_EQ(catalogue.size(), 1U);
  const json::TypeEntry* entry = catalogue.find(tree);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(catalogue.is_placeholder(tree));
  const auto& children = record_of(*entry).fields[1].type;
  EXPECT_EQ(json::to_notation(children), "`TreeItem`[]");
  EXPECT_EQ(children.items[0].named, tree);
}

TEST(Catalogue, ExplicitRegistrationReplacesWithAnIdenticalEntry) {
  json::TypeCatalogue catalogue;
  catalogue.type_reference<KifuFile>();
  const std::size_t before = catalogue.size();
  // A copy, not a pointer: registering again overwrites the entry in its slot, and a pointer would
  // then compare the new entry with itself.
  json::TypeEntry first = *catalogue.find({"KifuFile", "tavum::kifu"});
  catalogue.register_type<KifuFile>();
  EXPECT_EQ(catalogue.size(), before);
  EXPECT_EQ(*catalogue.find({"KifuFile", "tavum::kifu"}), first);
}

TEST(Catalogue, DocumentationOfVariantsAndSkippedMembers) {
  json::TypeCatalogue catalogue;
  const auto& kinds = enum_of(*catalogue.find(catalogue.type_reference<ScoreKind>())).variants;
  ASSERT_EQ(kinds.size(), 3U);
  // Documentation is kept with its leading space, so the expected texts must have it too.
  EXPECT_EQ(kinds[0].documentation, " 評価値");
  EXPECT_EQ(kinds[1].documentation, "");
  EXPECT_EQ(kinds[2].name, "MateExact");
  EXPECT_EQ(kinds[2].documentation, " 詰み");
  EXPECT_EQ(enum_of(*catalogue.find(catalogue.type_reference<GameState>())).variants[1].documentation,
            " 対局中");

  const auto& fields = record_of(*catalogue.find(catalogue.type_reference<ImageSetting>())).fields;
  ASSERT_EQ(fields.size(), 5U);
  EXPECT_FALSE(fields[0].optional);
  EXPECT_TRUE(fields[1].optional);
  EXPECT_EQ(json::to_notation(fields[2].type), "number (f32)");
  EXPECT_FALSE(fields[2].skipped);
  // Skipped members: name and documentation only, the optional flag as declared.
  EXPECT_TRUE(fields[3].skipped);
  EXPECT_EQ(fields[3].documentation, " 旧形式のパス");
  EXPECT_EQ(fields[3].type, json::TypeExpr{});
  EXPECT_FALSE(fields[3].optional);
  EXPECT_TRUE(fields[4].skipped);
  // Together with the field before it, this shows that skipping a member neither sets nor clears
  // its optional flag.
  EXPECT_TRUE(fields[4].optional);
}

TEST(Catalogue, AliasNamesAnExpression) {
  json::TypeCatalogue catalogue;
  json::TypeRef row = catalogue.type_reference<Row>();
  const json::TypeEntry* entry = catalogue.find(row);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->documentation, " 一段のマス");
  EXPECT_EQ(json::to_notation(std::get<json::AliasShape>(entry->shape).target), "(`Piece` | null)[3]");

  // Written, read and shown as the expression, not as a wrapper.
  Row cells{};
  // Only the middle cell is filled; the outer two stay empty optionals, written as null in JSON
  // and shown as None in the debug text.
  cells[1] = Piece{PieceType::Pawn, Color::White};
  const std::string text = R"([null,{"piece_type":"Pawn","color":"White"},null])";
  EXPECT_EQ(*json::serialize(cells), text);
  EXPECT_EQ(json::deserialize<Row>(text), cells);
  EXPECT_EQ(json::debug_text(cells), "[None, Some(Piece { piece_type: Pawn, color: White }), None]");
  // The missing elements are noticed at the closing bracket, which is the sixth byte of the text.
  EXPECT_EQ(json::deserialize<Row>("[null]").error().text(),
            "invalid length 1, expected an array of length 3 at line 1 column 6");
}

}  // namespace catalogue_test
}  // namespace
}  // namespace fixture
