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
#include "src/record/core/rules.hpp"
#include "tavum_json/describe.hpp"

namespace shogi {
class Position;
}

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
  static std::expected<BoardSfen, rules::SfenError> create(std::string_view text);
  // A record's start position: as `create`, but a piece that could never move and two unpromoted
  // pawns of one side on a file are accepted, as problem diagrams in real record files hold them. What
  // the rules themselves need (a readable four-field text, no more pieces of a kind than a set holds,
  // at most one king a side, the side that has just moved not in check) is still required, and legal
  // moves from such a position reach only positions it accepts too.
  static std::expected<BoardSfen, rules::SfenError> create_record_start(std::string_view text);
  // A record's start position built piece by piece (a record's diagram), checked as the text form is;
  // the text becomes the position's SFEN. A position with moves played is no start (`IllegalBoardState`).
  static std::expected<BoardSfen, rules::SfenError> create_record_start(const rules::Position& position);

  const std::string& text() const { return text_; }
  // The move number (fourth field).
  std::uint32_t ply() const;
  // The side to move (second field).
  rules::Color turn() const;

  friend bool operator==(const BoardSfen&, const BoardSfen&) = default;

  // JSON form: the text as a string. Reading it checks the text as `create` does, so a stored or sent
  // text that is not a valid start position is refused at reading and never reaches a position.
  friend auto describe(tavum::json::type_tag<BoardSfen>) {
    return tavum::json::newtype<BoardSfen>({"BoardSfen", "tavum_lib::shogi::board_sfen", kDocumentation},
                                           &BoardSfen::text_)
        .checked(&BoardSfen::accept_read, "a SFEN of a legal start position");
  }

 private:
  static constexpr std::string_view kDocumentation =
      " 局面のSFEN文字列\n\n # 保証事項\n - "
      "内包するSFEN文字列は合法性が保証されている（`new()`で検証済み）\n - "
      "指し手列（moves）は含まれない（局面情報のみ）\n - SFEN形式: \"盤面 手番 持ち駒 手数\" の4要素";

  explicit BoardSfen(std::string text) : text_(std::move(text)) {}
  // Whether `create` accepts the text; if so the text becomes the one `create` keeps ("startpos"
  // becomes the even-game SFEN).
  static bool accept_read(std::string& text);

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

// JSON form: {"DoublePawn":{"file":5,"color":"先手"}}.
inline auto describe(tavum::json::type_tag<PositionValidationError>) {
  namespace json = tavum::json;
  constexpr std::string_view kPieceDoc = " 駒種（日本語: \"歩\", \"香\", \"桂\" など）";
  constexpr std::string_view kColorDoc = " 駒の色（日本語: \"先手\", \"後手\"）";
  auto too_many = json::struct_variant<TooManyPieces>(
      "TooManyPieces",
      json::field("piece_type", &TooManyPieces::piece_type)
          .documented(" 超過している駒種（日本語: \"歩\", \"香\", \"桂\" など）"),
      json::field("count", &TooManyPieces::count).documented(" 現在の数"),
      json::field("max", &TooManyPieces::max).documented(" 上限"));
  too_many.documentation = " 駒の数が上限を超えている";
  auto unreachable = json::struct_variant<UnreachablePiece>(
      "UnreachablePiece",
      json::field("square", &UnreachablePiece::square).documented(" 位置（日本語: \"1一\", \"9九\" など）"),
      json::field("piece", &UnreachablePiece::piece).documented(kPieceDoc),
      json::field("color", &UnreachablePiece::color).documented(kColorDoc));
  unreachable.documentation = " 行き所のない駒";
  auto double_pawn = json::struct_variant<DoublePawn>(
      "DoublePawn", json::field("file", &DoublePawn::file).documented(" 筋番号（1〜9、1=右端、9=左端）"),
      json::field("color", &DoublePawn::color).documented(kColorDoc));
  double_pawn.documentation = " 二歩";
  auto king_in_check = json::struct_variant<KingInCheck>(
      "KingInCheck", json::field("color", &KingInCheck::color)
                         .documented(" 王手されている側（日本語: \"先手\", \"後手\"）"));
  king_in_check.documentation = " 王手放置";
  auto duplicate_king = json::struct_variant<DuplicateKing>(
      "DuplicateKing", json::field("color", &DuplicateKing::color)
                           .documented(" 重複している側（日本語: \"先手\", \"後手\"）"));
  duplicate_king.documentation = " 同じ色の玉が複数ある";
  return json::variants<PositionValidationError>(
      {"PositionValidationError", "tavum_lib::shogi::board_sfen",
       " 局面の合法性検証エラー\n\n 開始局面編集時に、現在の盤面がどのような理由で不正なのかを示す。\n "
       "複数のエラーが同時に発生する可能性があるため、`PositionValidationError[]`として返される。"},
      too_many, unreachable, double_pawn, king_in_check, duplicate_king);
}

}  // namespace tavum::shogi

// Converters compiled once, in board_sfen.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::PositionValidationError);
