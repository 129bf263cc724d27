// A slow model of the rules for the engine tests, written from the rules of the game alone: a board
// array and hand counts, attacks by walking, and a generator of the legal moves with every rule (no
// second pawn on a file, no pawn drop that mates, no piece left without a further move, promotion only
// touching the zone, no move that leaves the own king attacked).
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "position.hpp"
#include "test_support.hpp"

namespace engine::testing {

struct RefPosition {
  Piece board[SQ_NB] = {};
  int hand[COLOR_NB][PIECE_RAW_NB] = {};
  Color side = BLACK;

  static RefPosition of(const Position& pos) {
    RefPosition r;
    for (int s = 0; s < SQ_NB; ++s)
      r.board[s] = pos.board[s];
    for (Color c : {BLACK, WHITE})
      for (int k = PAWN; k <= GOLD; ++k)
        r.hand[c][k] = hand_count(pos.hand[c], static_cast<Piece>(k));
    r.side = pos.side_to_move;
    return r;
  }

  Bitboard occupied() const {
    Bitboard b;
    for (int s = 0; s < SQ_NB; ++s)
      if (board[s] != NO_PIECE) b |= square_set(s);
    return b;
  }

  Square king(Color c) const {
    for (int s = 0; s < SQ_NB; ++s)
      if (board[s] == make_piece(c, KING)) return static_cast<Square>(s);
    return SQ_NB;
  }

  // The pieces of colour c that attack sq when `occ` are the occupied squares.
  Bitboard attackers(Color c, Square sq, const Bitboard& occ) const {
    Bitboard b;
    if (!is_ok(sq)) return b;
    for (int s = 0; s < SQ_NB; ++s)
      if (board[s] != NO_PIECE && color_of(board[s]) == c &&
          reference_attacks(board[s], static_cast<Square>(s), occ).test(sq))
        b |= square_set(s);
    return b;
  }
  Bitboard attackers(Color c, Square sq) const { return attackers(c, sq, occupied()); }

  // The squares each piece attacks under `occ` (empty for an empty square), to answer many queries.
  struct AttackMap {
    Bitboard of[SQ_NB];
  };
  AttackMap attack_map(const Bitboard& occ) const {
    AttackMap map;
    for (int s = 0; s < SQ_NB; ++s)
      map.of[s] = reference_attacks(board[s], static_cast<Square>(s), occ);
    return map;
  }
  Bitboard attackers(Color c, Square sq, const AttackMap& map) const {
    Bitboard b;
    for (int s = 0; s < SQ_NB; ++s)
      if (board[s] != NO_PIECE && color_of(board[s]) == c && map.of[s].test(sq)) b |= square_set(s);
    return b;
  }

  bool attacked(Square sq, Color by) const {
    if (!is_ok(sq)) return false;
    const Bitboard occ = occupied();
    for (int s = 0; s < SQ_NB; ++s)
      if (board[s] != NO_PIECE && color_of(board[s]) == by &&
          reference_attacks(board[s], static_cast<Square>(s), occ).test(sq))
        return true;
    return false;
  }
  bool in_check(Color c) const { return attacked(king(c), ~c); }

  RefPosition after(Move m) const {
    RefPosition r = *this;
    const Square to = to_sq(m);
    if (is_drop(m)) {
      r.board[to] = make_piece(side, move_dropped_piece(m));
      --r.hand[side][move_dropped_piece(m)];
    } else {
      const Square from = from_sq(m);
      if (r.board[to] != NO_PIECE) ++r.hand[side][raw_type_of(r.board[to])];
      r.board[to] = is_promote(m) ? promoted(r.board[from]) : r.board[from];
      r.board[from] = NO_PIECE;
    }
    r.side = ~side;
    return r;
  }

  // Every move of the side to move that obeys the piece's movement, ignoring the own king.
  std::vector<Move> candidate_moves() const {
    std::vector<Move> moves;
    const Color us = side;
    const Bitboard occ = occupied();
    const auto in_zone = [us](Square s) { return is_last_ranks(us, rank_of(s), 3); };
    for (int f = 0; f < SQ_NB; ++f) {
      const Piece pc = board[f];
      if (pc == NO_PIECE || color_of(pc) != us) continue;
      const Square from = static_cast<Square>(f);
      for (Bitboard targets = reference_attacks(pc, from, occ); targets;) {
        const Square to = targets.pop();
        if (board[to] != NO_PIECE && color_of(board[to]) == us) continue;
        const Piece kind = type_of(pc);
        const bool must_promote = ((kind == PAWN || kind == LANCE) && is_last_ranks(us, rank_of(to), 1)) ||
                                  (kind == KNIGHT && is_last_ranks(us, rank_of(to), 2));
        if (!must_promote) moves.push_back(make_move(from, to, pc));
        if (can_promote(pc) && (in_zone(from) || in_zone(to)))
          moves.push_back(make_move_promote(from, to, pc));
      }
    }
    for (int k = PAWN; k <= GOLD; ++k) {
      const Piece kind = static_cast<Piece>(k);
      if (hand[us][k] == 0) continue;
      for (int t = 0; t < SQ_NB; ++t) {
        const Square to = static_cast<Square>(t);
        if (board[t] != NO_PIECE) continue;
        if ((kind == PAWN || kind == LANCE) && is_last_ranks(us, rank_of(to), 1)) continue;
        if (kind == KNIGHT && is_last_ranks(us, rank_of(to), 2)) continue;
        if (kind == PAWN) {
          bool second_pawn = false;
          for (int r = 0; r < 9; ++r)
            if (board[file_of(to) * 9 + r] == make_piece(us, PAWN)) second_pawn = true;
          if (second_pawn) continue;
        }
        moves.push_back(make_move_drop(to, kind, us));
      }
    }
    return moves;
  }

