// The piece texts of the board picture and the from-scratch computation of a state record.
#include "position.hpp"

namespace engine {

const std::string_view PIECE_NAMES_JP[33] = {" 口", " 歩", " 香", " 桂", " 銀", " 角", " 飛", " 金", " 玉",
                                             " と", " 杏", " 圭", " 全", " 馬", " 龍", " 菌", " 王", "^歩",
                                             "^香", "^桂", "^銀", "^角", "^飛", "^金", "^玉", "^と", "^杏",
                                             "^圭", "^全", "^馬", "^龍", "^菌", "^王"};

// Only sets bits, so the square must be empty beforehand; the group bitboards, king_square and the
// state keys are not touched here.
void Position::put_piece_on_board(Piece pc, Square sq, uint8_t number) {
  board[sq] = pc;
  by_type[NO_PIECE] |= SQUARE_BB[sq];
  by_type[type_of(pc)] |= SQUARE_BB[sq];
  by_color[color_of(pc)] |= SQUARE_BB[sq];
  const FeaturePair f = board_feature(pc, sq);
  piece_list.black_view[number] = f.black_view;
  piece_list.white_view[number] = f.white_view;
  piece_list.number_by_square[sq] = number;
}

// Reads the bitboards (groups included), hands, king squares and side to move, so these must be
// final first; plies_from_null and continuous_check keep their values.
void Position::rebuild_state() {
  StateInfo& s = *st;
  s.material_key = s.minor_piece_key = s.board_key = s.hand_key = 0;
  s.non_pawn_key[BLACK] = s.non_pawn_key[WHITE] = 0;
  s.pawn_key = ZobristKeys::no_pawns;

  const Color us = side_to_move;
  s.checkers = all_attackers_to(king_square[us], by_type[NO_PIECE]) & by_color[~us];
  us == BLACK ? update_check_info<BLACK>() : update_check_info<WHITE>();

  for (Bitboard b = by_type[NO_PIECE]; b;) {
    const Square sq = b.pop();
    const Piece pc = board[sq];
    const Key k = ZobristKeys::psq[pc][sq];
    s.board_key ^= k;
    // A promoted pawn has its own kind, so it goes into the minor and non-pawn keys instead.
    if (type_of(pc) == PAWN) {
      s.pawn_key ^= k;
    } else {
      if (is_minor(pc)) s.minor_piece_key ^= k;
      s.non_pawn_key[color_of(pc)] ^= k;
    }
    // The fixed index 8 makes the key independent of squares. Adding keeps duplicates: two Black
    // pawns give twice the value, where XOR would cancel them to 0.
    s.material_key += ZobristKeys::psq[pc][8];
  }
  for (Color c : {BLACK, WHITE})
    for (int k = PAWN; k <= GOLD; ++k)
      s.hand_key +=
          static_cast<Key>(hand_count(hand[c], static_cast<Piece>(k))) * ZobristKeys::hand[c][k];
  s.hand = hand[us];
  // Makes key() differ between equal placements with different sides to move.
  if (us == WHITE) s.board_key ^= ZobristKeys::side;
}

}  // namespace engine
