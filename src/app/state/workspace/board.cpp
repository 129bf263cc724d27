/*
 * Keeps a shogi set as identified pieces spread over board cells, two hands and a piece box, and
 * moves them by recorded moves, by taking those back, or by free placement. These three operations
 * make their checks first, then copy the layout into an AnimationCache, then change the board and
 * store the cache last. A refused operation therefore leaves the board and its previous cache as
 * they were. A piece keeps its PieceId wherever it goes, while its kind and color may change.
 * Boards are built from a position, which also hands out the ids, and are written back as SFEN
 * text.
 */
#include "src/app/state/workspace/board.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "src/record/core/rules.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::workspace::board";

using tavum::shogi::basic_piece_type_from;
using tavum::shogi::BoxSquare;
using tavum::shogi::hand_piece_type_from;
using tavum::shogi::HandSquare;
using tavum::shogi::to_piece_type;

// The full 40-piece set by basic kind, in the order of `BasicPieceType`.
constexpr std::array<std::uint8_t, tavum::shogi::kBasicPieceTypeCount> kFullSet = {18, 4, 4, 4, 4, 2, 2, 2};

// Doubled braces are literal ones in fmt, so index 60 reads "Square { inner: 60 }"; it is the raw
// index, not file and rank.
std::string square_debug(Square square) {
  return fmt::format("Square {{ inner: {} }}", square.inner);
}
std::string piece_debug(Piece piece) {
  return fmt::format("Piece {{ piece_type: {}, color: {} }}", shogi::rules::name(piece.piece_type),
                     shogi::rules::name(piece.color));
}

// A kind that has no unpromoted form comes back unchanged, so callers can pass a gold or a plain
// pawn without checking first.
PieceType unpromoted(PieceType kind) {
  return shogi::rules::unpromote(kind).value_or(kind);
}
bool is_promotable(PieceType kind) {
  return shogi::rules::promote(kind).has_value();
}

// Indexes both kFullSet and the in_play counts of from_position, so the two must keep the same
// order of kinds.
std::size_t index_of(BasicPieceType kind) {
  return static_cast<std::size_t>(kind);
}

// The first piece of the hand kind in the list, or the end.
std::vector<PieceWithId>::iterator find_kind(std::vector<PieceWithId>& list, PieceType kind) {
  // Kinds are compared exactly. That is enough for captured pieces and those put away by free
  // placement, because they are unpromoted before they enter a list.
  return std::find_if(list.begin(), list.end(),
                      [kind](const PieceWithId& p) { return p.piece.piece_type == kind; });
}
std::vector<PieceWithId>::const_iterator find_kind(const std::vector<PieceWithId>& list, PieceType kind) {
  return std::find_if(list.begin(), list.end(),
                      [kind](const PieceWithId& p) { return p.piece.piece_type == kind; });
}

// The piece is copied before the erase, which invalidates the iterator. `it` must point at an
// element, so callers check for the end first; the remaining pieces keep their order.
PieceWithId take(std::vector<PieceWithId>& list, std::vector<PieceWithId>::iterator it) {
  PieceWithId piece = *it;
  list.erase(it);
  return piece;
}

}  // namespace

std::string debug_text(const PlacementTarget& target) {
  if (const auto* square = std::get_if<ToSquare>(&target)) {
    return fmt::format("ToSquare {{ square: {}, color: {}, promotionState: {} }}",
                       square_debug(square->square), shogi::rules::name(square->color),
                       square->promotion_state);
  }
  if (const auto* hand = std::get_if<ToHand>(&target)) {
    return fmt::format("ToHand({})", shogi::rules::name(hand->color));
  }
  return "ToBox";
}

// ---- Errors ----

