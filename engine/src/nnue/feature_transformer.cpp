#include "nnue/feature_transformer.hpp"

#include <cstring>

#include "nnue/architecture.hpp"

#if defined(TAVUM_ENGINE_AVX2)
#include <immintrin.h>
#endif

namespace engine::nnue {

namespace {

const uint32_t* feature_list(const Position& pos, Color perspective) {
  return perspective == BLACK ? pos.piece_list.black_view : pos.piece_list.white_view;
}

uint32_t view_of(FeaturePair pair, Color perspective) {
  return perspective == BLACK ? pair.black_view : pair.white_view;
}

// The rows one update subtracts and adds; a refresh adds up to ACTIVE_PIECES rows to the biases.
struct RowChanges {
  static constexpr int CAPACITY = ACTIVE_PIECES;
  const int16_t* removed[CAPACITY];
  const int16_t* added[CAPACITY];
  int removed_count = 0;
  int added_count = 0;
};

template <Simd simd>
struct RowArithmetic;

template <>
struct RowArithmetic<Simd::Scalar> {
  // dst = src - removed + added; int16 additions wrap modulo 2^16 like the vector instructions, so any
  // order of the rows gives the same sums. Row by row, so that each pass runs over contiguous memory.
  static void apply(int16_t* dst, const int16_t* src, const RowChanges& rows) {
    std::memcpy(dst, src, sizeof(int16_t) * HALF_DIMENSIONS);
    for (int r = 0; r < rows.removed_count; ++r) {
      const int16_t* row = rows.removed[r];
      for (int i = 0; i < HALF_DIMENSIONS; ++i)
        dst[i] = static_cast<int16_t>(static_cast<uint16_t>(dst[i]) - static_cast<uint16_t>(row[i]));
    }
    for (int r = 0; r < rows.added_count; ++r) {
      const int16_t* row = rows.added[r];
      for (int i = 0; i < HALF_DIMENSIONS; ++i)
        dst[i] = static_cast<int16_t>(static_cast<uint16_t>(dst[i]) + static_cast<uint16_t>(row[i]));
    }
  }
};

#if defined(TAVUM_ENGINE_AVX2)
template <>
struct RowArithmetic<Simd::Avx2> {
  // A tile of the sums stays in registers while every row passes over it, so the sums are read and
  // written once per update, not once per row.
  static constexpr int TILE_VECTORS = 8;
  static constexpr int TILES = HALF_DIMENSIONS / (16 * TILE_VECTORS);
  static_assert(HALF_DIMENSIONS % (16 * TILE_VECTORS) == 0);

