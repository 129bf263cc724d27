/*
 * Pins the exact debug text of records, variants, containers, strings, numbers and durations,
 * comparing whole strings so that spacing and punctuation count too. It also defines a type with
 * its own `DebugText` specialisation, to show that the replacement text is used at the top level
 * and inside other values while the JSON form stays complete.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "tavum_json/json.hpp"
#include "test_types.hpp"

namespace fixture {

// A type whose debug text leaves fields out.
struct SharedState {
  Color turn = Color::Black;
  std::uint64_t secret = 0;
};
inline auto describe(json::type_tag<SharedState>) {
  return json::record<SharedState>({"SharedState", "tavum::game", ""},
                                   json::field("turn", &SharedState::turn),
                                   json::field("secret", &SharedState::secret));
}

}  // namespace fixture

// Stands at global scope because a specialisation must be declared in a namespace enclosing its
// template, which `fixture` is not. It must also come before the first use that would instantiate
// the general form.
template <>
struct tavum::json::DebugText<fixture::SharedState> {
  static void append(std::string& out, const fixture::SharedState& value) {
    out += "SharedState { turn: " + debug_text(value.turn) + ", .. }";
  }
};

namespace fixture {
namespace {
namespace debug_test {

TEST(DebugText, ValuesOfEveryShape) {
  EXPECT_EQ(json::debug_text(Color::White), "White");
  EXPECT_EQ(json::debug_text(DiagramDirection::Vertical), "vertical");
  EXPECT_EQ(json::debug_text(Square{40}), "Square { inner: 40 }");
  EXPECT_EQ(json::debug_text(Piece{PieceType::ProRook, Color::Black}),
            "Piece { piece_type: ProRook, color: Black }");
  // A variant shows the name of its kind without the class name in front, and its payload in the
  // kind's own form: braces with field names here, parentheses for Hand below.
  EXPECT_EQ(json::debug_text(Move(Move::Drop{Square{40}, PieceType::Pawn})),
            "Drop { to: Square { inner: 40 }, piece_type: Pawn }");
  EXPECT_EQ(json::debug_text(Move(Move::Normal{Square{60}, Square{59}, true})),
            "Normal { from: Square { inner: 60 }, to: Square { inner: 59 }, promote: true }");
  EXPECT_EQ(json::debug_text(ExtendedSquare(ExtendedSquare::Hand{Color::Black, HandPieceType::Pawn})),
            "Hand(Black, Pawn)");
  EXPECT_EQ(json::debug_text(ExtendedSquare(BasicPieceType::King)), "Box(King)");
  EXPECT_EQ(json::debug_text(GameResult(Win{Color::White})), "Win(White)");
  EXPECT_EQ(json::debug_text(GameResult(Draw{})), "Draw");
  EXPECT_EQ(json::debug_text(NodeId{"n1"}), "NodeId(\"n1\")");
  EXPECT_EQ(json::debug_text(EvalScore{120, ScoreKind::CpExact}), "EvalScore(120, CpExact)");
  EXPECT_EQ(json::debug_text(Empty{}), "KifuEditSettings");
  EXPECT_EQ(json::debug_text(std::optional<Square>()), "None");
  EXPECT_EQ(json::debug_text(std::optional<std::uint64_t>(5)), "Some(5)");
  EXPECT_EQ(json::debug_text(std::vector<int>{}), "[]");
  EXPECT_EQ(json::debug_text(std::vector<int>{1, -2}), "[1, -2]");
  EXPECT_EQ(json::debug_text(std::map<std::string, int>{}), "{}");
  EXPECT_EQ(json::debug_text(std::map<NodeId, bool>{{NodeId{"a"}, true}}), "{NodeId(\"a\"): true}");
  // std::set iterates in ascending order, so the text does not follow the order of insertion.
  EXPECT_EQ(json::debug_text(std::set<int>{2, 1}), "{1, 2}");
  EXPECT_EQ(json::debug_text(std::tuple<int, bool>(1, false)), "(1, false)");
  EXPECT_EQ(json::debug_text(std::monostate{}), "()");
  EXPECT_EQ(json::debug_text(GameState(Playing{Color::White, std::nullopt})),
            "Playing { current_turn: White, note: None }");
}

TEST(DebugText, Strings) {
  EXPECT_EQ(json::debug_text(std::string("C:\\Users\\棋譜\\a.kif")), R"("C:\\Users\\棋譜\\a.kif")");
  EXPECT_EQ(json::debug_text(std::filesystem::path("C:\\a\\b.kif")), R"("C:\\a\\b.kif")");
  EXPECT_EQ(json::debug_text(std::string("一行目\n二行目")), R"("一行目\n二行目")");
  EXPECT_EQ(json::debug_text(std::string("\"q\" \r\t")), R"("\"q\" \r\t")");
  // A single quote stays as it is, since the text is enclosed in double quotes.
  EXPECT_EQ(json::debug_text(std::string("'", 1)), R"("'")");
  // The explicit length of 5 is needed: without it the string would end at the embedded zero byte
  // and the later control characters would go untested.
  EXPECT_EQ(json::debug_text(std::string("a\0b\x1b\x7f", 5)), R"("a\0b\u{1b}\u{7f}")");
  // A combining mark and a format character are escaped; precomposed Japanese is not.
  EXPECT_EQ(json::debug_text(std::string("か\u3099が\u200b")), R"("か\u{3099}が\u{200b}")");
}

TEST(DebugText, Numbers) {
  EXPECT_EQ(json::debug_text(0.15), "0.15");
  EXPECT_EQ(json::debug_text(600.0), "600.0");
  // The float must be formatted at its own precision; widened to double first, it would show
  // further digits after 0.15.
  EXPECT_EQ(json::debug_text(0.15F), "0.15");
  // With the next line this fixes the upper switch to exponent form: 1e15 is still written out,
  // 1e16 is not. The two lines after do the same for small values, between 0.0001 and 1.5e-5.
  EXPECT_EQ(json::debug_text(1e16), "1e16");
  EXPECT_EQ(json::debug_text(1e15), "1000000000000000.0");
  EXPECT_EQ(json::debug_text(1.5e-5), "1.5e-5");
  EXPECT_EQ(json::debug_text(0.0001), "0.0001");
  EXPECT_EQ(json::debug_text(-0.0), "-0.0");
  EXPECT_EQ(json::debug_text(std::nan("")), "NaN");
  EXPECT_EQ(json::debug_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(json::debug_text(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(json::debug_text(std::int8_t{-7}), "-7");
  // Eight-bit integers must show as numbers, not as the characters they would be if streamed.
  EXPECT_EQ(json::debug_text(std::uint8_t{200}), "200");
}

TEST(DebugText, Durations) {
  using namespace std::chrono_literals;
  EXPECT_EQ(json::debug_text(30s), "30s");
  EXPECT_EQ(json::debug_text(1500ms), "1.5s");
  EXPECT_EQ(json::debug_text(250ms), "250ms");
  // 1'250'000 ns is one whole millisecond with 250'000 left over, which loses its trailing zeros
  // and becomes ".25".
  EXPECT_EQ(json::debug_text(1250us), "1.25ms");
  EXPECT_EQ(json::debug_text(7us), "7µs");
  EXPECT_EQ(json::debug_text(0ns), "0ns");
  // The remainder of 1 is padded to nine digits; without the padding it would read as 1.1s.
  EXPECT_EQ(json::debug_text(std::chrono::nanoseconds(1'000'000'001)), "1.000000001s");
}

TEST(DebugText, OverrideAppliesWhereverNested) {
  SharedState state{Color::White, 42};
  EXPECT_EQ(json::debug_text(state), "SharedState { turn: White, .. }");
  EXPECT_EQ(json::debug_text(std::optional<SharedState>(state)), "Some(SharedState { turn: White, .. })");
  // The override changes the debug text only: the field it leaves out is still written to JSON.
  EXPECT_EQ(*json::serialize(state), R"({"turn":"White","secret":42})");
}

}  // namespace debug_test
}  // namespace
}  // namespace fixture