std::string BoardError::message() const {
  using E = BoardError;
  // The last branch takes whatever the others do not name. A new alternative without a branch of
  // its own lands there and compiles only if it has an `error` that shogi::rules::message accepts.
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, E::SameSquareMove>) {
          return fmt::format("同じマスへの移動は無効です: {}", square_debug(e.square));
        } else if constexpr (std::is_same_v<T, E::DestinationOccupied>) {
          return fmt::format("移動先のマス {} は既に駒が存在します", square_debug(e.square));
        } else if constexpr (std::is_same_v<T, E::SourceSquareEmpty>) {
          return fmt::format("移動元のマス {} に駒がありません", square_debug(e.square));
        } else if constexpr (std::is_same_v<T, E::SourceSquareOccupied>) {
          return fmt::format("移動元のマス {} に駒が存在します（元に戻す操作で空である必要があります）",
                             square_debug(e.square));
        } else if constexpr (std::is_same_v<T, E::PieceNotFound>) {
          return fmt::format("マス {} に駒が見つかりません", square_debug(e.square));
        } else if constexpr (std::is_same_v<T, E::PieceMismatch>) {
          return fmt::format("マス {} の駒が一致しません", square_debug(e.square));
        } else if constexpr (std::is_same_v<T, E::InsufficientHandPieces>) {
          return fmt::format("{}の持ち駒 {} が不足しています（必要: {}, 利用可能: {}）",
                             shogi::rules::name(e.color), e.piece_type, e.required, e.available);
        } else if constexpr (std::is_same_v<T, E::InsufficientBoxPieces>) {
          return fmt::format("駒箱の {} が不足しています（必要: {}, 利用可能: {}）", e.piece_type, e.required,
                             e.available);
        } else if constexpr (std::is_same_v<T, E::HandPieceNotFound>) {
          return fmt::format("{}の持ち駒に {} が見つかりません", shogi::rules::name(e.color), e.piece_type);
        } else if constexpr (std::is_same_v<T, E::BoxPieceNotFound>) {
          return fmt::format("駒箱に {} が見つかりません", e.piece_type);
        } else if constexpr (std::is_same_v<T, E::CannotConvertToHandType>) {
          return fmt::format("{} は持ち駒に変換できません", shogi::rules::name(e.piece_type));
        } else if constexpr (std::is_same_v<T, E::CannotConvertToBasicType>) {
          return fmt::format("{} は基本駒種に変換できません", shogi::rules::name(e.piece_type));
        } else if constexpr (std::is_same_v<T, E::CannotCaptureSameColor>) {
          return fmt::format("自分の駒（{}）で自分の駒（{}）を取ることはできません",
                             shogi::rules::name(e.moving_color), piece_debug(e.captured_piece));
        } else if constexpr (std::is_same_v<T, E::CannotPromote>) {
          return fmt::format("{} は成ることができません", shogi::rules::name(e.piece_type));
        } else if constexpr (std::is_same_v<T, E::KingCannotBeHeld>) {
          return "王/玉は持ち駒にできません";
        } else {
          return fmt::format("SFEN変換エラー: {}", shogi::rules::message(e.error));
        }
      },
      variant());
}

// ---- Building ----

Board Board::from_position(const shogi::rules::Position& position) {
  // Places the pieces with empty ids while counting them by basic kind, fills the box with what is
  // missing from a full set, and numbers them all at the end.
  Board board;
  std::array<unsigned, tavum::shogi::kBasicPieceTypeCount> in_play{};
  for (std::uint8_t index = 0; index < Square::COUNT; ++index) {
    const Square square{index};
    if (auto piece = position.piece_at(square)) {
      board.cell(square) = PieceWithId{PieceId{}, *piece};
      // A promoted piece counts under its basic kind: a promoted pawn on the board uses up one of
      // the 18 pawns.
      in_play[index_of(basic_piece_type_from(piece->piece_type))] += 1;
    }
  }
  for (Color color : shogi::rules::ALL_COLORS) {
    for (HandPieceType kind : tavum::shogi::kHandPieceTypes) {
      const PieceType piece_type = to_piece_type(kind);
      const unsigned count = position.hand_count(color, piece_type);
      for (unsigned i = 0; i < count; ++i)
        board.hand(color).push_back(PieceWithId{PieceId{}, Piece{piece_type, color}});
      in_play[index_of(basic_piece_type_from(piece_type))] += count;
    }
  }
  for (BasicPieceType kind : tavum::shogi::kBasicPieceTypes) {
    const unsigned full = kFullSet[index_of(kind)];
    const unsigned used = in_play[index_of(kind)];
    // With 17 pawns in play one goes into the box. With as many as the full set or more the loop
    // does not run, so a surplus neither underflows nor adds pieces. Box pieces have no owner and
    // are stored as Black.
    for (unsigned i = used; i < full; ++i) {
      board.piece_box.push_back(PieceWithId{PieceId{}, Piece{to_piece_type(kind), Color::Black}});
    }
  }

  // Numbers run over the board file by file, then Black's hand, White's hand and the box, without
  // gaps. The same position thus gives the same ids; the usual starting position, with its 40
  // pieces on the board, uses 0 to 39.
  std::uint32_t next = 0;
  for (auto& file : board.pieces_on_board) {
    for (auto& cell : file) {
      if (cell) cell->id = PieceId{next++};
    }
  }
  for (auto* list : {&board.black_hand, &board.white_hand, &board.piece_box}) {
    for (auto& piece : *list)
      piece.id = PieceId{next++};
  }
  return board;
}

