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

template <Simd simd>
struct RowArithmetic;

template <>
struct RowArithmetic<Simd::Scalar> {
  // int16 additions wrap modulo 2^16 like the vector instructions.
  static void add(int16_t* sums, const int16_t* row) {
    for (int i = 0; i < HALF_DIMENSIONS; ++i)
      sums[i] = static_cast<int16_t>(static_cast<uint16_t>(sums[i]) + static_cast<uint16_t>(row[i]));
  }
  static void subtract(int16_t* sums, const int16_t* row) {
    for (int i = 0; i < HALF_DIMENSIONS; ++i)
      sums[i] = static_cast<int16_t>(static_cast<uint16_t>(sums[i]) - static_cast<uint16_t>(row[i]));
  }
};

#if defined(TAVUM_ENGINE_AVX2)
template <>
struct RowArithmetic<Simd::Avx2> {
  static constexpr int VECTORS = HALF_DIMENSIONS / 16;
  static void add(int16_t* sums, const int16_t* row) {
    auto* s = reinterpret_cast<__m256i*>(sums);
    const auto* r = reinterpret_cast<const __m256i*>(row);
    for (int i = 0; i < VECTORS; ++i)
      _mm256_storeu_si256(s + i, _mm256_add_epi16(_mm256_loadu_si256(s + i), _mm256_loadu_si256(r + i)));
  }
  static void subtract(int16_t* sums, const int16_t* row) {
    auto* s = reinterpret_cast<__m256i*>(sums);
    const auto* r = reinterpret_cast<const __m256i*>(row);
    for (int i = 0; i < VECTORS; ++i)
      _mm256_storeu_si256(s + i, _mm256_sub_epi16(_mm256_loadu_si256(s + i), _mm256_loadu_si256(r + i)));
  }
};
#endif

size_t feature_index(int king, uint32_t piece_feature) {
  return size_t(king) * PIECE_FEATURES + piece_feature;
}

template <Simd simd>
void update_perspective(ConstNetworkImage net, const Position& pos, Color perspective, int16_t* sums) {
  const StateInfo& st = *pos.st;
  const PieceChanges& changes = st.changes;
  const uint8_t own_king = perspective == BLACK ? PIECE_NUMBER_BKING : PIECE_NUMBER_WKING;
  if (changes.piece_number[0] == own_king) {
    refresh_perspective<simd>(net, pos, perspective, sums);
    return;
  }
  std::memcpy(sums, st.previous->accumulator.sums[perspective], sizeof(int16_t) * HALF_DIMENSIONS);
  const int king = own_king_square(pos, perspective);
  for (int i = 0; i < changes.count; ++i) {
    if (changes.piece_number[i] >= ACTIVE_PIECES) continue;  // a moving king is no feature of its own
    RowArithmetic<simd>::subtract(sums, net.ft_row(feature_index(king, view_of(changes.changed[i].old_pair, perspective))));
  }
  for (int i = 0; i < changes.count; ++i) {
    if (changes.piece_number[i] >= ACTIVE_PIECES) continue;
    RowArithmetic<simd>::add(sums, net.ft_row(feature_index(king, view_of(changes.changed[i].new_pair, perspective))));
  }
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
  std::memcpy(sums, net.ft_biases(), sizeof(int16_t) * HALF_DIMENSIONS);
  const int king = own_king_square(pos, perspective);
  const uint32_t* list = feature_list(pos, perspective);
  for (int n = 0; n < ACTIVE_PIECES; ++n)
    RowArithmetic<simd>::add(sums, net.ft_row(feature_index(king, list[n])));
}

template <Simd simd>
bool update_accumulator(ConstNetworkImage net, Position& pos, bool force) {
  NnueAccumulator& acc = pos.st->accumulator;
  if (!force && acc.sums_valid) return false;
  const StateInfo* previous = pos.st->previous;
  const bool incremental = !force && previous != nullptr && previous->accumulator.sums_valid;
  for (Color perspective : {BLACK, WHITE}) {
    if (incremental)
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
