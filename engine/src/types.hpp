// The engine's small value types: keys, scores and depths, colours, files, ranks, squares, pieces, hands,
// moves and move lists, with their fixed bit layouts (the transposition table, the book files and the
// packed positions rely on them bit for bit), and the constant texts other modules read.
//
//   Square sq = make_square(FILE_7, RANK_7);          // SQ_77, "7g"
//   Move m = make_move(SQ_77, SQ_76, B_PAWN);         // 32-bit move with the arriving piece
//   Hand h = add_hand(Hand{}, PAWN);                   // one pawn in hand
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {

// ---------------------------------------------------------------------------------------------------
// The search's numbers: plain integers under names that say what they count, so that a signature tells
// a score from a depth from a ply. The arithmetic, the stored widths and the results are those of the
// integers themselves.

// A position's hash: the XOR of its pieces', hand's and side's random numbers (zobrist.hpp).
using Key = uint64_t;
// A score from the side to move's point of view, on the scale of search/search_values.hpp.
using Value = int32_t;
// A remaining search depth in whole plies (the reductions, in 1024ths of a ply, stay plain integers).
using Depth = int32_t;

// ---------------------------------------------------------------------------------------------------
// Colour, file, rank, square

enum Color : uint8_t { BLACK = 0, WHITE = 1, COLOR_NB = 2 };

constexpr Color operator~(Color c) {
  return static_cast<Color>(c ^ 1);
}
// The opponent of a colour known at compile time, for templates on the side to move.
template <Color Us>
constexpr Color THEM = Us == BLACK ? WHITE : BLACK;

enum File : uint8_t { FILE_1, FILE_2, FILE_3, FILE_4, FILE_5, FILE_6, FILE_7, FILE_8, FILE_9, FILE_NB };
enum Rank : uint8_t { RANK_1, RANK_2, RANK_3, RANK_4, RANK_5, RANK_6, RANK_7, RANK_8, RANK_9, RANK_NB };

// square = file * 9 + rank: the nine squares of a file are consecutive, rank a (RANK_1) first.
enum Square : int8_t {
  // clang-format off
  SQ_11 = 0, SQ_12 = 1, SQ_13 = 2, SQ_14 = 3, SQ_15 = 4, SQ_16 = 5, SQ_17 = 6, SQ_18 = 7, SQ_19 = 8,
  SQ_21 = 9, SQ_22 = 10, SQ_23 = 11, SQ_24 = 12, SQ_25 = 13, SQ_26 = 14, SQ_27 = 15, SQ_28 = 16, SQ_29 = 17,
  SQ_31 = 18, SQ_32 = 19, SQ_33 = 20, SQ_34 = 21, SQ_35 = 22, SQ_36 = 23, SQ_37 = 24, SQ_38 = 25, SQ_39 = 26,
  SQ_41 = 27, SQ_42 = 28, SQ_43 = 29, SQ_44 = 30, SQ_45 = 31, SQ_46 = 32, SQ_47 = 33, SQ_48 = 34, SQ_49 = 35,
  SQ_51 = 36, SQ_52 = 37, SQ_53 = 38, SQ_54 = 39, SQ_55 = 40, SQ_56 = 41, SQ_57 = 42, SQ_58 = 43, SQ_59 = 44,
  SQ_61 = 45, SQ_62 = 46, SQ_63 = 47, SQ_64 = 48, SQ_65 = 49, SQ_66 = 50, SQ_67 = 51, SQ_68 = 52, SQ_69 = 53,
  SQ_71 = 54, SQ_72 = 55, SQ_73 = 56, SQ_74 = 57, SQ_75 = 58, SQ_76 = 59, SQ_77 = 60, SQ_78 = 61, SQ_79 = 62,
  SQ_81 = 63, SQ_82 = 64, SQ_83 = 65, SQ_84 = 66, SQ_85 = 67, SQ_86 = 68, SQ_87 = 69, SQ_88 = 70, SQ_89 = 71,
  SQ_91 = 72, SQ_92 = 73, SQ_93 = 74, SQ_94 = 75, SQ_95 = 76, SQ_96 = 77, SQ_97 = 78, SQ_98 = 79, SQ_99 = 80,
  // clang-format on
  SQ_ZERO = 0,
  SQ_NB = 81,       // "no square" (a missing king) and the number of squares
  SQ_NB_PLUS1 = 82  // rows of a per-square table: row SQ_NB is empty or zero
};

constexpr Square operator+(Square s, int d) {
  return static_cast<Square>(static_cast<int>(s) + d);
}
constexpr Square operator-(Square s, int d) {
  return static_cast<Square>(static_cast<int>(s) - d);
}
constexpr Square& operator++(Square& s) {
  return s = s + 1;
}
constexpr Square& operator--(Square& s) {
  return s = s - 1;
}
constexpr Rank& operator++(Rank& r) {
  return r = static_cast<Rank>(r + 1);
}
constexpr File& operator++(File& f) {
  return f = static_cast<File>(f + 1);
}

constexpr bool is_ok(Square s) {
  return s >= SQ_ZERO && s < SQ_NB;
}

namespace internal {
constexpr std::array<File, SQ_NB_PLUS1> make_file_table() {
  std::array<File, SQ_NB_PLUS1> t{};
  for (int s = 0; s < SQ_NB; ++s)
    t[static_cast<size_t>(s)] = static_cast<File>(s / 9);
  t[SQ_NB] = FILE_NB;
  return t;
}
constexpr std::array<Rank, SQ_NB_PLUS1> make_rank_table() {
  std::array<Rank, SQ_NB_PLUS1> t{};
  for (int s = 0; s < SQ_NB; ++s)
    t[static_cast<size_t>(s)] = static_cast<Rank>(s % 9);
  t[SQ_NB] = RANK_NB;
  return t;
}
}  // namespace internal

inline constexpr std::array<File, SQ_NB_PLUS1> SQUARE_FILE = internal::make_file_table();
inline constexpr std::array<Rank, SQ_NB_PLUS1> SQUARE_RANK = internal::make_rank_table();

constexpr File file_of(Square s) {
  return SQUARE_FILE[static_cast<size_t>(s)];
}
constexpr Rank rank_of(Square s) {
  return SQUARE_RANK[static_cast<size_t>(s)];
}
constexpr Square make_square(File f, Rank r) {
  return static_cast<Square>(f * 9 + r);
}

// The last rank of a colour (rank a for Black, rank i for White) and "is rank r among c's first n ranks
// counted from the far side" (c's promotion zone is n = 3).
constexpr bool is_last_ranks(Color c, Rank r, int n) {
  return c == BLACK ? r < n : r > 8 - n;
}

// USI text of a square: "7g" for SQ_77, "1a" for SQ_11.
std::string square_text(Square s);

// ---------------------------------------------------------------------------------------------------
// Pieces

enum Piece : uint8_t {
  NO_PIECE = 0,
  PAWN = 1,
  LANCE = 2,
  KNIGHT = 3,
  SILVER = 4,
  BISHOP = 5,
  ROOK = 6,
  GOLD = 7,
  KING = 8,
  PRO_PAWN = 9,
  PRO_LANCE = 10,
  PRO_KNIGHT = 11,
  PRO_SILVER = 12,
  HORSE = 13,
  DRAGON = 14,
  // Group indices of the position's per-kind bitboards (never on the board).
  GOLDS = 15,
  HDK = 16,
  BISHOP_HORSE = 17,
  ROOK_DRAGON = 18,
  SILVER_HDK = 19,
  GOLDS_HDK = 20,
  PIECE_BB_NB = 21,

  PIECE_PROMOTE = 8,
  PIECE_WHITE = 16,
  PIECE_RAW_NB = 8,
  PIECE_TYPE_NB = 16,
  PIECE_NB = 32,

  B_PAWN = 1,
  B_LANCE,
  B_KNIGHT,
  B_SILVER,
  B_BISHOP,
  B_ROOK,
  B_GOLD,
  B_KING,
  B_PRO_PAWN,
  B_PRO_LANCE,
  B_PRO_KNIGHT,
  B_PRO_SILVER,
  B_HORSE,
  B_DRAGON,
  W_PAWN = 17,
  W_LANCE,
  W_KNIGHT,
  W_SILVER,
  W_BISHOP,
  W_ROOK,
  W_GOLD,
  W_KING,
  W_PRO_PAWN,
  W_PRO_LANCE,
  W_PRO_KNIGHT,
  W_PRO_SILVER,
  W_HORSE,
  W_DRAGON,
};

constexpr Piece type_of(Piece pc) {
  return static_cast<Piece>(pc & 15);
}
constexpr Color color_of(Piece pc) {
  return static_cast<Color>(pc >> 4);
}
constexpr Piece make_piece(Color c, Piece kind) {
  return static_cast<Piece>(kind + (c << 4));
}
constexpr Piece raw_type_of(Piece pc) {
  return static_cast<Piece>(pc & 7);
}
constexpr Piece flip_color(Piece pc) {
  return static_cast<Piece>(pc ^ 16);
}
constexpr Piece promoted(Piece pc) {
  return static_cast<Piece>(pc + PIECE_PROMOTE);
}
// Only PAWN to ROOK promote; GOLD, KING and the promoted kinds do not.
constexpr bool can_promote(Piece pc) {
  return type_of(pc) >= PAWN && type_of(pc) <= ROOK;
}

// PIECE_LETTERS[pc] is the SFEN letter of pc (unpromoted pieces only).
inline constexpr std::string_view PIECE_LETTERS = " PLNSBRGK        plnsbrgk";

// Writes ".", "P", "+r", ... (the two-character piece text without its trailing blank).
std::ostream& operator<<(std::ostream& os, Piece pc);
std::string piece_text(Piece pc);

// ---------------------------------------------------------------------------------------------------
// Hands: one count field per kind, so that one addition or subtraction changes one count.

enum Hand : uint32_t { HAND_ZERO = 0 };

inline constexpr std::array<int, PIECE_RAW_NB> HAND_SHIFT = {0, 0, 8, 12, 16, 20, 24, 28};
inline constexpr std::array<uint32_t, PIECE_RAW_NB> HAND_MASK = {0, 31, 7, 7, 7, 3, 3, 7};
inline constexpr std::array<uint32_t, PIECE_RAW_NB> HAND_UNIT = {0,       0x1,      0x100,     0x1000,
                                                                 0x10000, 0x100000, 0x1000000, 0x10000000};
inline constexpr std::array<int, PIECE_RAW_NB> HAND_MAX = {0, 18, 4, 4, 4, 2, 2, 4};
inline constexpr uint32_t HAND_BORROW_MASK = 0x84488820;
inline constexpr uint32_t HAND_NON_PAWN_MASK = 0x73377700;

constexpr int hand_count(Hand h, Piece kind) {
  return static_cast<int>((h >> HAND_SHIFT[kind]) & HAND_MASK[kind]);
}
constexpr bool hand_exists(Hand h, Piece kind) {
  return ((h >> HAND_SHIFT[kind]) & HAND_MASK[kind]) != 0;
}
constexpr Hand add_hand(Hand h, Piece kind) {
  return static_cast<Hand>(h + HAND_UNIT[kind]);
}
constexpr Hand sub_hand(Hand h, Piece kind) {
  return static_cast<Hand>(h - HAND_UNIT[kind]);
}
constexpr Hand add_hand(Hand h, Piece kind, int count) {
  return static_cast<Hand>(h + HAND_UNIT[kind] * static_cast<uint32_t>(count));
}
// A field of b larger than a's borrows from the guard bit above the field.
constexpr bool hand_is_equal_or_superior(Hand a, Hand b) {
  return ((a - b) & HAND_BORROW_MASK) == 0;
}

// Writes " 歩3 銀" for three pawns and a silver; nothing for an empty hand.
std::ostream& operator<<(std::ostream& os, Hand h);

// ---------------------------------------------------------------------------------------------------
// Moves
//
// Move16 bits 0-6 destination, 7-13 origin (a drop: the dropped kind 1..7), 14 drop flag, 15 promotion.
// Move adds, in bits 16-20, the piece that stands on the destination after the move.

enum Move : uint32_t {
  MOVE_NONE = 0,
  MOVE_NULL = (1 << 7) + 1,
  MOVE_RESIGN = (2 << 7) + 2,
  MOVE_WIN = (3 << 7) + 3,
  MOVE_DROP = 1 << 14,
  MOVE_PROMOTE = 1 << 15,
};

enum Move16 : uint16_t { MOVE16_NONE = 0 };

constexpr Square to_sq(uint32_t m) {
  return static_cast<Square>(m & 0x7f);
}
constexpr Square from_sq(uint32_t m) {
  return static_cast<Square>((m >> 7) & 0x7f);
}
constexpr bool is_drop(uint32_t m) {
  return (m & MOVE_DROP) != 0;
}
constexpr bool is_promote(uint32_t m) {
  return (m & MOVE_PROMOTE) != 0;
}
constexpr Piece move_dropped_piece(uint32_t m) {
  return static_cast<Piece>((m >> 7) & 0x7f);
}
constexpr Piece moved_after_piece(uint32_t m) {
  return static_cast<Piece>((m >> 16) & 31);
}
// Special moves (none, null, resign, win) have their bits 7-15 equal to bits 0-6; no real move does.
constexpr bool is_special(uint32_t m) {
  return ((m >> 7) & 0x1ff) == (m & 0x7f);
}

constexpr Move16 move16_of(Move m) {
  return static_cast<Move16>(m & 0xffff);
}

constexpr Move16 make_move16(Square from, Square to) {
  return static_cast<Move16>(static_cast<uint32_t>(to) + (static_cast<uint32_t>(from) << 7));
}
constexpr Move16 make_move_promote16(Square from, Square to) {
  return static_cast<Move16>(static_cast<uint32_t>(make_move16(from, to)) |
                             static_cast<uint32_t>(MOVE_PROMOTE));
}
constexpr Move16 make_move_drop(Square to, Piece kind) {
  return static_cast<Move16>(static_cast<uint32_t>(to) + (static_cast<uint32_t>(kind) << 7) +
                             static_cast<uint32_t>(MOVE_DROP));
}

// 32-bit forms; `piece` is the piece that moves (before any promotion), with its colour.
constexpr Move make_move(Square from, Square to, Piece piece) {
  return static_cast<Move>(static_cast<uint32_t>(make_move16(from, to)) +
                           (static_cast<uint32_t>(piece) << 16));
}
constexpr Move make_move_promote(Square from, Square to, Piece piece) {
  return static_cast<Move>(static_cast<uint32_t>(make_move_promote16(from, to)) +
                           (static_cast<uint32_t>(promoted(piece)) << 16));
}
constexpr Move make_move_drop(Square to, Piece kind, Color c) {
  return static_cast<Move>(static_cast<uint32_t>(make_move_drop(to, kind)) +
                           (static_cast<uint32_t>(make_piece(c, kind)) << 16));
}

// USI text of a move (only its low 16 bits are read): "7g7f", "3f3g+", "P*3f"; the special moves give
// "none", "null", "resign", "win", and any other value whose origin field equals its destination field
// the empty text.
std::string to_usi_string(uint32_t m);
// The 16-bit move of a USI move text without a position: "7g7f", "3f3g+" or "P*3f" (the upper-case drop
// letters only); MOVE16_NONE for anything else, trailing characters included. The special words are
// the position's business (Position::to_move).
Move16 to_move16(std::string_view text);

inline constexpr int MAX_MOVES = 600;
// Room of a move buffer: the longest pseudo-legal list of any position within the standard set of pieces
// stays below 850 moves (board moves at most 296, drops at most 7 kinds on 79 squares), so a position
// read from outside cannot overrun it even where the 600 of a position reached by play would not hold.
inline constexpr int MOVE_BUFFER_SIZE = 1024;

// A fixed array of moves filled from the start by a generator, which returns the end pointer.
struct MoveList {
  Move moves[MOVE_BUFFER_SIZE];
  Move* last = moves;

  MoveList() = default;
  MoveList(const MoveList&) = delete;
  MoveList& operator=(const MoveList&) = delete;

  const Move* begin() const { return moves; }
  const Move* end() const { return last; }
  Move* begin() { return moves; }
  Move* end() { return last; }
  size_t size() const { return static_cast<size_t>(last - moves); }
  bool contains(Move m) const {
    for (const Move* p = moves; p != last; ++p)
      if (*p == m) return true;
    return false;
  }
};

// ---------------------------------------------------------------------------------------------------
// Constant texts

inline constexpr std::string_view START_SFEN =
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// The entering-king rule; its value is the position of its name in ENTERING_KING_RULE_NAMES.
enum EnteringKingRule : int32_t {
  EKR_NONE = 0,
  EKR_24_POINT = 1,
  EKR_24_POINT_H = 2,
  EKR_27_POINT = 3,
  EKR_27_POINT_H = 4,
  EKR_TRY_RULE = 5,
  EKR_NULL = 6,  // no rule chosen yet
};

inline constexpr std::array<std::string_view, 6> ENTERING_KING_RULE_NAMES = {
    "NoEnteringKing", "CSARule24", "CSARule24H", "CSARule27", "CSARule27H", "TryRule"};

}  // namespace engine