Board Board::from_board_sfen(const tavum::shogi::BoardSfen& sfen) {
  // A BoardSfen counts as already validated, so a parse failure is a broken invariant and not an
  // error for the caller. The dereference below relies on fatal not returning.
  auto position = shogi::rules::Position::from_sfen(sfen.text());
  if (!position) tavum::log::fatal(kLogTarget, "Board::from_board_sfen: a valid BoardSfen did not parse");
  return from_position(*position);
}

std::uint8_t Board::hand_count(Color color, HandPieceType piece_type) const {
  // A hand is a list of single pieces with their own ids and keeps no totals, so the count is
  // taken by walking it.
  const PieceType kind = to_piece_type(piece_type);
  const auto& list = hand(color);
  return static_cast<std::uint8_t>(std::count_if(
      list.begin(), list.end(), [kind](const PieceWithId& p) { return p.piece.piece_type == kind; }));
}

// Copies the layout as it stands, so it has to run before the first change of a move; any later it
// would record a half-moved board.
AnimationCache Board::cache_of_current(PieceId moved) const {
  return AnimationCache{moved, pieces_on_board, black_hand, white_hand, piece_box};
}

// ---- Moves ----

std::expected<void, BoardError> Board::apply_move_record(const shogi::rules::MoveRecord& record) {
  using E = BoardError;
  // A drop needs an empty destination and a piece of its kind in the hand. When the hand has
  // several, the first in the list is used and its id goes to the board.
  if (const auto* drop = record.as_drop()) {
    if (cell(drop->to)) return std::unexpected(E::DestinationOccupied{drop->to});
    const auto hand_kind = hand_piece_type_from(drop->piece.piece_type);
    if (!hand_kind) return std::unexpected(E::CannotConvertToHandType{drop->piece.piece_type});
    auto& list = hand(drop->piece.color);
    auto it = find_kind(list, drop->piece.piece_type);
    if (it == list.end())
      return std::unexpected(E::InsufficientHandPieces{drop->piece.color, *hand_kind, 1, 0});

    // Comes before take, because `it` is no longer valid once the piece is erased.
    AnimationCache cache = cache_of_current(it->id);
    const PieceWithId piece = take(list, it);
    cell(drop->to) = piece;
    animation_cache = std::move(cache);
    return {};
  }

  const auto& normal = *record.as_normal();
  if (normal.from == normal.to) return std::unexpected(E::SameSquareMove{normal.from});
  const auto& source = cell(normal.from);
  if (!source) return std::unexpected(E::SourceSquareEmpty{normal.from});
  // The record's `placed` is the piece as it stands after the move, so the source kind is promoted
  // before the comparison. For a pawn promoting from 2c to 2b, the square holds a pawn, `expected`
  // becomes the promoted pawn, and that must equal `placed`.
  PieceType expected = source->piece.piece_type;
  if (normal.promoted) {
    if (!is_promotable(expected)) return std::unexpected(E::CannotPromote{expected});
    expected = *shogi::rules::promote(expected);
  }
  if (source->piece.color != normal.placed.color || expected != normal.placed.piece_type) {
    return std::unexpected(E::PieceMismatch{normal.from});
  }
  // The recorded capture must match the piece on the destination in both kind and color, and it
  // must belong to the other side.
  if (normal.captured) {
    const auto& target = cell(normal.to);
    if (!target) return std::unexpected(E::PieceNotFound{normal.to});
    if (target->piece != *normal.captured) return std::unexpected(E::PieceMismatch{normal.to});
    if (normal.placed.color == normal.captured->color) {
      return std::unexpected(E::CannotCaptureSameColor{normal.placed.color, target->piece});
    }
    // A king has no hand kind, so its capture is refused here, while nothing has changed yet.
    if (normal.captured->piece_type == PieceType::King)
      return std::unexpected(E::CannotConvertToHandType{PieceType::King});
  }

  AnimationCache cache = cache_of_current(source->id);
  if (normal.captured) {
    // Has to happen before the moving piece overwrites the destination. The captured piece keeps
    // its id but changes sides and loses its promotion: White's promoted pawn taken by Black joins
    // the end of Black's hand as a Black pawn.
    PieceWithId captured = *cell(normal.to);
    captured.piece = Piece{unpromoted(captured.piece.piece_type), normal.placed.color};
    hand(normal.placed.color).push_back(captured);
  }
  PieceWithId moving = *cell(normal.from);
  cell(normal.from) = std::nullopt;
  moving.piece = Piece{expected, normal.placed.color};
  cell(normal.to) = moving;
  animation_cache = std::move(cache);
  return {};
}

