/*
 * Keeps a shogi position as an array of cells with matching occupancy, colour and kind bitboards,
 * reads and writes it as text, and plays moves on it. A move is checked, put on the board and
 * refused again if it leaves the mover's own king attacked; otherwise finish_move passes the turn
 * and stores a record, which unmake_move later reverses. The board text saved at the start,
 * together with those records, lets to_usi_position and sfen_history retell the game.
 */
#include "shogi/position.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace shogi {
namespace {

constexpr std::uint16_t MAX_PLY = std::numeric_limits<std::uint16_t>::max();

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The tokens are views into text and must not outlive it. Runs of blanks, also at either end,
// produce no empty tokens.
std::vector<std::string_view> split_blanks(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i]))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_blank(text[i]))
      ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

// A Pawn or Lance on the colour's last rank, or a Knight on its last two, could never move again.
bool could_never_move(PieceType piece_type, Color color, Square square) {
  const std::uint8_t rank = square.relative_rank(color);
  switch (piece_type) {
    case PieceType::Pawn:
    case PieceType::Lance:
      return rank == 0;
    case PieceType::Knight:
      return rank <= 1;
    default:
      return false;
  }
}

// Accepts one leading plus. The limit is tested after each digit, so value cannot wrap however
// long the token is: 65536 is refused at its last digit, when 6553 * 10 + 6 passes 65535.
std::optional<std::uint16_t> read_move_number(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > MAX_PLY) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

void append_number(std::string& text, unsigned number) {
  // Room enough for the callers, which pass ply numbers of at most five digits.
  char digits[8];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, end);
}

}  // namespace

std::expected<Position, SfenError> Position::from_sfen(std::string_view sfen) {
  Position position;
  // set_sfen fills in fields as it reads them; on an error this half-filled local is dropped and
  // the caller gets only the error.
  if (auto read = position.set_sfen(sfen); !read) return std::unexpected(read.error());
  return position;
}

std::expected<Position, SfenError> Position::from_setup(const PositionSetup& setup) {
  Position position;
  for (std::uint8_t square = 0; square < Square::COUNT; ++square) {
    if (setup.board[square]) position.put_piece(Square{square}, *setup.board[square]);
  }
  for (Color color : ALL_COLORS) {
    for (std::size_t i = 0; i < HAND_PIECE_TYPE_COUNT; ++i) {
      const PieceType kind = HAND_PIECE_TYPES[i];
      const unsigned count = setup.hands[index(color)][i];
      if (count > full_set_count(kind)) return std::unexpected(SfenError::IllegalHandCount);
      position.hand_slot(color, kind) = static_cast<std::uint8_t>(count);
    }
  }
  position.side_to_move_ = setup.side_to_move;
  position.start_ply_ = setup.move_number;
  // Taken after the pieces, hands and side to move are set, because fmt reads all three.
  position.start_text_ = position.fmt();
  return position;
}

