// The engine's board: pieces on the squares and in hand, the side to move, redundant bitboards, the
// evaluation's piece list, and a chain of per-ply state records (keys, counters, check information).
//
// The caller owns every state record and keeps it in place until the move that linked it is unmade.
//
//   Position pos;
//   StateInfo root;
//   if (auto r = pos.set(START_SFEN, &root); !r) { /* r.error().message */ }
//   StateInfo next;
//   Move m = pos.to_move(make_move16(SQ_77, SQ_76));
//   if (pos.pseudo_legal_all(m) && pos.legal(m)) pos.do_move(m, next, pos.gives_check(m));
//   pos.undo_move(m);
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bitboard.hpp"
#include "evaluate.hpp"
#include "position_rules.hpp"
#include "types.hpp"
#include "zobrist.hpp"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Piece list and state record

inline constexpr uint8_t PIECE_NUMBER_NONE = 40;
inline constexpr uint8_t PIECE_NUMBER_NB = 40;
inline constexpr uint8_t PIECE_NUMBER_BKING = 38;
inline constexpr uint8_t PIECE_NUMBER_WKING = 39;
// First piece number of each unpromoted kind's range (PAWN 0-17, LANCE 18-21, KNIGHT 22-25, SILVER 26-29,
// GOLD 30-33, BISHOP 34-35, ROOK 36-37), and one past its end.
inline constexpr uint8_t PIECE_NUMBER_FIRST[PIECE_RAW_NB] = {0, 0, 18, 22, 26, 34, 36, 30};
inline constexpr uint8_t PIECE_NUMBER_END[PIECE_RAW_NB] = {0, 18, 22, 26, 30, 36, 38, 34};
inline constexpr int HAND_INDEX_NB = 90;

struct PieceFeatureList {
  uint32_t black_view[PIECE_NUMBER_NB];
  uint32_t white_view[PIECE_NUMBER_NB];
  uint8_t number_by_hand_index[HAND_INDEX_NB];  // by the Black-view feature index of a hand piece
  uint8_t number_by_square[SQ_NB_PLUS1];
};

struct PieceChanges {
  struct Change {
    FeaturePair old_pair;
    FeaturePair new_pair;
  };
  Change changed[2];
  uint8_t piece_number[2];
  int32_t count;  // 1: the moving piece; 2: also the captured piece
};

// The minor pieces of the minor-piece key: LANCE, KNIGHT, SILVER, GOLD and the promoted small pieces.
constexpr bool is_minor(Piece pc) {
  const Piece k = type_of(pc);
  return k == LANCE || k == KNIGHT || k == SILVER || k == GOLD || (k >= PRO_PAWN && k <= PRO_SILVER);
}

struct alignas(64) StateInfo {
  // Copied from the previous record by do_move as one block, then updated.
  Key material_key;
  Key pawn_key;
  Key minor_piece_key;
  Key non_pawn_key[COLOR_NB];
  int32_t plies_from_null;
  int32_t continuous_check[COLOR_NB];

  // Written fresh for each record.
  Key board_key;
  Key hand_key;
  Bitboard checkers;
  StateInfo* previous;
  Bitboard blockers_for_king[COLOR_NB];  // by king colour
  Bitboard pinners[COLOR_NB];            // by slider colour
  Bitboard check_squares[PIECE_TYPE_NB];
  Piece captured;
  Hand hand;  // of the side to move
  Value material;
  NnueAccumulator accumulator;
  PieceChanges changes;

  Key key() const { return board_key ^ hand_key; }
};

// 33 display names by piece code (" 歩", "^龍", ...): a blank before Black's, "^" before White's.
extern const std::string_view PIECE_NAMES_JP[33];

// The largest move number the SFEN reader accepts.
inline constexpr int32_t MAX_MOVE_NUMBER = 999'999'999;

// The error of the SFEN reader: one of the fixed texts ("Invalid SFEN. ...").
struct SfenError {
  std::string message;
  bool operator==(const SfenError&) const = default;
};

