// 64-bit MurmurHash64A with seed 0, the hash that names the shared network section: the content hash
// over the image, and the path hash over the program's path, whose tail bytes are taken as signed.
//
//   uint64_t content = murmur_hash64a(image_bytes);
//   uint64_t path = murmur_hash64a_signed_tail(as_bytes(program_path));
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// The published algorithm, the input read as little-endian 8-byte words.
uint64_t murmur_hash64a(std::span<const std::byte> bytes, uint64_t seed = 0);

// The same, except that each byte of a 1- to 7-byte tail is sign-extended before it is merged, so a tail
// byte of 0x80 or more sets every bit above its own. For tails below 0x80 both agree.
uint64_t murmur_hash64a_signed_tail(std::span<const std::byte> bytes, uint64_t seed = 0);

}  // namespace engine
