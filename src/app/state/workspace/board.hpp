// The board the interface draws: 81 cells, both hands and the piece box, every piece carrying a
// `PieceId` that stays with the physical piece while it moves, is captured, dropped, taken back or
// placed freely, so that the interface can animate one and the same piece. The board also holds the
// user's selection, an open promotion question and the state before the last change (for animation).
//
//   Board board = Board::from_position(position.rules_position());
//   position.make_action(action);
//   board.apply_move_record(position.rules_position().move_history().back());  // or a BoardError
//   std::string sfen = sfen_from_board(board, ::shogi::Color::Black, 1);
//
// The board mirrors a rules position but knows no rules of play; `free_move` and `rotate_piece` serve
// start-position editing, where anything goes.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "shogi/error.hpp"
#include "shogi/moves.hpp"
#include "shogi/position.hpp"
#include "shogi/types.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/extended_square.hpp"
#include "src/record/core/piece_types.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::app::state::workspace {

using shogi::rules::Color;
using shogi::rules::Piece;
using shogi::rules::PieceType;
using shogi::rules::Square;
using tavum::shogi::BasicPieceType;
using tavum::shogi::ExtendedSquare;
using tavum::shogi::HandPieceType;

// Only equality of two ids means anything.
struct PieceId {
  std::uint32_t value = 0;
  friend bool operator==(const PieceId&, const PieceId&) = default;
};

struct PieceWithId {
  PieceId id;
  Piece piece;
  friend bool operator==(const PieceWithId&, const PieceWithId&) = default;
};

// Indexed [file - 1][rank - 1]: cell [f][r] is the square with index f * 9 + r. A type of its own so
// that the interface knows the board's cells by name.
struct BoardCells : std::array<std::array<std::optional<PieceWithId>, 9>, 9> {
  using Cells = std::array<std::array<std::optional<PieceWithId>, 9>, 9>;
  friend bool operator==(const BoardCells&, const BoardCells&) = default;
};

// The cells, hands and box just before the last move, take-back or free placement.
struct AnimationCache {
  PieceId piece_id;
  BoardCells pieces_on_board{};
  std::vector<PieceWithId> black_hand;
  std::vector<PieceWithId> white_hand;
  std::vector<PieceWithId> piece_box;
  friend bool operator==(const AnimationCache&, const AnimationCache&) = default;
};

// The question "promote or not" for a pending move onto `anchor`.
struct PromotionDialog {
  Square anchor;
  Color color = Color::Black;
  bool promote_available = false;
  bool unpromote_available = false;
  PieceType piece_type = PieceType::Pawn;  // the moving piece's kind before the move
  friend bool operator==(const PromotionDialog&, const PromotionDialog&) = default;
};

// Destination of a free placement.
struct ToSquare {
  Square square;
  Color color = Color::Black;
  bool promotion_state = false;
  friend bool operator==(const ToSquare&, const ToSquare&) = default;
};
struct ToHand {
  Color color = Color::Black;
  friend bool operator==(const ToHand&, const ToHand&) = default;
};
struct ToBox {
  friend bool operator==(const ToBox&, const ToBox&) = default;
};
using PlacementTarget = std::variant<ToSquare, ToHand, ToBox>;
// "ToSquare { square: Square { inner: 40 }, color: Black, promotionState: false }", "ToHand(Black)",
// "ToBox".
std::string debug_text(const PlacementTarget& target);

// ---- Errors ----