// Rows from rank a down; within a row, files from 9 down. Rows and boards may stop short: the squares
// not mentioned stay empty.
std::expected<void, SfenError> Position::read_board(std::string_view board) {
  // The board must be cleared before any piece is placed: put_piece toggles bits, so a bit left
  // from an earlier position would be switched off instead of on.
  occupied_ = Bitboard();
  color_bb_ = {};
  type_bb_ = {};
  board_ = {};
  std::uint8_t row = 0;
  std::size_t row_start = 0;
  while (true) {
    // For the last row find returns npos, which min cuts down to the end of the text.
    const std::size_t row_end = std::min(board.find('/', row_start), board.size());
    // Tested before the row is read, so a tenth row is refused even when it is empty, as after a
    // trailing slash.
    if (row >= 9) return std::unexpected(SfenError::IllegalBoardState);
    unsigned column = 0;  // 0 is file 9
    bool promoted = false;
    for (char c : board.substr(row_start, row_end - row_start)) {
      if (c >= '0' && c <= '9') {
        const unsigned empties = static_cast<unsigned>(c - '0');
        // The run must end by column 8: from column 7 a 2 fits (7 + 2 - 1 = 8), from column 8 it
        // does not. Testing for 0 first keeps the unsigned subtraction from wrapping at column 0.
        if (empties > 0 && column + empties - 1 > 8) return std::unexpected(SfenError::IllegalBoardState);
        column += empties;
        continue;
      }
      if (c == '+') {
        promoted = true;
        continue;
      }
      auto piece = Piece::from_sfen(c);
      if (!piece) return std::unexpected(SfenError::IllegalPieceType);
      if (column >= 9) return std::unexpected(SfenError::IllegalBoardState);
      if (promoted) {
        piece = piece->promote();
        if (!piece) return std::unexpected(SfenError::IllegalPieceType);
        promoted = false;
      }
      // Cells are numbered file by file from file 1, while the text starts at file 9: column 0 of
      // row 0 is 8 * 9 + 0 = 72, the square 9a.
      put_piece(Square{static_cast<std::uint8_t>((8 - column) * 9 + row)}, *piece);
      ++column;
    }
    ++row;
    if (row_end >= board.size()) break;
    row_start = row_end + 1;
  }
  return {};
}

// A count (1 when absent or 0) before each letter. A count beyond what a game set holds, a kind given
// twice for one side and digits left without a letter are refused rather than read as something else.
std::expected<void, SfenError> Position::read_hands(std::string_view hands) {
  hand_ = {};
  if (hands == "-") return {};
  // Marks the kinds already given for each side. The hand slots could serve for this too, but the
  // flag keeps the rule apart from the counts.
  std::array<std::array<bool, PIECE_TYPE_COUNT>, 2> listed{};
  unsigned count = 0;
  bool has_count = false;
  for (char c : hands) {
    if (c >= '0' && c <= '9') {
      // Any count past the largest set fails anyway; stop growing before it could wrap.
      if (count < 1000) count = count * 10 + static_cast<unsigned>(c - '0');
      has_count = true;
      continue;
    }
    const auto piece = Piece::from_sfen(c);
    if (!piece) return std::unexpected(SfenError::IllegalPieceType);
    // A king or a promoted piece in hand is skipped.
    if (can_be_in_hand(piece->piece_type)) {
      bool& seen = listed[index(piece->color)][index(piece->piece_type)];
      if (seen || count > full_set_count(piece->piece_type)) return std::unexpected(SfenError::IllegalHandCount);
      seen = true;
      hand_slot(piece->color, piece->piece_type) = static_cast<std::uint8_t>(count == 0 ? 1 : count);
    }
    // Reset after skipped letters as well, so that a king's count is not carried over to the next
    // piece. In 2Pb3p Black gets two pawns and White one bishop and three pawns.
    count = 0;
    has_count = false;
  }
  if (has_count) return std::unexpected(SfenError::IllegalHandCount);
  return {};
}

std::expected<void, SfenError> Position::set_sfen(std::string_view sfen) {
  const std::vector<std::string_view> tokens = split_blanks(sfen);

  if (tokens.empty()) return std::unexpected(SfenError::MissingDataFields);
  if (auto read = read_board(tokens[0]); !read) return read;

  // Each missing field is reported only after the fields before it have been read, so a faulty
  // board standing alone gives the board's error and not MissingDataFields.
  if (tokens.size() < 2) return std::unexpected(SfenError::MissingDataFields);
  if (tokens[1] == "b") {
    side_to_move_ = Color::Black;
  } else if (tokens[1] == "w") {
    side_to_move_ = Color::White;
  } else {
    return std::unexpected(SfenError::IllegalSideToMove);
  }

  if (tokens.size() < 3) return std::unexpected(SfenError::MissingDataFields);
  if (auto read = read_hands(tokens[2]); !read) return read;

  if (tokens.size() < 4) return std::unexpected(SfenError::MissingDataFields);
  const auto move_number = read_move_number(tokens[3]);
  if (!move_number) return std::unexpected(SfenError::IllegalMoveCount);
  start_ply_ = *move_number;

  // The start is recorded before the replay below, because make_move changes the board that fmt
  // reads and adds to the history that must begin empty.
  move_history_.clear();
  start_text_ = fmt();

  if (tokens.size() > 4 && tokens[4] == "moves") {
    for (std::size_t i = 5; i < tokens.size(); ++i) {
      const auto move = Move::from_usi(tokens[i]);
      // A token that cannot be read as a move fails the whole text, unlike a readable move that
      // the position refuses.
      if (!move) return std::unexpected(SfenError::IllegalMove);
      // The first refused move ends the replay; the moves before it stay played.
      if (!make_move(*move)) break;
    }
  }
  return {};
}

