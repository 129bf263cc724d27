// Properties of the evaluation along seeded random playouts, on a random network and on the material
// network (the longer runs are in nnue_properties_slow_test.cpp).
#include <gtest/gtest.h>

#include <cstring>

#include "nnue_playout.hpp"
#include "nnue_test_support.hpp"

namespace engine {
namespace {
namespace nnue_properties_test {

using namespace nnue_testing;

TEST(NnueProperties, IncrementalRefreshSfenAndImplementationsAgreeOnARandomNetwork) {
  const ZeroedBlock net = testing_network(random_network(20261216));
  const PlayoutStats stats = check_playouts(ConstNetworkImage{net.data()}, 8, 90, 7);
  EXPECT_GT(stats.evaluations, 500);
  // A network whose layers sit at their clamps would agree trivially.
  EXPECT_GT(stats.values.size(), size_t(stats.evaluations / 4));
}

TEST(NnueProperties, MaterialNetworkEqualsTheBalanceAlongPlayouts) {
  const ZeroedBlock net = testing_network(material_network());
  const ConstNetworkImage image{net.data()};
  Xorshift64Star random(99);
  for (int p = 0; p < 4; ++p) {
    core_testing::TestPosition t(PLAYOUT_STARTS[size_t(p)]);
    for (int ply = 0; ply < 120; ++ply) {
      const std::vector<Move> legal = core_testing::legal_moves(t.pos);
      if (legal.empty()) break;
      t.make(legal[random.next() % legal.size()]);
      const int32_t balance = t.pos.side_to_move == BLACK ? t.pos.st->material : -t.pos.st->material;
      ASSERT_LT(std::abs(balance), 15000);
      ASSERT_EQ(nnue::evaluate_with<nnue::NATIVE_SIMD>(image, t.pos, false), balance) << t.pos.sfen(ply);
    }
  }
}

TEST(NnueProperties, AnUpdateReachingBackOverUnevaluatedPliesEqualsARefresh) {
  // The search evaluates only some nodes: the sums come from the nearest earlier record that has them,
  // over moves, captures, null moves and king moves in between.
  const ZeroedBlock net = testing_network(random_network(77));
  const ConstNetworkImage image{net.data()};
  Xorshift64Star random(5);
  int evaluations = 0;
  for (int p = 0; p < 8; ++p) {
    core_testing::TestPosition t(PLAYOUT_STARTS[size_t(p) % std::size(PLAYOUT_STARTS)]);
    nnue::evaluate_with<nnue::NATIVE_SIMD>(image, t.pos, true);
    int until_next = 0;
    for (int ply = 0; ply < 100; ++ply) {
      const std::vector<Move> legal = core_testing::legal_moves(t.pos);
      if (legal.empty()) break;
      const uint64_t r = random.next();
      if (r % 13 == 0 && !t.pos.in_check()) {
        t.line.emplace_back();
        t.pos.do_null_move(t.line.back());
      } else {
        t.make(legal[(r >> 8) % legal.size()]);
      }
      if (until_next-- > 0) continue;
      until_next = static_cast<int>((r >> 32) % 11);
      NnueAccumulator scalar_update, scalar_refresh;
      const int32_t a = evaluate_copy<nnue::Simd::Scalar>(image, t.pos, false, false, scalar_update);
      const int32_t b = evaluate_copy<nnue::Simd::Scalar>(image, t.pos, true, false, scalar_refresh);
      const int32_t c = nnue::evaluate_with<nnue::NATIVE_SIMD>(image, t.pos, false);
      const std::string where = t.pos.sfen(t.pos.game_ply);
      ASSERT_EQ(a, b) << where;
      ASSERT_EQ(c, b) << where;
      ASSERT_EQ(0, std::memcmp(scalar_update.sums, scalar_refresh.sums, sizeof scalar_refresh.sums)) << where;
      ASSERT_EQ(0, std::memcmp(t.pos.st->accumulator.sums, scalar_refresh.sums, sizeof scalar_refresh.sums)) << where;
      ++evaluations;
    }
  }
  EXPECT_GT(evaluations, 80);
}

}  // namespace nnue_properties_test
}  // namespace
}  // namespace engine
