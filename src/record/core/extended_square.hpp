// A place the user can pick a piece up from or put one down on: a board cell, one kind of piece on
// one side's piece stand, or one kind of piece in the piece box (which has no colour). Stand and box
// places name a kind, not a single piece; the workspace board keeps which pieces lie there.
//
//   tavum::shogi::ExtendedSquare cell = ::shogi::Square{40};
//   tavum::shogi::ExtendedSquare stand = tavum::shogi::HandSquare{::shogi::Color::Black,
//                                                                  tavum::shogi::HandPieceType::Pawn};
//   tavum::shogi::ExtendedSquare box = tavum::shogi::BoxSquare{tavum::shogi::BasicPieceType::King};
//   tavum::json::debug_text(stand);  // "Hand(Black, Pawn)"
#pragma once

#include <variant>

#include "shogi/json.hpp"
#include "shogi/types.hpp"
#include "src/record/core/piece_types.hpp"
#include "src/record/core/rules.hpp"

namespace tavum::shogi {

// The pieces of one kind on one side's piece stand.
struct HandSquare {
  rules::Color color = rules::Color::Black;
  HandPieceType piece_type = HandPieceType::Pawn;

  friend bool operator==(const HandSquare&, const HandSquare&) = default;
};

// The pieces of one kind in the piece box.
struct BoxSquare {
  BasicPieceType piece_type = BasicPieceType::Pawn;

  friend bool operator==(const BoxSquare&, const BoxSquare&) = default;
};

// Variants in order: Square, Hand, Box.
using ExtendedSquare = std::variant<rules::Square, HandSquare, BoxSquare>;

// JSON form: {"Square":{"inner":40}}, {"Hand":["Black","Pawn"]} or {"Box":"Pawn"}.
inline auto describe(tavum::json::type_tag<ExtendedSquare>) {
  namespace json = tavum::json;
  return json::variants<ExtendedSquare>(
      {"ExtendedSquare", "tavum_lib::shogi::extended_square", " 駒箱, 駒台を含めたマス"},
      json::newtype_variant<rules::Square>("Square"),
      json::tuple_variant<HandSquare>("Hand", &HandSquare::color, &HandSquare::piece_type),
      json::newtype_variant<BoxSquare>("Box", &BoxSquare::piece_type));
}


}  // namespace tavum::shogi

// Converters compiled once, in extended_square_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::ExtendedSquare);
