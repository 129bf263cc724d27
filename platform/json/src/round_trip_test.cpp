// One value of each shape goes through every writer and back through both readers unchanged.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "tavum_json/json.hpp"
#include "test_types.hpp"

namespace fixture {
namespace {
namespace round_trip_test {

// `same_tree`: parsing the compact text gives the value writer's tree (not so for single-precision
// numbers, which the value writer stores exactly).
template <class T>
void expect_round_trip(const T& value, bool same_tree = true) {
  auto text = json::serialize(value);
  ASSERT_TRUE(text.has_value());
  SCOPED_TRACE(*text);
  EXPECT_EQ(json::deserialize<T>(*text).value(), value);
  EXPECT_EQ(json::deserialize<T>(*json::serialize_pretty(value)).value(), value);
  auto tree = json::to_value(value);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(json::from_value<T>(*tree).value(), value);
  EXPECT_EQ(json::deserialize<T>(json::write(*tree)).value(), value);
  if (same_tree) {
    EXPECT_EQ(*json::parse(*text), *tree);
  }
}

// A value shared by the copies of what holds it (what a long record's snapshots hand on instead of
// copying) is written, read and shown as the value itself; an empty one as the blank value.
TEST(RoundTrip, ASharedValueGoesAsTheValueItself) {
  using Squares = std::map<NodeId, Square>;
  const auto shared = std::make_shared<const Squares>(Squares{{NodeId{"a"}, Square{1}}, {NodeId{"b"}, Square{2}}});
  const std::string text = *json::serialize(shared);
  EXPECT_EQ(text, *json::serialize(*shared));
  const auto read = json::deserialize<std::shared_ptr<const Squares>>(text);
  ASSERT_TRUE(read.has_value() && *read);
  EXPECT_EQ(**read, *shared);
  const auto from_tree = json::from_value<std::shared_ptr<const Squares>>(*json::to_value(shared));
  ASSERT_TRUE(from_tree.has_value() && *from_tree);
  EXPECT_EQ(**from_tree, *shared);
  EXPECT_EQ(*json::serialize(std::shared_ptr<const Squares>()), "{}");
  EXPECT_EQ(json::debug_text(shared), json::debug_text(*shared));
}

TEST(RoundTrip, EveryShape) {
  expect_round_trip(Square{80});                               // record
  expect_round_trip(NodeId{"ノード 1"});                       // newtype
  expect_round_trip(EvalScore{-31111, ScoreKind::MateExact});  // tuple struct
  expect_round_trip(Handicap{16});                             // unit variant
  expect_round_trip(GameResult(Draw{}));                       // unit variant among payloads
  expect_round_trip(ExtendedSquare(BasicPieceType::Gold));     // newtype variant
  expect_round_trip(GameResult(Win{Color::White}));            // newtype variant in a member
  expect_round_trip(
      ExtendedSquare(ExtendedSquare::Hand{Color::White, HandPieceType::Rook}));  // tuple variant
  expect_round_trip(Move(Move::Normal{Square{70}, Square{10}, true}));           // struct variant
  expect_round_trip(GameState(Playing{Color::White, "持ち時間"}));               // struct variant, optional
  expect_round_trip(GameState(Starting{{Color::White, Color::Black}}));
  expect_round_trip(Empty{});

  KifuNode node;
  node.id = NodeId{"b"};
  node.parent_id = NodeId{"a"};
  node.root_id = NodeId{"a"};
  node.children = {NodeId{"c"}, NodeId{"d"}};
  node.last_action = Move(Move::Drop{Square{40}, PieceType::Pawn});
  node.ply = 1;
  node.turn = Color::White;
  expect_round_trip(node);  // optional members present and absent

  KifuFile file;
  file.path = "/tmp/棋譜.kif";
  file.nodes[node.id] = node;
  file.nodes[NodeId{"a"}] = KifuNode{};
  file.others = {{"開始日時", "2026/12/15"}, {"場所", ""}};
  file.comment = "Japanese 角 and a tab\t and U+001F \x1f";
  file.row = {std::nullopt, Piece{PieceType::ProPawn, Color::White}, std::nullopt};
  file.extra = *json::parse(R"({"k":[1,-1,0.25,"s",true,null,{}]})");
  expect_round_trip(file);  // maps, lists of optionals, paths, nested values

  AnalysisSettings settings;
  settings.end_ply = 120;
  settings.split_ratio = 0.3F;
  settings.win_rate_constant = 0.15;
  expect_round_trip(settings, false);

  TreeItem tree{"root", {{"a", {}}, {"b", {{"c", {}}}}}};
  expect_round_trip(tree);
}

TEST(RoundTrip, AbsentOptionalMembersReadAsAbsent) {
  AnalysisSettings settings;
  settings.end_ply = 5;
  EXPECT_EQ(json::deserialize<AnalysisSettings>(
                R"({"engine_profile":"","multi_pv":1,"split_ratio":0.5,"win_rate_constant":1})")
                ->end_ply,
            std::nullopt);
  EXPECT_EQ(
      json::deserialize<AnalysisSettings>(
          R"({"engine_profile":"","end_ply":null,"multi_pv":1,"split_ratio":0.5,"win_rate_constant":1})")
          ->end_ply,
      std::nullopt);
  // A defaulted member keeps its default when missing.
  EXPECT_EQ(json::from_value<AnalysisSettings>(
                *json::parse(R"({"engine_profile":"","multi_pv":1,"split_ratio":0.5,"win_rate_constant":1})"))
                ->verbose,
            false);
}

}  // namespace round_trip_test
}  // namespace
}  // namespace fixture
