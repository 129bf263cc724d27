// The piece values and the tables derived from them, the from-scratch material count of a position, and
// the feature numbers of the pieces on the board and in the hands, which the position keeps for the
// evaluation network. All are constants.
//
//   Value gain = piece_value[pos.board[to]];              // exchange value, equal for both colours
//   st.material += capture_piece_value[captured];            // from Black's side, for a move of Black
//   Value material = compute_material(pos);                // the same figure from scratch
//   uint32_t f = FEATURE_BASE_BOARD[B_PAWN].black_view + sq; // a Black pawn on sq, seen from Black
#pragma once

#include <cstdint>

#include "const_table.hpp"
#include "types.hpp"

namespace engine {

class Position;

namespace internal {
constexpr Value kind_value(Piece kind) {
  constexpr Value values[PIECE_TYPE_NB] = {0, 90, 315, 405, 495, 855, 990, 540, 15000, 540, 540, 540, 540, 945, 1395, 0};
  return values[kind];
}

// Every code of both colours; `value(kind, colour)` gives the entry.
template <class ValueOf>
constexpr ConstTable<Value, PIECE_NB> per_piece_code(ValueOf value) {
  ConstTable<Value, PIECE_NB> table{};
  for (int pc = 0; pc < PIECE_NB; ++pc)
    table[pc] = value(type_of(static_cast<Piece>(pc)), color_of(static_cast<Piece>(pc)));
  return table;
}
}  // namespace internal

// By piece code, equal for both colours: pawn 90, lance 315, knight 405, silver 495, bishop 855, rook 990,
// gold and the promoted small pieces 540, king 15000, horse 945, dragon 1395.
inline constexpr ConstTable<Value, PIECE_NB> piece_value =
    internal::per_piece_code([](Piece kind, Color) { return internal::kind_value(kind); });

// piece_value for Black's pieces, its negative for White's.
inline constexpr ConstTable<Value, PIECE_NB> signed_piece_value = internal::per_piece_code(
    [](Piece kind, Color c) { return c == BLACK ? internal::kind_value(kind) : -internal::kind_value(kind); });

// The change of material when the piece is captured: it leaves the board and its unpromoted kind enters
// the captor's hand (0 for the king).
inline constexpr ConstTable<Value, PIECE_NB> capture_piece_value = internal::per_piece_code([](Piece kind, Color) {
  if (kind == KING || kind == NO_PIECE || kind == GOLDS) return 0;
  return internal::kind_value(kind) + internal::kind_value(raw_type_of(kind));
});

// The change of material when the piece promotes (0 for the kinds that do not).
inline constexpr ConstTable<Value, PIECE_NB> promotion_gain = internal::per_piece_code([](Piece kind, Color) {
  return can_promote(kind) ? internal::kind_value(promoted(kind)) - internal::kind_value(kind) : 0;
});

// Black's material balance from scratch: the board and both hands (a piece in hand counts its kind's value).
Value compute_material(const Position& pos);

// The feature indices of one piece, seen from Black and from White.
struct FeaturePair {
  uint32_t black_view;
  uint32_t white_view;
  constexpr bool operator==(const FeaturePair&) const = default;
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

}  // namespace engine
