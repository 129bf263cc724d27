/*
 * Computes the network's raw integer output from an accumulator. Both perspectives are clipped
 * into one byte vector, which then passes through two activated layers and a single linear output.
 * The scalar and AVX2 versions follow the same steps and read the same regrouped weights, so a
 * change of layout or rounding has to be made in both. The first layer visits only groups of four
 * inputs that are not all zero. The sums are taken as they stand, so the caller must bring the
 * accumulator up to date first.
 */
#include "nnue/network_layers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "nnue/architecture.hpp"

#if defined(TAVUM_ENGINE_AVX2)
#include <immintrin.h>
#endif

namespace engine::nnue {

namespace {

constexpr int GROUPS = TRANSFORMED_DIMENSIONS / 4;  // 384 groups of four inputs

// The upper bound matters beyond the arithmetic: bytes of at most 127 keep the top bit clear,
// which the signed compare in nonzero_groups and the 16-bit pair sums in dot4 depend on.
uint8_t clip(int32_t v) {
  return static_cast<uint8_t>(std::clamp(v, 0, ACTIVATION_MAX));
}

// floor(v / 2^shift), clamped to 0..127: the arithmetic shift floors negative sums too.
uint8_t activate(int32_t v, int shift) {
  // With a shift of 6, 200 becomes 3, while -1 stays -1 and is clipped to 0.
  return clip(v >> shift);
}

// The alignment is required by the aligned 32-byte stores and loads of the AVX2 code.
struct alignas(32) Transformed {
  uint8_t x[TRANSFORMED_DIMENSIONS];
};

void transform_scalar(const NnueAccumulator& acc, Color side_to_move, Transformed& out) {
  const int16_t* halves[2] = {acc.sums[side_to_move], acc.sums[~side_to_move]};
  for (int h = 0; h < 2; ++h) {
    for (int j = 0; j < HALF_DIMENSIONS; ++j) out.x[h * HALF_DIMENSIONS + j] = clip(halves[h][j]);
  }
}

int32_t layers_scalar(ConstNetworkImage net, const Transformed& in) {
  std::array<int32_t, L1_OUTPUTS> a1{};
  for (int o = 0; o < L1_OUTPUTS; ++o) a1[size_t(o)] = net.l1_biases()[o];
  // Group by group in the regrouped layout; a group of four zero inputs adds nothing and is passed over.
  for (int g = 0; g < GROUPS; ++g) {
    const uint8_t* x = in.x + 4 * g;
    if ((x[0] | x[1] | x[2] | x[3]) == 0) continue;
    // A group's weights lie together, four for each output in turn, so w moves through them
    // without a jump. Input 5 is place 1 of group 1; its weight for output 2 is 2 * 4 + 1 = 9
    // bytes past the group's start.
    const int8_t* w = net.l1_weights() + l1_weight_offset(0, 4 * g);
    for (int o = 0; o < L1_OUTPUTS; ++o, w += 4)
      a1[size_t(o)] += x[0] * w[0] + x[1] * w[1] + x[2] * w[2] + x[3] * w[3];
  }
  std::array<uint8_t, L1_OUTPUTS> y1{};
  for (int o = 0; o < L1_OUTPUTS; ++o) y1[size_t(o)] = activate(a1[size_t(o)], L1_SHIFT);
  std::array<uint8_t, L2_OUTPUTS> y2{};
  for (int o = 0; o < L2_OUTPUTS; ++o) {
    int32_t sum = net.l2_biases()[o];
    for (int c = 0; c < L1_OUTPUTS; ++c) sum += int32_t{y1[size_t(c)]} * net.l2_weights()[l2_weight_offset(o, c)];
    y2[size_t(o)] = activate(sum, L2_SHIFT);
  }
  // The output gets neither shift nor clip, so it can be negative; scale_output does the scaling
  // later.
  int32_t out = net.output_bias()[0];
  for (int c = 0; c < OUTPUT_INPUTS; ++c) out += int32_t{y2[size_t(c)]} * net.output_weights()[c];
  return out;
}

#if defined(TAVUM_ENGINE_AVX2)

// Entry b lists the positions of the 1-bits of b in ascending order.
struct SetBitTable {
  alignas(16) int16_t index[256][8];
};
// For b = 37 (bits 0, 2 and 5) the entry starts 0, 2, 5 and the remaining five places stay 0.
// Those are filler: nonzero_groups advances only by the number of set bits.
constexpr SetBitTable make_set_bit_table() {
  SetBitTable t{};
  for (int b = 0; b < 256; ++b) {
    int k = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (b & (1 << bit)) t.index[b][k++] = static_cast<int16_t>(bit);
    }
  }
  return t;
}
constexpr SetBitTable SET_BITS = make_set_bit_table();

void transform_avx2(const NnueAccumulator& acc, Color side_to_move, Transformed& out) {
  const __m256i zero = _mm256_setzero_si256();
  const int16_t* halves[2] = {acc.sums[side_to_move], acc.sums[~side_to_move]};
  for (int h = 0; h < 2; ++h) {
    const auto* in = reinterpret_cast<const __m256i*>(halves[h]);
    auto* dst = reinterpret_cast<__m256i*>(out.x + h * HALF_DIMENSIONS);
    for (int i = 0; i < HALF_DIMENSIONS / 32; ++i) {
      // Saturate to bytes, then the maximum with 0: the pack works per 128-bit lane, the permute puts the
      // two lanes back in order.
      const __m256i packed = _mm256_packs_epi16(_mm256_loadu_si256(in + 2 * i), _mm256_loadu_si256(in + 2 * i + 1));
      // 0xD8 picks the 64-bit quarters in the order 0, 2, 1, 3. Saturation and the maximum
      // together equal clip: 300 becomes 127, and -300 becomes -128 and then 0.
      _mm256_store_si256(dst + i, _mm256_permute4x64_epi64(_mm256_max_epi8(packed, zero), 0xD8));
    }
  }
}

// The group numbers whose four inputs are not all zero, ascending.
int nonzero_groups(const Transformed& in, int16_t* groups) {
  const __m256i zero = _mm256_setzero_si256();
  int count = 0;
  for (int chunk = 0; chunk < GROUPS / 8; ++chunk) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(in.x) + chunk);
    // The inputs are 0..127, so a group read as a signed 32-bit word is above zero exactly when one of
    // its bytes is not zero.
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v, zero)));
    // Turns positions within the chunk into group numbers: in chunk 2 a mask with bits 0 and 2
    // gives 16 and 18.
    const __m128i base = _mm_set1_epi16(static_cast<int16_t>(chunk * 8));
    const __m128i found = _mm_add_epi16(base, _mm_load_si128(reinterpret_cast<const __m128i*>(SET_BITS.index[mask])));
    // Eight entries are written each time but count grows only by the real ones, so the next store
    // overwrites the filler. The buffer therefore needs room for eight entries from the last value
    // of count.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(groups + count), found);
    count += std::popcount(static_cast<unsigned>(mask));
  }
  return count;
}

