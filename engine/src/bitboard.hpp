// 81-square bitboards, the attack tables (filled at compile time), and the attacks of every piece under
// any occupancy.
//
// Square s is bit s of p[0] for s = 0..62 (files 1 to 7) and bit s - 63 of p[1] for s = 63..80 (files 8
// and 9), so every file lies inside one word. Sliding attacks need no occupancy-indexed tables: the file
// direction uses one word and a leading-bit or borrow trick, the rank and diagonal directions use byte
// reversal and a 128-bit decrement ("the reversal method"), four rays at a time in AVX2 registers in the
// avx2 build or one word pair at a time in the portable build.
//
//   Bitboard b = attacks_bb<ROOK>(SQ_55, occupied);
//   while (b) { Square s = b.pop(); ... }                  // ascending squares
#pragma once

#include <bit>
#include <cstdint>
#include <iosfwd>

#include "const_table.hpp"
#include "types.hpp"

#if defined(TAVUM_ENGINE_AVX2)
#include <immintrin.h>
#endif

namespace engine {

struct alignas(16) Bitboard {
  uint64_t p[2];

  constexpr Bitboard() : p{0, 0} {}
  constexpr Bitboard(uint64_t p0, uint64_t p1) : p{p0, p1} {}

  constexpr explicit operator bool() const { return (p[0] | p[1]) != 0; }
  constexpr bool operator==(const Bitboard& o) const = default;

  constexpr Bitboard operator&(const Bitboard& o) const { return {p[0] & o.p[0], p[1] & o.p[1]}; }
  constexpr Bitboard operator|(const Bitboard& o) const { return {p[0] | o.p[0], p[1] | o.p[1]}; }
  constexpr Bitboard operator^(const Bitboard& o) const { return {p[0] ^ o.p[0], p[1] ^ o.p[1]}; }
  constexpr Bitboard& operator&=(const Bitboard& o) { return *this = *this & o; }
  constexpr Bitboard& operator|=(const Bitboard& o) { return *this = *this | o; }
  constexpr Bitboard& operator^=(const Bitboard& o) { return *this = *this ^ o; }
  // a AND NOT b
  constexpr Bitboard and_not(const Bitboard& o) const { return {p[0] & ~o.p[0], p[1] & ~o.p[1]}; }

  // Word-wise arithmetic: each word on its own, no carry between the words.
  constexpr Bitboard word_sub(const Bitboard& o) const { return {p[0] - o.p[0], p[1] - o.p[1]}; }
  constexpr Bitboard word_shift_right(int n) const { return {p[0] >> n, p[1] >> n}; }
  constexpr Bitboard word_shift_left(int n) const { return {p[0] << n, p[1] << n}; }

  constexpr int pop_count() const { return std::popcount(p[0]) + std::popcount(p[1]); }
  // More than one square (exact, also for one square in each word).
  constexpr bool more_than_one() const {
    return (p[0] & (p[0] - 1)) != 0 || (p[1] & (p[1] - 1)) != 0 || (p[0] != 0 && p[1] != 0);
  }

  // Lowest square of a non-empty set.
  constexpr Square lsb() const {
    return p[0] != 0 ? static_cast<Square>(std::countr_zero(p[0]))
                     : static_cast<Square>(63 + std::countr_zero(p[1]));
  }
  constexpr Square pop() {
    if (p[0] != 0) {
      const Square s = static_cast<Square>(std::countr_zero(p[0]));
      p[0] &= p[0] - 1;
      return s;
    }
    const Square s = static_cast<Square>(63 + std::countr_zero(p[1]));
    p[1] &= p[1] - 1;
    return s;
  }

  // The 16 bytes (low word first) in the opposite order.
  constexpr Bitboard byte_reverse() const { return {std::byteswap(p[1]), std::byteswap(p[0])}; }