// The kinds of `BoardError`; every kind is an error of its own.
struct BoardErrorKinds {
  struct SameSquareMove {
    Square square;
    friend bool operator==(const SameSquareMove&, const SameSquareMove&) = default;
  };
  struct DestinationOccupied {
    Square square;
    friend bool operator==(const DestinationOccupied&, const DestinationOccupied&) = default;
  };
  struct SourceSquareEmpty {
    Square square;
    friend bool operator==(const SourceSquareEmpty&, const SourceSquareEmpty&) = default;
  };
  struct SourceSquareOccupied {
    Square square;
    friend bool operator==(const SourceSquareOccupied&, const SourceSquareOccupied&) = default;
  };
  struct PieceNotFound {
    Square square;
    friend bool operator==(const PieceNotFound&, const PieceNotFound&) = default;
  };
  struct PieceMismatch {
    Square square;
    friend bool operator==(const PieceMismatch&, const PieceMismatch&) = default;
  };
  struct InsufficientHandPieces {
    Color color;
    HandPieceType piece_type;
    std::uint8_t required;
    std::uint8_t available;
    friend bool operator==(const InsufficientHandPieces&, const InsufficientHandPieces&) = default;
  };
  struct InsufficientBoxPieces {
    BasicPieceType piece_type;
    std::uint8_t required;
    std::uint8_t available;
    friend bool operator==(const InsufficientBoxPieces&, const InsufficientBoxPieces&) = default;
  };
  struct HandPieceNotFound {
    Color color;
    HandPieceType piece_type;
    friend bool operator==(const HandPieceNotFound&, const HandPieceNotFound&) = default;
  };
  struct BoxPieceNotFound {
    BasicPieceType piece_type;
    friend bool operator==(const BoxPieceNotFound&, const BoxPieceNotFound&) = default;
  };
  struct CannotConvertToHandType {
    PieceType piece_type;
    friend bool operator==(const CannotConvertToHandType&, const CannotConvertToHandType&) = default;
  };
  struct CannotConvertToBasicType {
    PieceType piece_type;
    friend bool operator==(const CannotConvertToBasicType&, const CannotConvertToBasicType&) = default;
  };
  struct CannotCaptureSameColor {
    Color moving_color;
    Piece captured_piece;
    friend bool operator==(const CannotCaptureSameColor&, const CannotCaptureSameColor&) = default;
  };
  struct CannotPromote {
    PieceType piece_type;
    friend bool operator==(const CannotPromote&, const CannotPromote&) = default;
  };
  struct KingCannotBeHeld {
    friend bool operator==(const KingCannotBeHeld&, const KingCannotBeHeld&) = default;
  };
  struct SfenConversion {
    shogi::rules::SfenError error;
    friend bool operator==(const SfenConversion&, const SfenConversion&) = default;
  };
  using Variant =
      std::variant<SameSquareMove, DestinationOccupied, SourceSquareEmpty, SourceSquareOccupied,
                   PieceNotFound, PieceMismatch, InsufficientHandPieces, InsufficientBoxPieces,
                   HandPieceNotFound, BoxPieceNotFound, CannotConvertToHandType, CannotConvertToBasicType,
                   CannotCaptureSameColor, CannotPromote, KingCannotBeHeld, SfenConversion>;
};

// The refusal of a board operation.
class BoardError : public json::OneOf<BoardError, BoardErrorKinds, json::FromKind::Implicit> {
 public:
  using OneOf::OneOf;

  // The Japanese text shown to the user: "移動元のマス Square { inner: 40 } に駒がありません".
  std::string message() const;
};

// ---- The board ----

class Board {
 public:
  Board() = default;

  // Pieces as the position has them; the box gets what the full 40-piece set lacks; fresh ids.
  static Board from_position(const shogi::rules::Position& position);
  // The position of a valid SFEN; a text that does not parse is a broken invariant and stops the program.
  static Board from_board_sfen(const tavum::shogi::BoardSfen& sfen);

  // Follows a move just made on the rules position. Every check runs before any change.
  std::expected<void, BoardError> apply_move_record(const shogi::rules::MoveRecord& record);
  // Follows a move just taken back on the rules position.
  std::expected<void, BoardError> revert_move_record(const shogi::rules::MoveRecord& record);
  // Start-position editing: moves a piece anywhere without rules of play.
  std::expected<void, BoardError> free_move(const ExtendedSquare& from, const PlacementTarget& to);
  // Turns the piece on the square: colour, promotion or both (see the .cpp).
  std::expected<void, BoardError> rotate_piece(Square square);
  void clear_animation_cache() { animation_cache = std::nullopt; }

