/*
 * Pins the outward forms of the basic kifu types: generated node ids, debug text, equality of
 * results, JSON text and catalogue entries. The tests are independent and share only the is_hex
 * helper. Expected strings are spelled out in full, so a renamed field or variant shows up here as
 * a failure.
 */
#include "src/record/kifu/types.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/record/core/rules.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::kifu {
namespace {
namespace types_test {

// Upper-case digits count as a failure, because ids are expected in lower case.
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

TEST(NodeIdTest, GeneratedIdsAreLowerCaseVersion4Uuids) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string text = NodeId::generate().text();
    // Asserted rather than expected, since the fixed indexes 14 and 19 below need the full length.
    ASSERT_EQ(text.size(), 36u) << text;
    for (std::size_t at = 0; at < text.size(); ++at) {
      // The hyphens split the 32 digits into groups of 8, 4, 4, 4 and 12.
      if (at == 8 || at == 13 || at == 18 || at == 23) {
        EXPECT_EQ(text[at], '-') << text;
      } else {
        EXPECT_TRUE(is_hex(text[at])) << text;
      }
    }
    EXPECT_EQ(text[14], '4') << text;                                          // version
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;  // variant 10xx
    seen.insert(text);
  }
  // A set drops repeats, so a smaller size means that two draws gave the same id.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(NodeIdTest, DebugFormQuotesTheText) {
  EXPECT_EQ(fmt::format("{}", NodeId("abc")), "NodeId(\"abc\")");
}

TEST(GameEndTest, DebugForms) {
  const GameEnd resign{GameResult::win(rules::Color::White), GameEndReason::Resign};
  EXPECT_EQ(fmt::format("{}", resign), "GameEnd { result: Win(White), reason: Resign }");
  const GameEnd repetition{GameResult::draw(), GameEndReason::Sennichite};
  EXPECT_EQ(fmt::format("{}", repetition), "GameEnd { result: Draw, reason: Sennichite }");
  EXPECT_EQ(fmt::format("{}", DurationMS{1500}), "DurationMS(1500)");
  // An action prints its alternative's name around the inner form, hence GameEnd appears twice.
  EXPECT_EQ(fmt::format("{}", KifuAction{repetition}),
            "GameEnd(GameEnd { result: Draw, reason: Sennichite })");
  EXPECT_EQ(
      fmt::format("{}", KifuAction{rules::Move::normal(rules::Square{60}, rules::Square{59}, false)}),
      "Move(Normal { from: Square { inner: 60 }, to: Square { inner: 59 }, promote: false })");
  EXPECT_EQ(fmt::format("{}", KifuAction{rules::Move::drop(rules::Square{40}, rules::PieceType::Pawn)}),
            "Move(Drop { to: Square { inner: 40 }, piece_type: Pawn })");
}

// Two wins differ when their winners differ, although both are of the same kind.
TEST(GameEndTest, ResultsCompareWinnerToo) {
  EXPECT_NE(GameResult::win(rules::Color::Black), GameResult::win(rules::Color::White));
  EXPECT_NE(GameResult::win(rules::Color::Black), GameResult::draw());
  EXPECT_EQ(GameResult::draw(), GameResult::draw());
}

}  // namespace types_test
}  // namespace
}  // namespace tavum::shogi::kifu

// The descriptions give the interface its JSON forms and catalogue entries.
namespace tavum::shogi::kifu {
namespace {
namespace types_test {

TEST(KifuDescriptionTest, JsonFormsOfTheInterfaceTypes) {
  EXPECT_EQ(json::serialize(KingDisplaySetting{true, false}).value(),
            R"({"black_is_gyoku":true,"white_is_gyoku":false})");
  EXPECT_EQ(json::serialize(NodeId("abc")).value(), R"("abc")");
  EXPECT_EQ(json::serialize(Handicap::DroppedKYR).value(), R"("DroppedKYR")");
  // A variant without data is also read from an object whose single key is its name and whose
  // value is null.
  EXPECT_EQ(json::deserialize<BoardPreset>(R"({"Tsume":null})").value(), BoardPreset::Tsume);
  EXPECT_EQ(json::deserialize<GameEndReason>(R"("EngineFailed")").value(), GameEndReason::EngineFailed);
  // An array in field order is not accepted in place of an object.
  EXPECT_FALSE(json::deserialize<KingDisplaySetting>("[true]").has_value());
}

TEST(KifuDescriptionTest, CatalogueEntriesCarryTheirDocs) {
  json::TypeCatalogue catalogue;
  const json::TypeRef king = catalogue.type_reference<KingDisplaySetting>();
  const json::TypeEntry* entry = catalogue.find(king);
  // The entry is dereferenced below, so a null result has to stop the test here.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->identity.module, "tavum_lib::shogi::kifu::types");
  // The documentation text keeps its leading space.
  EXPECT_EQ(entry->documentation, " 玉/王の表記設定（Gyoku vs Ou）");
  const auto& fields = std::get<json::RecordShape>(entry->shape).fields;
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].documentation, " 先手の表記（true: 玉, false: 王）");
  const json::TypeEntry* reason = catalogue.find(catalogue.type_reference<GameEndReason>());
  ASSERT_NE(reason, nullptr);
  // Compares against the enum's own count, so a reason missing from the description is noticed.
  EXPECT_EQ(std::get<json::EnumShape>(reason->shape).variants.size(), kGameEndReasonCount);
}

}  // namespace types_test
}  // namespace
}  // namespace tavum::shogi::kifu