// Saturates instead of wrapping: a start at 65530 with 10 moves played gives 65535, not 4. The sum
// is formed in size_t so that it can pass the limit before it is compared.
std::uint16_t Position::ply() const {
  const std::size_t ply = start_ply_ + move_history_.size();
  return ply > MAX_PLY ? MAX_PLY : static_cast<std::uint16_t>(ply);
}

std::optional<Piece> Position::piece_at(Square square) const {
  if (!square.is_valid()) return std::nullopt;
  return board_[square.inner];
}

// Kinds that are never held have no slot, so they must be answered here with 0. This is also what
// makes make_drop refuse a king or a promoted piece.
std::uint8_t Position::hand_count(Color color, PieceType piece_type) const {
  if (!can_be_in_hand(piece_type)) return 0;
  return hand_[index(color)][index(piece_type) - 1];
}

// Does not check the kind: callers must pass one that can be held, which is why captures go
// through hand_kind first and kings are left out. The hand kinds are numbered from 1, hence the
// subtraction.
std::uint8_t& Position::hand_slot(Color color, PieceType piece_type) {
  return hand_[index(color)][index(piece_type) - 1];
}

// Empty when the side has no king, which the text and setup readers allow; in_check then answers
// false.
std::optional<Square> Position::king_square(Color color) const {
  const Bitboard kings = pieces(color, PieceType::King);
  if (kings.is_empty()) return std::nullopt;
  return kings.first();
}

// Squares held by the same colour are removed, while enemy pieces stay in as captures. Whether the
// move would expose the king is not considered here.
Bitboard Position::attacks(Square square, Color color, PieceType piece_type) const {
  return bitboard::attacks(piece_type, color, square, occupied_) & ~color_bb(color);
}

bool Position::in_check(Color color) const {
  // The search runs backwards from the king: a piece of the king's own colour standing there
  // reaches exactly the squares from which an enemy piece of the same movement attacks it. A Black
  // pawn on 5e would step to 5d, and 5d is where a White pawn attacks 5e.
  const auto king = king_square(color);
  if (!king) return false;
  const Color enemy = flip(color);
  // Kinds that share a movement are asked together: the four promoted minor pieces move as a gold,
  // a promoted bishop or rook as its line piece plus a king's step. This runs after every move.
  const auto any = [&](std::initializer_list<PieceType> kinds) {
    Bitboard found;
    for (PieceType kind : kinds)
      found |= pieces(enemy, kind);
    return found;
  };
  const auto attacked_by = [&](PieceType movement, Bitboard attackers) {
    return !attackers.is_empty() && !(attacks(*king, color, movement) & attackers).is_empty();
  };
  return attacked_by(PieceType::Pawn, pieces(enemy, PieceType::Pawn)) ||
         attacked_by(PieceType::Lance, pieces(enemy, PieceType::Lance)) ||
         attacked_by(PieceType::Knight, pieces(enemy, PieceType::Knight)) ||
         attacked_by(PieceType::Silver, pieces(enemy, PieceType::Silver)) ||
         attacked_by(PieceType::Gold, any({PieceType::Gold, PieceType::ProPawn, PieceType::ProLance,
                                           PieceType::ProKnight, PieceType::ProSilver})) ||
         attacked_by(PieceType::Bishop, any({PieceType::Bishop, PieceType::ProBishop})) ||
         attacked_by(PieceType::Rook, any({PieceType::Rook, PieceType::ProRook})) ||
         attacked_by(PieceType::King, any({PieceType::King, PieceType::ProBishop, PieceType::ProRook}));
}