std::expected<void, BoardError> Board::revert_move_record(const shogi::rules::MoveRecord& record) {
  using E = BoardError;
  // Taking back a drop requires the very piece of the record on the square, by kind and color. It
  // returns to the end of its owner's hand with the id it had on the board.
  if (const auto* drop = record.as_drop()) {
    const auto& target = cell(drop->to);
    if (!target) return std::unexpected(E::PieceNotFound{drop->to});
    if (target->piece != drop->piece) return std::unexpected(E::PieceMismatch{drop->to});
    if (!hand_piece_type_from(target->piece.piece_type)) {
      return std::unexpected(E::CannotConvertToHandType{target->piece.piece_type});
    }
    AnimationCache cache = cache_of_current(target->id);
    const PieceWithId piece = *target;
    cell(drop->to) = std::nullopt;
    hand(piece.piece.color).push_back(piece);
    animation_cache = std::move(cache);
    return {};
  }

  const auto& normal = *record.as_normal();
  if (normal.from == normal.to) return std::unexpected(E::SameSquareMove{normal.from});
  // The mirror of applying: the destination must hold the piece as placed, and the source must be
  // empty so that returning the piece overwrites nothing.
  const auto& target = cell(normal.to);
  if (!target) return std::unexpected(E::PieceNotFound{normal.to});
  if (target->piece != normal.placed) return std::unexpected(E::PieceMismatch{normal.to});
  if (cell(normal.from)) return std::unexpected(E::SourceSquareOccupied{normal.from});
  std::optional<HandPieceType> captured_hand_kind;
  if (normal.captured) {
    if (normal.captured->piece_type == PieceType::King)
      return std::unexpected(E::CannotConvertToHandType{PieceType::King});
    // A captured piece lies in the hand unpromoted, so a recorded promoted rook is looked for as a
    // rook. The king was refused just above, so the kind found here can be dereferenced.
    captured_hand_kind = hand_piece_type_from(unpromoted(normal.captured->piece_type));
    const auto& list = hand(normal.placed.color);
    if (find_kind(list, to_piece_type(*captured_hand_kind)) == list.end()) {
      return std::unexpected(E::InsufficientHandPieces{normal.placed.color, *captured_hand_kind, 1, 0});
    }
    if (normal.captured->color == normal.placed.color) {
      return std::unexpected(E::CannotCaptureSameColor{normal.placed.color, *normal.captured});
    }
  }
  // A promoting move leaves a promoted piece on its destination; without one there is no promotion
  // to take back.
  if (normal.promoted && !shogi::rules::is_promoted(target->piece.piece_type)) {
    return std::unexpected(E::CannotPromote{target->piece.piece_type});
  }

  AnimationCache cache = cache_of_current(target->id);
  PieceWithId moving = *cell(normal.to);
  cell(normal.to) = std::nullopt;
  moving.piece = Piece{normal.promoted ? unpromoted(moving.piece.piece_type) : moving.piece.piece_type,
                       normal.placed.color};
  cell(normal.from) = moving;
  if (normal.captured) {
    auto& list = hand(normal.placed.color);
    // The destination was emptied above, so the piece from the hand can go back there. It takes
    // kind and color from the record, which restores both the promotion it lost when captured and
    // its former side.
    PieceWithId back = take(list, find_kind(list, to_piece_type(*captured_hand_kind)));
    back.piece = *normal.captured;
    cell(normal.to) = back;
  }
  animation_cache = std::move(cache);
  return {};
}

