// The evaluation's hooks into the board core: the feature pairs of the piece list, the accumulator kept in
// every state record, the material balance and the evaluation entry that position set-up calls.
//
// evaluate_nnue is defined with the network (nnue/nnue_evaluate.cpp).
//
//   st.material = compute_material(pos);
//   int32_t v = evaluate_nnue(pos, true);
#pragma once

#include <cstdint>

#include "types.hpp"

namespace engine {

class Position;

// The feature indices of one piece, seen from Black and from White.
struct FeaturePair {
  uint32_t black_view;
  uint32_t white_view;
  constexpr bool operator==(const FeaturePair&) const = default;
};

inline constexpr int NNUE_HALF_DIMENSIONS = 768;
inline constexpr int32_t EVALUATION_LIMIT = 31753;

struct alignas(64) NnueAccumulator {
  int16_t sums[COLOR_NB][NNUE_HALF_DIMENSIONS];
  int32_t cached_value;
  uint8_t sums_valid;   // 0 = not computed
  uint8_t value_valid;  // 0 = not computed
};

namespace internal {
constexpr FeaturePair board_base(Piece pc) {
  constexpr FeaturePair black[PIECE_TYPE_NB] = {
      {0, 0},       {90, 171},  {252, 333}, {414, 495}, {576, 657}, {900, 981},   {1224, 1305}, {738, 819},
      {1548, 1629}, {738, 819}, {738, 819}, {738, 819}, {738, 819}, {1062, 1143}, {1386, 1467}, {0, 0}};
  const FeaturePair f = black[type_of(pc)];
  if (pc == 16 || pc == 31) return {0, 0};
  return color_of(pc) == BLACK ? f : FeaturePair{f.white_view, f.black_view};
}
}  // namespace internal

// A board piece pc on square sq has (FEATURE_BASE_BOARD[pc].black_view + sq,
// FEATURE_BASE_BOARD[pc].white_view + 80 - sq).
inline constexpr FeaturePair FEATURE_BASE_BOARD[PIECE_NB] = {
#define TAVUM_B(i) internal::board_base(static_cast<Piece>(i))
    TAVUM_B(0),  TAVUM_B(1),  TAVUM_B(2),  TAVUM_B(3),  TAVUM_B(4),  TAVUM_B(5),  TAVUM_B(6),  TAVUM_B(7),
    TAVUM_B(8),  TAVUM_B(9),  TAVUM_B(10), TAVUM_B(11), TAVUM_B(12), TAVUM_B(13), TAVUM_B(14), TAVUM_B(15),
    TAVUM_B(16), TAVUM_B(17), TAVUM_B(18), TAVUM_B(19), TAVUM_B(20), TAVUM_B(21), TAVUM_B(22), TAVUM_B(23),
    TAVUM_B(24), TAVUM_B(25), TAVUM_B(26), TAVUM_B(27), TAVUM_B(28), TAVUM_B(29), TAVUM_B(30), TAVUM_B(31),
#undef TAVUM_B
};

// The n-th (from 0) hand piece of colour c and kind k has (FEATURE_BASE_HAND[c][k].black_view + n,
// FEATURE_BASE_HAND[c][k].white_view + n).
inline constexpr FeaturePair FEATURE_BASE_HAND[COLOR_NB][PIECE_RAW_NB] = {
    {{0, 0}, {1, 20}, {39, 44}, {49, 54}, {59, 64}, {79, 82}, {85, 88}, {69, 74}},
    {{0, 0}, {20, 1}, {44, 39}, {54, 49}, {64, 59}, {82, 79}, {88, 85}, {74, 69}}};

// Material values of the board pieces by kind and of the hand pieces by raw kind.
inline constexpr int32_t BOARD_PIECE_VALUE[PIECE_TYPE_NB] = {0,     90,  315, 405, 495, 855, 990,  540,
                                                             15000, 540, 540, 540, 540, 945, 1395, 0};

// Black's material balance from scratch: board pieces and both hands.
int32_t compute_material(const Position& pos);

// The evaluation of the position for the side to move, clamped to +-EVALUATION_LIMIT, cached in the current
// record's accumulator; with `force` false a cached value is returned as it is.
int32_t evaluate_nnue(Position& pos, bool force);

}  // namespace engine
