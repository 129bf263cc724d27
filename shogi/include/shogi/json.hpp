// The JSON forms, log (debug) texts and interface catalogue entries of the rules library's values,
// described once for the JSON layer (tavum_json). Include this header wherever these values are
// converted; the conversions themselves are in tavum_json/json.hpp.
//
//   #include "shogi/json.hpp"
//   #include "tavum_json/json.hpp"
//   tavum::json::serialize(shogi::Move::drop(square, shogi::PieceType::Pawn));
//       // {"Drop":{"to":{"inner":40},"piece_type":"Pawn"}}
//   tavum::json::deserialize<shogi::Square>("[60]");          // the square 60
//   tavum::json::deserialize<shogi::Square>(R"({"inner":81})");
//       // "invalid value: integer `81`, expected a square index from 0 to 80 at line 1 column 11"
//   tavum::json::debug_text(shogi::Square{40});               // Square { inner: 40 }
//   catalogue.type_reference<shogi::MoveRecord>();            // registers MoveRecord, Square, Piece, ...
//
// A square index read from outside the program is refused above 80 by both readers, since every user
// of a square indexes the 81 cells by it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shogi/error.hpp"
#include "shogi/moves.hpp"
#include "shogi/types.hpp"
#include "tavum_json/describe.hpp"

namespace shogi {

namespace json_detail {
// Refuses a square index above 80.
std::optional<tavum::json::JsonError> refuse_off_board(const std::uint8_t& inner);
}  // namespace json_detail

inline auto describe(tavum::json::type_tag<Color>) {
  return tavum::json::unit_enum<Color>({"Color", "shogi::color",
                                        "  Represents each side of player. Black player moves first.\n"
                                        "\n"
                                        " # Examples\n"
                                        "\n"
                                        " ```\n"
                                        " flip(Color::Black) == Color::White\n"
                                        " ```"},
                                       "Black", "White");
}

inline auto describe(tavum::json::type_tag<PieceType>) {
  return tavum::json::unit_enum<PieceType>(
      {"PieceType", "shogi::piece_type", " Represents a kind of pieces."}, "King", "Rook", "Bishop", "Gold",
      "Silver", "Knight", "Lance", "Pawn", "ProRook", "ProBishop", "ProSilver", "ProKnight", "ProLance",
      "ProPawn");
}

inline auto describe(tavum::json::type_tag<Square>) {
  return tavum::json::record<Square>(
      {"Square", "shogi::square",
       " Represents a position of each cell in the game board.\n"
       "\n"
       " # Examples\n"
       "\n"
       " ```\n"
       " Square::from_sfen(\"5e\") == Square { inner: 40 }\n"
       " ```"},
      tavum::json::field("inner", &Square::inner).checked(&json_detail::refuse_off_board));
}

inline auto describe(tavum::json::type_tag<Piece>) {
  return tavum::json::record<Piece>({"Piece", "shogi::piece", " Represents a piece on the game board.   "},
                                    tavum::json::field("piece_type", &Piece::piece_type),
                                    tavum::json::field("color", &Piece::color));
}

inline auto describe(tavum::json::type_tag<Move>) {
  namespace json = tavum::json;
  return json::variants<Move>(
      {"Move", "shogi::moves", " Represents a move which either is a normal move or a drop move."},
      json::struct_variant<Move::Normal>("Normal", json::field("from", &Move::Normal::from),
                                         json::field("to", &Move::Normal::to),
                                         json::field("promote", &Move::Normal::promote)),
      json::struct_variant<Move::Drop>("Drop", json::field("to", &Move::Drop::to),
                                       json::field("piece_type", &Move::Drop::piece_type)));
}

inline auto describe(tavum::json::type_tag<MoveRecord>) {
  namespace json = tavum::json;
  return json::variants<MoveRecord>(
      {"MoveRecord", "shogi::position", " MoveRecord stores information necessary to undo the move."},
      json::struct_variant<MoveRecord::Normal>("Normal", json::field("from", &MoveRecord::Normal::from),
                                               json::field("to", &MoveRecord::Normal::to),
                                               json::field("placed", &MoveRecord::Normal::placed),
                                               json::field("captured", &MoveRecord::Normal::captured),
                                               json::field("promoted", &MoveRecord::Normal::promoted)),
      json::struct_variant<MoveRecord::Drop>("Drop", json::field("to", &MoveRecord::Drop::to),
                                             json::field("piece", &MoveRecord::Drop::piece)));
}

inline auto describe(tavum::json::type_tag<SfenError>) {
  return tavum::json::unit_enum<SfenError>(
      {"SfenError", "shogi::error", " The error type for SFEN serialize/deserialize operations."},
      "MissingDataFields", "IllegalPieceType", "IllegalSideToMove", "IllegalMoveCount", "IllegalMove",
      "IllegalBoardState", "IllegalHandCount");
}

}  // namespace shogi

// MoveError has a log text only: its kind's name, Inconsistent with its text, Inconsistent("No piece found").
template <>
struct tavum::json::DebugText<::shogi::MoveError> {
  static void append(std::string& out, const ::shogi::MoveError& error) { out += ::shogi::to_string(error); }
};

// Converters compiled once, in json_sealed.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(::shogi::Move);
TAVUM_JSON_SEALED(::shogi::MoveRecord);
