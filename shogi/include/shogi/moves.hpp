// Moves and the undo records of moves made, with the USI move notation.
//
//   auto move = shogi::Move::from_usi("7g7f");                  // Normal from 60 to 59
//   auto drop = shogi::Move::drop(*shogi::Square::from_sfen("5e"), shogi::PieceType::Pawn);
//   drop.to_usi();                                              // "P*5e"
//   if (auto* normal = move->as_normal()) use(normal->from, normal->to, normal->promote);
//
// A move carries neither the mover's colour nor the moved piece; the position supplies both.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shogi/types.hpp"

namespace shogi {

class Move {
 public:
  // The piece on `from` goes to `to`, promoted when `promote` is set.
  struct Normal {
    Square from;
    Square to;
    bool promote = false;
    friend constexpr bool operator==(const Normal&, const Normal&) = default;
  };
  // A piece of `piece_type` leaves the mover's hand for `to`.
  struct Drop {
    Square to;
    PieceType piece_type = PieceType::Pawn;
    friend constexpr bool operator==(const Drop&, const Drop&) = default;
  };
  using Variant = std::variant<Normal, Drop>;

  constexpr Move() : value_(Normal{}) {}
  constexpr explicit Move(Normal normal) : value_(normal) {}
  constexpr explicit Move(Drop drop) : value_(drop) {}
  static constexpr Move normal(Square from, Square to, bool promote) {
    return Move(Normal{from, to, promote});
  }
  static constexpr Move drop(Square to, PieceType piece_type) { return Move(Drop{to, piece_type}); }

  // Reads USI move notation ("7g7f", "8h2b+", "P*5e"); absent for anything else. Never fails otherwise.
  static std::optional<Move> from_usi(std::string_view text);

  constexpr bool is_normal() const { return std::holds_alternative<Normal>(value_); }
  constexpr bool is_drop() const { return std::holds_alternative<Drop>(value_); }
  constexpr const Normal* as_normal() const { return std::get_if<Normal>(&value_); }
  constexpr const Drop* as_drop() const { return std::get_if<Drop>(&value_); }
  constexpr const Variant& variant() const { return value_; }
  // The destination square of either variant.
  constexpr Square to() const {
    return std::visit([](const auto& move) { return move.to; }, value_);
  }

  // USI move notation: "7g7f", "8h2b+", "P*5e".
  std::string to_usi() const;

  friend constexpr bool operator==(const Move&, const Move&) = default;

 private:
  Variant value_;
};

// What the position keeps of a move it has made, so that the move can be taken back.
class MoveRecord {
 public:
  // `placed` is the piece on `to` after the move (promoted when the move promoted); `captured` the piece
  // that stood on `to` before, exactly as it stood.
  struct Normal {
    Square from;
    Square to;
    Piece placed;
    std::optional<Piece> captured;
    bool promoted = false;
    friend constexpr bool operator==(const Normal&, const Normal&) = default;
  };
  // `piece` is the dropped piece in the mover's colour.
  struct Drop {
    Square to;
    Piece piece;
    friend constexpr bool operator==(const Drop&, const Drop&) = default;
  };
  using Variant = std::variant<Normal, Drop>;

  constexpr MoveRecord() : value_(Normal{}) {}
  constexpr explicit MoveRecord(Normal normal) : value_(normal) {}
  constexpr explicit MoveRecord(Drop drop) : value_(drop) {}

  constexpr bool is_normal() const { return std::holds_alternative<Normal>(value_); }
  constexpr bool is_drop() const { return std::holds_alternative<Drop>(value_); }
  constexpr const Normal* as_normal() const { return std::get_if<Normal>(&value_); }
  constexpr const Drop* as_drop() const { return std::get_if<Drop>(&value_); }
  constexpr const Variant& variant() const { return value_; }
  constexpr Square to() const {
    return std::visit([](const auto& record) { return record.to; }, value_);
  }

  // The move this record was made by.
  Move to_move() const;
  // The USI notation of that move.
  std::string to_usi() const { return to_move().to_usi(); }

  friend constexpr bool operator==(const MoveRecord&, const MoveRecord&) = default;

 private:
  Variant value_;
};

}  // namespace shogi
