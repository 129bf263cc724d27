// The two subsets of piece kinds that the application's piece stands and piece box hold: the kinds
// that can be held in hand, and the unpromoted kinds. Both run from Pawn upwards, the reverse of the
// rules library's `PieceType` order, so the same-named `PieceType` index is 7 - the index here.
//
//   auto kind = tavum::shogi::hand_piece_type_from(::shogi::PieceType::Gold);  // HandPieceType::Gold
//   tavum::shogi::basic_piece_type_from(::shogi::PieceType::ProKnight);        // BasicPieceType::Knight
//   fmt::format("{}", tavum::shogi::HandPieceType::Rook);                      // "Rook" (debug form)
#pragma once

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shogi/types.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_json/describe.hpp"

namespace tavum::shogi {

enum class HandPieceType : std::uint8_t { Pawn, Lance, Knight, Silver, Gold, Bishop, Rook };
inline constexpr std::size_t kHandPieceTypeCount = 7;
inline constexpr std::array<HandPieceType, kHandPieceTypeCount> kHandPieceTypes = {
    HandPieceType::Pawn, HandPieceType::Lance,  HandPieceType::Knight, HandPieceType::Silver,
    HandPieceType::Gold, HandPieceType::Bishop, HandPieceType::Rook};

enum class BasicPieceType : std::uint8_t { Pawn, Lance, Knight, Silver, Gold, Bishop, Rook, King };
inline constexpr std::size_t kBasicPieceTypeCount = 8;
inline constexpr std::array<BasicPieceType, kBasicPieceTypeCount> kBasicPieceTypes = {
    BasicPieceType::Pawn, BasicPieceType::Lance,  BasicPieceType::Knight, BasicPieceType::Silver,
    BasicPieceType::Gold, BasicPieceType::Bishop, BasicPieceType::Rook,   BasicPieceType::King};

// The same-named hand kind; absent for King and every promoted kind.
std::optional<HandPieceType> hand_piece_type_from(rules::PieceType piece_type);
rules::PieceType to_piece_type(HandPieceType piece_type);

// The unpromoted kind of any piece kind (ProRook is Rook, King is King).
BasicPieceType basic_piece_type_from(rules::PieceType piece_type);
rules::PieceType to_piece_type(BasicPieceType piece_type);

// "Pawn" ... "Rook" (and "King").
std::string_view hand_piece_type_name(HandPieceType piece_type);
std::string_view basic_piece_type_name(BasicPieceType piece_type);

// JSON form: the kind's name, "Pawn".
inline auto describe(tavum::json::type_tag<HandPieceType>) {
  return tavum::json::unit_enum<HandPieceType>(
      {"HandPieceType", "tavum_lib::shogi::piece_types", " 持ち駒にできる駒の種類"}, "Pawn", "Lance",
      "Knight", "Silver", "Gold", "Bishop", "Rook");
}
inline auto describe(tavum::json::type_tag<BasicPieceType>) {
  return tavum::json::unit_enum<BasicPieceType>(
      {"BasicPieceType", "tavum_lib::shogi::piece_types", " 成っていない駒の種類"}, "Pawn", "Lance", "Knight",
      "Silver", "Gold", "Bishop", "Rook", "King");
}

}  // namespace tavum::shogi

template <>
struct fmt::formatter<tavum::shogi::HandPieceType> : fmt::formatter<std::string_view> {
  auto format(tavum::shogi::HandPieceType piece_type, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(tavum::shogi::hand_piece_type_name(piece_type), context);
  }
};

template <>
struct fmt::formatter<tavum::shogi::BasicPieceType> : fmt::formatter<std::string_view> {
  auto format(tavum::shogi::BasicPieceType piece_type, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(tavum::shogi::basic_piece_type_name(piece_type), context);
  }
};
