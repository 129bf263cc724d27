// The board core's lookup tables, computed by the compiler: every table is a constant, so nothing reads
// it before it is filled and no start-up step has to run first. They are built from the guarded square
// codes by plain stepping (never by the vector attack code, which the compiler cannot evaluate), each
// table from the ones defined above it.
#include "bitboard.hpp"
#include "mate1ply.hpp"

namespace engine {
namespace {

constexpr Bitboard square_bit(int s) {
  return s < 63 ? Bitboard(1ULL << s, 0) : Bitboard(0, 1ULL << (s - 63));
}

// The square one step from s in direction d, or -1 off the board.
constexpr int step(int s, int d) {
  const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(guarded_square(s)) + DIRECTION_STEP[d]);
  return (g & GUARD_BITS) != 0 ? -1 : static_cast<int>(g & 0xff);
}

// The squares reached from s stepping in direction d, s excluded.
constexpr Bitboard walk(int s, int d) {
  Bitboard b;
  for (int t = step(s, d); t >= 0; t = step(t, d))
    b |= square_bit(t);
  return b;
}

// The neighbour of s in direction d as a set (empty off the board).
constexpr Bitboard neighbour(int s, int d) {
  const int t = step(s, d);
  return t < 0 ? Bitboard() : square_bit(t);
}

constexpr int distance(int a, int b) {
  return a > b ? a - b : b - a;
}

constexpr int forward(Color c) {
  return c == BLACK ? DIR_UP : DIR_DOWN;
}

constexpr Bitboard diagonal_neighbours(int s) {
  return neighbour(s, DIR_UP_LEFT) | neighbour(s, DIR_UP_RIGHT) | neighbour(s, DIR_DOWN_LEFT) |
         neighbour(s, DIR_DOWN_RIGHT);
}
constexpr Bitboard orthogonal_neighbours(int s) {
  return neighbour(s, DIR_UP) | neighbour(s, DIR_DOWN) | neighbour(s, DIR_LEFT) | neighbour(s, DIR_RIGHT);
}

// Visits the squares of b in ascending order.
template <class Visit>
constexpr void for_each(const Bitboard& b, Visit visit) {
  for (int s = 0; s < SQ_NB; ++s)
    if (b.test(static_cast<Square>(s))) visit(s);
}

template <class Row>
constexpr Bitboard union_over(const Bitboard& squares, Row row) {
  Bitboard result;
  for_each(squares, [&](int s) { result |= row(s); });
  return result;
}

using SquareTable = ConstTable<Bitboard, SQ_NB_PLUS1>;
using ColorSquareTable = ConstTable<Bitboard[COLOR_NB], SQ_NB_PLUS1>;

template <class Entry>
constexpr SquareTable per_square(Entry entry) {
  SquareTable t{};
  for (int s = 0; s < SQ_NB; ++s)
    t[s] = entry(s);
  return t;
}

template <class Entry>
constexpr ColorSquareTable per_square_and_color(Entry entry) {
  ColorSquareTable t{};
  for (int s = 0; s < SQ_NB; ++s)
    for (Color c : {BLACK, WHITE})
      t[s][c] = entry(s, c);
  return t;
}

constexpr ConstTable<uint8_t[SQ_NB_PLUS1], SQ_NB> build_direction_between() {
  ConstTable<uint8_t[SQ_NB_PLUS1], SQ_NB> t{};
  for (int s = 0; s < SQ_NB; ++s)
    for (int d = 0; d < DIR_NB; ++d)
      for (int to = step(s, d); to >= 0; to = step(to, d))
        t[s][to] = static_cast<uint8_t>(1 << d);
  return t;
}

constexpr ConstTable<Bitboard256, SQ_NB_PLUS1> build_rook_rank_rays() {
  ConstTable<Bitboard256, SQ_NB_PLUS1> t{};
  for (int s = 0; s < SQ_NB; ++s) {
    const Bitboard left = walk(s, DIR_LEFT), right = walk(s, DIR_RIGHT).byte_reverse();
    t[s] = Bitboard256(left.p[0], right.p[0], left.p[1], right.p[1]);
  }
  return t;
}

constexpr ConstTable<Bitboard256[2], SQ_NB_PLUS1> build_bishop_rays() {
  ConstTable<Bitboard256[2], SQ_NB_PLUS1> t{};
  for (int s = 0; s < SQ_NB; ++s) {
    const Bitboard ul = walk(s, DIR_UP_LEFT), ur = walk(s, DIR_UP_RIGHT).byte_reverse();
    const Bitboard dl = walk(s, DIR_DOWN_LEFT), dr = walk(s, DIR_DOWN_RIGHT).byte_reverse();
    t[s][0] = Bitboard256(ul.p[0], ur.p[0], dl.p[0], dr.p[0]);
    t[s][1] = Bitboard256(ul.p[1], ur.p[1], dl.p[1], dr.p[1]);
  }
  return t;
}

constexpr ConstTable<Bitboard[SQ_NB_PLUS1], 6> build_direction_rays() {
  ConstTable<Bitboard[SQ_NB_PLUS1], 6> t{};
  constexpr Direction ray_dirs[6] = {DIR_UP_RIGHT, DIR_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_LEFT, DIR_DOWN_LEFT};
  for (int i = 0; i < 6; ++i)
    for (int s = 0; s < SQ_NB; ++s) {
      // Rays toward lower square numbers are kept byte-reversed for the reversal method.
      const Bitboard ray = walk(s, ray_dirs[i]);
      t[i][s] = i < 3 ? ray.byte_reverse() : ray;
    }
  return t;
}

}  // namespace

