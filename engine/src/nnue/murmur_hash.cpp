/*
 * Computes both 64-bit hashes with one template, whose two instances differ only in how a tail
 * byte is widened. Whole 8-byte words are mixed into the state first, then the 1 to 7 leftover
 * bytes as one word, then a closing mix.
 */
#include "nnue/murmur_hash.hpp"

#include <bit>
#include <cstring>

namespace engine {

namespace {

constexpr uint64_t MULTIPLIER = 0xc6a4a7935bd1e995ULL;
constexpr int SHIFT = 47;

enum class Tail { Unsigned, Signed };

template <Tail kind>
uint64_t murmur(std::span<const std::byte> bytes, uint64_t seed) {
  const size_t n = bytes.size();
  uint64_t h = seed ^ (n * MULTIPLIER);
  const size_t words = n / 8;
  for (size_t i = 0; i < words; ++i) {
    uint64_t k;
    // Copied rather than dereferenced, because the span need not be aligned for uint64_t.
    std::memcpy(&k, bytes.data() + i * 8, 8);  // little-endian hosts only; see the static_assert below
    k *= MULTIPLIER;
    k ^= k >> SHIFT;
    k *= MULTIPLIER;
    h ^= k;
    h *= MULTIPLIER;
  }
  const std::byte* tail = bytes.data() + words * 8;
  const size_t rest = n & 7;
  if (rest != 0) {
    uint64_t t = 0;
    for (size_t i = rest; i-- > 0;) {
      const uint64_t byte = kind == Tail::Signed
                                ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(tail[i])))
                                : static_cast<uint64_t>(tail[i]);
      // The last byte goes in first and ends highest. Signed, the tail 41 80 goes from
      // 0xFFFFFFFFFFFFFF80 to 0xFFFFFFFFFFFF8041.
      t = (t << 8) | byte;
    }
    h ^= t;
    h *= MULTIPLIER;
  }
  h ^= h >> SHIFT;
  h *= MULTIPLIER;
  h ^= h >> SHIFT;
  return h;
}

static_assert(std::endian::native == std::endian::little, "the hashes read the bytes as little-endian words");

}  // namespace

uint64_t murmur_hash64a(std::span<const std::byte> bytes, uint64_t seed) {
  return murmur<Tail::Unsigned>(bytes, seed);
}

uint64_t murmur_hash64a_signed_tail(std::span<const std::byte> bytes, uint64_t seed) {
  return murmur<Tail::Signed>(bytes, seed);
}

}  // namespace engine
