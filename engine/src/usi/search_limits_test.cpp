#include "usi/search_limits.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "engine/mikazenta_engine.hpp"

namespace engine {
namespace {
namespace search_limits_test {

class GoLimits : public ::testing::Test {
 protected:
  GoLimits() { engine.add_options(); }
  SearchLimits parse(const std::string& words) {
    std::istringstream in(words);
    return parse_limits(engine.get_options(), in);
  }
  MikazentaEngine engine;
};

TEST_F(GoLimits, Keywords) {
  const SearchLimits plain = parse("");
  EXPECT_EQ(plain.depth, 0);
  EXPECT_EQ(plain.nodes, 0u);
  EXPECT_GT(plain.start_time, 0);
  engine.get_options()["DepthLimit"] = "9";
  engine.get_options()["NodesLimit"] = "5000";
  EXPECT_EQ(parse("").depth, 9);
  EXPECT_EQ(parse("").nodes, 5000u);
  EXPECT_EQ(parse("depth 12 nodes 100000").depth, 12);
  EXPECT_EQ(parse("depth 12 nodes 100000").nodes, 100000u);

  const SearchLimits clock = parse("btime 60000 wtime 50000 byoyomi 10000 binc 1000 winc 2000 rtime 7");
  EXPECT_EQ(clock.time[BLACK], 60000);
  EXPECT_EQ(clock.time[WHITE], 50000);
  EXPECT_EQ(clock.byoyomi[BLACK], 10000);
  EXPECT_EQ(clock.byoyomi[WHITE], 10000);
  EXPECT_EQ(clock.inc[BLACK], 1000);
  EXPECT_EQ(clock.inc[WHITE], 2000);
  EXPECT_EQ(clock.rtime, 7);
  EXPECT_EQ(parse("movetime 300 infinite ponder").movetime, 300);
  EXPECT_EQ(parse("movetime 300 infinite ponder").infinite, 1);
  EXPECT_TRUE(parse("ponder").ponder);
  EXPECT_EQ(parse("perft 3").perft, 3);
}

TEST_F(GoLimits, MateAndSearchmoves) {
  EXPECT_EQ(parse("mate").mate, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(parse("mate infinite").mate, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(parse("mate 7").mate, 7);
  EXPECT_EQ(parse("mate x").mate, 0);
  // A mate word that is no number ends the reading like any malformed number.
  const SearchLimits malformed = parse("mate x btime 1000");
  EXPECT_EQ(malformed.mate, 0);
  EXPECT_EQ(malformed.time[BLACK], 0);
  EXPECT_EQ(parse("mate 99999999999 btime 1000").time[BLACK], 0);
  EXPECT_EQ(parse("mate 5 btime 1000").time[BLACK], 1000);
  const SearchLimits moves = parse("searchmoves 7g7f P*5e depth 5");
  EXPECT_EQ(moves.searchmoves, (std::vector<std::string>{"7g7f", "P*5e", "depth", "5"}));
  EXPECT_EQ(moves.depth, 0);  // "depth 5" was a move text: the depth stays at DepthLimit
}

TEST_F(GoLimits, UnknownAndMalformedWords) {
  // A word the parser does not know is skipped, its number with it.
  EXPECT_EQ(parse("unknown 5 btime 1000").time[BLACK], 1000);
  // A malformed number ends the reading.
  const SearchLimits broken = parse("btime abc wtime 1000");
  EXPECT_EQ(broken.time[BLACK], 0);
  EXPECT_EQ(broken.time[WHITE], 0);
  // The rest of a number's word is read as the next word.
  EXPECT_EQ(parse("btime 100wtime 5").time[BLACK], 100);
}

}  // namespace search_limits_test
}  // namespace
}  // namespace engine