// The square must be empty. The bitboards are toggled, so placing onto a piece would clear its
// occupancy bit and leave the bitboards out of step with the cells.
void Position::put_piece(Square square, Piece piece) {
  board_[square.inner] = piece;
  occupied_.toggle(square);
  color_bb_[index(piece.color)].toggle(square);
  type_bb_[index(piece.piece_type)].toggle(square);
}

void Position::remove_piece(Square square) {
  // The square must hold a piece. It is copied before the cell is reset because its colour and
  // kind choose the bitboards to update.
  const Piece piece = *board_[square.inner];
  board_[square.inner].reset();
  occupied_.toggle(square);
  color_bb_[index(piece.color)].toggle(square);
  type_bb_[index(piece.piece_type)].toggle(square);
}

std::expected<void, MoveError> Position::make_move(const Move& move) {
  if (const auto* normal = move.as_normal()) return make_normal_move(*normal);
  return make_drop(*move.as_drop());
}

std::expected<void, MoveError> Position::make_normal_move(const Move::Normal& move) {
  // A move read from outside may name a square beyond the board; it must never index the cells.
  if (!move.from.is_valid() || !move.to.is_valid()) {
    return std::unexpected(MoveError::inconsistent("The square is not on the board"));
  }
  const auto moving = board_[move.from.inner];
  if (!moving) return std::unexpected(MoveError::inconsistent("No piece found"));
  const Color mover = side_to_move_;
  if (moving->color != mover) {
    return std::unexpected(MoveError::inconsistent("The piece is not for the side to move"));
  }
  if (move.promote && !move.from.in_promotion_zone(mover) && !move.to.in_promotion_zone(mover)) {
    return std::unexpected(MoveError::inconsistent("The piece cannot promote"));
  }
  // Own pieces are masked out of attacks, so this also refuses taking one's own piece and a move
  // such as 7g7g, whose target holds the moving piece itself.
  if (!attacks(move.from, mover, moving->piece_type).contains(move.to)) {
    return std::unexpected(MoveError::inconsistent("The piece cannot move to there"));
  }
  Piece placed = *moving;
  if (move.promote) {
    const auto promoted = moving->promote();
    if (!promoted) return std::unexpected(MoveError::inconsistent("This type of piece cannot promote"));
    placed = *promoted;
  } else if (could_never_move(moving->piece_type, mover, move.to)) {
    return std::unexpected(MoveError{MoveError::Kind::NonMovablePiece});
  }

  const auto captured = board_[move.to.inner];
  // Both squares are emptied before the piece is placed, as put_piece needs an empty target. A
  // captured piece goes to the hand as its unpromoted kind; a captured king goes to no hand.
  remove_piece(move.from);
  if (captured) {
    remove_piece(move.to);
    if (captured->piece_type != PieceType::King) ++hand_slot(mover, hand_kind(captured->piece_type));
  }
  put_piece(move.to, placed);

  // Tested on the changed board, so one test covers a pinned piece, a king stepping into an attack
  // and a check left unanswered. On refusal the steps above are undone in reverse, so the board
  // and hand are as before.
  if (in_check(mover)) {
    remove_piece(move.to);
    if (captured) {
      put_piece(move.to, *captured);
      if (captured->piece_type != PieceType::King) --hand_slot(mover, hand_kind(captured->piece_type));
    }
    put_piece(move.from, *moving);
    return std::unexpected(MoveError{MoveError::Kind::InCheck});
  }
  // The record keeps the piece as it stands after the move, promoted or not, since unmake_move
  // looks for exactly that piece on the target.
  finish_move(MoveRecord(MoveRecord::Normal{move.from, move.to, placed, captured, move.promote}));
  return {};
}