// A refusal of a position read from outside whose state the engine could not keep consistent.
struct PositionError {
  std::string_view message;
  bool operator==(const PositionError&) const = default;
};

// ---------------------------------------------------------------------------------------------------
// Position

class Position {
 public:
  Position() = default;
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;

  // --- SFEN (position_sfen.cpp) ---
  // Sets the position from SFEN text; `state` becomes the first record. On error the position must be set
  // again before use.
  std::expected<void, SfenError> set(std::string_view sfen, StateInfo* state);
  // The SFEN text; `ply` is appended when it is 0 or more.
  std::string sfen(int ply) const;
  // The same position seen from the other player.
  std::string flipped_sfen(int ply) const;

  // --- From-scratch state (position.cpp) and check information (position_move.cpp) ---
  void rebuild_state();
  template <Color SideToMove>
  void update_check_info();
  template <Color SideToMove>
  void set_check_info();

  // --- Attacks, legality and conversions (position_legal.cpp) ---
  Bitboard all_attackers_to(Square sq, const Bitboard& occupied) const;
  template <Color C>
  Bitboard attackers_to(Square sq, const Bitboard& occupied) const;
  Bitboard attackers_to(Color c, Square sq, const Bitboard& occupied) const;
  Bitboard attackers_to(Color c, Square sq) const { return attackers_to(c, sq, by_type[NO_PIECE]); }
  bool in_check() const { return bool(st->checkers); }
  // The squares the pieces of colour c and kind (or group) attack.
  Bitboard attacks_by(Color c, Piece kind) const;

  template <Color Us>
  bool pawn_drop_allowed(Square sq) const;
  bool pawn_drop_allowed(Color c, Square sq) const;
  template <Color Us>
  bool pawn_drop_not_mate(Square sq) const;
  bool pseudo_legal_all(Move m) const;
  bool pseudo_legal(Move m, bool generate_all) const;
  bool legal(Move m) const;
  bool gives_check(Move m) const;
  // The full test of a move that comes from outside (a USI line, a book): pseudo_legal_all and legal, and
  // also the rules the generators never break (promotion only of promotable pieces touching the zone, no
  // piece dropped or moved unpromoted where it has no further move).
  bool legal_input_move(Move m) const;

  // Completes a 16-bit move with the piece after the move; MOVE_NONE when it cannot be completed (also
  // for a square outside the board).
  Move to_move(Move16 m16) const;
  // Reads a USI move text ("7g7f", "3f3g+", "P*3f", "win", "null", "resign", ...) and returns it when it
  // is a legal move of this position; otherwise reports it and returns MOVE_NONE.
  Move to_move(std::string_view text) const;

  // --- Making and unmaking (position_move.cpp) ---
  template <Color Us>
  void do_move(Move m, StateInfo& new_state, bool gives_check);
  void do_move(Move m, StateInfo& new_state, bool gives_check) {
    side_to_move == BLACK ? do_move<BLACK>(m, new_state, gives_check)
                          : do_move<WHITE>(m, new_state, gives_check);
  }
  void do_move(Move m, StateInfo& new_state) { do_move(m, new_state, gives_check(m)); }
  template <Color Us>
  void undo_move(Move m);
  void undo_move(Move m) { side_to_move == WHITE ? undo_move<BLACK>(m) : undo_move<WHITE>(m); }
  void do_null_move(StateInfo& new_state);
  void undo_null_move();

  // --- Exchange evaluation (see.cpp), repetition (repetition.cpp), entering king (entering_king.cpp) ---
  // Whether the exchange that m starts on its destination is worth at least `threshold` to the mover.
  bool see_ge(Move m, Value threshold) const;
  // The repetition state of the current record; `found_ply`, when given, receives the distance back.
  RepetitionState is_repetition(int* found_ply = nullptr) const;
  // Sets entering_king_point for entering_king_rule; stops the program when no rule was chosen.
  void update_entering_point();
  // MOVE_WIN, the try-rule king move, or MOVE_NONE.
  Move declaration_win() const;