// Four unsigned inputs times four signed weights per output, summed in 16 bits by pairs (at most
// 2 x 127 x 128 in magnitude, so never saturating), then widened to 32 bits.
__m256i dot4(__m256i inputs, const int8_t* weights) {
  const __m256i products = _mm256_maddubs_epi16(inputs, _mm256_load_si256(reinterpret_cast<const __m256i*>(weights)));
  return _mm256_madd_epi16(products, _mm256_set1_epi16(1));
}

// The results stay 32-bit words in 0..127, so the callers can narrow them to bytes without loss.
__m256i activate_avx2(__m256i sums, int shift) {
  const __m256i shifted = _mm256_srai_epi32(sums, shift);
  return _mm256_min_epi32(_mm256_max_epi32(shifted, _mm256_setzero_si256()), _mm256_set1_epi32(ACTIVATION_MAX));
}

int32_t layers_avx2(ConstNetworkImage net, const Transformed& in) {
  std::array<int16_t, GROUPS + 8> groups{};  // room for the last chunk's full store of eight
  const int count = nonzero_groups(in, groups.data());

  const auto* biases1 = reinterpret_cast<const __m256i*>(net.l1_biases());
  __m256i a_low = _mm256_load_si256(biases1);
  __m256i a_high = _mm256_load_si256(biases1 + 1);
  const int8_t* w1 = net.l1_weights();
  for (int i = 0; i < count; ++i) {
    const int g = groups[size_t(i)];
    int32_t word;
    std::memcpy(&word, in.x + g * 4, 4);
    // Every 32-bit lane holds the same four inputs, so each lane of dot4 yields one output's
    // share. a_low gathers outputs 0 to 7 and a_high 8 to 15, whose weights start 32 bytes later.
    const __m256i inputs = _mm256_set1_epi32(word);
    const int8_t* w = w1 + size_t(g) * L1_OUTPUTS * 4;
    a_low = _mm256_add_epi32(a_low, dot4(inputs, w));
    a_high = _mm256_add_epi32(a_high, dot4(inputs, w + 32));
  }
  alignas(32) std::array<int32_t, L1_OUTPUTS> y1_words{};
  _mm256_store_si256(reinterpret_cast<__m256i*>(y1_words.data()), activate_avx2(a_low, L1_SHIFT));
  _mm256_store_si256(reinterpret_cast<__m256i*>(y1_words.data() + 8), activate_avx2(a_high, L1_SHIFT));
  alignas(4) std::array<uint8_t, L1_OUTPUTS> y1{};
  for (size_t o = 0; o < y1.size(); ++o) y1[o] = static_cast<uint8_t>(y1_words[o]);

  const auto* biases2 = reinterpret_cast<const __m256i*>(net.l2_biases());
  __m256i a2[4] = {_mm256_load_si256(biases2), _mm256_load_si256(biases2 + 1), _mm256_load_si256(biases2 + 2),
                   _mm256_load_si256(biases2 + 3)};
  const int8_t* w2 = net.l2_weights();
  // All groups are visited here, with no test for zero inputs. Each has 32 outputs times four
  // weights, 128 bytes, taken as four vectors.
  for (int g = 0; g < L1_OUTPUTS / 4; ++g) {
    int32_t word;
    std::memcpy(&word, y1.data() + g * 4, 4);
    const __m256i inputs = _mm256_set1_epi32(word);
    const int8_t* w = w2 + size_t(g) * L2_OUTPUTS * 4;
    for (int k = 0; k < 4; ++k) a2[k] = _mm256_add_epi32(a2[k], dot4(inputs, w + 32 * k));
  }
  alignas(32) std::array<int32_t, L2_OUTPUTS> y2_words{};
  for (int k = 0; k < 4; ++k)
    _mm256_store_si256(reinterpret_cast<__m256i*>(y2_words.data()) + k, activate_avx2(a2[k], L2_SHIFT));
  alignas(32) std::array<uint8_t, L2_OUTPUTS> y2{};
  for (size_t o = 0; o < y2.size(); ++o) y2[o] = static_cast<uint8_t>(y2_words[o]);

  // maddubs takes its first operand as unsigned and its second as signed, so the activations must
  // come first and the weights second.
  const __m256i products =
      _mm256_maddubs_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(y2.data())),
                           _mm256_load_si256(reinterpret_cast<const __m256i*>(net.output_weights())));
  const __m256i sums = _mm256_madd_epi16(products, _mm256_set1_epi16(1));
  // Folds eight partial sums to four, two and one. 0x4E swaps the 64-bit halves and 0xB1 the
  // neighbours: 1, 2, 3, 4 becomes 4, 6, 4, 6 and then 10 in every lane.
  const __m128i four = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  const __m128i two = _mm_add_epi32(four, _mm_shuffle_epi32(four, 0x4E));
  const __m128i one = _mm_add_epi32(two, _mm_shuffle_epi32(two, 0xB1));
  return net.output_bias()[0] + _mm_cvtsi128_si32(one);
}

#endif

}  // namespace

template <>
int32_t propagate<Simd::Scalar>(ConstNetworkImage net, const NnueAccumulator& acc, Color side_to_move) {
  Transformed in;
  transform_scalar(acc, side_to_move, in);
  return layers_scalar(net, in);
}

#if defined(TAVUM_ENGINE_AVX2)
// The image must start on at least a 32-byte boundary, because its biases and weights are read
// with aligned loads.
template <>
int32_t propagate<Simd::Avx2>(ConstNetworkImage net, const NnueAccumulator& acc, Color side_to_move) {
  Transformed in;
  transform_avx2(acc, side_to_move, in);
  return layers_avx2(net, in);
}
#endif

}  // namespace engine::nnue
