// Properties of the evaluation along seeded random playouts, on a random network and on the material
// network (the longer runs are in nnue_properties_slow_test.cpp).
#include <gtest/gtest.h>

#include "nnue_playout.hpp"
#include "nnue_test_support.hpp"

namespace engine {
namespace {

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

}  // namespace
}  // namespace engine