  bool is_legal_candidate(Move m) const {
    const RefPosition next = after(m);
    if (next.in_check(side)) return false;
    // A pawn drop may not give checkmate.
    if (is_drop(m) && move_dropped_piece(m) == PAWN && next.in_check(~side) && !next.has_legal_move())
      return false;
    return true;
  }

  bool has_legal_move() const {
    for (Move m : candidate_moves())
      if (is_legal_candidate(m)) return true;
    return false;
  }

  std::vector<Move> legal_moves() const {
    std::vector<Move> moves;
    for (Move m : candidate_moves())
      if (is_legal_candidate(m)) moves.push_back(m);
    return moves;
  }

  // blockers[k]: pieces of either colour that alone stand between king k and an enemy slider aimed at
  // it; pinners[e]: those sliders of colour e whose lone blocker is of the king's colour. A slider aimed
  // at the king does not count as a blocker of another one behind it (it attacks the king itself).
  void pins(Bitboard blockers[COLOR_NB], Bitboard pinners[COLOR_NB]) const {
    for (Color k : {BLACK, WHITE}) {
      blockers[k] = ZERO_BB;
      pinners[~k] = ZERO_BB;
      const Square ksq = king(k);
      const Color e = ~k;
      // The enemy sliders whose ray reaches the king on an empty board, with the squares between.
      std::vector<std::pair<int, std::vector<int>>> snipers;
      Bitboard sniper_squares;
      for (int s = 0; s < SQ_NB; ++s) {
        const Piece pc = board[s];
        if (pc == NO_PIECE || color_of(pc) != e) continue;
        const int dir = e == BLACK ? 1 : -1;
        for (const Step st : piece_slides(type_of(pc))) {
          std::vector<int> between;
          for (int f = s / 9 + st.file, r = s % 9 + st.rank * dir; on_board(f, r);
               f += st.file, r += st.rank * dir) {
            if (f * 9 + r == ksq) {
              snipers.emplace_back(s, between);
              sniper_squares |= square_set(s);
              break;
            }
            between.push_back(f * 9 + r);
          }
        }
      }
      for (const auto& [s, between] : snipers) {
        std::vector<int> pieces;
        for (int t : between)
          if (board[t] != NO_PIECE && !sniper_squares.test(static_cast<Square>(t))) pieces.push_back(t);
        if (pieces.size() != 1) continue;
        blockers[k] |= square_set(pieces[0]);
        if (color_of(board[pieces[0]]) == k) pinners[e] |= square_set(s);
      }
    }
  }
};

// A random position with the standard set of pieces: both kings, each other piece on a random square
// (random colour, sometimes promoted, never where it could not move) or in a random hand; the side not
// to move is not in check.
inline std::string random_position_sfen(std::mt19937_64& rng) {
  for (;;) {
    RefPosition r;
    const auto random_empty = [&] {
      for (;;) {
        const int s = static_cast<int>(rng() % SQ_NB);
        if (r.board[s] == NO_PIECE) return static_cast<Square>(s);
      }
    };
    r.board[random_empty()] = B_KING;
    r.board[random_empty()] = W_KING;
    const int counts[PIECE_RAW_NB] = {0, 18, 4, 4, 4, 2, 2, 4};
    const int on_board_percent = static_cast<int>(rng() % 100);
    for (int k = PAWN; k <= GOLD; ++k)
      for (int i = 0; i < counts[k]; ++i) {
        const Color c = static_cast<Color>(rng() % 2);
        if (static_cast<int>(rng() % 100) >= on_board_percent) {
          ++r.hand[c][k];
          continue;
        }
        Piece pc = make_piece(c, static_cast<Piece>(k));
        if (can_promote(pc) && rng() % 4 == 0) pc = promoted(pc);
        Square s = random_empty();
        const Piece kind = type_of(pc);
        while (((kind == PAWN || kind == LANCE) && is_last_ranks(c, rank_of(s), 1)) ||
               (kind == KNIGHT && is_last_ranks(c, rank_of(s), 2)))
          s = random_empty();
        r.board[s] = pc;
      }
    r.side = static_cast<Color>(rng() % 2);
    if (r.in_check(~r.side)) continue;
    // Write it as SFEN.
    std::string out;
    for (int rank = 0; rank < 9; ++rank) {
      int empty = 0;
      for (int file = 8; file >= 0; --file) {
        const Piece pc = r.board[file * 9 + rank];
        if (pc == NO_PIECE) {
          ++empty;
          continue;
        }
        if (empty) out += std::to_string(empty);
        empty = 0;
        out += piece_text(pc);
      }
      if (empty) out += std::to_string(empty);
      if (rank < 8) out += '/';
    }
    out += r.side == BLACK ? " b " : " w ";
    std::string hands;
    for (Color c : {BLACK, WHITE})
      for (int k = PAWN; k <= GOLD; ++k)
        if (r.hand[c][k])
          hands += std::to_string(r.hand[c][k]) + PIECE_LETTERS[make_piece(c, static_cast<Piece>(k))];
    out += hands.empty() ? "-" : hands;
    return out + " 1";
  }
}

}  // namespace engine::testing
