// The random generator of think times: a 64-bit xorshift with a multiplying output. The process has one,
// time_random, seeded once at program start from the wall clock, the monotonic clock and its own
// address, so that the sequence differs from run to run; only the main search thread draws from it.
//
//   int64_t extra = static_cast<int64_t>(time_random.next() % bound);
//   TimeRandom fixed(12345);                  // a known sequence (tests)
#pragma once

#include <cstdint>

namespace engine {

class TimeRandom {
 public:
  // Seeded from the clocks and the generator's own address.
  TimeRandom();
  explicit TimeRandom(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  uint64_t state() const { return state_; }

 private:
  uint64_t state_;
};

extern TimeRandom time_random;

}  // namespace engine
