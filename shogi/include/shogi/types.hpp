// The small value types of the rules library: the two sides, the fourteen piece kinds, the 81 board
// squares and a coloured piece, with their SFEN text forms. All are plain values that own no memory.
//
//   shogi::Square square = *shogi::Square::from_sfen("7g");   // square.inner == 60
//   shogi::Piece piece = *shogi::Piece::from_sfen('P');        // a Black pawn
//   std::optional<shogi::Piece> promoted = piece.promote();    // a Black promoted pawn, "+P"
//
// Squares are numbered file by file: inner = (file - 1) * 9 + (rank - 1), so "1a" is 0, "5e" is 40 and
// "9i" is 80. Rank a is Black's far rank.
//
// The JSON forms and log texts of these values are described where the JSON layer describes types; this
// library keeps to the values and their SFEN and USI texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shogi {

// ---- Color ----

// Black (先手) moves first; White (後手) second. The values are the sides' indices.
enum class Color : std::uint8_t { Black = 0, White = 1 };

inline constexpr std::array<Color, 2> ALL_COLORS = {Color::Black, Color::White};

constexpr Color flip(Color color) {
  return color == Color::Black ? Color::White : Color::Black;
}
constexpr std::size_t index(Color color) {
  return static_cast<std::size_t>(color);
}
// "Black" or "White".
std::string_view name(Color color);

// ---- PieceType ----

// The fourteen piece kinds. The order is the kinds' order in every table and list of the library.
enum class PieceType : std::uint8_t {
  King,
  Rook,
  Bishop,
  Gold,
  Silver,
  Knight,
  Lance,
  Pawn,
  ProRook,
  ProBishop,
  ProSilver,
  ProKnight,
  ProLance,
  ProPawn,
};

inline constexpr std::size_t PIECE_TYPE_COUNT = 14;
inline constexpr std::array<PieceType, PIECE_TYPE_COUNT> ALL_PIECE_TYPES = {
    PieceType::King,      PieceType::Rook,      PieceType::Bishop,   PieceType::Gold,    PieceType::Silver,
    PieceType::Knight,    PieceType::Lance,     PieceType::Pawn,     PieceType::ProRook, PieceType::ProBishop,
    PieceType::ProSilver, PieceType::ProKnight, PieceType::ProLance, PieceType::ProPawn};
// The seven kinds that can be held in hand, Rook first (the order hands are written in SFEN).
inline constexpr std::size_t HAND_PIECE_TYPE_COUNT = 7;
inline constexpr std::array<PieceType, HAND_PIECE_TYPE_COUNT> HAND_PIECE_TYPES = {
    PieceType::Rook,   PieceType::Bishop, PieceType::Gold, PieceType::Silver,
    PieceType::Knight, PieceType::Lance,  PieceType::Pawn};

constexpr std::size_t index(PieceType piece_type) {
  return static_cast<std::size_t>(piece_type);
}

// The promoted kind of Rook, Bishop, Silver, Knight, Lance and Pawn; absent for the others.
constexpr std::optional<PieceType> promote(PieceType piece_type) {
  switch (piece_type) {
    case PieceType::Rook:
      return PieceType::ProRook;
    case PieceType::Bishop:
      return PieceType::ProBishop;
    case PieceType::Silver:
      return PieceType::ProSilver;
    case PieceType::Knight:
      return PieceType::ProKnight;
    case PieceType::Lance:
      return PieceType::ProLance;
    case PieceType::Pawn:
      return PieceType::ProPawn;
    default:
      return std::nullopt;
  }
}

// The unpromoted kind of the six promoted kinds; absent for the others.
constexpr std::optional<PieceType> unpromote(PieceType piece_type) {
  switch (piece_type) {
    case PieceType::ProRook:
      return PieceType::Rook;
    case PieceType::ProBishop:
      return PieceType::Bishop;
    case PieceType::ProSilver:
      return PieceType::Silver;
    case PieceType::ProKnight:
      return PieceType::Knight;
    case PieceType::ProLance:
      return PieceType::Lance;
    case PieceType::ProPawn:
      return PieceType::Pawn;
    default:
      return std::nullopt;
  }
}

