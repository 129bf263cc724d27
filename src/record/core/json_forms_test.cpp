// The JSON forms and catalogue entries of the application's shogi types: piece kinds, position errors,
// start SFENs and the reasons a start position is not legal.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/record/core/board_sfen.hpp"
#include "src/record/core/piece_types.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/kifu/position.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi {
namespace {
namespace json_forms_test {

// "ok " and the value written back, or the reader's message without its position.
template <class T>
std::string read(std::string_view text) {
  auto value = tavum::json::deserialize<T>(text);
  if (!value) return value.error().message;
  return "ok " + *tavum::json::serialize(*value);
}

// The same check by way of a parsed tree, which covers the converter's second path. The two paths
// must agree on what they refuse, so the `BoardSfen` rows use both.
template <class T>
std::string read_form_value(std::string_view text) {
  auto tree = tavum::json::parse(text);
  if (!tree) return "unparsable";
  auto value = tavum::json::from_value<T>(*tree);
  if (!value) return value.error().message;
  return "ok " + *tavum::json::serialize(*value);
}

// `reader` is a plain function pointer. Each instance of the two templates has the same signature
// whatever its type, which lets one table hold cases for several types.
struct JsonFormCase {
  std::string (*reader)(std::string_view);
  std::string_view input;
  std::string_view outcome;
};

// "startpos" comes back as the full SFEN because the check made while reading replaces the text
// before it is stored. The refused starts are reported with the text as sent and one fixed
// expectation, not with the `SfenError` that `create` would give. "King" is good for
// `BasicPieceType` and refused for `HandPieceType`, whose list of names ends at "Rook".
const JsonFormCase kJsonFormCases[] = {
    {&read<HandPieceType>, R"("Rook")", R"(ok "Rook")"},
    {&read<HandPieceType>, R"({"Pawn":null})", R"(ok "Pawn")"},
    {&read<HandPieceType>, R"("King")",
     "unknown variant `King`, expected one of `Pawn`, `Lance`, `Knight`, `Silver`, `Gold`, `Bishop`, `Rook`"},
    {&read<BasicPieceType>, R"("King")", R"(ok "King")"},
    {&read<BasicPieceType>, R"("ProPawn")",
     "unknown variant `ProPawn`, expected one of `Pawn`, `Lance`, `Knight`, `Silver`, `Gold`, `Bishop`, "
     "`Rook`, "
     "`King`"},
    {&read_form_value<BasicPieceType>, "7", "invalid type: integer `7`, expected string or map"},
    {&read<PositionError>, R"("IllegalMove")", R"(ok "IllegalMove")"},
    {&read<BoardSfen>, R"("startpos")",
     R"(ok "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1")"},
    {&read<BoardSfen>, R"("4k4/9/9/9/9/9/9/9/4K4 b G 1")", R"(ok "4k4/9/9/9/9/9/9/9/4K4 b G 1")"},
    // A text that is no valid start never becomes a BoardSfen, from either reader.
    {&read<BoardSfen>, R"("4k4/9/9/9/9/9/9/9/4K4 b - 0")",
     R"(invalid value: string "4k4/9/9/9/9/9/9/9/4K4 b - 0", expected a SFEN of a legal start position)"},
    {&read_form_value<BoardSfen>, R"("startpos moves 7g7f")",
     R"(invalid value: string "startpos moves 7g7f", expected a SFEN of a legal start position)"},
    {&read_form_value<BoardSfen>, "1", "invalid type: integer `1`, expected a string"},
    {&read<PositionValidationError>, R"({"DoublePawn":{"file":5,"color":"先手"}})",
     R"(ok {"DoublePawn":{"file":5,"color":"先手"}})"},
    {&read<PositionValidationError>, R"({"TooManyPieces":{"piece_type":"歩","count":19,"max":18}})",
     R"(ok {"TooManyPieces":{"piece_type":"歩","count":19,"max":18}})"},
};

TEST(JsonFormsTest, ReadAndWriteBack) {
  for (const JsonFormCase& c : kJsonFormCases) {
    SCOPED_TRACE(c.input);
    // Compares whole strings, so the order of the fields and the absence of blanks in the written
    // JSON count too.
    EXPECT_EQ(c.reader(c.input), c.outcome);
  }
}

// Only written: it goes to the interface and is never read back.
TEST(JsonFormsTest, ExtendedMoveRecordIsTheMoveRecordOrTheGameEnd) {
  const rules::Piece pawn{rules::PieceType::Pawn, rules::Color::Black};
  // The inner `Normal` is a kind of `MoveRecord`, and the wrapper has a variant of that name as
  // well, so "Normal" appears twice in the expected JSON. The empty capture must be written as
  // `null` and not left out.
  const ExtendedMoveRecord move(rules::MoveRecord(
      rules::MoveRecord::Normal{rules::Square{60}, rules::Square{59}, pawn, std::nullopt, false}));
  const ExtendedMoveRecord game_end(
      kifu::GameEnd{kifu::GameResult::win(rules::Color::White), kifu::GameEndReason::Resign});
  constexpr std::string_view kMove =
      R"({"Normal":{"Normal":{"from":{"inner":60},"to":{"inner":59},)"
      R"("placed":{"piece_type":"Pawn","color":"Black"},"captured":null,"promoted":false}}})";
  // The winner is the payload of "Win", so a resignation by Black is recorded as a win for White.
  constexpr std::string_view kGameEnd = R"({"GameEnd":{"result":{"Win":"White"},"reason":"Resign"}})";
  EXPECT_EQ(*tavum::json::serialize(move), kMove);
  EXPECT_EQ(*tavum::json::serialize(game_end), kGameEnd);

  tavum::json::TypeCatalogue catalogue;
  // The inner call runs first and registers the type; `find` can then look up the reference it
  // returns.
  const auto* entry = catalogue.find(catalogue.type_reference<ExtendedMoveRecord>());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->documentation, " 拡張された指し手記録（通常の指し手 + 特殊な指し手）");
  // `std::get` throws if the entry has another shape, which fails the test instead of reading the
  // wrong data.
  const auto& variants = std::get<tavum::json::EnumShape>(entry->shape).variants;
  // The count is asserted before the indexing below, which does no bounds check of its own.
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[0].documentation, " 通常の指し手");
  EXPECT_EQ(variants[1].documentation, " 終局");
}

