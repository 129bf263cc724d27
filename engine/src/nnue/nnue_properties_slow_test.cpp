// The playout properties of nnue_properties_test.cpp over many more playouts and several networks.
#include <gtest/gtest.h>

#include "nnue_playout.hpp"
#include "nnue_test_support.hpp"

namespace engine {
namespace {
namespace nnue_properties_slow_test {

using namespace nnue_testing;

TEST(NnuePropertiesSlow, ManyPlayoutsOnSeveralRandomNetworks) {
  for (uint64_t seed : {1ULL, 2ULL, 3ULL}) {
    const ZeroedBlock net = testing_network(random_network(seed));
    const PlayoutStats stats = check_playouts(ConstNetworkImage{net.data()}, 60, 160, seed * 31);
    EXPECT_GT(stats.evaluations, 5000);
  }
}

}  // namespace nnue_properties_slow_test
}  // namespace
}  // namespace engine