// ---- Free placement ----

std::expected<void, BoardError> Board::free_move(const ExtendedSquare& from, const PlacementTarget& to) {
  using E = BoardError;
  // This first pass only reads: it finds the piece that will move and its id for the cache. The
  // starting kind is a placeholder that each branch replaces or leaves by an error.
  PieceType moving_kind = PieceType::Pawn;
  PieceId moving_id;
  if (const auto* square = std::get_if<Square>(&from)) {
    const auto& source = cell(*square);
    if (!source) return std::unexpected(E::SourceSquareEmpty{*square});
    moving_kind = source->piece.piece_type;
    moving_id = source->id;
  } else if (const auto* stand = std::get_if<HandSquare>(&from)) {
    const auto& list = hand(stand->color);
    auto it = find_kind(list, to_piece_type(stand->piece_type));
    if (it == list.end())
      return std::unexpected(E::InsufficientHandPieces{stand->color, stand->piece_type, 1, 0});
    moving_kind = it->piece.piece_type;
    moving_id = it->id;
  } else {
    const auto& box = std::get<BoxSquare>(from);
    auto it = find_kind(piece_box, to_piece_type(box.piece_type));
    if (it == piece_box.end()) return std::unexpected(E::InsufficientBoxPieces{box.piece_type, 1, 0});
    moving_kind = it->piece.piece_type;
    moving_id = it->id;
  }
  // A king may be put on a square or in the box, but in no hand.
  if (std::holds_alternative<ToHand>(to) && moving_kind == PieceType::King)
    return std::unexpected(E::KingCannotBeHeld{});

  AnimationCache cache = cache_of_current(moving_id);
  const auto* to_square = std::get_if<ToSquare>(&to);
  const auto* from_square = std::get_if<Square>(&from);
  // A piece already on the target square goes to the box, unpromoted and as Black. When source and
  // target are the same square the occupant is the moving piece itself, so it stays, and the move
  // merely gives it a new color or promotion.
  if (to_square && cell(to_square->square) && !(from_square && *from_square == to_square->square)) {
    PieceWithId occupant = *cell(to_square->square);
    cell(to_square->square) = std::nullopt;
    occupant.piece = Piece{unpromoted(occupant.piece.piece_type), Color::Black};
    piece_box.push_back(occupant);
  }

  PieceWithId moving;
  if (from_square) {
    moving = *cell(*from_square);
    cell(*from_square) = std::nullopt;
  } else if (const auto* stand = std::get_if<HandSquare>(&from)) {
    auto& list = hand(stand->color);
    moving = take(list, find_kind(list, to_piece_type(stand->piece_type)));
  } else {
    // Searched again because the push above may have moved the list's storage. The occupant was
    // added at the end, so the first match is still the piece whose id went into the cache: a box
    // of pawn 5 that gains pawn 9 still gives pawn 5.
    moving = take(piece_box, find_kind(piece_box, to_piece_type(std::get<BoxSquare>(from).piece_type)));
  }

  // The target decides about promotion, not the piece's earlier state. A promoted pawn placed
  // without the flag becomes a plain pawn, and a gold placed with it stays a gold, as it cannot
  // promote.
  const PieceType base = unpromoted(moving.piece.piece_type);
  if (to_square) {
    PieceType kind = base;
    if (to_square->promotion_state && is_promotable(base)) kind = *shogi::rules::promote(base);
    moving.piece = Piece{kind, to_square->color};
    cell(to_square->square) = moving;
  } else if (const auto* to_hand = std::get_if<ToHand>(&to)) {
    moving.piece = Piece{base, to_hand->color};
    hand(to_hand->color).push_back(moving);
  } else {
    moving.piece = Piece{base, Color::Black};
    piece_box.push_back(moving);
  }
  animation_cache = std::move(cache);
  return {};
}