  // The nine rank texts of SFEN, rank 1 first.
  std::array<std::string, 9> sfen_ranks() const;

  const std::optional<PieceWithId>& cell(Square square) const {
    return pieces_on_board[square.file()][square.rank()];
  }
  std::optional<PieceWithId>& cell(Square square) { return pieces_on_board[square.file()][square.rank()]; }
  const std::vector<PieceWithId>& hand(Color color) const {
    return color == Color::Black ? black_hand : white_hand;
  }
  std::vector<PieceWithId>& hand(Color color) { return color == Color::Black ? black_hand : white_hand; }
  // How many pieces of the kind the colour's hand list holds.
  std::uint8_t hand_count(Color color, HandPieceType piece_type) const;

  // Fields in the order of the JSON form.
  BoardCells pieces_on_board{};
  std::vector<PieceWithId> black_hand;
  std::vector<PieceWithId> white_hand;
  std::vector<PieceWithId> piece_box;
  std::optional<ExtendedSquare> selected_square;
  std::optional<PromotionDialog> promotion_dialog;
  std::optional<AnimationCache> animation_cache;

  friend bool operator==(const Board&, const Board&) = default;

 private:
  AnimationCache cache_of_current(PieceId moved) const;
};

// The SFEN text of the board (the box is never part of it).
std::string sfen_from_board(const Board& board, Color turn, std::uint32_t move_number);

// ---- Descriptions: JSON forms and interface catalogue entries (tavum_json) ----

inline constexpr std::string_view kBoardModule = "tavum_lib::app::state::workspace::board";

inline auto describe(json::type_tag<PieceId>) {
  return json::newtype<PieceId>({"PieceId", kBoardModule, " 駒の一意識別子（newtype）"}, &PieceId::value);
}

inline auto describe(json::type_tag<PieceWithId>) {
  return json::record<PieceWithId>({"PieceWithId", kBoardModule, " IDを持つ駒"},
                                   json::field("id", &PieceWithId::id),
                                   json::field("piece", &PieceWithId::piece));
}

// Nine arrays (files 1 to 9) of nine cells (ranks 1 to 9), null for an empty square.
inline auto describe(json::type_tag<BoardCells>) {
  return json::alias<BoardCells, BoardCells::Cells>(
      {"BoardCells", kBoardModule, " 盤上の駒配置を保持する二次元配列（9x9）。None は空マスを表す。"});
}
inline auto describe(json::type_tag<AnimationCache>) {
  using A = AnimationCache;
  return json::record<A>(
      {"AnimationCache", kBoardModule, " アニメーション用のキャッシュ（移動前の盤面状態を保持）"},
      json::field("piece_id", &A::piece_id).documented(" アニメーション対象の駒ID"),
      json::field("pieces_on_board", &A::pieces_on_board).documented(" 移動前の盤上の駒"),
      json::field("black_hand", &A::black_hand).documented(" 移動前の先手の持ち駒"),
      json::field("white_hand", &A::white_hand).documented(" 移動前の後手の持ち駒"),
      json::field("piece_box", &A::piece_box).documented(" 移動前の駒箱"));
}

inline auto describe(json::type_tag<PromotionDialog>) {
  using P = PromotionDialog;
  return json::record<P>(
      {"PromotionDialog", kBoardModule, " 成りダイアログの情報"}, json::field("anchor", &P::anchor),
      json::field("color", &P::color), json::field("promote_available", &P::promote_available),
      json::field("unpromote_available", &P::unpromote_available), json::field("piece_type", &P::piece_type));
}

