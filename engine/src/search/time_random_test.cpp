#include "search/time_random.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {
namespace time_random_test {

// The first draws of the xorshift with its multiplying output from two seeds, worked out apart.
TEST(TimeRandom, KnownSequence) {
  TimeRandom one(1);
  EXPECT_EQ(one.next(), 5180492295206395165ULL);
  EXPECT_EQ(one.next(), 12380297144915551517ULL);
  EXPECT_EQ(one.next(), 13389498078930870103ULL);
  TimeRandom other(12345);
  EXPECT_EQ(other.next(), 10977518812293740004ULL);
  EXPECT_EQ(other.next(), 13893246733018840292ULL);
}

TEST(TimeRandom, SeededFromTheClocks) {
  const TimeRandom a;
  const TimeRandom b;
  EXPECT_NE(a.state(), 0u);
  // Different addresses and clock readings: different sequences.
  EXPECT_NE(a.state(), b.state());
}

}  // namespace time_random_test
}  // namespace
}  // namespace engine