std::expected<void, BoardError> Board::rotate_piece(Square square) {
  auto& target = cell(square);
  if (!target) return std::unexpected(BoardError::SourceSquareEmpty{square});
  Piece& piece = target->piece;
  // Each call takes one step through the forms of a piece. Kings and golds just change sides, so
  // two calls bring them back. Other kinds promote first and then change sides unpromoted: Black
  // pawn, Black promoted pawn, White pawn, White promoted pawn, and Black pawn again after four.
  // The id and the animation cache stay as they are.
  if (piece.piece_type == PieceType::King || piece.piece_type == PieceType::Gold) {
    piece.color = shogi::rules::flip(piece.color);
  } else if (auto promoted = shogi::rules::promote(piece.piece_type)) {
    piece.piece_type = *promoted;
  } else {
    piece = Piece{unpromoted(piece.piece_type), shogi::rules::flip(piece.color)};
  }
  return {};
}

// ---- SFEN ----

std::array<std::string, 9> Board::sfen_ranks() const {
  std::array<std::string, 9> ranks;
  for (std::uint8_t rank = 0; rank < 9; ++rank) {
    std::string& text = ranks[rank];
    int empty = 0;
    // SFEN writes a rank from file 9 down to file 1, and index 8 is file 9, hence the downward
    // loop.
    for (int file = 8; file >= 0; --file) {
      const auto& piece = pieces_on_board[static_cast<std::size_t>(file)][rank];
      if (!piece) {
        ++empty;
        continue;
      }
      // A run of empty squares becomes one digit, written when a piece ends it. A lone pawn on
      // file 7 gives "2P6": two empty squares, the pawn, then six.
      if (empty > 0) text.push_back(static_cast<char>('0' + empty));
      empty = 0;
      text += piece->piece.to_sfen();
    }
    // Writes the run that reaches the edge of the board; a rank without pieces gives "9". A run
    // cannot exceed nine, so one character suffices.
    if (empty > 0) text.push_back(static_cast<char>('0' + empty));
  }
  return ranks;
}

std::string sfen_from_board(const Board& board, Color turn, std::uint32_t move_number) {
  const auto ranks = board.sfen_ranks();
  std::string text;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) text += '/';
    text += ranks[i];
  }
  std::string hands;
  for (Color color : shogi::rules::ALL_COLORS) {
    // The order of the colors and of kHandPieceTypes fixes the order of the hands text, whatever
    // the order inside the lists.
    for (HandPieceType kind : tavum::shogi::kHandPieceTypes) {
      const PieceType piece_type = to_piece_type(kind);
      const auto& list = board.hand(color);
      const auto count = std::count_if(list.begin(), list.end(), [&](const PieceWithId& p) {
        return p.piece.piece_type == piece_type && p.piece.color == color;
      });
      if (count == 0) continue;
      // A number is written from two pieces up: one Black pawn is "P", two are "2P".
      if (count > 1) fmt::format_to(std::back_inserter(hands), "{}", count);
      fmt::format_to(std::back_inserter(hands), "{}", Piece{piece_type, color}.to_sfen());
    }
  }
  // SFEN needs a hands field even when both hands are empty; a dash then stands in for it.
  if (hands.empty()) hands.push_back('-');
  return fmt::format("{} {} {} {}", text, turn == Color::Black ? "b" : "w", hands, move_number);
}

}  // namespace tavum::app::state::workspace

// The sealed converters of board.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::state::workspace::PieceWithId);
TAVUM_JSON_SEAL(tavum::app::state::workspace::BoardCells);
TAVUM_JSON_SEAL(tavum::app::state::workspace::AnimationCache);
TAVUM_JSON_SEAL(tavum::app::state::workspace::PromotionDialog);
TAVUM_JSON_SEAL(tavum::app::state::workspace::Board);
// Errors have a JSON form too, beside the text that message() gives.
TAVUM_JSON_SEAL(tavum::app::state::workspace::BoardError);
