/*
 * Maps piece kinds between the rules library's enumeration and the two subsets, and gives each
 * kind its name. Except for the switch that picks hand kinds, the conversions are arithmetic on
 * enumerator values, so reordering either enumeration breaks them without a compile error. Both
 * name functions read one table.
 */
#include "src/record/core/piece_types.hpp"

#include "src/record/core/rules.hpp"

namespace tavum::shogi {

namespace {

using rules::PieceType;

// Both subsets mirror the first eight `PieceType` values (King to Pawn), so index i here is 7 - i there.
constexpr std::uint8_t kMirror = 7;

}  // namespace

// A switch instead of the mirror arithmetic, since King and the promoted kinds have no hand kind:
// King would give 7 - 0 = 7, one past Rook.
std::optional<HandPieceType> hand_piece_type_from(PieceType piece_type) {
  switch (piece_type) {
    case PieceType::Rook:
      return HandPieceType::Rook;
    case PieceType::Bishop:
      return HandPieceType::Bishop;
    case PieceType::Gold:
      return HandPieceType::Gold;
    case PieceType::Silver:
      return HandPieceType::Silver;
    case PieceType::Knight:
      return HandPieceType::Knight;
    case PieceType::Lance:
      return HandPieceType::Lance;
    case PieceType::Pawn:
      return HandPieceType::Pawn;
    default:
      return std::nullopt;
  }
}

PieceType to_piece_type(HandPieceType piece_type) {
  return static_cast<PieceType>(kMirror - static_cast<std::uint8_t>(piece_type));
}

BasicPieceType basic_piece_type_from(PieceType piece_type) {
  // Promotion is dropped before mirroring, which keeps the subtraction within 0 to 7: ProRook
  // becomes Rook, and 7 - 1 = 6 is Rook here.
  return static_cast<BasicPieceType>(kMirror - static_cast<std::uint8_t>(rules::hand_kind(piece_type)));
}

PieceType to_piece_type(BasicPieceType piece_type) {
  return static_cast<PieceType>(kMirror - static_cast<std::uint8_t>(piece_type));
}

std::string_view hand_piece_type_name(HandPieceType piece_type) {
  // The cast keeps the kind because both subsets number Pawn to Rook from 0 to 6.
  return basic_piece_type_name(static_cast<BasicPieceType>(piece_type));
}

std::string_view basic_piece_type_name(BasicPieceType piece_type) {
  static constexpr std::array<std::string_view, kBasicPieceTypeCount> kNames = {
      "Pawn", "Lance", "Knight", "Silver", "Gold", "Bishop", "Rook", "King"};
  return kNames[static_cast<std::size_t>(piece_type)];
}

}  // namespace tavum::shogi
