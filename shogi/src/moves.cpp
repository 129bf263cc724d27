#include "shogi/moves.hpp"

namespace shogi {
namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<Move> Move::from_usi(std::string_view text) {
  if (text.size() != 4 && text.size() != 5) return std::nullopt;
  // A byte outside ASCII can never belong to a move, and checking it first keeps a multi-byte character
  // from being read as its parts.
  if (!is_ascii(text)) return std::nullopt;
  const bool promote = text.size() == 5;
  if (promote && text[4] != '+') return std::nullopt;
  const char first = text[0];
  if (first >= '0' && first <= '9') {
    const auto from = Square::from_sfen(text.substr(0, 2));
    const auto to = Square::from_sfen(text.substr(2, 2));
    if (!from || !to) return std::nullopt;
    return Move::normal(*from, *to, promote);
  }
  if (first >= 'A' && first <= 'Z') {
    if (text[1] != '*') return std::nullopt;
    const auto kind = piece_type_from_sfen(first);
    const auto to = Square::from_sfen(text.substr(2, 2));
    if (!kind || !to) return std::nullopt;
    // A trailing "+" after a drop means nothing and is ignored.
    return Move::drop(*to, *kind);
  }
  return std::nullopt;
}

std::string Move::to_usi() const {
  if (const auto* normal = as_normal()) {
    std::string text = normal->from.to_sfen() + normal->to.to_sfen();
    if (normal->promote) text += '+';
    return text;
  }
  const auto& drop = *as_drop();
  std::string text = Piece{drop.piece_type, Color::Black}.to_sfen();
  text += '*';
  text += drop.to.to_sfen();
  return text;
}

Move MoveRecord::to_move() const {
  if (const auto* normal = as_normal()) return Move::normal(normal->from, normal->to, normal->promoted);
  const auto& drop = *as_drop();
  return Move::drop(drop.to, drop.piece.piece_type);
}

}  // namespace shogi
