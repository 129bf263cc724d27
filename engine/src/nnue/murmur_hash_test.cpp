#include "nnue/murmur_hash.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace engine {
namespace {
namespace murmur_hash_test {

std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

struct HashCase {
  std::string_view input;
  uint64_t published;
  uint64_t signed_tail;
};

// Values from an independent implementation of the published algorithm; the last two have tail bytes of
// 0x80 and above, where the path hash departs from it.
const HashCase CASES[] = {
    {"", 0x0, 0x0},
    {"a", 0x071717d2d36b6b11ULL, 0x071717d2d36b6b11ULL},
    {"abc", 0x9cc9c33498a95efbULL, 0x9cc9c33498a95efbULL},
    {"hello", 0x1e68d17c457bf117ULL, 0x1e68d17c457bf117ULL},
    {"12345678", 0x758f67d162b2d202ULL, 0x758f67d162b2d202ULL},
    {"123456789", 0x4977490251674330ULL, 0x4977490251674330ULL},
    {"The quick brown fox jumps over the lazy dog", 0x5589ca33042a861bULL, 0x5589ca33042a861bULL},
    {"/opt/\xe7\x9b\xa4" "A", 0xb060128189cdd4deULL, 0xb060128189cdd4deULL},  // high bytes in whole words only
    {"\x80", 0xb9de922ee03a4547ULL, 0x5cb5e363145d41b2ULL},
    {"/opt/x/\xe7\x9b\xa4", 0x73aeeca66b92f106ULL, 0x428cbed0b692933eULL},
};

TEST(MurmurHash, KnownVectors) {
  for (const HashCase& c : CASES) {
    EXPECT_EQ(murmur_hash64a(bytes_of(c.input)), c.published) << c.input;
    EXPECT_EQ(murmur_hash64a_signed_tail(bytes_of(c.input)), c.signed_tail) << c.input;
  }
  EXPECT_EQ(murmur_hash64a(bytes_of("abc"), 1), 0xb4b72636e1480c51ULL);
}

}  // namespace murmur_hash_test
}  // namespace
}  // namespace engine
