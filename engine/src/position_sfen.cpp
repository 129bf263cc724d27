// Reading and writing SFEN text.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "position.hpp"
#include "util/strings.hpp"

namespace engine {
namespace {

SfenError sfen_error(std::string_view what) {
  return SfenError{"Invalid SFEN. " + std::string(what)};
}
SfenError sfen_error(std::string_view what, char c) {
  SfenError e = sfen_error(what);
  e.message += c;
  return e;
}

}  // namespace

// Resets the position, then reads board, side, hands and move number in one pass, with i at the
// next unread character. On an error it returns at once and leaves the position partly filled, so
// a caller must set it again before use. The state record becomes the root of the chain and must
// outlive its use by the position.
std::expected<void, SfenError> Position::set(std::string_view text, StateInfo* state) {
  entering_king_rule = EKR_NONE;
  entering_king_point[BLACK] = entering_king_point[WHITE] = 0;
  std::fill(std::begin(board), std::end(board), NO_PIECE);
  std::fill(std::begin(by_type), std::end(by_type), ZERO_BB);
  std::fill(std::begin(by_color), std::end(by_color), ZERO_BB);
  std::memset(static_cast<void*>(state), 0, sizeof(StateInfo));
  st = state;
  game_ply = 0;
  side_to_move = BLACK;
  hand[BLACK] = hand[WHITE] = HAND_ZERO;
  // SQ_NB stands for a king that is not on the board; a text without one is accepted.
  king_square[BLACK] = king_square[WHITE] = SQ_NB;
  std::memset(&piece_list, 0, sizeof(piece_list));
  std::fill(std::begin(piece_list.number_by_hand_index), std::end(piece_list.number_by_hand_index),
            PIECE_NUMBER_NONE);
  std::fill(std::begin(piece_list.number_by_square), std::end(piece_list.number_by_square),
            PIECE_NUMBER_NONE);

  // The next free piece number of each raw kind. The ranges hold the standard set of pieces only, so a
  // text with more pieces of a kind (or two kings of a colour) is refused before it overflows them.
  uint8_t next_number[PIECE_RAW_NB];
  // The counters run on from the board to the hands and are shared by both colours. A promoted
  // piece draws from its raw kind, so the limit covers the whole set.
  std::copy(std::begin(PIECE_NUMBER_FIRST), std::end(PIECE_NUMBER_FIRST), next_number);
  bool has_king[COLOR_NB] = {false, false};

  const size_t n = text.size();
  size_t i = 0;
  int rank = 0;
  // Squares left in the current rank, which is read from file 9 down to file 1.
  int free_squares = 9;

  // Puts one piece on the next square. The caller must have checked that free_squares is not 0, or
  // the index would fall below the board.
  const auto place = [&](Piece pc, char letter) -> std::expected<void, SfenError> {
    // For "4k4" in the first rank, the digit leaves 5 free squares, so the king goes to (5 - 1) *
    // 9 + 0 = 36, which is 5a.
    const Square sq = static_cast<Square>((free_squares - 1) * 9 + rank);
    uint8_t number;
    if (type_of(pc) == KING) {
      // Kings have one fixed number per colour, so a flag does the work that the number ranges do
      // for other kinds.
      if (has_king[color_of(pc)]) return std::unexpected(sfen_error("Too many kings: ", letter));
      has_king[color_of(pc)] = true;
      number = color_of(pc) == BLACK ? PIECE_NUMBER_BKING : PIECE_NUMBER_WKING;
    } else {
      const Piece raw = raw_type_of(pc);
      if (next_number[raw] == PIECE_NUMBER_END[raw])
        return std::unexpected(sfen_error("Too many pieces of a kind: ", letter));
      number = next_number[raw]++;
    }
    put_piece_on_board(pc, sq, number);
    --free_squares;
    return {};
  };

  // Board.
  for (;;) {
    // The side to move must follow the board, so running out of text here is an error even when
    // all squares are filled.
    if (i == n) return std::unexpected(sfen_error("Unexpected end of stream."));
    const char c = text[i++];
    // Only the last rank with no square left may be ended by white space.
    const bool board_full = rank == 8 && free_squares == 0;
    if (is_white_space(c)) {
      if (!board_full)
        return std::unexpected(sfen_error("Board state encoding ended but cursor not at end."));
      break;
    }
    if (c >= '0' && c <= '9') {
      if (c == '0') return std::unexpected(sfen_error("Invalid number of squares to skip."));
      // Checked before subtracting, so free_squares never goes negative.
      if (c - '0' > free_squares) return std::unexpected(sfen_error("Invalid file reached."));
      free_squares -= c - '0';
      continue;
    }
    if (c == '/') {
      if (free_squares != 0)
        return std::unexpected(sfen_error("Trying to end rank when not at the end of it."));
      if (rank == 8) return std::unexpected(sfen_error("Invalid rank reached."));
      ++rank;
      free_squares = 9;
      continue;
    }
    // After the plus sign only the letter of a promotable piece succeeds. The other branches
    // merely pick the message, reporting a misplaced character before the stray marker.
    if (c == '+') {
      if (i == n) return std::unexpected(sfen_error("Unexpected end of stream."));
      const char p = text[i++];
      if (is_white_space(p)) {
        if (!board_full)
          return std::unexpected(sfen_error("Board state encoding ended but cursor not at end."));
        return std::unexpected(sfen_error("Unexpected promoted marker."));
      }
      if (p >= '0' && p <= '9') {
        if (p == '0') return std::unexpected(sfen_error("Invalid number of squares to skip."));
        if (p - '0' > free_squares) return std::unexpected(sfen_error("Invalid file reached."));
        return std::unexpected(sfen_error("Unexpected promoted marker."));
      }
      if (p == '/') {
        if (free_squares != 0)
          return std::unexpected(sfen_error("Trying to end rank when not at the end of it."));
        if (rank == 8) return std::unexpected(sfen_error("Invalid rank reached."));
        return std::unexpected(sfen_error("Unexpected promoted marker."));
      }
      if (p == '+') return std::unexpected(sfen_error("Unexpected promoted marker."));
      // A letter's position in PIECE_LETTERS is its Piece value, colour included. Index 0 is no
      // piece and is refused like an unknown letter.
      const size_t idx = PIECE_LETTERS.find(p);
      if (idx == std::string_view::npos || idx == 0) return std::unexpected(sfen_error("Invalid piece: ", p));
      if (free_squares == 0) return std::unexpected(sfen_error("Invalid file reached."));
      const Piece pc = static_cast<Piece>(idx);
      if (!can_promote(pc)) return std::unexpected(sfen_error("Invalid promoted piece."));
      if (auto r = place(promoted(pc), p); !r) return r;
      continue;
    }
    const size_t idx = PIECE_LETTERS.find(c);
    if (idx == std::string_view::npos || idx == 0) return std::unexpected(sfen_error("Invalid piece: ", c));
    if (free_squares == 0) return std::unexpected(sfen_error("Invalid file reached."));
    if (auto r = place(static_cast<Piece>(idx), c); !r) return r;
  }
  update_groups();
  for (Color c : {BLACK, WHITE}) {
    // At most one king per colour got past place, so the lowest set bit is that king.
    const Bitboard kings = by_color[c] & by_type[KING];
    king_square[c] = kings ? kings.lsb() : SQ_NB;
  }

  // Side to move.
  if (i == n) return std::unexpected(sfen_error("Unexpected end of stream."));
  const char side = text[i++];
  if (side == 'b')
    side_to_move = BLACK;
  else if (side == 'w')
    side_to_move = WHITE;
  else
    return std::unexpected(sfen_error("Invalid side to move: ", side));
  if (i == n || !is_white_space(text[i]))
    return std::unexpected(sfen_error("Expected whitespace after side to move."));
  ++i;

  // Hands.
  int count = 0;
  // Tells a count still waiting for its letter from no count at all, so a text ending in "2" is
  // refused.
  bool count_pending = false;
  bool any = false;
  for (;;) {
    if (i == n) {
      // Empty hands must be written as a dash; text that stops right after the side is incomplete.
      if (!any) return std::unexpected(sfen_error("Unexpected end of stream."));
      if (count_pending) return std::unexpected(sfen_error("Missing hand piece after count."));
      break;
    }
    const char c = text[i++];
    if (c == '-' || is_white_space(c)) {
      if (count_pending) return std::unexpected(sfen_error("Missing hand piece after count."));
      break;
    }
    any = true;
    if (c >= '0' && c <= '9') {
      // The limit is tested after every digit, so count is at most 18 before the next one and the
      // product stays below 190.
      count = count * 10 + (c - '0');
      // No kind has more than 18 pieces; a longer count would only overflow.
      if (count > HAND_MAX[PAWN]) return std::unexpected(sfen_error("Invalid hand count."));
      count_pending = true;
      continue;
    }
    const size_t idx = PIECE_LETTERS.find(c);
    const Piece pc = static_cast<Piece>(idx == std::string_view::npos ? 0 : idx);
    if (idx == std::string_view::npos || idx == 0 || type_of(pc) == KING || type_of(pc) > KING)
      return std::unexpected(sfen_error("Invalid hand piece: ", c));
    const Color owner = color_of(pc);
    const Piece kind = type_of(pc);
    // A letter without a count means one piece.
    const int pieces = std::max(count, 1);
    // Tested for the whole group before any number is handed out. With 17 pawns already placed,
    // "2P" would need 19 and is refused.
    if (next_number[kind] + pieces > PIECE_NUMBER_END[kind])
      return std::unexpected(sfen_error("Too many pieces of a kind: ", c));
    for (int k = 0; k < pieces; ++k) {
      const uint8_t number = next_number[kind]++;
      const FeaturePair base = FEATURE_BASE_HAND[owner][kind];
      // The count before adding is the new piece's slot, so each kind fills slots 0, 1, 2 and so
      // on without gaps. do_move and undo_move rely on this when they take the last slot.
      const uint32_t ordinal = static_cast<uint32_t>(hand_count(hand[owner], kind));
      piece_list.black_view[number] = base.black_view + ordinal;
      piece_list.white_view[number] = base.white_view + ordinal;
      piece_list.number_by_hand_index[base.black_view + ordinal] = number;
      hand[owner] = add_hand(hand[owner], kind);
    }
    count = 0;
    count_pending = false;
  }

  // Move number: optional, but when present a decimal number of at most nine digits, so that sfen()
  // writes back what was read and no game played from it overflows the ply count. 0 is what sfen()
  // writes for a position read without one (and what the search threads read back). Anything after it
  // is ignored.
  while (i < n && is_white_space(text[i]))
    ++i;
  if (i < n) {
    size_t end = i;
    while (end < n && !is_white_space(text[end]))
      ++end;
    int ply = 0;
    // from_chars accepts a minus sign for an int and stops quietly at the first non-digit. Hence
    // the separate tests for '-' and for stop, which refuse "-0" and "12x".
    const auto [stop, ec] = std::from_chars(text.data() + i, text.data() + end, ply);
    if (text[i] == '-' || ec != std::errc{} || stop != text.data() + end || ply > MAX_MOVE_NUMBER)
      return std::unexpected(sfen_error("Invalid move number."));
    game_ply = ply;
  }

  rebuild_state();
  // do_move only adds differences to material, so the root needs the full sum.
  st->material = compute_material(*this);
  return {};
}

namespace {

// Writes the upper hand in capitals and then the lower hand in small letters, each in the fixed
// order below. A count appears only from two up, so two rooks and a pawn in the upper hand give
// "2RP"; a single dash stands for both hands empty.
void write_hands(std::string& out, Hand upper, Hand lower) {
  constexpr Piece order[] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};
  bool any = false;
  for (int side = 0; side < 2; ++side) {
    const Hand h = side == 0 ? upper : lower;
    for (Piece k : order) {
      const int n = hand_count(h, k);
      if (n == 0) continue;
      any = true;
      if (n >= 2) out += std::to_string(n);
      out += PIECE_LETTERS[side == 0 ? k : k + PIECE_WHITE];
    }
  }
  if (!any) out += '-';
}

// Writes the board with `piece_at(file, rank)` giving the piece shown on each output square.
template <class PieceAt>
void write_board(std::string& out, PieceAt piece_at) {
  for (int r = 0; r < 9; ++r) {
    int empty = 0;
    // Files run from 9 down to 1, the order in which set reads them.
    for (int f = 8; f >= 0; --f) {
      const Piece pc = piece_at(f, r);
      if (pc == NO_PIECE) {
        ++empty;
        continue;
      }
      // A run of empty squares is written when a piece or the end of the rank closes it. It is at
      // most 9 long, so one digit is enough.
      if (empty) out += static_cast<char>('0' + empty);
      empty = 0;
      out += piece_text(pc);
    }
    if (empty) out += static_cast<char>('0' + empty);
    if (r < 8) out += '/';
  }
}

}  // namespace

// A negative ply leaves the move number out, and set then reads the text back with game_ply 0.
std::string Position::sfen(int ply) const {
  std::string out;
  write_board(out, [this](int f, int r) { return board[f * 9 + r]; });
  out += side_to_move == BLACK ? " b " : " w ";
  write_hands(out, hand[BLACK], hand[WHITE]);
  if (ply >= 0) {
    out += ' ';
    out += std::to_string(ply);
  }
  return out;
}

// Writes the same position as seen from the other side: the board turned half round, with piece
// colours, side to move and hands exchanged.
std::string Position::flipped_sfen(int ply) const {
  std::string out;
  write_board(out, [this](int f, int r) {
    // Square 80 - s is s after a half turn: 5a is 36 and maps to 44, which is 5i. Empty squares
    // skip the colour flip so that write_board still counts them as empty.
    const Piece pc = board[80 - (f * 9 + r)];
    return pc == NO_PIECE ? pc : flip_color(pc);
  });
  out += side_to_move == WHITE ? " b " : " w ";
  write_hands(out, hand[WHITE], hand[BLACK]);
  if (ply >= 0) {
    out += ' ';
    out += std::to_string(ply);
  }
  return out;
}

}  // namespace engine