  // --- Mate in one (mate1ply.cpp; the side to move must not be in check) ---
  template <Color C>
  Move mate1ply() const;
  Move mate1ply() const;
  template <Color C>
  bool can_king_escape(Square to, const Bitboard& coverage, const Bitboard& occupied) const;
  template <Color C>
  bool can_king_escape_after_move(Square from, Square to, const Bitboard& coverage,
                                  const Bitboard& occupied) const;
  template <Color C>
  bool can_piece_capture(Square to, const Bitboard& pinned, const Bitboard& occupied) const;

  // --- Packed positions (packed_sfen.cpp) ---
  // PACKED_SFEN_OK, or PACKED_SFEN_INVALID for a record no correct writer makes.
  int set_from_packed_sfen(const PackedSfen& record, StateInfo* state);
  // The number of bits the position needs: PACKED_SFEN_BITS when it fits (otherwise the record is zero).
  int to_packed_sfen(PackedSfen& record) const;

  // --- Consistency (validate.cpp) and perft (perft.cpp) ---
  // Refuses a position read from outside that would corrupt the state (see PositionError).
  std::expected<void, PositionError> validate() const;
  // The invariants of the current record that every make and unmake keeps (tests and self-tests).
  bool pos_is_ok() const;
  // Leaves of the legal move tree of `depth` (1 or more) plies.
  uint64_t perft(int depth);

  // --- Read access ---
  Piece piece_on(Square sq) const { return board[sq]; }
  Bitboard pieces() const { return by_type[NO_PIECE]; }
  Bitboard pieces(Color c) const { return by_color[c]; }
  Bitboard pieces(Piece kind) const { return by_type[kind]; }
  Bitboard pieces(Color c, Piece kind) const { return by_type[kind] & by_color[c]; }
  Bitboard empties() const { return by_type[NO_PIECE] ^ ALL_BB; }
  Key key() const { return st->key(); }
  StateInfo* state() const { return st; }

  // Fields, read everywhere (see the invariants in the comments).
  int32_t entering_king_rule = EKR_NULL;
  int32_t entering_king_point[COLOR_NB] = {0, 0};
  Piece board[SQ_NB] = {};
  Bitboard by_type[PIECE_BB_NB];  // [0] all pieces, [1..14] kinds (both colours), [15..20] the groups
  Bitboard by_color[COLOR_NB];
  StateInfo* st = nullptr;
  int32_t game_ply = 0;
  Color side_to_move = BLACK;
  Hand hand[COLOR_NB] = {HAND_ZERO, HAND_ZERO};
  Square king_square[COLOR_NB] = {SQ_NB, SQ_NB};
  PieceFeatureList piece_list{};

 private:
  void update_groups();
  void put_piece_on_board(Piece pc, Square sq, uint8_t number);
  FeaturePair board_feature(Piece pc, Square sq) const;
  template <Color Us>
  bool pseudo_legal_impl(Move m, bool generate_all) const;
};

inline FeaturePair Position::board_feature(Piece pc, Square sq) const {
  return {FEATURE_BASE_BOARD[pc].black_view + static_cast<uint32_t>(sq),
          FEATURE_BASE_BOARD[pc].white_view + static_cast<uint32_t>(80 - sq)};
}

inline void Position::update_groups() {
  by_type[GOLDS] =
      by_type[GOLD] | by_type[PRO_PAWN] | by_type[PRO_LANCE] | by_type[PRO_KNIGHT] | by_type[PRO_SILVER];
  by_type[HDK] = by_type[HORSE] | by_type[DRAGON] | by_type[KING];
  by_type[BISHOP_HORSE] = by_type[BISHOP] | by_type[HORSE];
  by_type[ROOK_DRAGON] = by_type[ROOK] | by_type[DRAGON];
  by_type[SILVER_HDK] = by_type[SILVER] | by_type[HDK];
  by_type[GOLDS_HDK] = by_type[GOLDS] | by_type[HDK];
}

}  // namespace engine
