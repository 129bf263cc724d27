/*
 * Gives error codes their texts by using the enumerator's value as an index into fixed arrays, and
 * builds the full text of a MoveError from its name. The views point at string literals, so they
 * stay valid for the whole run.
 */
#include "shogi/error.hpp"

#include <array>

namespace shogi {
namespace {

// The entries must stand in the order of SfenError's enumerators.
constexpr std::array<std::string_view, 7> SFEN_ERROR_MESSAGES = {
    "data fields are missing",
    "an illegal piece notation is found",
    "the side to move needs to be black or white",
    "an illegal move count notation is found",
    "an illegal move notation is found",
    "an illegal board state notation is found",
    "an illegal hand count notation is found",
};
constexpr std::array<std::string_view, 7> SFEN_ERROR_NAMES = {
    "MissingDataFields", "IllegalPieceType",  "IllegalSideToMove", "IllegalMoveCount",
    "IllegalMove",       "IllegalBoardState", "IllegalHandCount",
};
constexpr std::array<std::string_view, 6> MOVE_ERROR_NAMES = {
    "InCheck", "Nifu", "Uchifuzume", "EnemysTurn", "NonMovablePiece", "Inconsistent",
};

}  // namespace

std::string_view message(SfenError error) {
  return SFEN_ERROR_MESSAGES[static_cast<std::size_t>(error)];
}

std::string_view name(SfenError error) {
  return SFEN_ERROR_NAMES[static_cast<std::size_t>(error)];
}

std::string_view name(MoveError::Kind kind) {
  return MOVE_ERROR_NAMES[static_cast<std::size_t>(kind)];
}

std::string to_string(const MoveError& error) {
  std::string text(name(error.kind));
  // Only this kind shows its text, as in Inconsistent("No piece found").
  if (error.kind == MoveError::Kind::Inconsistent) {
    text += "(\"";
    text += error.text;
    text += "\")";
  }
  return text;
}

}  // namespace shogi
