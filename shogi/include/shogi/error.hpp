// The rules library's two errors: reading SFEN text (`SfenError`) and making or taking back a move
// (`MoveError`). Both are returned as values, never thrown.
//
//   auto position = shogi::Position::from_sfen("x b - 1");
//   if (!position) log(shogi::message(position.error()));  // "an illegal piece notation is found"
//
//   auto made = position->make_move(move);
//   if (!made) log(shogi::to_string(made.error()));         // "Nifu", "Inconsistent(\"No piece found\")"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shogi {

enum class SfenError : std::uint8_t {
  MissingDataFields,
  IllegalPieceType,
  IllegalSideToMove,
  IllegalMoveCount,
  IllegalMove,
  IllegalBoardState,
  // A hand count above the kind's number in a game set, a kind listed twice for one side, or digits
  // with no piece after them.
  IllegalHandCount,
};

// The error's display text: "data fields are missing", ...
std::string_view message(SfenError error);
// The kind's name: "MissingDataFields", ...
std::string_view name(SfenError error);

struct MoveError {
  enum class Kind : std::uint8_t {
    InCheck,
    Nifu,
    Uchifuzume,
    EnemysTurn,
    NonMovablePiece,
    // Carries a fixed English text naming what did not fit the position.
    Inconsistent,
  };

  Kind kind = Kind::Inconsistent;
  // The text of an Inconsistent error (static storage); empty for the other kinds.
  std::string_view text = {};

  static constexpr MoveError inconsistent(std::string_view fixed_text) {
    return MoveError{Kind::Inconsistent, fixed_text};
  }

  friend constexpr bool operator==(const MoveError&, const MoveError&) = default;
};

// The kind's name: "InCheck", "Nifu", ...
std::string_view name(MoveError::Kind kind);
// The error's text form: its kind's name, with the text in parentheses and double quotes for
// Inconsistent: "Nifu", "Inconsistent(\"No piece found\")".
std::string to_string(const MoveError& error);

}  // namespace shogi