  static void apply(int16_t* dst, const int16_t* src, const RowChanges& rows) {
    for (int t = 0; t < TILES; ++t) {
      const int offset = t * TILE_VECTORS * 16;
      __m256i acc[TILE_VECTORS];
      const auto* from = reinterpret_cast<const __m256i*>(src + offset);
      for (int k = 0; k < TILE_VECTORS; ++k) acc[k] = _mm256_loadu_si256(from + k);
      for (int r = 0; r < rows.removed_count; ++r) {
        const auto* row = reinterpret_cast<const __m256i*>(rows.removed[r] + offset);
        for (int k = 0; k < TILE_VECTORS; ++k) acc[k] = _mm256_sub_epi16(acc[k], _mm256_loadu_si256(row + k));
      }
      for (int r = 0; r < rows.added_count; ++r) {
        const auto* row = reinterpret_cast<const __m256i*>(rows.added[r] + offset);
        for (int k = 0; k < TILE_VECTORS; ++k) acc[k] = _mm256_add_epi16(acc[k], _mm256_loadu_si256(row + k));
      }
      auto* to = reinterpret_cast<__m256i*>(dst + offset);
      for (int k = 0; k < TILE_VECTORS; ++k) _mm256_storeu_si256(to + k, acc[k]);
    }
  }
};
#endif

size_t feature_index(int king, uint32_t piece_feature) {
  return size_t(king) * PIECE_FEATURES + piece_feature;
}

// How many plies back an update may start; beyond that (or with more rows than this) a refresh is as
// cheap.
constexpr int MAX_UPDATE_PLIES = 8;
constexpr int MAX_UPDATE_ROWS = 24;

// The nearest earlier record with valid sums from which the perspective's sums follow by the moves in
// between: none of them moved the perspective's own king. Null when there is none within reach.
const StateInfo* update_source(const StateInfo& current, uint8_t own_king) {
  const StateInfo* s = &current;
  int rows = 0;
  for (int plies = 0; plies < MAX_UPDATE_PLIES; ++plies) {
    const PieceChanges& changes = s->changes;
    if (s->previous == nullptr || (changes.count > 0 && changes.piece_number[0] == own_king)) return nullptr;
    rows += 2 * changes.count;
    if (rows > MAX_UPDATE_ROWS) return nullptr;
    s = s->previous;
    if (s->accumulator.sums_valid) return s;
  }
  return nullptr;
}

template <Simd simd>
void update_perspective(ConstNetworkImage net, const Position& pos, Color perspective, int16_t* sums) {
  const uint8_t own_king = perspective == BLACK ? PIECE_NUMBER_BKING : PIECE_NUMBER_WKING;
  const StateInfo* source = update_source(*pos.st, own_king);
  if (source == nullptr) {
    refresh_perspective<simd>(net, pos, perspective, sums);
    return;
  }
  const int king = own_king_square(pos, perspective);
  RowChanges rows;
  for (const StateInfo* s = pos.st; s != source; s = s->previous) {
    const PieceChanges& changes = s->changes;
    for (int i = 0; i < changes.count; ++i) {
      if (changes.piece_number[i] >= ACTIVE_PIECES) continue;  // a moving king is no feature of its own
      rows.removed[rows.removed_count++] = net.ft_row(feature_index(king, view_of(changes.changed[i].old_pair, perspective)));
      rows.added[rows.added_count++] = net.ft_row(feature_index(king, view_of(changes.changed[i].new_pair, perspective)));
    }
  }
  RowArithmetic<simd>::apply(sums, source->accumulator.sums[perspective], rows);
}

}  // namespace

int own_king_square(const Position& pos, Color perspective) {
  const uint32_t entry =
      feature_list(pos, perspective)[perspective == BLACK ? PIECE_NUMBER_BKING : PIECE_NUMBER_WKING];
  // A game without that king keeps 0 there; the modulo still lands on a square, so no row outside the
  // table is read.
  const int offset = static_cast<int>(entry) - static_cast<int>(FEATURE_BASE_BOARD[B_KING].black_view);
  return ((offset % KING_SQUARES) + KING_SQUARES) % KING_SQUARES;
}

template <Simd simd>
void refresh_perspective(ConstNetworkImage net, const Position& pos, Color perspective, int16_t* sums) {
  const int king = own_king_square(pos, perspective);
  const uint32_t* list = feature_list(pos, perspective);
  RowChanges rows;
  for (int n = 0; n < ACTIVE_PIECES; ++n) rows.added[rows.added_count++] = net.ft_row(feature_index(king, list[n]));
  RowArithmetic<simd>::apply(sums, net.ft_biases(), rows);
}

template <Simd simd>
bool update_accumulator(ConstNetworkImage net, Position& pos, bool force) {
  NnueAccumulator& acc = pos.st->accumulator;
  if (!force && acc.sums_valid) return false;
  for (Color perspective : {BLACK, WHITE}) {
    if (!force)
      update_perspective<simd>(net, pos, perspective, acc.sums[perspective]);
    else
      refresh_perspective<simd>(net, pos, perspective, acc.sums[perspective]);
  }
  acc.sums_valid = 1;
  acc.value_valid = 0;
  return true;
}

template void refresh_perspective<Simd::Scalar>(ConstNetworkImage, const Position&, Color, int16_t*);
template bool update_accumulator<Simd::Scalar>(ConstNetworkImage, Position&, bool);
#if defined(TAVUM_ENGINE_AVX2)
template void refresh_perspective<Simd::Avx2>(ConstNetworkImage, const Position&, Color, int16_t*);
template bool update_accumulator<Simd::Avx2>(ConstNetworkImage, Position&, bool);
#endif

}  // namespace engine::nnue
