// Making and unmaking moves, the null move, and the check information every make recomputes.
#include <bit>
#include <cstddef>
#include <cstring>

#include "position.hpp"

namespace engine {

namespace {

// The key of a piece on a square enters or leaves the pawn key, or the non-pawn key of its colour and,
// for a minor piece, the minor-piece key.
inline void update_partial_keys(StateInfo& s, Piece pc, Square sq) {
  // XOR undoes itself, so the same call takes a piece off a square or puts it on. A promoted pawn
  // is not PAWN here: when a pawn promotes, its key leaves pawn_key and the new piece's key enters
  // the non-pawn key.
  const Key k = ZobristKeys::psq[pc][sq];
  if (type_of(pc) == PAWN) {
    s.pawn_key ^= k;
  } else {
    s.non_pawn_key[color_of(pc)] ^= k;
    if (is_minor(pc)) s.minor_piece_key ^= k;
  }
}

// A member's place in StateInfo decides whether do_move inherits it. Members declared before
// board_key are copied from the previous record, and do_move then updates plies_from_null,
// continuous_check and the partial keys in place, so they depend on that copy.
constexpr size_t COPIED_STATE_BYTES = offsetof(StateInfo, board_key);

}  // namespace

// Fills st->check_squares with the squares from which each kind of SideToMove's pieces would check
// the enemy king. It looks outward from the king's square with the enemy's colour, because attacks
// are symmetric when the colour is reversed. With the White king on 5a, a White pawn there would
// attack 5b, which is where a Black pawn gives check.
template <Color SideToMove>
void Position::set_check_info() {
  constexpr Color O = ~SideToMove;
  const Square ksq = king_square[O];
  const Bitboard& occ = by_type[NO_PIECE];
  Bitboard* cs = st->check_squares;
  const Bitboard bishop = bishop_attacks_bb(ksq, occ);
  const Bitboard rook = rook_attacks_bb(ksq, occ);
  cs[PAWN] = PAWN_EFFECT_BB[ksq][O];
  cs[LANCE] = lance_attacks_bb<O>(ksq, occ);
  cs[KNIGHT] = KNIGHT_EFFECT_BB[ksq][O];
  cs[SILVER] = SILVER_EFFECT_BB[ksq][O];
  cs[BISHOP] = bishop;
  cs[ROOK] = rook;
  cs[GOLD] = cs[PRO_PAWN] = cs[PRO_LANCE] = cs[PRO_KNIGHT] = cs[PRO_SILVER] = GOLD_EFFECT_BB[ksq][O];
  // A king cannot check by arriving, so in do_move a king move can only yield an uncovered
  // checker.
  cs[KING] = ZERO_BB;
  cs[HORSE] = bishop | KING_EFFECT_BB[ksq];
  cs[DRAGON] = rook | KING_EFFECT_BB[ksq];
}

// Finds, for both kings, the single pieces that shield them from enemy sliders, then the check
// squares of the side to move. It reads the grouped bitboards, king_square and st, so all three
// must already describe the new position.
template <Color SideToMove>
void Position::update_check_info() {
  for (Color k : {WHITE, BLACK}) {
    const Color e = ~k;
    const Square ksq = king_square[k];
    StateInfo& s = *st;
    s.blockers_for_king[k] = ZERO_BB;
    s.pinners[e] = ZERO_BB;
    // Candidates are the enemy sliders that would reach the king if nothing stood between.
    Bitboard snipers = by_color[e] & ((ROOK_REACH_BB[ksq] & by_type[ROOK_DRAGON]) |
                                      (BISHOP_REACH_BB[ksq] & by_type[BISHOP_HORSE]) |
                                      (LANCE_REACH_BB[ksq][k] & by_type[LANCE]));
    // Snipers do not count as obstacles to each other. With a Black king on 5i, a Black gold on 5h
    // and a White rook on 5d in front of a White lance on 5c, the lance still sees only the gold
    // between, so both become pinners.
    const Bitboard occ = by_type[NO_PIECE].and_not(snipers);
    while (snipers) {
      const Square sniper = snipers.pop();
      const Bitboard b = between_bb(ksq, sniper) & occ;
      // An empty b means no shield on this line, and two or more pieces mean that none of them is
      // pinned or can uncover the slider alone.
      if (b && !b.more_than_one()) {
        s.blockers_for_king[k] |= b;
        // The blocker may have either colour. One of the king's own side is pinned; one of the
        // slider's side can uncover a check by leaving, which do_move looks up in this same set.
        if (b & by_color[k]) s.pinners[e] |= SQUARE_BB[sniper];
      }
    }
  }
  set_check_info<SideToMove>();
}

// Plays m for Us and makes new_state the top of the chain. The record must not be the current one
// and must stay alive until the move is undone, since st and later records point to it.
// gives_check is taken as given and decides checkers and continuous_check.
template <Color Us>
void Position::do_move(Move m, StateInfo& new_state, bool gives_check) {
  constexpr Color Them = ~Us;
  StateInfo* prev = st;
  StateInfo& n = new_state;
  std::memcpy(static_cast<void*>(&n), static_cast<const void*>(prev), COPIED_STATE_BYTES);
  // The board and hand keys are built up in locals from the previous record and stored once at the
  // end.
  Key board_key = prev->board_key ^ ZobristKeys::side;
  Key hand_key = prev->hand_key;
  // Counted from the mover's point of view; the sign for Black's point of view is applied at the
  // end.
  Value delta = 0;
  n.previous = prev;
  st = &n;
  ++game_ply;
  ++n.plies_from_null;
  n.accumulator.sums_valid = 0;
  n.accumulator.value_valid = 0;

  const Square to = to_sq(m);
  PieceChanges& changes = n.changes;

  if (is_drop(m)) {
    const Piece kind = move_dropped_piece(m);
    const Piece pc = make_piece(Us, kind);
    // Hand keys are summed, not XORed, because several pieces of one kind can be held and two
    // equal keys would cancel under XOR.
    hand_key -= ZobristKeys::hand[Us][kind];
    board[to] = pc;
    by_type[kind] |= SQUARE_BB[to];
    by_type[NO_PIECE] |= SQUARE_BB[to];
    by_color[Us] |= SQUARE_BB[to];
    update_partial_keys(n, pc, to);
    // One fixed square index serves as a key for the piece whatever its square. Summing it makes
    // material_key depend on how many of each piece are on the board.
    n.material_key += ZobristKeys::psq[pc][8];
    board_key ^= ZobristKeys::psq[pc][to];

    // The dropped piece is the last of its kind in the hand.
    const FeaturePair base = FEATURE_BASE_HAND[Us][kind];
    // The count is read before the hand shrinks. With three pawns held, the slots are base + 0 to
    // base + 2; the drop takes base + 2 and the other two stay contiguous.
    const uint32_t c = static_cast<uint32_t>(hand_count(hand[Us], kind));
    const uint8_t number = piece_list.number_by_hand_index[base.black_view + c - 1];
    changes.count = 1;
    changes.piece_number[0] = number;
    changes.changed[0].old_pair = {piece_list.black_view[number], piece_list.white_view[number]};
    const FeaturePair now = board_feature(pc, to);
    changes.changed[0].new_pair = now;
    piece_list.black_view[number] = now.black_view;
    piece_list.white_view[number] = now.white_view;
    piece_list.number_by_square[to] = number;
    hand[Us] = sub_hand(hand[Us], kind);

    if (gives_check) {
      // A drop vacates no square, so it cannot uncover a slider and the dropped piece is the only
      // checker.
      n.checkers = SQUARE_BB[to];
      // Each check adds 2 to the mover's run and a quiet move clears it. The opponent's run is
      // inherited unchanged.
      n.continuous_check[Us] += 2;
    } else {
      n.checkers = ZERO_BB;
      n.continuous_check[Us] = 0;
    }
    n.captured = NO_PIECE;
    update_groups();
  } else {
    const Square from = from_sq(m);
    const Piece moved = board[from];
    const Piece arriving = moved_after_piece(m);
    const Piece captured = board[to];
    if (is_promote(m)) delta = promotion_gain[moved];

    if (captured != NO_PIECE) {
      const Piece kind = raw_type_of(captured);
      // Read the number now: the moving piece's number overwrites this entry further down.
      const uint8_t cnum = piece_list.number_by_square[to];
      const FeaturePair base = FEATURE_BASE_HAND[Us][kind];
      const uint32_t c = static_cast<uint32_t>(hand_count(hand[Us], kind));
      changes.count = 2;
      changes.piece_number[1] = cnum;
      changes.changed[1].old_pair = {piece_list.black_view[cnum], piece_list.white_view[cnum]};
      // The captured piece is appended after the c pieces already held, in its unpromoted kind, so
      // a dragon enters the hand as a rook.
      const FeaturePair in_hand{base.black_view + c, base.white_view + c};
      changes.changed[1].new_pair = in_hand;
      piece_list.black_view[cnum] = in_hand.black_view;
      piece_list.white_view[cnum] = in_hand.white_view;
      piece_list.number_by_hand_index[in_hand.black_view] = cnum;
      hand[Us] = add_hand(hand[Us], kind);

      by_type[NO_PIECE] ^= SQUARE_BB[to];
      by_type[type_of(captured)] ^= SQUARE_BB[to];
      by_color[Them] ^= SQUARE_BB[to];
      board[to] = NO_PIECE;
      update_partial_keys(n, captured, to);
      n.material_key -= ZobristKeys::psq[captured][8];
      board_key ^= ZobristKeys::psq[captured][to];
      hand_key += ZobristKeys::hand[Us][kind];
      delta += capture_piece_value[captured];
      n.captured = captured;
    } else {
      n.captured = NO_PIECE;
      changes.count = 1;
    }

    const uint8_t number = piece_list.number_by_square[from];
    changes.piece_number[0] = number;
    changes.changed[0].old_pair = {piece_list.black_view[number], piece_list.white_view[number]};

    by_type[NO_PIECE] ^= SQUARE_BB[from];
    by_type[type_of(moved)] ^= SQUARE_BB[from];
    by_color[Us] ^= SQUARE_BB[from];
    board[from] = NO_PIECE;
    update_partial_keys(n, moved, from);
    n.material_key -= ZobristKeys::psq[moved][8];

    board[to] = arriving;
    by_type[type_of(arriving)] |= SQUARE_BB[to];
    by_type[NO_PIECE] |= SQUARE_BB[to];
    by_color[Us] |= SQUARE_BB[to];
    update_partial_keys(n, arriving, to);
    n.material_key += ZobristKeys::psq[arriving][8];

    const FeaturePair now = board_feature(arriving, to);
    changes.changed[0].new_pair = now;
    piece_list.black_view[number] = now.black_view;
    piece_list.white_view[number] = now.white_view;
    piece_list.number_by_square[to] = number;

    board_key ^= ZobristKeys::psq[moved][from] ^ ZobristKeys::psq[arriving][to];
    // Must precede update_check_info, which measures every line from king_square.
    if (type_of(moved) == KING) king_square[Us] = to;
    update_groups();

    if (gives_check) {
      // The previous record's check squares were computed with Us to move, so they fit this move.
      // Indexing by the arriving piece takes a promotion into account.
      n.checkers = SQUARE_BB[to] & prev->check_squares[type_of(arriving)];
      const Square ksq = king_square[Them];
      // A blocker that stays on the line to its king uncovers nothing. A silver going from 5c to
      // 5b in front of a king on 5a still hides the lance on 5h, while one going from 5e to 6d
      // opens the line.
      if (prev->blockers_for_king[Them].test(from) &&
          DIRECTION_BETWEEN[to][ksq] != DIRECTION_BETWEEN[from][ksq]) {
        // The piece left the line from the enemy king: the first piece behind its origin is the uncovered
        // slider.
        const auto d =
            static_cast<Direction>(std::countr_zero(static_cast<unsigned>(DIRECTION_BETWEEN[ksq][from])));
        // The ray runs from the vacated square away from the king and stops at the first piece.
        // After a knight goes from 5e to 4c against a king on 5a, it passes 5f and 5g and finds
        // the lance on 5h.
        n.checkers |= ray_effect(from, d, by_type[NO_PIECE]) & by_color[Us];
      }
      n.continuous_check[Us] += 2;
    } else {
      n.checkers = ZERO_BB;
      n.continuous_check[Us] = 0;
    }
  }

  // Material is kept from Black's point of view, so White's gains are subtracted.
  n.material = Us == BLACK ? prev->material + delta : prev->material - delta;
  side_to_move = Them;
  n.board_key = board_key;
  n.hand_key = hand_key;
  n.hand = hand[Them];
  // Comes last because it reads the finished board, groups and king squares, and writes through
  // st.
  update_check_info<Them>();
}

// Takes back the latest move; Us is the side that made it, not the side now to move. Board, hands
// and piece list are rebuilt from m and st->captured, while keys, material and check information
// return by stepping back to the previous record.
template <Color Us>
void Position::undo_move(Move m) {
  constexpr Color Them = ~Us;
  const Square to = to_sq(m);
  // Fetched first, because restoring a captured piece reuses this entry.
  const uint8_t pn = piece_list.number_by_square[to];

  if (is_drop(m)) {
    const Piece kind = move_dropped_piece(m);
    const FeaturePair base = FEATURE_BASE_HAND[Us][kind];
    // The hand has already shrunk, so its count is the slot the piece left: from three pawns the
    // drop took slot 2, and the count is now 2.
    const uint32_t c = static_cast<uint32_t>(hand_count(hand[Us], kind));
    piece_list.black_view[pn] = base.black_view + c;
    piece_list.white_view[pn] = base.white_view + c;
    piece_list.number_by_hand_index[base.black_view + c] = pn;
    hand[Us] = add_hand(hand[Us], kind);
    by_type[NO_PIECE] ^= SQUARE_BB[to];
    by_type[kind] ^= SQUARE_BB[to];
    by_color[Us] ^= SQUARE_BB[to];
    board[to] = NO_PIECE;
  } else {
    const Square from = from_sq(m);
    const Piece arriving = moved_after_piece(m);
    const Piece moved = is_promote(m) ? static_cast<Piece>(arriving ^ PIECE_PROMOTE) : arriving;
    by_type[NO_PIECE] ^= SQUARE_BB[to];
    by_type[type_of(arriving)] ^= SQUARE_BB[to];
    by_color[Us] ^= SQUARE_BB[to];

    const Piece captured = st->captured;
    if (captured != NO_PIECE) {
      board[to] = captured;
      by_type[NO_PIECE] |= SQUARE_BB[to];
      by_type[type_of(captured)] |= SQUARE_BB[to];
      by_color[Them] |= SQUARE_BB[to];
      const Piece kind = raw_type_of(captured);
      const uint32_t c = static_cast<uint32_t>(hand_count(hand[Us], kind));
      // The capture went to the end of the hand, so its slot is the count minus one, read before
      // the hand shrinks.
      const uint8_t cnum = piece_list.number_by_hand_index[FEATURE_BASE_HAND[Us][kind].black_view + c - 1];
      const FeaturePair back = board_feature(captured, to);
      piece_list.black_view[cnum] = back.black_view;
      piece_list.white_view[cnum] = back.white_view;
      piece_list.number_by_square[to] = cnum;
      hand[Us] = sub_hand(hand[Us], kind);
    } else {
      board[to] = NO_PIECE;
    }

    board[from] = moved;
    by_type[NO_PIECE] |= SQUARE_BB[from];
    by_type[type_of(moved)] |= SQUARE_BB[from];
    by_color[Us] |= SQUARE_BB[from];
    const FeaturePair back = board_feature(moved, from);
    piece_list.black_view[pn] = back.black_view;
    piece_list.white_view[pn] = back.white_view;
    piece_list.number_by_square[from] = pn;
    if (type_of(moved) == KING) king_square[Us] = from;
  }

  update_groups();
  side_to_move = Us;
  // Stepping back has to follow the read of st->captured above.
  st = st->previous;
  --game_ply;
}

// Passes the turn. The whole record is copied because blockers, pinners and partial keys depend
// only on the pieces; just what depends on the side to move is redone. game_ply does not advance.
void Position::do_null_move(StateInfo& new_state) {
  std::memcpy(static_cast<void*>(&new_state), static_cast<const void*>(st), sizeof(StateInfo));
  new_state.previous = st;
  st = &new_state;
  // The sums stay as copied, since no piece moved; only the final value is marked for recomputing.
  st->accumulator.value_valid = 0;
  // Passing changes no piece: an evaluation update that reaches back through this record adds nothing.
  st->changes.count = 0;
  const Color passing = side_to_move;
  side_to_move = ~side_to_move;
  st->board_key ^= ZobristKeys::side;
  st->plies_from_null = 0;
  st->hand = hand[side_to_move];
  // Passing gives no check, so the passing side's run of checks ends; the opponent's run is kept.
  st->continuous_check[passing] = 0;
  side_to_move == BLACK ? set_check_info<BLACK>() : set_check_info<WHITE>();
}

void Position::undo_null_move() {
  st = st->previous;
  side_to_move = ~side_to_move;
}

// The template bodies live in this source file, so other translation units link against these
// instantiations.
template void Position::set_check_info<BLACK>();
template void Position::set_check_info<WHITE>();
template void Position::update_check_info<BLACK>();
template void Position::update_check_info<WHITE>();
template void Position::do_move<BLACK>(Move, StateInfo&, bool);
template void Position::do_move<WHITE>(Move, StateInfo&, bool);
template void Position::undo_move<BLACK>(Move);
template void Position::undo_move<WHITE>(Move);

}  // namespace engine