  constexpr bool test(Square s) const {
    return s < 63 ? ((p[0] >> s) & 1) != 0 : ((p[1] >> (s - 63)) & 1) != 0;
  }
};

inline constexpr Bitboard ZERO_BB{0, 0};
inline constexpr Bitboard ALL_BB{0x7fffffffffffffffULL, 0x3ffffULL};

// The squares outside the board stay 0, so the complement is taken relative to ALL_BB.
constexpr Bitboard operator~(const Bitboard& b) {
  return b ^ ALL_BB;
}

constexpr Bitboard least_significant_square_bb(const Bitboard& b) {
  return b.p[0] != 0 ? Bitboard(b.p[0] & (0 - b.p[0]), 0) : Bitboard(0, b.p[1] & (0 - b.p[1]));
}

// Squares attacked by pawns of colour C standing on b (valid for pawn sets: no pawn on its last rank).
template <Color C>
constexpr Bitboard pawn_attacks_bb(const Bitboard& b) {
  return C == BLACK ? b.word_shift_right(1) : b.word_shift_left(1);
}

// Writes nine lines (rank a first, files 9 to 1), " *" for a member and " ." otherwise, then an empty line.
std::ostream& operator<<(std::ostream& os, const Bitboard& b);

// ---------------------------------------------------------------------------------------------------
// Two bitboards in one 256-bit vector (lanes: first p[0], first p[1], second p[0], second p[1]); the
// stored layout of the reversal masks. The operations are lane-wise.

struct alignas(32) Bitboard256 {
  uint64_t lane[4];

  constexpr Bitboard256() : lane{0, 0, 0, 0} {}
  constexpr Bitboard256(const Bitboard& a, const Bitboard& b) : lane{a.p[0], a.p[1], b.p[0], b.p[1]} {}
  constexpr Bitboard256(uint64_t l0, uint64_t l1, uint64_t l2, uint64_t l3) : lane{l0, l1, l2, l3} {}
  constexpr bool operator==(const Bitboard256& o) const = default;

