/*
 * Answers which squares a piece attacks, and which lie between two squares, by table look-up
 * instead of walking the board. factory::build fills the shared tables once at start-up, before
 * ordinary static initializers run. After that, attacks picks a table by piece type: stepping
 * pieces read one entry per color and square, while sliders first press the occupied squares on
 * their lines into a small index. The promoted rook and bishop join both kinds. The file, rank and
 * forward masks are compile-time constants, so the table building can already use them.
 */
#include "shogi/bitboard.hpp"

#include <immintrin.h>

#include <utility>

#include "tables.hpp"

namespace shogi::bitboard {
namespace internal {

// Filled before dynamic initializers run, so it must not get one of its own, which would run later
// and could wipe the finished tables.
Tables tables;

}  // namespace internal
namespace {

using internal::Step;
using internal::tables;

constexpr Bitboard make_file_mask(std::uint8_t file) {
  Bitboard mask;
  for (std::uint8_t rank = 0; rank < 9; ++rank)
    mask |= Bitboard::from_square(*Square::from_file_rank(file, rank));
  return mask;
}

constexpr Bitboard make_rank_mask(std::uint8_t rank) {
  Bitboard mask;
  for (std::uint8_t file = 0; file < 9; ++file)
    mask |= Bitboard::from_square(*Square::from_file_rank(file, rank));
  return mask;
}

template <typename F>
constexpr std::array<Bitboard, 9> nine(F make) {
  std::array<Bitboard, 9> masks{};
  for (std::uint8_t i = 0; i < 9; ++i)
    masks[i] = make(i);
  return masks;
}

constexpr std::array<Bitboard, 9> FILE_MASKS = nine(make_file_mask);
constexpr std::array<Bitboard, 9> RANK_MASKS = nine(make_rank_mask);
constexpr std::array<Bitboard, 9> LANCE_FILE_MASKS = nine(internal::lance_file_mask);
// Ranks strictly ahead of a piece: towards rank 0 for the first color, towards rank 8 for the
// second. On rank 4 these are ranks 0 to 3 and 5 to 8; on the last rank ahead the mask is empty.
constexpr internal::ByColor<std::array<Bitboard, 9>> FORWARD_MASKS = {
    nine([](std::uint8_t rank) {
      Bitboard mask;
      for (std::uint8_t r = 0; r < rank; ++r)
        mask |= make_rank_mask(r);
      return mask;
    }),
    nine([](std::uint8_t rank) {
      Bitboard mask;
      for (std::uint8_t r = static_cast<std::uint8_t>(rank + 1); r < 9; ++r)
        mask |= make_rank_mask(r);
      return mask;
    }),
};

// The processor's bit-extract instruction gives the same index in one step where the portable form walks
// the mask bit by bit; the slider look-ups run after every move, so it is used wherever the processor
// has it. Until the answer is known (a static initializer running first) the portable form serves.
[[gnu::target("bmi2")]] std::uint64_t extract_in_one_step(Bitboard occupancy, Bitboard mask) {
  // Each word is masked before the two are joined, because square 0 and square 63 share bit 0 and
  // a piece outside the mask would otherwise count.
  const std::uint64_t present = (occupancy.word(0) & mask.word(0)) | (occupancy.word(1) & mask.word(1));
  // With mask bits 1, 3 and 5 and pieces on 3 and 5, the result is binary 110, or 6.
  return _pext_u64(present, mask.merged());
}

const bool processor_extracts = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi2") != 0;
}();

std::uint64_t extract_index(Bitboard occupancy, Bitboard mask) {
  return processor_extracts ? extract_in_one_step(occupancy, mask) : internal::extract_index(occupancy, mask);
}

Bitboard step(Step kind, Color color, Square square) {
  return tables.step_attacks[std::to_underlying(kind)][index(color)][square.inner];
}

// Each square owns a block of entries starting at its offset. Square 0 has 14 mask squares, so it
// takes 16384 entries and square 1 starts at 16384.
Bitboard rook(Square square, Bitboard occupied) {
  const std::size_t s = square.inner;
  return tables
      .rook_attacks[tables.rook_offsets[s] + extract_index(occupied, tables.rook_masks[s])];
}

Bitboard bishop(Square square, Bitboard occupied) {
  const std::size_t s = square.inner;
  return tables
      .bishop_attacks[tables.bishop_offsets[s] + extract_index(occupied, tables.bishop_masks[s])];
}

Bitboard lance(Color color, Square square, Bitboard occupied) {
  const std::uint64_t i = extract_index(occupied, LANCE_FILE_MASKS[square.file()]);
  return tables.lance_attacks[index(color)][square.inner][i];
}

// Runs before the program's own static initializers, so a position built by one of them already finds
// the tables complete.
[[gnu::constructor(101)]] void build_tables_at_start() {
  init_tables();
}

}  // namespace

Bitboard file_mask(std::uint8_t file) {
  return file < 9 ? FILE_MASKS[file] : Bitboard();
}
Bitboard rank_mask(std::uint8_t rank) {
  return rank < 9 ? RANK_MASKS[rank] : Bitboard();
}
Bitboard forward_mask(Color color, std::uint8_t rank) {
  return rank < 9 ? FORWARD_MASKS[index(color)][rank] : Bitboard();
}

void init_tables() {
  static bool built = false;
  if (built) return;
  built = true;
  factory::build(tables);
}

Bitboard attacks(PieceType piece_type, Color color, Square square, Bitboard occupied) {
  if (!square.is_valid()) return Bitboard();
  switch (piece_type) {
    case PieceType::King:
      return step(Step::King, color, square);
    case PieceType::Gold:
    case PieceType::ProSilver:
    case PieceType::ProKnight:
    case PieceType::ProLance:
    case PieceType::ProPawn:
      return step(Step::Gold, color, square);
    case PieceType::Silver:
      return step(Step::Silver, color, square);
    case PieceType::Knight:
      return step(Step::Knight, color, square);
    case PieceType::Pawn:
      return step(Step::Pawn, color, square);
    case PieceType::Lance:
      return lance(color, square, occupied);
    case PieceType::Rook:
      return rook(square, occupied);
    case PieceType::Bishop:
      return bishop(square, occupied);
    case PieceType::ProRook:
      return rook(square, occupied) | step(Step::King, color, square);
    case PieceType::ProBishop:
      return bishop(square, occupied) | step(Step::King, color, square);
  }
  // Every enumerator returns above, so only a value outside the enumeration gets here.
  std::abort();
}

Bitboard between(Square a, Square b) {
  if (!a.is_valid() || !b.is_valid()) return Bitboard();
  return tables.between[a.inner][b.inner];
}

}  // namespace shogi::bitboard
