// Validated start-position text. A `BoardSfen` holds a SFEN of exactly four fields (board, side to
// move, hands, move number) that the rules library reads and that passes the application's stricter
// legality check, so every position built from one is sound. This file also holds the start SFENs of
// the even game and of the handicaps, the "startpos" keyword, and the reasons the start-position
// editor gives for a position that is not legal.
//
//   auto sfen = tavum::shogi::BoardSfen::create("startpos");
//   if (sfen) use(sfen->text());                  // the even-game SFEN
//   else report(::shogi::message(sfen.error()));
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shogi/error.hpp"
#include "shogi/types.hpp"

namespace tavum::shogi {

namespace kifu {
enum class Handicap : std::uint8_t;
}

// The even-game start: "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1".
std::string_view hirate_sfen();

// Exactly "startpos" becomes the even-game SFEN; any other text comes back unchanged (not trimmed).
std::string resolve_startpos(std::string_view text);

// The start SFEN of a handicap (White to move at move 1 for every handicap, Black for the even game);
// absent for `Handicap::Other`.
std::optional<std::string_view> start_sfen(kifu::Handicap handicap);

class BoardSfen {
 public:
  // The even-game start.
  BoardSfen();

  // Accepts `text` when the rules library reads it and it holds a legal start position without a move
  // list; "startpos" stands for the even game. The text is kept as given. A text the rules library
  // cannot read gives its error; every other refusal is `IllegalBoardState`.
  static std::expected<BoardSfen, ::shogi::SfenError> create(std::string_view text);

  const std::string& text() const { return text_; }
  // The move number (fourth field).
  std::uint32_t ply() const;
  // The side to move (second field).
  ::shogi::Color turn() const;

  friend bool operator==(const BoardSfen&, const BoardSfen&) = default;

 private:
  explicit BoardSfen(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

// Why a position set up in the start-position editor is not legal. Texts are the Japanese display
// texts: piece kinds such as "歩", squares such as "1一", colours "先手" or "後手".
struct TooManyPieces {
  std::string piece_type;
  std::uint8_t count = 0;
  std::uint8_t max = 0;

  friend bool operator==(const TooManyPieces&, const TooManyPieces&) = default;
};
struct UnreachablePiece {
  std::string square;
  std::string piece;
  std::string color;

  friend bool operator==(const UnreachablePiece&, const UnreachablePiece&) = default;
};
struct DoublePawn {
  std::uint8_t file = 0;  // 1 (rightmost) to 9
  std::string color;

  friend bool operator==(const DoublePawn&, const DoublePawn&) = default;
};
struct KingInCheck {
  std::string color;  // the side whose king is attacked

  friend bool operator==(const KingInCheck&, const KingInCheck&) = default;
};
struct DuplicateKing {
  std::string color;

  friend bool operator==(const DuplicateKing&, const DuplicateKing&) = default;
};
// Several can hold at once; they are reported as a list.
using PositionValidationError =
    std::variant<TooManyPieces, UnreachablePiece, DoublePawn, KingInCheck, DuplicateKing>;

}  // namespace tavum::shogi