  constexpr Bitboard256 operator&(const Bitboard256& o) const {
    return {lane[0] & o.lane[0], lane[1] & o.lane[1], lane[2] & o.lane[2], lane[3] & o.lane[3]};
  }
  constexpr Bitboard256 operator|(const Bitboard256& o) const {
    return {lane[0] | o.lane[0], lane[1] | o.lane[1], lane[2] | o.lane[2], lane[3] | o.lane[3]};
  }
  constexpr Bitboard256 operator^(const Bitboard256& o) const {
    return {lane[0] ^ o.lane[0], lane[1] ^ o.lane[1], lane[2] ^ o.lane[2], lane[3] ^ o.lane[3]};
  }
  constexpr Bitboard256 and_not(const Bitboard256& o) const {
    return {lane[0] & ~o.lane[0], lane[1] & ~o.lane[1], lane[2] & ~o.lane[2], lane[3] & ~o.lane[3]};
  }
  // Reverses the bytes of each 128-bit half.
  constexpr Bitboard256 byte_reverse() const {
    return {std::byteswap(lane[1]), std::byteswap(lane[0]), std::byteswap(lane[3]), std::byteswap(lane[2])};
  }
  // (a, b) holding bitboards -> (low words of a and b, high words of a and b), and back.
  static constexpr void unpack(const Bitboard256& a, const Bitboard256& b, Bitboard256& lo, Bitboard256& hi) {
    lo = {a.lane[0], a.lane[2], b.lane[0], b.lane[2]};
    hi = {a.lane[1], a.lane[3], b.lane[1], b.lane[3]};
  }
  static constexpr void pack(const Bitboard256& lo, const Bitboard256& hi, Bitboard256& a, Bitboard256& b) {
    a = {lo.lane[0], hi.lane[0], lo.lane[1], hi.lane[1]};
    b = {lo.lane[2], hi.lane[2], lo.lane[3], hi.lane[3]};
  }
  // Subtracts one from each 128-bit number held in the unpacked pair (lo, hi).
  static constexpr void decrement(const Bitboard256& lo, const Bitboard256& hi, Bitboard256& out_lo,
                                  Bitboard256& out_hi) {
    for (int i = 0; i < 4; ++i) {
      out_hi.lane[i] = hi.lane[i] - (lo.lane[i] == 0 ? 1 : 0);
      out_lo.lane[i] = lo.lane[i] - 1;
    }
  }
  // Subtracts one from each of the two 128-bit numbers held in this (packed) value.
  constexpr Bitboard256 decrement() const {
    return {lane[0] - 1, lane[1] - (lane[0] == 0 ? 1 : 0), lane[2] - 1, lane[3] - (lane[2] == 0 ? 1 : 0)};
  }
  // The OR of the two halves.
  constexpr Bitboard to_bitboard() const { return {lane[0] | lane[2], lane[1] | lane[3]}; }
};

// ---------------------------------------------------------------------------------------------------
// Directions, seen from Black (rank a at the top, file 1 at the right). 0-3 lower the square, 4-7 raise it.

enum Direction : uint8_t {
  DIR_UP_RIGHT = 0,
  DIR_RIGHT = 1,
  DIR_DOWN_RIGHT = 2,
  DIR_UP = 3,
  DIR_DOWN = 4,
  DIR_UP_LEFT = 5,
  DIR_LEFT = 6,
  DIR_DOWN_LEFT = 7,
  DIR_NB = 8
};

// A square packed with guard bits (bits 0-7 square, 8 always 1, 9-12 file, 14-17 rank, 19-22 8 - rank,
// 24-27 8 - file; guards at 13, 18, 23, 28): one addition steps, one AND tells whether it left the board.
inline constexpr uint32_t GUARD_BITS = 0x10842000;

constexpr uint32_t guarded_square(int s) {
  const int f = s / 9, r = s % 9;
  return static_cast<uint32_t>(s + 256 + (f << 9) + (r << 14) + ((8 - r) << 19) + ((8 - f) << 24));
}
constexpr int32_t direction_step(int file_step, int rank_step) {
  return (file_step * 9 + rank_step) + file_step * (1 << 9) + rank_step * (1 << 14) - rank_step * (1 << 19) -
         file_step * (1 << 24);
}
inline constexpr int32_t DIRECTION_STEP[DIR_NB] = {
    direction_step(-1, -1), direction_step(-1, 0), direction_step(-1, 1), direction_step(0, -1),
    direction_step(0, 1),   direction_step(1, -1), direction_step(1, 0),  direction_step(1, 1)};

// ---------------------------------------------------------------------------------------------------
// Tables. Every per-square table has 82 rows; row SQ_NB is empty.

namespace internal {
constexpr Bitboard file_bb(int f) {
  return f <= 6 ? Bitboard(0x1ffULL << (9 * f), 0) : Bitboard(0, 0x1ffULL << (9 * (f - 7)));
}
constexpr Bitboard rank_bb(int r) {
  uint64_t p0 = 0, p1 = 0;
  for (int f = 0; f < 7; ++f)
    p0 |= 1ULL << (r + 9 * f);
  for (int f = 0; f < 2; ++f)
    p1 |= 1ULL << (r + 9 * f);
  return {p0, p1};
}
constexpr Bitboard forward_ranks_bb(Color c, int r) {
  Bitboard b;
  if (c == BLACK)
    for (int i = 0; i < r; ++i)
      b |= rank_bb(i);
  else
    for (int i = r + 1; i < 9; ++i)
      b |= rank_bb(i);
  return b;
}
}  // namespace internal

inline constexpr Bitboard FILE_BB[FILE_NB] = {
    internal::file_bb(0), internal::file_bb(1), internal::file_bb(2),
    internal::file_bb(3), internal::file_bb(4), internal::file_bb(5),
    internal::file_bb(6), internal::file_bb(7), internal::file_bb(8)};
inline constexpr Bitboard RANK_BB[RANK_NB] = {
    internal::rank_bb(0), internal::rank_bb(1), internal::rank_bb(2),
    internal::rank_bb(3), internal::rank_bb(4), internal::rank_bb(5),
    internal::rank_bb(6), internal::rank_bb(7), internal::rank_bb(8)};
inline constexpr Bitboard RANK9_BB = RANK_BB[RANK_9];

#define TAVUM_FORWARD_ROW(c)                                                                              \
  {                                                                                                       \
    internal::forward_ranks_bb(c, 0), internal::forward_ranks_bb(c, 1), internal::forward_ranks_bb(c, 2), \
        internal::forward_ranks_bb(c, 3), internal::forward_ranks_bb(c, 4),                               \
        internal::forward_ranks_bb(c, 5), internal::forward_ranks_bb(c, 6),                               \
        internal::forward_ranks_bb(c, 7), internal::forward_ranks_bb(c, 8)                                \
  }
inline constexpr Bitboard FORWARD_RANKS_BB[COLOR_NB][RANK_NB] = {TAVUM_FORWARD_ROW(BLACK),
                                                                 TAVUM_FORWARD_ROW(WHITE)};
#undef TAVUM_FORWARD_ROW

inline constexpr Bitboard PROMOTION_ZONE_BB[COLOR_NB] = {FORWARD_RANKS_BB[BLACK][3],
                                                         FORWARD_RANKS_BB[WHITE][5]};

// Built at compile time (board_tables.cpp).
extern const ConstTable<Bitboard, SQ_NB_PLUS1> SQUARE_BB;
extern const ConstTable<Bitboard[COLOR_NB], SQ_NB_PLUS1> PAWN_EFFECT_BB;
extern const ConstTable<Bitboard[COLOR_NB], SQ_NB_PLUS1> KNIGHT_EFFECT_BB;
extern const ConstTable<Bitboard[COLOR_NB], SQ_NB_PLUS1> SILVER_EFFECT_BB;
extern const ConstTable<Bitboard[COLOR_NB], SQ_NB_PLUS1> GOLD_EFFECT_BB;
extern const ConstTable<Bitboard, SQ_NB_PLUS1> KING_EFFECT_BB;
extern const ConstTable<Bitboard[COLOR_NB], SQ_NB_PLUS1> LANCE_REACH_BB;
extern const ConstTable<Bitboard, SQ_NB_PLUS1> BISHOP_REACH_BB;
extern const ConstTable<Bitboard, SQ_NB_PLUS1> ROOK_REACH_BB;
// Unpacked: low words (DIR_LEFT ray, byte-reversed DIR_RIGHT ray), then the high words in that order.
extern const ConstTable<Bitboard256, SQ_NB_PLUS1> ROOK_RANK_RAYS;
// [0] the low words of (DIR_UP_LEFT, reversed DIR_UP_RIGHT, DIR_DOWN_LEFT, reversed DIR_DOWN_RIGHT), [1] the
// high words in that order.
extern const ConstTable<Bitboard256[2], SQ_NB_PLUS1> BISHOP_RAYS;
// Rows 0-2: directions 0-2 byte-reversed; rows 3-5: directions 5-7 as they are.
extern const ConstTable<Bitboard[SQ_NB_PLUS1], 6> DIRECTION_RAY_BB;
// The direction bit (1 << Direction) from a to b when they share a line, else 0.
extern const ConstTable<uint8_t[SQ_NB_PLUS1], SQ_NB> DIRECTION_BETWEEN;
extern const ConstTable<uint16_t[SQ_NB_PLUS1], SQ_NB> BETWEEN_INDEX;
inline constexpr int BETWEEN_BB_NB = 785;
extern const ConstTable<Bitboard, BETWEEN_BB_NB> BETWEEN_BB;

inline uint8_t direction_between(Square a, Square b) {
  return DIRECTION_BETWEEN[a][b];
}
inline const Bitboard& between_bb(Square a, Square b) {
  return BETWEEN_BB[BETWEEN_INDEX[a][b]];
}

// ---------------------------------------------------------------------------------------------------
// Sliding attacks. Every ray includes its first occupied square and stops there.

namespace internal {
// One ray by the reversal method on the 128-bit pair (lo, hi): every mask square up to and including the
// first occupied one, all of the mask when none is.
constexpr void reversal_ray(uint64_t mask_lo, uint64_t mask_hi, uint64_t occ_lo, uint64_t occ_hi,
                            uint64_t& out_lo, uint64_t& out_hi) {
  const uint64_t x_lo = occ_lo & mask_lo, x_hi = occ_hi & mask_hi;
  const uint64_t d_lo = x_lo - 1, d_hi = x_hi - (x_lo == 0 ? 1 : 0);
  out_lo = (d_lo ^ occ_lo) & mask_lo;
  out_hi = (d_hi ^ occ_hi) & mask_hi;
}
}  // namespace internal

// Vertical rays: one word; DIR_UP (Black lance) by the highest blocker, DIR_DOWN (White lance) by a borrow.
template <Color C>
inline Bitboard lance_attacks_bb(Square s, const Bitboard& occ) {
  const int w = s > 62 ? 1 : 0;
  const uint64_t m = LANCE_REACH_BB[s][C].p[w];
  const uint64_t o = occ.p[w];
  uint64_t r;
  if constexpr (C == BLACK) {
    const int k = 63 - std::countl_zero((o & m) | 1);
    r = (m >> k) << k;
  } else {
    r = m & (o ^ ((o & m) - 1));
  }
  Bitboard b;
  b.p[w] = r;
  return b;
}

inline Bitboard rook_file_attacks_bb(Square s, const Bitboard& occ) {
  return lance_attacks_bb<BLACK>(s, occ) | lance_attacks_bb<WHITE>(s, occ);
}

// The plain 64-bit implementation: always built, and the only one of the portable build.
namespace portable {
inline Bitboard rook_rank_attacks_bb(Square s, const Bitboard& occ) {
  const Bitboard256& m = ROOK_RANK_RAYS[s];
  const Bitboard rev = occ.byte_reverse();
  uint64_t l0, l1, r0, r1;
  internal::reversal_ray(m.lane[0], m.lane[2], occ.p[0], occ.p[1], l0, l1);
  internal::reversal_ray(m.lane[1], m.lane[3], rev.p[0], rev.p[1], r0, r1);
  return {l0 | std::byteswap(r1), l1 | std::byteswap(r0)};
}

inline Bitboard bishop_attacks_bb(Square s, const Bitboard& occ) {
  const Bitboard256& lo = BISHOP_RAYS[s][0];
  const Bitboard256& hi = BISHOP_RAYS[s][1];
  const Bitboard rev = occ.byte_reverse();
  uint64_t a0, a1, b0, b1, c0, c1, d0, d1;
  internal::reversal_ray(lo.lane[0], hi.lane[0], occ.p[0], occ.p[1], a0, a1);
  internal::reversal_ray(lo.lane[1], hi.lane[1], rev.p[0], rev.p[1], b0, b1);
  internal::reversal_ray(lo.lane[2], hi.lane[2], occ.p[0], occ.p[1], c0, c1);
  internal::reversal_ray(lo.lane[3], hi.lane[3], rev.p[0], rev.p[1], d0, d1);
  const uint64_t rev_lo = b0 | d0, rev_hi = b1 | d1;
  return {a0 | c0 | std::byteswap(rev_hi), a1 | c1 | std::byteswap(rev_lo)};
}
}  // namespace portable

#if defined(TAVUM_ENGINE_AVX2)
// Two (rook) or four (bishop) rays at once in 256-bit registers.
namespace avx2 {
inline Bitboard rook_rank_attacks_bb(Square s, const Bitboard& occ) {
  const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(ROOK_RANK_RAYS[s].lane));
  const Bitboard rev = occ.byte_reverse();
  const __m256i o = _mm256_set_epi64x(static_cast<long long>(rev.p[1]), static_cast<long long>(occ.p[1]),
                                      static_cast<long long>(rev.p[0]), static_cast<long long>(occ.p[0]));
  const __m256i x = _mm256_and_si256(o, mask);
  // The high lanes (2, 3) borrow where their low lanes (0, 1) are zero.
  const __m256i low_zero = _mm256_cmpeq_epi64(x, _mm256_setzero_si256());
  const __m256i borrow = _mm256_permute4x64_epi64(low_zero, 0x4e);
  const __m256i dec = _mm256_blend_epi32(_mm256_set1_epi64x(-1), borrow, 0xf0);
  const __m256i r = _mm256_and_si256(_mm256_xor_si256(_mm256_add_epi64(x, dec), o), mask);
  alignas(32) uint64_t l[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(l), r);
  return {l[0] | std::byteswap(l[3]), l[2] | std::byteswap(l[1])};
}

inline Bitboard bishop_attacks_bb(Square s, const Bitboard& occ) {
  const __m256i mask_lo = _mm256_load_si256(reinterpret_cast<const __m256i*>(BISHOP_RAYS[s][0].lane));
  const __m256i mask_hi = _mm256_load_si256(reinterpret_cast<const __m256i*>(BISHOP_RAYS[s][1].lane));
  const Bitboard rev = occ.byte_reverse();
  const __m256i o_lo = _mm256_set_epi64x(static_cast<long long>(rev.p[0]), static_cast<long long>(occ.p[0]),
                                         static_cast<long long>(rev.p[0]), static_cast<long long>(occ.p[0]));
  const __m256i o_hi = _mm256_set_epi64x(static_cast<long long>(rev.p[1]), static_cast<long long>(occ.p[1]),
                                         static_cast<long long>(rev.p[1]), static_cast<long long>(occ.p[1]));
  const __m256i x_lo = _mm256_and_si256(o_lo, mask_lo);
  const __m256i x_hi = _mm256_and_si256(o_hi, mask_hi);
  const __m256i d_lo = _mm256_add_epi64(x_lo, _mm256_set1_epi64x(-1));
  const __m256i d_hi = _mm256_add_epi64(x_hi, _mm256_cmpeq_epi64(x_lo, _mm256_setzero_si256()));
  const __m256i r_lo = _mm256_and_si256(_mm256_xor_si256(d_lo, o_lo), mask_lo);
  const __m256i r_hi = _mm256_and_si256(_mm256_xor_si256(d_hi, o_hi), mask_hi);
  // Lanes 0 and 2 hold rays as they are, lanes 1 and 3 byte-reversed ones: fold each pair of lanes.
  const __m128i lo = _mm_or_si128(_mm256_castsi256_si128(r_lo), _mm256_extracti128_si256(r_lo, 1));
  const __m128i hi = _mm_or_si128(_mm256_castsi256_si128(r_hi), _mm256_extracti128_si256(r_hi, 1));
  const uint64_t n0 = static_cast<uint64_t>(_mm_cvtsi128_si64(lo));
  const uint64_t v0 = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
  const uint64_t n1 = static_cast<uint64_t>(_mm_cvtsi128_si64(hi));
  const uint64_t v1 = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
  return {n0 | std::byteswap(v1), n1 | std::byteswap(v0)};
}
}  // namespace avx2
namespace selected = avx2;
#else
namespace selected = portable;
#endif

