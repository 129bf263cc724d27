// A small shogi position for completing records: a board of JKF pieces, hands, the side to move and
// the last move, with a make-move that checks only basic validity (not how a piece moves), plus the
// legality question the normaliser asks: which pieces can legally reach a square.
//
//   auto position = kifu_convert::PartialPosition::even_game();
//   auto to = *kifu_convert::Square::from_file_rank(7, 6);
//   auto origins = kifu_convert::legal_origins(position, to, kifu_convert::JkfColor::Black,
//                                              kifu_convert::Kind::Fu);  // {７七}
//   position.make_move(kifu_convert::BoardMove{*kifu_convert::Square::from_file_rank(7, 7), to, false});
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kifu_convert/jkf.hpp"

namespace kifu_convert {

// A board square, file and rank 1 to 9. Its number is (file - 1) × 9 + rank, 1 to 81.
class Square {
 public:
  static std::optional<Square> from_file_rank(int file, int rank);
  // index is 0 to 80, (file - 1) × 9 + (rank - 1).
  static Square from_index(int index);

  int file() const { return index_ / 9 + 1; }
  int rank() const { return index_ % 9 + 1; }
  int index() const { return index_; }
  int number() const { return index_ + 1; }
  // "Square(n)" with n the number.
  std::string to_string() const;

  friend auto operator<=>(const Square&, const Square&) = default;

 private:
  explicit Square(int index) : index_(static_cast<std::uint8_t>(index)) {}
  std::uint8_t index_ = 0;
};

struct ColoredPiece {
  JkfColor color = JkfColor::Black;
  Kind kind = Kind::Fu;
  friend bool operator==(const ColoredPiece&, const ColoredPiece&) = default;
};

struct BoardMove {
  Square from;
  Square to;
  bool promote = false;
  friend bool operator==(const BoardMove&, const BoardMove&) = default;
};

struct DropMove {
  Square to;
  ColoredPiece piece;
  friend bool operator==(const DropMove&, const DropMove&) = default;
};

using PartialMove = std::variant<BoardMove, DropMove>;

Square destination(const PartialMove& move);

// Why make-move refused a move.
enum class MoveRefusal : std::uint8_t {
  NoOwnPieceAtOrigin,  // the origin is empty or holds the opponent's piece
  CannotPromote,       // gold, king or an already promoted piece
  DestinationBlocked,  // the destination holds the mover's own piece or the opponent's king
  NotDroppable,        // a king or a promoted kind
  NotInHand,
  DropOnOccupied,
};

// Promotion and hand kinds: the promoted kind, if the kind can promote; the kind a captured piece
// becomes in hand.
std::optional<Kind> promoted(Kind kind);
Kind unpromoted(Kind kind);
bool is_hand_kind(Kind kind);

class PartialPosition {
 public:
  // Empty board, empty hands, Black to move, no last move.
  PartialPosition() = default;
  // The even-game start position, Black to move.
  static PartialPosition even_game();

  std::optional<ColoredPiece> piece_at(Square square) const {
    return board_[static_cast<std::size_t>(square.index())];
  }
  void set_piece(Square square, std::optional<ColoredPiece> piece) {
    board_[static_cast<std::size_t>(square.index())] = piece;
  }

  // Hand counts for the seven hand kinds; 0 for any other kind.
  std::uint8_t hand_count(JkfColor color, Kind kind) const;
  // Adds to a hand count in wide arithmetic and stores it saturated at 255. Ignored for kinds that
  // cannot be held.
  void add_to_hand(JkfColor color, Kind kind, unsigned count);

  JkfColor side_to_move() const { return side_to_move_; }
  void set_side_to_move(JkfColor color) { side_to_move_ = color; }
  const std::optional<PartialMove>& last_move() const { return last_move_; }

  // Makes the move for the side to move, or refuses it and leaves the position unchanged.
  std::expected<void, MoveRefusal> make_move(const PartialMove& move);

 private:
  std::array<std::optional<ColoredPiece>, 81> board_{};
  std::array<std::array<std::uint8_t, 7>, 2> hands_{};
  JkfColor side_to_move_ = JkfColor::Black;
  std::optional<PartialMove> last_move_;
};

// The squares, in ascending order, holding a piece of this colour and kind that can move to `to`
// (with or without promotion) without leaving its own king in check. `to` must not hold a piece of
// the same colour for any square to qualify.
std::vector<Square> legal_origins(const PartialPosition& position, Square to, JkfColor color, Kind kind);

// How many pieces of this colour and kind can move to `to` as their kind moves, whether or not that
// leaves their king in check: a bound on the size of `legal_origins` that is much cheaper to find.
std::size_t reaching_origin_count(const PartialPosition& position, Square to, JkfColor color, Kind kind);

// Whether `color`'s king stands attacked (false without a king).
bool in_check(const PartialPosition& position, JkfColor color);

}  // namespace kifu_convert
