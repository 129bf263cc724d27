#include "zobrist.hpp"

namespace engine {
namespace {

struct KeyTables {
  ConstTable<Key[SQ_NB_PLUS1], PIECE_NB> psq;
  ConstTable<Key[PIECE_RAW_NB], COLOR_NB> hand;
};

// Pieces 1..31 by square, then the hands of Black and White by kind; each key keeps the first of four
// consecutive outputs.
constexpr KeyTables draw_keys() {
  KeyTables t{};
  Xorshift64Star rng(ZobristKeys::seed);
  const auto draw = [&rng] {
    const Key key = rng.next();
    rng.next();
    rng.next();
    rng.next();
    return key;
  };
  for (int pc = 1; pc < PIECE_NB; ++pc)
    for (int sq = 0; sq < SQ_NB; ++sq)
      t.psq[pc][sq] = draw();
  for (int c = 0; c < COLOR_NB; ++c)
    for (int k = PAWN; k <= GOLD; ++k)
      t.hand[c][k] = draw();
  return t;
}

constexpr KeyTables KEYS = draw_keys();

}  // namespace

constexpr ConstTable<Key[SQ_NB_PLUS1], PIECE_NB> ZobristKeys::psq = KEYS.psq;
constexpr ConstTable<Key[PIECE_RAW_NB], COLOR_NB> ZobristKeys::hand = KEYS.hand;

}  // namespace engine