inline Bitboard rook_rank_attacks_bb(Square s, const Bitboard& occ) {
  return selected::rook_rank_attacks_bb(s, occ);
}
inline Bitboard bishop_attacks_bb(Square s, const Bitboard& occ) {
  return selected::bishop_attacks_bb(s, occ);
}
inline Bitboard rook_attacks_bb(Square s, const Bitboard& occ) {
  return rook_file_attacks_bb(s, occ) | rook_rank_attacks_bb(s, occ);
}

// Step pieces: attacks_bb<B_PAWN>(s), attacks_bb<W_KNIGHT>(s), attacks_bb<KING>(s), ...
template <Piece Pc>
inline Bitboard attacks_bb(Square s) {
  constexpr Color c = color_of(Pc);
  constexpr Piece kind = type_of(Pc);
  if constexpr (kind == PAWN)
    return PAWN_EFFECT_BB[s][c];
  else if constexpr (kind == KNIGHT)
    return KNIGHT_EFFECT_BB[s][c];
  else if constexpr (kind == SILVER)
    return SILVER_EFFECT_BB[s][c];
  else if constexpr (kind == GOLD || kind == PRO_PAWN || kind == PRO_LANCE || kind == PRO_KNIGHT ||
                     kind == PRO_SILVER)
    return GOLD_EFFECT_BB[s][c];
  else {
    static_assert(kind == KING, "not a step piece");
    return KING_EFFECT_BB[s];
  }
}

// Sliders: attacks_bb<B_LANCE>(s, occ), attacks_bb<W_LANCE>(s, occ), attacks_bb<BISHOP>, <ROOK>, <HORSE>,
// <DRAGON> (the last four of either colour).
template <Piece Pc>
inline Bitboard attacks_bb(Square s, const Bitboard& occ) {
  constexpr Piece kind = type_of(Pc);
  if constexpr (kind == LANCE)
    return lance_attacks_bb<color_of(Pc)>(s, occ);
  else if constexpr (kind == BISHOP)
    return bishop_attacks_bb(s, occ);
  else if constexpr (kind == ROOK)
    return rook_attacks_bb(s, occ);
  else if constexpr (kind == HORSE)
    return bishop_attacks_bb(s, occ) | KING_EFFECT_BB[s];
  else {
    static_assert(kind == DRAGON, "not a slider");
    return rook_attacks_bb(s, occ) | KING_EFFECT_BB[s];
  }
}

// The attacks of piece code pc (0..31) standing on s, chosen at run time.
Bitboard effects_from(Piece pc, Square s, const Bitboard& occ);

// The squares from s along direction d up to and including the first occupied square.
Bitboard ray_effect(Square s, Direction d, const Bitboard& occ);

}  // namespace engine