std::expected<void, MoveError> Position::make_drop(const Move::Drop& drop) {
  if (!drop.to.is_valid()) return std::unexpected(MoveError::inconsistent("The square is not on the board"));
  if (board_[drop.to.inner])
    return std::unexpected(MoveError::inconsistent("There is already a piece in `to`"));
  const Color mover = side_to_move_;
  if (hand_count(mover, drop.piece_type) == 0) {
    return std::unexpected(MoveError::inconsistent("The piece is not in the hand"));
  }
  if (could_never_move(drop.piece_type, mover, drop.to)) {
    return std::unexpected(MoveError{MoveError::Kind::NonMovablePiece});
  }
  if (drop.piece_type == PieceType::Pawn) {
    // Looks at unpromoted pawns only: a promoted one has its own kind and does not block a second
    // pawn on the file.
    if (!(pieces(mover, PieceType::Pawn) & bitboard::file_mask(drop.to.file())).is_empty()) {
      return std::unexpected(MoveError{MoveError::Kind::Nifu});
    }
    // The square ahead; a pawn never stands on its last rank, so it is on the board.
    const Square ahead{
        static_cast<std::uint8_t>(mover == Color::Black ? drop.to.inner - 1 : drop.to.inner + 1)};
    // The mate search is costly, so it runs only when the pawn lands right in front of the enemy
    // king. For Black dropping on 5e, cell 40, that is 5d, cell 39.
    if (board_[ahead.inner] == Piece{PieceType::King, flip(mover)} && is_drop_pawn_mate(drop.to)) {
      return std::unexpected(MoveError{MoveError::Kind::Uchifuzume});
    }
  }

  const Piece piece{drop.piece_type, mover};
  put_piece(drop.to, piece);
  // A drop opens no line to the mover's king, but it may fail to answer a check that already
  // stands. The hand is reduced only after this test, so a refusal needs to restore just the
  // board.
  if (in_check(mover)) {
    remove_piece(drop.to);
    return std::unexpected(MoveError{MoveError::Kind::InCheck});
  }
  --hand_slot(mover, drop.piece_type);
  finish_move(MoveRecord(MoveRecord::Drop{drop.to, piece}));
  return {};
}

// Called before the pawn is placed, with the enemy king directly ahead of the empty square to. A
// check from the next square cannot be blocked, so it is mate unless a piece can take the pawn or
// the king can move to a square that is not attacked.
bool Position::is_drop_pawn_mate(Square to) const {
  const Color mover = side_to_move_;
  const Color opponent = flip(mover);
  const Square king = mover == Color::Black ? Square{static_cast<std::uint8_t>(to.inner - 1)}
                                            : Square{static_cast<std::uint8_t>(to.inner + 1)};

  // The opponent's pieces pinned to its king by the mover's sliders.
  const Bitboard rook_line = bitboard::attacks(PieceType::Rook, opponent, king, Bitboard());
  const Bitboard bishop_line = bitboard::attacks(PieceType::Bishop, opponent, king, Bitboard());
  const Bitboard lance_line = bitboard::attacks(PieceType::Lance, opponent, king, Bitboard());
  const Bitboard pinners =
      ((pieces(mover, PieceType::Rook) | pieces(mover, PieceType::ProRook)) & rook_line) |
      ((pieces(mover, PieceType::Bishop) | pieces(mover, PieceType::ProBishop)) & bishop_line) |
      (pieces(mover, PieceType::Lance) & lance_line);
  Bitboard pinned;
  for (Square pinner : pinners) {
    const Bitboard blockers = bitboard::between(king, pinner) & occupied_;
    // Exactly one piece between slider and king, belonging to the king's side, is pinned. With two
    // in between, either may leave without opening the line.
    if (blockers.count() == 1 && !(blockers & color_bb(opponent)).is_empty()) pinned |= blockers;
  }

  // A capture by any piece but the king, unless the piece is pinned off the king's file.
  const Bitboard king_file = bitboard::file_mask(king.file());
  for (PieceType kind : ALL_PIECE_TYPES) {
    if (kind == PieceType::King) continue;
    // Asked backwards as in in_check: from the pawn's square, a mover's piece of this kind reaches
    // the squares from which the opponent's pieces of that kind could capture it.
    const Bitboard capturers = attacks(to, mover, kind) & pieces(opponent, kind);
    if (!(capturers & (~pinned | king_file)).is_empty()) return false;
  }

  // The king's escapes, the pawn's square among them, with the pawn on the board.
  Bitboard with_pawn = occupied_;
  with_pawn.toggle(to);
  const Bitboard escapes =
      bitboard::attacks(PieceType::King, opponent, king, with_pawn) & ~color_bb(opponent);
  for (Square escape : escapes) {
    bool attacked = false;
    for (PieceType kind : ALL_PIECE_TYPES) {
      // The pawn blocks lines through with_pawn but is not among the mover's pieces. That loses
      // nothing, since the only square it attacks is the one the king is leaving.
      const Bitboard reach = bitboard::attacks(kind, opponent, escape, with_pawn);
      if (!(reach & pieces(mover, kind)).is_empty()) {
        attacked = true;
        break;
      }
    }
    // One square that is not attacked is enough to disprove mate.
    if (!attacked) return false;
  }
  return true;
}

