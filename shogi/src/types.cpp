/*
 * Turns squares, piece kinds and pieces into SFEN text and back, and gives colours and kinds a
 * printable name. Reading checks its input and answers nullopt for text it doesn't know; writing
 * looks the text up by the kind's index and checks nothing. Pieces build on the kind functions,
 * with letter case carrying the colour.
 */
#include "shogi/types.hpp"

namespace shogi {
namespace {

// Indexed by index(piece_type), so the order must follow the enum: entry 8 is "+r" and belongs to
// ProRook.
constexpr std::array<std::string_view, PIECE_TYPE_COUNT> PIECE_TYPE_TEXTS = {
    "k", "r", "b", "g", "s", "n", "l", "p", "+r", "+b", "+s", "+n", "+l", "+p"};
constexpr std::array<std::string_view, PIECE_TYPE_COUNT> PIECE_TYPE_NAMES = {
    "King", "Rook",    "Bishop",    "Gold",      "Silver",    "Knight",   "Lance",
    "Pawn", "ProRook", "ProBishop", "ProSilver", "ProKnight", "ProLance", "ProPawn"};

// Leaves anything but a to z alone, so the '+' of a promoted kind passes through.
constexpr char to_upper(char letter) {
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
}

}  // namespace

std::string_view name(Color color) {
  return color == Color::Black ? "Black" : "White";
}

std::optional<PieceType> piece_type_from_sfen(char letter) {
  switch (letter) {
    case 'k':
    case 'K':
      return PieceType::King;
    case 'r':
    case 'R':
      return PieceType::Rook;
    case 'b':
    case 'B':
      return PieceType::Bishop;
    case 'g':
    case 'G':
      return PieceType::Gold;
    case 's':
    case 'S':
      return PieceType::Silver;
    case 'n':
    case 'N':
      return PieceType::Knight;
    case 'l':
    case 'L':
      return PieceType::Lance;
    case 'p':
    case 'P':
      return PieceType::Pawn;
    default:
      return std::nullopt;
  }
}

std::string_view to_sfen(PieceType piece_type) {
  return PIECE_TYPE_TEXTS[index(piece_type)];
}

std::string_view name(PieceType piece_type) {
  return PIECE_TYPE_NAMES[index(piece_type)];
}

// "7g" gives file 6 and rank 6, both counted from zero. The size test must come before the two
// reads.
std::optional<Square> Square::from_sfen(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const char file = text[0];
  const char rank = text[1];
  if (file < '1' || file > '9' || rank < 'a' || rank > 'i') return std::nullopt;
  return from_file_rank(static_cast<std::uint8_t>(file - '1'), static_cast<std::uint8_t>(rank - 'a'));
}

std::string Square::to_sfen() const {
  return {static_cast<char>('1' + file()), static_cast<char>('a' + rank())};
}

std::optional<Piece> Piece::from_sfen(char letter) {
  const auto kind = piece_type_from_sfen(letter);
  if (!kind) return std::nullopt;
  // The kind lookup has already refused non-letters, so whatever isn't upper case here is a
  // lower-case letter.
  return Piece{*kind, letter >= 'A' && letter <= 'Z' ? Color::Black : Color::White};
}

std::string Piece::to_sfen() const {
  std::string text(shogi::to_sfen(piece_type));
  if (color == Color::Black) {
    for (char& letter : text)
      letter = to_upper(letter);
  }
  return text;
}

}  // namespace shogi
