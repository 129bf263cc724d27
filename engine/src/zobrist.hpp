// The hash keys of positions and the generator they are drawn from. The keys are constants, filled by
// the compiler (zobrist.cpp), the same in every run and on every machine.
//
//   Key k = ZobristKeys::psq[B_PAWN][SQ_77] ^ ZobristKeys::side;
//   Xorshift64Star random(42); uint64_t r = random.next();   // also the tests' random source
#pragma once

#include <cstdint>

#include "const_table.hpp"
#include "types.hpp"

namespace engine {

// xorshift64*: the generator of the key tables.
class Xorshift64Star {
 public:
  explicit constexpr Xorshift64Star(uint64_t seed) : x_(seed) {}
  constexpr uint64_t next() {
    x_ ^= x_ >> 12;
    x_ ^= x_ << 25;
    x_ ^= x_ >> 27;
    return x_ * 0x2545F4914F6CDD1DULL;
  }

 private:
  uint64_t x_;
};

namespace ZobristKeys {
// XORed into the board key whenever the side to move changes.
inline constexpr Key side = 0x909D1E2758B29699ULL;
// The pawn key of a position without pawns.
inline constexpr Key no_pawns = 0xC2B1AB598A3406E5ULL;
inline constexpr uint64_t seed = 0x9897858E423554F8ULL;
// By piece code and square: row 0 and column 81 are 0.
extern const ConstTable<Key[SQ_NB_PLUS1], PIECE_NB> psq;
// By colour and hand kind: column 0 is 0.
extern const ConstTable<Key[PIECE_RAW_NB], COLOR_NB> hand;
}  // namespace ZobristKeys

}  // namespace engine
