// Completes a record read from KIF, KI2 or CSA text: origins from the legal candidates and the
// relative words, "同" destinations, drops, promotion flags, captures, the relative marker, the
// start preset, handicap colours and the side totals of the times. A move the position refuses
// becomes the ILLEGAL_MOVE end of its line. Deep or long records are walked with an explicit stack.
//
//   kifu_convert::JsonKifuFormat record = read_ki2(...);
//   if (auto done = kifu_convert::normalize_jkf(record); !done) {
//     return ConvertError(ConvertError::Normalize{done.error().to_string()});
//   }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "kifu_convert/jkf.hpp"
#include "kifu_convert/partial_position.hpp"

namespace kifu_convert {

// The error of turning JKF values into values of the partial position.
struct JkfValueError {
  enum class Kind : std::uint8_t { PresetOtherWithoutData, InvalidSquare, InvalidHandKind, Other };

  Kind kind = Kind::Other;
  int file = 0;                    // InvalidSquare
  int rank = 0;                    // InvalidSquare
  kifu_convert::Kind hand_kind{};  // InvalidHandKind
  std::string text;                // Other

  static JkfValueError invalid_square(int file, int rank);
  // "Invalid (file, rank) for `Square`: (10, 3)" and the other display texts.
  std::string to_string() const;
  friend bool operator==(const JkfValueError&, const JkfValueError&) = default;
};

struct NormalizeError {
  enum class Kind : std::uint8_t {
    AmbiguousFrom,
    NoPreviousMove,
    NoPieces,
    InvalidMove,
    ConversionFailed,
    InvalidColor
  };

  Kind kind = Kind::InvalidColor;
  std::vector<Square> candidates;  // AmbiguousFrom, ascending
  std::optional<Square> square;    // NoPieces
  std::string text;                // InvalidMove, ConversionFailed

  // "Move `from` is ambiguous: [Square(36), Square(54)]", "No previous move", "No pieces at Square(n)",
  // "Invalid move: …", "Failed to convert: …", "Invalid color".
  std::string to_string() const;
  friend bool operator==(const NormalizeError&, const NormalizeError&) = default;
};

// The running total times of both sides, carried along a line and copied into each variation.
struct SideTotals {
  std::array<TimeFormat, 2> totals{};  // [0] Black, [1] White; hours absent, 0:00 at the start
  friend bool operator==(const SideTotals&, const SideTotals&) = default;
};

// Completes the record in place. It must hold at least the start entry. On failure the record is
// partly changed and should be discarded.
std::expected<void, NormalizeError> normalize_jkf(JsonKifuFormat& record);

// Replaces an explicit start position equal to the even game or one of the KY, KA, HI, HIKY, 2, 4,
// 6, 8 and 10 handicap layouts (empty hands, the usual side to move) by its preset without data.
void detect_preset(std::optional<Initial>& initial);

// The start position a record's `Initial` stands for.
std::expected<PartialPosition, JkfValueError> initial_to_position(const Initial& initial);

// Normalises a line (and its variations) on a copy of the position; on success, the index of the
// entry after which the line is to be cut (the entry that became ILLEGAL_MOVE), if any. Variations
// are cut in place.
std::expected<std::optional<std::size_t>, NormalizeError> normalize_moves(std::vector<MoveFormat>& moves,
                                                                          PartialPosition position,
                                                                          SideTotals totals);

// Exchanges the colour of every move and of ±ILLEGAL_ACTION in the list and all its variations.
void invert_move_colours(std::vector<MoveFormat>& moves);

// The partial position's move for a JKF move: a drop when `from` is absent or the drop marker (0, 0),
// else a board move; `InvalidSquare` for any square off the board.
std::expected<PartialMove, JkfValueError> jkf_move_to_move(const MoveMoveFormat& move);

// The official Japanese notation of a move in a position, for example "▲７六歩", "△同銀右",
// "▲５五角打", "▲２三歩成". The move need not be legal; an origin without a piece gives "".
std::string move_notation(const PartialPosition& position, const PartialMove& move);

// The marker the notation of the move ends in (左 右 直 打, and 上 寄 引 with 左 or 右 before them),
// found without writing the text; absent when the notation ends in none, for example in 成 or 不成.
std::optional<Relative> move_relative(const PartialPosition& position, const PartialMove& move);

}  // namespace kifu_convert