inline auto describe(json::type_tag<Board>) {
  return json::record<Board>(
      {"Board", kBoardModule, " 将棋盤の状態（UI状態を含む）"},
      json::field("pieces_on_board", &Board::pieces_on_board).documented(" マス"),
      json::field("black_hand", &Board::black_hand).documented(" 先手の持ち駒"),
      json::field("white_hand", &Board::white_hand).documented(" 後手の持ち駒"),
      json::field("piece_box", &Board::piece_box).documented(" 駒箱"),
      json::field("selected_square", &Board::selected_square).documented(" 選択中のマス（UI状態）"),
      json::field("promotion_dialog", &Board::promotion_dialog).documented(" 成りダイアログ（UI状態）"),
      json::field("animation_cache", &Board::animation_cache)
          .documented(" アニメーション用キャッシュ（移動前の盤面状態）"));
}

inline auto describe(json::type_tag<BoardError>) {
  using E = BoardError;
  return json::variants<E>(
      {"BoardError", kBoardModule, " 盤面操作のエラー型"},
      json::struct_variant<E::SameSquareMove>("SameSquareMove",
                                              json::field("square", &E::SameSquareMove::square)),
      json::struct_variant<E::DestinationOccupied>("DestinationOccupied",
                                                   json::field("square", &E::DestinationOccupied::square)),
      json::struct_variant<E::SourceSquareEmpty>("SourceSquareEmpty",
                                                 json::field("square", &E::SourceSquareEmpty::square)),
      json::struct_variant<E::SourceSquareOccupied>("SourceSquareOccupied",
                                                    json::field("square", &E::SourceSquareOccupied::square)),
      json::struct_variant<E::PieceNotFound>("PieceNotFound",
                                             json::field("square", &E::PieceNotFound::square)),
      json::struct_variant<E::PieceMismatch>("PieceMismatch",
                                             json::field("square", &E::PieceMismatch::square)),
      json::struct_variant<E::InsufficientHandPieces>(
          "InsufficientHandPieces", json::field("color", &E::InsufficientHandPieces::color),
          json::field("piece_type", &E::InsufficientHandPieces::piece_type),
          json::field("required", &E::InsufficientHandPieces::required),
          json::field("available", &E::InsufficientHandPieces::available)),
      json::struct_variant<E::InsufficientBoxPieces>(
          "InsufficientBoxPieces", json::field("piece_type", &E::InsufficientBoxPieces::piece_type),
          json::field("required", &E::InsufficientBoxPieces::required),
          json::field("available", &E::InsufficientBoxPieces::available)),
      json::struct_variant<E::HandPieceNotFound>(
          "HandPieceNotFound", json::field("color", &E::HandPieceNotFound::color),
          json::field("piece_type", &E::HandPieceNotFound::piece_type)),
      json::struct_variant<E::BoxPieceNotFound>("BoxPieceNotFound",
                                                json::field("piece_type", &E::BoxPieceNotFound::piece_type)),
      json::struct_variant<E::CannotConvertToHandType>(
          "CannotConvertToHandType", json::field("piece_type", &E::CannotConvertToHandType::piece_type)),
      json::struct_variant<E::CannotConvertToBasicType>(
          "CannotConvertToBasicType", json::field("piece_type", &E::CannotConvertToBasicType::piece_type)),
      json::struct_variant<E::CannotCaptureSameColor>(
          "CannotCaptureSameColor", json::field("moving_color", &E::CannotCaptureSameColor::moving_color),
          json::field("captured_piece", &E::CannotCaptureSameColor::captured_piece)),
      json::struct_variant<E::CannotPromote>("CannotPromote",
                                             json::field("piece_type", &E::CannotPromote::piece_type)),
      json::unit_variant<E::KingCannotBeHeld>("KingCannotBeHeld"),
      json::newtype_variant<E::SfenConversion>("SfenConversion", &E::SfenConversion::error));
}

}  // namespace tavum::app::state::workspace

// Converters compiled once, in board.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::workspace::PieceWithId);
TAVUM_JSON_SEALED(tavum::app::state::workspace::BoardCells);
TAVUM_JSON_SEALED(tavum::app::state::workspace::AnimationCache);
TAVUM_JSON_SEALED(tavum::app::state::workspace::PromotionDialog);
TAVUM_JSON_SEALED(tavum::app::state::workspace::Board);
TAVUM_JSON_SEALED(tavum::app::state::workspace::BoardError);