constexpr SquareTable SQUARE_BB = per_square([](int s) { return square_bit(s); });

constexpr ColorSquareTable LANCE_REACH_BB =
    per_square_and_color([](int s, Color c) { return walk(s, forward(c)); });

constexpr ColorSquareTable PAWN_EFFECT_BB =
    per_square_and_color([](int s, Color c) { return neighbour(s, forward(c)); });

constexpr SquareTable KING_EFFECT_BB =
    per_square([](int s) { return orthogonal_neighbours(s) | diagonal_neighbours(s); });

constexpr SquareTable BISHOP_REACH_BB = per_square([](int s) {
  return walk(s, DIR_UP_LEFT) | walk(s, DIR_UP_RIGHT) | walk(s, DIR_DOWN_LEFT) | walk(s, DIR_DOWN_RIGHT);
});

constexpr SquareTable ROOK_REACH_BB = per_square(
    [](int s) { return walk(s, DIR_UP) | walk(s, DIR_DOWN) | walk(s, DIR_LEFT) | walk(s, DIR_RIGHT); });

// The two squares two ranks ahead and one file aside: the diagonal neighbours of the square in front that
// lie on the rank in front of it.
constexpr ColorSquareTable KNIGHT_EFFECT_BB = per_square_and_color([](int s, Color c) {
  const int front = step(s, forward(c));
  if (front < 0) return Bitboard();
  const int front2 = step(front, forward(c));
  if (front2 < 0) return Bitboard();
  return diagonal_neighbours(front) & RANK_BB[front2 % 9];
});

constexpr ColorSquareTable SILVER_EFFECT_BB = per_square_and_color(
    [](int s, Color c) { return diagonal_neighbours(s) | neighbour(s, forward(c)); });

// Every neighbour but the two diagonal ones behind.
constexpr ColorSquareTable GOLD_EFFECT_BB = per_square_and_color([](int s, Color c) {
  const int behind = step(s, forward(~c));
  const Bitboard diagonal =
      behind < 0 ? diagonal_neighbours(s) : diagonal_neighbours(s).and_not(RANK_BB[behind % 9]);
  return orthogonal_neighbours(s) | diagonal;
});

constexpr ConstTable<Bitboard256, SQ_NB_PLUS1> ROOK_RANK_RAYS = build_rook_rank_rays();
constexpr ConstTable<Bitboard256[2], SQ_NB_PLUS1> BISHOP_RAYS = build_bishop_rays();
constexpr ConstTable<Bitboard[SQ_NB_PLUS1], 6> DIRECTION_RAY_BB = build_direction_rays();
constexpr ConstTable<uint8_t[SQ_NB_PLUS1], SQ_NB> DIRECTION_BETWEEN = build_direction_between();

namespace {

// The pairs a < b on one line with something between them are numbered in order from 1; both (a, b) and
// (b, a) point at the same entry.
struct BetweenTables {
  ConstTable<uint16_t[SQ_NB_PLUS1], SQ_NB> index;
  ConstTable<Bitboard, BETWEEN_BB_NB> sets;
};

constexpr BetweenTables build_between() {
  BetweenTables t{};
  int counter = 1;
  for (int a = 0; a < SQ_NB; ++a)
    for (int b = a + 1; b < SQ_NB; ++b) {
      if (DIRECTION_BETWEEN[a][b] == 0) continue;
      const int df = distance(b / 9, a / 9), dr = distance(b % 9, a % 9);
      const int delta = (b - a) / (df > dr ? df : dr);
      Bitboard between;
      for (int s = a + delta; s != b; s += delta)
        between |= square_bit(s);
      if (!between) continue;
      t.sets[counter] = between;
      t.index[a][b] = static_cast<uint16_t>(counter);
      ++counter;
    }
  for (int a = 0; a < SQ_NB; ++a)
    for (int b = a + 1; b < SQ_NB; ++b)
      t.index[b][a] = t.index[a][b];
  return t;
}

constexpr BetweenTables BETWEEN = build_between();

}  // namespace

