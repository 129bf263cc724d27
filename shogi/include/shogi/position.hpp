// `shogi::Position`: the rules library's game state. It reads and writes SFEN, plays a move only after
// checking every rule that concerns a single move (two pawns on a file, drop-pawn mate, pieces that could
// never move again, leaving one's own king attacked), takes moves back exactly, answers whether a side
// is in check and writes the position as a USI position argument.
//
//   auto position = shogi::Position::from_sfen(sfen);                  // or a SfenError
//   auto made = position->make_move(*shogi::Move::from_usi("7g7f"));   // or a MoveError
//   position->to_usi_position();                                       // "<sfen> moves 7g7f"
//   position->unmake_move();                                           // back to the start
//
// A position is a plain value: copy it freely; whoever holds it serializes access to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shogi/bitboard.hpp"
#include "shogi/error.hpp"
#include "shogi/moves.hpp"
#include "shogi/types.hpp"

namespace shogi {

// One position reached: its first three SFEN fields (board, side, hands) and how many checks in a row
// the side that has just moved has given.
struct SfenHistoryEntry {
  std::string text;
  std::uint16_t check_count = 0;
  friend bool operator==(const SfenHistoryEntry&, const SfenHistoryEntry&) = default;
};

// A position laid out piece by piece, as a record's diagram gives it, for `Position::from_setup`.
struct PositionSetup {
  // Indexed by `Square`; empty squares hold nothing.
  std::array<std::optional<Piece>, Square::COUNT> board{};
  // How many of each kind a side holds, in the order of `HAND_PIECE_TYPES`; Black's first.
  std::array<std::array<unsigned, HAND_PIECE_TYPE_COUNT>, 2> hands{};
  Color side_to_move = Color::Black;
  std::uint16_t move_number = 1;
};

class Position {
 public:
  // An empty board, empty hands, Black to move, move number 1 and empty histories.
  Position() = default;

  // The position of a SFEN text ("<board> <side> <hands> <move number>", optionally followed by
  // "moves" and USI moves, which are played up to the first one that is refused).
  static std::expected<Position, SfenError> from_sfen(std::string_view sfen);
  // The position laid out in `setup`. As in a SFEN's hands, a hand count beyond what a game set holds
  // is refused (`IllegalHandCount`); the board is taken as it is.
  static std::expected<Position, SfenError> from_setup(const PositionSetup& setup);

  // Plays a move after checking every rule; on failure the position is exactly as before.
  std::expected<void, MoveError> make_move(const Move& move);
  // Takes back the last move played; with no move played it succeeds and changes nothing.
  std::expected<void, MoveError> unmake_move();

  // The piece on the square; absent for an empty square and for a square above 80.
  std::optional<Piece> piece_at(Square square) const;
  // How many pieces of the kind the side holds; 0 for King and the promoted kinds.
  std::uint8_t hand_count(Color color, PieceType piece_type) const;
  // Whether the side's king (the one on the lowest square) is attacked; false without a king.
  bool in_check(Color color) const;
  // The squares a piece of the kind and colour on `square` reaches under the current occupancy, minus
  // the squares of `color`'s own pieces. The square's occupant is not consulted.
  Bitboard attacks(Square square, Color color, PieceType piece_type) const;

  // The full SFEN: board, side, hands and move number.
  std::string to_sfen() const;
  // Board, side and hands, without the move number: the text repetition compares.
  std::string fmt() const;
  // The argument of a USI "position" command without its keyword: the SFEN read, then " moves" and
  // every move played since.
  std::string to_usi_position() const;

  Color side_to_move() const { return side_to_move_; }
  // The SFEN move number: as read, +1 per move played, -1 per move taken back. It stays at 65535 once
  // it gets there.
  std::uint16_t ply() const;
  const std::vector<MoveRecord>& move_history() const { return move_history_; }
  // Every position reached, from the one read to the current one. Built on request by taking the
  // moves back on a copy, so that playing a move (and every trial of one) records nothing but the move.
  std::vector<SfenHistoryEntry> sfen_history() const;

  Bitboard occupied() const { return occupied_; }
  Bitboard color_bb(Color color) const { return color_bb_[index(color)]; }
  Bitboard type_bb(PieceType piece_type) const { return type_bb_[index(piece_type)]; }
  // The pieces of one colour and kind.
  Bitboard pieces(Color color, PieceType piece_type) const { return color_bb(color) & type_bb(piece_type); }
  // The square of the side's king with the lowest index; absent without a king.
  std::optional<Square> king_square(Color color) const;

 private:
  std::expected<void, SfenError> set_sfen(std::string_view sfen);
  std::expected<void, SfenError> read_board(std::string_view board);
  std::expected<void, SfenError> read_hands(std::string_view hands);
  void put_piece(Square square, Piece piece);
  void remove_piece(Square square);
  std::uint8_t& hand_slot(Color color, PieceType piece_type);
  std::expected<void, MoveError> make_normal_move(const Move::Normal& move);
  std::expected<void, MoveError> make_drop(const Move::Drop& drop);
  bool is_drop_pawn_mate(Square to) const;
  void finish_move(MoveRecord record);

  std::vector<MoveRecord> move_history_;
  // The repetition text of the position read, before its SFEN's moves; empty until one is read.
  std::string start_text_;
  Bitboard occupied_;
  std::array<Bitboard, 2> color_bb_{};
  std::array<Bitboard, PIECE_TYPE_COUNT> type_bb_{};
  std::array<std::optional<Piece>, Square::COUNT> board_{};
  std::array<std::array<std::uint8_t, HAND_PIECE_TYPE_COUNT>, 2> hand_{};
  // The move number the SFEN gave; the current one is this plus the moves played, capped at 65535, so
  // that a long game neither wraps the number nor loses the start of the USI text.
  std::uint16_t start_ply_ = 1;
  Color side_to_move_ = Color::Black;
};

}  // namespace shogi