void Position::finish_move(MoveRecord record) {
  // The side to move always changes together with the history, so unmake_move can find the mover
  // by flipping the side.
  side_to_move_ = flip(side_to_move_);
  move_history_.push_back(record);
}

std::expected<void, MoveError> Position::unmake_move() {
  // With nothing to take back this succeeds and changes nothing.
  if (move_history_.empty()) return {};
  // The record stays until every check has passed, so a refusal leaves the position as it was.
  const MoveRecord record = move_history_.back();
  const Color mover = flip(side_to_move_);
  if (const auto* drop = record.as_drop()) {
    if (board_[drop->to.inner] != drop->piece) {
      return std::unexpected(MoveError::inconsistent("Expected piece is not found in `to`"));
    }
    remove_piece(drop->to);
    ++hand_slot(drop->piece.color, drop->piece.piece_type);
  } else {
    const auto& normal = *record.as_normal();
    if (board_[normal.from.inner]) {
      return std::unexpected(MoveError::inconsistent("`from` of the move is filled by another piece"));
    }
    // Worked out before the board is touched, since unpromote can fail and a refusal must change
    // nothing.
    Piece original = normal.placed;
    if (normal.promoted) {
      const auto unpromoted = normal.placed.unpromote();
      if (!unpromoted) return std::unexpected(MoveError::inconsistent("Cannot unpromoted the piece"));
      original = *unpromoted;
    }
    if (board_[normal.to.inner] != normal.placed) {
      return std::unexpected(MoveError::inconsistent("Expected piece is not found in `to`"));
    }
    // The target is emptied first so that the captured piece can return to it, and that piece
    // leaves the mover's hand again, mirroring make_normal_move.
    remove_piece(normal.to);
    put_piece(normal.from, original);
    if (normal.captured) {
      put_piece(normal.to, *normal.captured);
      if (normal.captured->piece_type != PieceType::King) {
        --hand_slot(mover, hand_kind(normal.captured->piece_type));
      }
    }
  }
  side_to_move_ = mover;
  move_history_.pop_back();
  return {};
}

std::vector<SfenHistoryEntry> Position::sfen_history() const {
  std::vector<SfenHistoryEntry> entries;
  if (start_text_.empty()) return entries;
  const std::size_t count = move_history_.size() + 1;
  entries.resize(count);
  std::vector<bool> checked(count);
  // The history is walked backwards on a copy, so this position keeps its own moves. Entry 0 is
  // the start and the last entry the current position, hence one more entry than moves.
  Position walk = *this;
  // The index is unsigned and can never fall below 0, so the loop ends by the break after entry 0
  // is filled.
  for (std::size_t i = count - 1;; --i) {
    entries[i].text = walk.fmt();
    checked[i] = walk.in_check(walk.side_to_move_);
    if (i == 0) break;
    // Every move in the history was played on this position, so it always comes back.
    (void)walk.unmake_move();
  }
  // The checks in a row given by the side that has just moved: its previous count is two positions back.
  for (std::size_t i = 0; i < count; ++i) {
    if (!checked[i]) continue;
    if (i < 2) {
      entries[i].check_count = 1;
    } else {
      // With checks in entries 1, 3 and 5 the counts are 1, 2 and 3. The entries between belong to
      // the other side's moves and are counted separately.
      const std::uint16_t before = entries[i - 2].check_count;
      entries[i].check_count = before == MAX_PLY ? before : static_cast<std::uint16_t>(before + 1);
    }
  }
  return entries;
}