constexpr ConstTable<uint16_t[SQ_NB_PLUS1], SQ_NB> BETWEEN_INDEX = BETWEEN.index;
constexpr ConstTable<Bitboard, BETWEEN_BB_NB> BETWEEN_BB = BETWEEN.sets;

namespace {

// A row [k][~c] of an effect table holds the squares from which a piece of colour c of that kind attacks
// k; Z is c's promotion zone.
constexpr Bitboard check_candidates(int k, int kind, Color c) {
  const Color t = ~c;
  const Bitboard z = PROMOTION_ZONE_BB[c];
  const Bitboard gold_zone = z & GOLD_EFFECT_BB[k][t];
  Bitboard entry;
  switch (kind) {
    case CAND_PAWN: {
      const Bitboard d = PAWN_EFFECT_BB[k][t].and_not(z);
      if (d) entry = PAWN_EFFECT_BB[d.lsb()][t];
      break;
    }
    case CAND_PAWN_PROMOTE:
      // One rank back toward c's own side: the pawns stepping onto those squares.
      for_each(gold_zone, [&](int s) { entry |= square_bit(c == BLACK ? s + 1 : s - 1); });
      break;
    case CAND_LANCE:
      entry = LANCE_REACH_BB[k][t];
      if (z.test(static_cast<Square>(k))) {
        if (k / 9 != FILE_1) entry |= LANCE_REACH_BB[k - 9][t];
        if (k / 9 != FILE_9) entry |= LANCE_REACH_BB[k + 9][t];
      }
      break;
    case CAND_KNIGHT: {
      const auto knight = [&](int s) { return KNIGHT_EFFECT_BB[s][t]; };
      entry = union_over(KNIGHT_EFFECT_BB[k][t], knight) | union_over(gold_zone, knight);
      break;
    }
    case CAND_SILVER: {
      const auto silver = [&](int s) { return SILVER_EFFECT_BB[s][t]; };
      entry = union_over(SILVER_EFFECT_BB[k][t], silver) | union_over(gold_zone, silver);
      const int near_rank = c == BLACK ? RANK_4 : RANK_6;
      if (k % 9 == near_rank) {
        // A silver entering the zone on the king's file and promoting there.
        const int m = (k / 9) * 9 + (c == BLACK ? RANK_3 : RANK_7);
        entry |= square_bit(m) | diagonal_neighbours(m);
        if (m >= 18) entry |= square_bit(m - 18);
        if (m <= 62) entry |= square_bit(m + 18);
      }
      if (k % 9 == RANK_5) entry |= KNIGHT_EFFECT_BB[k][c];
      break;
    }
    case CAND_GOLD:
      entry = union_over(GOLD_EFFECT_BB[k][t], [&](int s) { return GOLD_EFFECT_BB[s][t]; });
      break;
    case CAND_STEP_PIECES:
      for (int i : {CAND_PAWN, CAND_PAWN_PROMOTE, CAND_KNIGHT, CAND_SILVER, CAND_GOLD})
        entry |= check_candidates(k, i, c);
      break;
    default:
      break;
  }
  return entry.and_not(square_bit(k));
}

constexpr ConstTable<Bitboard[CHECK_CANDIDATE_KIND_NB][COLOR_NB], SQ_NB_PLUS1> build_check_candidates() {
  ConstTable<Bitboard[CHECK_CANDIDATE_KIND_NB][COLOR_NB], SQ_NB_PLUS1> t{};
  for (int k = 0; k < SQ_NB; ++k)
    for (int kind = 0; kind < CHECK_CANDIDATE_KIND_NB; ++kind)
      for (Color c : {BLACK, WHITE})
        t[k][kind][c] = check_candidates(k, kind, c);
  return t;
}

}  // namespace

constexpr ConstTable<Bitboard[CHECK_CANDIDATE_KIND_NB][COLOR_NB], SQ_NB_PLUS1> CHECK_CANDIDATE_BB =
    build_check_candidates();

}  // namespace engine