constexpr bool is_promoted(PieceType piece_type) {
  return index(piece_type) >= index(PieceType::ProRook);
}
// The kind a captured piece of this kind takes in the captor's hand.
constexpr PieceType hand_kind(PieceType piece_type) {
  return unpromote(piece_type).value_or(piece_type);
}
// Rook to Pawn can be held in hand; King and the promoted kinds never are.
constexpr bool can_be_in_hand(PieceType piece_type) {
  return piece_type != PieceType::King && !is_promoted(piece_type);
}
// How many pieces of the kind one game set holds, a promoted kind counted as its unpromoted one:
// 2 kings, rooks and bishops, 4 golds, silvers, knights and lances, 18 pawns.
constexpr unsigned full_set_count(PieceType piece_type) {
  switch (hand_kind(piece_type)) {
    case PieceType::King:
    case PieceType::Rook:
    case PieceType::Bishop:
      return 2;
    case PieceType::Pawn:
      return 18;
    default:
      return 4;
  }
}

// The kind of one SFEN letter in either case ("p" or "P" is Pawn); never a promoted kind.
std::optional<PieceType> piece_type_from_sfen(char letter);
// The kind's SFEN text in lower case, "+" in front of a promoted kind: "k", "+r".
std::string_view to_sfen(PieceType piece_type);
// The kind's name: "King", "ProPawn".
std::string_view name(PieceType piece_type);

// ---- Square ----

// One of the 81 board cells. `inner` is 0 to 80; an index from outside the library (a file, the
// interface) goes through `from_index`, which refuses anything above 80.
struct Square {
  std::uint8_t inner = 0;

  static constexpr std::uint8_t COUNT = 81;

  // The square at a 0-based file index (file 1 is index 0) and rank index (rank a is index 0), or
  // absent when either is above 8.
  static constexpr std::optional<Square> from_file_rank(std::uint8_t file, std::uint8_t rank) {
    if (file > 8 || rank > 8) return std::nullopt;
    return Square{static_cast<std::uint8_t>(file * 9 + rank)};
  }
  // The square with this index, or absent when it is above 80.
  static constexpr std::optional<Square> from_index(unsigned index) {
    if (index >= COUNT) return std::nullopt;
    return Square{static_cast<std::uint8_t>(index)};
  }
  // Exactly a digit "1" to "9" followed by a letter "a" to "i"; absent for anything else.
  static std::optional<Square> from_sfen(std::string_view text);

  constexpr bool is_valid() const { return inner < COUNT; }
  constexpr std::uint8_t file() const { return static_cast<std::uint8_t>(inner / 9); }
  constexpr std::uint8_t rank() const { return static_cast<std::uint8_t>(inner % 9); }
  // The rank counted from the colour's far rank: 0 is rank a for Black and rank i for White.
  constexpr std::uint8_t relative_rank(Color color) const {
    return color == Color::Black ? rank() : static_cast<std::uint8_t>(8 - rank());
  }
  constexpr bool in_promotion_zone(Color color) const { return relative_rank(color) < 3; }

  // "1a" to "9i".
  std::string to_sfen() const;

  friend constexpr bool operator==(Square, Square) = default;
  friend constexpr auto operator<=>(Square, Square) = default;
};

// ---- Piece ----

// A piece of one side.
struct Piece {
  PieceType piece_type = PieceType::King;
  Color color = Color::Black;

  // A SFEN letter: upper case is Black, lower case White; absent for anything but the sixteen letters.
  static std::optional<Piece> from_sfen(char letter);

  constexpr std::optional<Piece> promote() const {
    if (auto kind = shogi::promote(piece_type)) return Piece{*kind, color};
    return std::nullopt;
  }
  constexpr std::optional<Piece> unpromote() const {
    if (auto kind = shogi::unpromote(piece_type)) return Piece{*kind, color};
    return std::nullopt;
  }
  constexpr Piece flip() const { return Piece{piece_type, shogi::flip(color)}; }

  // The kind's text, upper case for Black: "P", "+p", "+R".
  std::string to_sfen() const;

  friend constexpr bool operator==(Piece, Piece) = default;
};

}  // namespace shogi