std::string Position::fmt() const {
  // This runs after every move (repetition compares these texts), so it is written into a local
  // buffer with a letter table and copied into the string once. The longest text, a board of promoted
  // pieces and every hand kind with a three-digit count, stays well under the buffer's size.
  static const std::array<std::array<char, PIECE_TYPE_COUNT>, 2> letters = [] {
    std::array<std::array<char, PIECE_TYPE_COUNT>, 2> table{};
    for (PieceType kind : ALL_PIECE_TYPES) {
      // A promoted kind shares the letter of its unpromoted one; the plus in front is written
      // separately by put_piece.
      const char letter = shogi::to_sfen(hand_kind(kind)).front();
      table[index(Color::Black)][index(kind)] = static_cast<char>(letter - 'a' + 'A');
      table[index(Color::White)][index(kind)] = letter;
    }
    return table;
  }();
  std::array<char, 256> buffer;
  std::size_t size = 0;
  const auto put_piece = [&](Piece piece) {
    if (is_promoted(piece.piece_type)) buffer[size++] = '+';
    buffer[size++] = letters[index(piece.color)][index(piece.piece_type)];
  };
  for (std::uint8_t rank = 0; rank < 9; ++rank) {
    if (rank > 0) buffer[size++] = '/';
    unsigned empties = 0;
    // Runs from file 9, index 8, down to file 1, matching the order read_board expects. A run of
    // empties is at most 9, so one digit holds it.
    for (int file = 8; file >= 0; --file) {
      const auto& piece = board_[static_cast<std::size_t>(file) * 9 + rank];
      if (!piece) {
        ++empties;
        continue;
      }
      if (empties > 0) buffer[size++] = static_cast<char>('0' + empties);
      empties = 0;
      put_piece(*piece);
    }
    if (empties > 0) buffer[size++] = static_cast<char>('0' + empties);
  }
  buffer[size++] = ' ';
  buffer[size++] = side_to_move_ == Color::Black ? 'b' : 'w';
  buffer[size++] = ' ';
  const std::size_t hands_start = size;
  for (Color color : ALL_COLORS) {
    for (PieceType kind : HAND_PIECE_TYPES) {
      const std::uint8_t count = hand_count(color, kind);
      if (count == 0) continue;
      if (count > 1) {
        const auto written = std::to_chars(buffer.data() + size, buffer.data() + buffer.size(), unsigned{count});
        size = static_cast<std::size_t>(written.ptr - buffer.data());
      }
      put_piece(Piece{kind, color});
    }
  }
  // Nothing was written since hands_start, so both hands are empty and the dash stands for them.
  if (size == hands_start) buffer[size++] = '-';
  // The move number is left out, so the same position reached at different plies gives the same
  // text and can be recognised as a repetition. to_sfen adds the number.
  return std::string(buffer.data(), size);
}

std::string Position::to_sfen() const {
  std::string text = fmt();
  text += ' ';
  append_number(text, ply());
  return text;
}

std::string Position::to_usi_position() const {
  if (start_text_.empty()) return to_sfen();
  std::string text = start_text_;
  text += ' ';
  // The number is that of the start, not the current ply, because the listed moves are counted on
  // from it when the text is read back.
  append_number(text, start_ply_);
  if (move_history_.empty()) return text;
  text += " moves";
  for (const MoveRecord& record : move_history_) {
    text += ' ';
    text += record.to_usi();
  }
  return text;
}

}  // namespace shogi
