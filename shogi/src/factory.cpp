/*
 * Computes the contents of the attack tables by walking rays over the board. build runs the
 * slider, step, lance and between builders, which all rest on slide: it follows four directions
 * and stops at the first occupied square. An empty board thus gives full rays, and a full board
 * gives single steps. The sliders' entries must stand in the same bit order that extract_index
 * uses when they are looked up, or a look-up lands on another occupancy.
 */
#include <utility>

#include "tables.hpp"

namespace shogi::bitboard::factory {
namespace {

using internal::Step;
using internal::Tables;

struct Direction {
  int file;
  int rank;
};

// Towards rank i, towards rank a, towards file 9, towards file 1.
constexpr std::array<Direction, 4> ROOK_DIRECTIONS = {{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}};
constexpr std::array<Direction, 4> BISHOP_DIRECTIONS = {{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

std::optional<Square> offset(Square square, Direction direction) {
  const int file = square.file() + direction.file;
  const int rank = square.rank() + direction.rank;
  if (file < 0 || file > 8 || rank < 0 || rank > 8) return std::nullopt;
  return Square::from_file_rank(static_cast<std::uint8_t>(file), static_cast<std::uint8_t>(rank));
}

// The squares of each ray from a square, nearest first.
struct Rays {
  // Eight squares are the longest ray on a board of nine. Entries at or past a ray's length are
  // only defaults and must not be read.
  std::array<std::array<Square, 8>, 4> squares{};
  std::array<std::uint8_t, 4> lengths{};
};

Rays rays_of(Square square, const std::array<Direction, 4>& directions) {
  Rays rays;
  for (std::size_t ray = 0; ray < 4; ++ray) {
    for (auto next = offset(square, directions[ray]); next; next = offset(*next, directions[ray])) {
      rays.squares[ray][rays.lengths[ray]++] = *next;
    }
  }
  return rays;
}

// Walks each ray square by square, stopping after the first occupied square.
Bitboard slide(const Rays& rays, Bitboard occupied) {
  Bitboard reach;
  for (std::size_t ray = 0; ray < 4; ++ray) {
    for (std::size_t step = 0; step < rays.lengths[ray]; ++step) {
      const Bitboard square = Bitboard::from_square(rays.squares[ray][step]);
      reach |= square;
      if (!(occupied & square).is_empty()) break;
    }
  }
  return reach;
}

Bitboard slide(Square square, Bitboard occupied, const std::array<Direction, 4>& directions) {
  return slide(rays_of(square, directions), occupied);
}

Square square_at(std::size_t s) {
  return Square{static_cast<std::uint8_t>(s)};
}

// The squares whose occupancy can change a rook's reach. The end of a ray is left out, since the
// ray stops there either way. An edge file or rank stays when the rook stands on it, being its own
// line: 1a keeps 7 + 7 squares, 5e 6 + 6.
Bitboard rook_mask(Square square) {
  Bitboard mask = (file_mask(square.file()) | rank_mask(square.rank())) ^ Bitboard::from_square(square);
  if (square.file() != 0) mask &= ~file_mask(0);
  if (square.file() != 8) mask &= ~file_mask(8);
  if (square.rank() != 0) mask &= ~rank_mask(0);
  if (square.rank() != 8) mask &= ~rank_mask(8);
  return mask;
}

Bitboard bishop_mask(Square square) {
  Bitboard inner;
  for (std::uint8_t file = 1; file < 8; ++file) {
    for (std::uint8_t rank = 1; rank < 8; ++rank)
      inner |= Bitboard::from_square(*Square::from_file_rank(file, rank));
  }
  return slide(square, Bitboard(), BISHOP_DIRECTIONS) & inner;
}

// The occupancy whose presence bits over the mask (in merged-word order) are `bits`.
Bitboard subset_of(Bitboard mask, std::uint64_t bits) {
  Bitboard subset;
  std::uint64_t bit = 1;
  // Squares ascend here, which matches merged-word order because a lance's mask lies in one file
  // and so in one word. With bits equal to 5, the first and third mask squares are chosen.
  for (Square square : mask) {
    if ((bits & bit) != 0) subset |= Bitboard::from_square(square);
    bit <<= 1;
  }
  return subset;
}

// Gives each square a block of 2 to the power of its mask count entries, one for each occupancy of
// the mask, and lays the blocks end to end.
template <std::size_t N>
void build_slider(const std::array<Direction, 4>& directions, Bitboard (*mask_of)(Square),
                  internal::BySquare<Bitboard>& masks, internal::BySquare<std::uint64_t>& offsets,
                  std::array<Bitboard, N>& attacks) {
  std::uint64_t next_offset = 0;
  for (std::size_t s = 0; s < Square::COUNT; ++s) {
    const Square square = square_at(s);
    const Bitboard mask = mask_of(square);
    const Rays rays = rays_of(square, directions);
    masks[s] = mask;
    offsets[s] = next_offset;
    // The mask's squares in merged-word order: bit k of an index stands for the k-th of them.
    std::array<Bitboard, 14> bits{};
    std::size_t count = 0;
    for (std::uint64_t rest = mask.merged(); rest != 0; rest &= rest - 1) {
      const std::uint64_t lowest = rest & (~rest + 1);
      // The bit is offered to both words and the mask keeps the real square. Rook and bishop masks
      // never use the same bit in both words: for a rook on 1a, bit 0 is 8a, as 1a itself is not
      // in its own mask.
      bits[count++] = mask & Bitboard(lowest, lowest);
    }
    const std::uint64_t subsets = std::uint64_t{1} << count;
    // Checked before the block is written, so no entry lands past the array.
    if (next_offset + subsets > N) std::abort();
    for (std::uint64_t i = 0; i < subsets; ++i) {
      Bitboard occupied;
      for (std::size_t k = 0; k < count; ++k) {
        if (((i >> k) & 1) != 0) occupied |= bits[k];
      }
      attacks[next_offset + i] = slide(rays, occupied);
    }
    next_offset += subsets;
  }
}

void build_steps(Tables& tables) {
  for (Color color : ALL_COLORS) {
    const std::size_t c = index(color);
    for (std::size_t s = 0; s < Square::COUNT; ++s) {
      const Square square = square_at(s);
      const Bitboard forward = forward_mask(color, square.rank());
      // On a full board each ray ends after one square, leaving the direct neighbours.
      const Bitboard orthogonal = slide(square, Bitboard::all(), ROOK_DIRECTIONS);
      const Bitboard diagonal = slide(square, Bitboard::all(), BISHOP_DIRECTIONS);
      const Bitboard king = orthogonal | diagonal;
      const Bitboard gold = (king & forward) | orthogonal;
      const Bitboard silver = (king & forward) | diagonal;
      // Taking the diagonals away leaves the one square straight in front.
      const Bitboard pawn = silver & ~diagonal;
      Bitboard knight;
      // A knight lands diagonally ahead of the pawn's square: from 5e Black goes by 5d to 4c and
      // 6c, while forward removes 4e and 6e. With no square in front there is no jump.
      if (!pawn.is_empty()) knight = slide(pawn.first(), Bitboard::all(), BISHOP_DIRECTIONS) & forward;
      tables.step_attacks[std::to_underlying(Step::King)][c][s] = king;
      tables.step_attacks[std::to_underlying(Step::Gold)][c][s] = gold;
      tables.step_attacks[std::to_underlying(Step::Silver)][c][s] = silver;
      tables.step_attacks[std::to_underlying(Step::Knight)][c][s] = knight;
      tables.step_attacks[std::to_underlying(Step::Pawn)][c][s] = pawn;
    }
  }
}

void build_lances(Tables& tables) {
  for (Color color : ALL_COLORS) {
    for (std::size_t s = 0; s < Square::COUNT; ++s) {
      const Square square = square_at(s);
      const Bitboard mask = internal::lance_file_mask(square.file());
      const Bitboard forward = forward_mask(color, square.rank());
      for (std::uint64_t i = 0; i < 128; ++i) {
        tables.lance_attacks[index(color)][s][i] =
            slide(square, subset_of(mask, i), ROOK_DIRECTIONS) & forward;
      }
    }
  }
}

void build_between(Tables& tables) {
  for (std::size_t a = 0; a < Square::COUNT; ++a) {
    for (std::size_t b = 0; b < Square::COUNT; ++b) {
      const Square from = square_at(a);
      const Square to = square_at(b);
      Bitboard between;
      if (a != b) {
        const int files = to.file() - from.file();
        const int ranks = to.rank() - from.rank();
        const auto& directions = (files == 0 || ranks == 0) ? ROOK_DIRECTIONS : BISHOP_DIRECTIONS;
        // Other pairs must be skipped, since their rays can cross off the line: the diagonals of
        // 1a and 2d meet on 3c.
        if (files == 0 || ranks == 0 || files == ranks || files == -ranks) {
          // Each slide stops at the other end, so the two overlap just strictly between them.
          between = slide(from, Bitboard::from_square(to), directions) &
                    slide(to, Bitboard::from_square(from), directions);
        }
      }
      tables.between[a][b] = between;
    }
  }
}

}  // namespace

void build(Tables& tables) {
  build_slider(ROOK_DIRECTIONS, rook_mask, tables.rook_masks, tables.rook_offsets, tables.rook_attacks);
  build_slider(BISHOP_DIRECTIONS, bishop_mask, tables.bishop_masks, tables.bishop_offsets,
               tables.bishop_attacks);
  build_steps(tables);
  build_lances(tables);
  build_between(tables);
}

}  // namespace shogi::bitboard::factory