// A position can break several rules at once, so the reasons travel as a JSON array in the order
// of the vector, each wrapped in the name of its kind.
TEST(JsonFormsTest, ValidationErrorsAreWrittenAsAList) {
  // Filled by position: square, piece, colour. All three are strings, so swapping two of them
  // would still compile and only the expected text would show it.
  const std::vector<PositionValidationError> errors = {UnreachablePiece{"1一", "歩", "先手"},
                                                       KingInCheck{"後手"}, DuplicateKing{"先手"}};
  EXPECT_EQ(*tavum::json::serialize(errors),
            R"([{"UnreachablePiece":{"square":"1一","piece":"歩","color":"先手"}},)"
            R"({"KingInCheck":{"color":"後手"}},{"DuplicateKing":{"color":"先手"}}])");
}

// The module and documentation strings are given by hand in each type's `describe`, so nothing but
// these checks ties them to the expected values when a type is moved or reworded.
TEST(JsonFormsTest, CatalogueEntriesCarryModuleAndDocumentation) {
  tavum::json::TypeCatalogue catalogue;
  const auto sfen = catalogue.type_reference<BoardSfen>();
  const auto errors = catalogue.type_reference<PositionValidationError>();
  const auto hand = catalogue.type_reference<HandPieceType>();
  const auto position_error = catalogue.type_reference<PositionError>();
  EXPECT_EQ(sfen.module, "tavum_lib::shogi::board_sfen");
  EXPECT_EQ(errors.module, "tavum_lib::shogi::board_sfen");
  EXPECT_EQ(hand.module, "tavum_lib::shogi::piece_types");
  EXPECT_EQ(position_error.module, "tavum_lib::shogi::position");
  ASSERT_NE(catalogue.find(sfen), nullptr);
  // Only the opening is compared, so the guarantees listed after it can be reworded without
  // touching this test; the shorter entries below are compared in full.
  EXPECT_TRUE(catalogue.find(sfen)->documentation.starts_with(" 局面のSFEN文字列\n\n # 保証事項\n"));
  EXPECT_EQ(catalogue.find(hand)->documentation, " 持ち駒にできる駒の種類");
  EXPECT_EQ(catalogue.find(position_error)->documentation, " Position操作のエラー型");
  const auto* entry = catalogue.find(errors);
  ASSERT_NE(entry, nullptr);
  const auto& variants = std::get<tavum::json::EnumShape>(entry->shape).variants;
  ASSERT_EQ(variants.size(), 5u);
  // Variants are listed in the order of the `std::variant`: `TooManyPieces` is 0,
  // `UnreachablePiece` 1 and `DoublePawn` 2. Inserting or moving a kind before it shifts this
  // index.
  EXPECT_EQ(variants[2].name, "DoublePawn");
  EXPECT_EQ(variants[2].documentation, " 二歩");
  // Field 0 is `file`, the first one named in `describe`; its text is checked to show that
  // documentation set on a single field reaches the catalogue, not just that of the variant.
  EXPECT_EQ(variants[2].fields[0].documentation, " 筋番号（1〜9、1=右端、9=左端）");
}

}  // namespace json_forms_test
}  // namespace
}  // namespace tavum::shogi
