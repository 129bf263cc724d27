/*
 * Looks for one move by the side to move that gives mate, and returns it or MOVE_NONE without
 * playing anything on the board. Position::mate1ply builds a MateSearch, whose search() tries
 * drops and then moves and stops at the first hit. A candidate passes when the king cannot take
 * the checking piece, has no flight square, and no other piece can capture the checker, unless a
 * double check makes that capture useless. Sliders are tried only next to the king, so MOVE_NONE
 * does not prove that no mate exists. The side to move must not be in check, since nothing here
 * asks whether a move answers one.
 */
#include "mate1ply.hpp"

#include "position.hpp"
#include "square_walk.hpp"

namespace engine {

namespace {

inline bool contains(const Bitboard& b, Square sq) {
  return any(b & SQUARE_BB[sq]);
}

// C is the attacking side, Them the defender. The boards are taken once at construction and the
// position is held by reference, so an object is valid only while that position lives and stays
// unchanged.
template <Color C>
struct MateSearch {
  static constexpr Color Them = THEM<C>;

  const Position& pos;
  Square K;
  Square OK;
  Bitboard occ;
  Bitboard empty;
  Bitboard not_ours;
  Bitboard zone;
  // Blockers on a line to K are split by owner: theirs are pinned and may capture only along that
  // line, ours uncover a check when they leave it.
  Bitboard their_pinned;
  Bitboard our_pinned;
  Bitboard discoverers;

  explicit MateSearch(const Position& p)
      : pos(p),
        K(p.king_square[Them]),
        OK(p.king_square[C]),
        occ(p.by_type[0]),
        empty(p.by_type[0] ^ ALL_BB),
        not_ours(p.by_color[C] ^ ALL_BB),
        zone(PROMOTION_ZONE_BB[C]),
        their_pinned(p.st->blockers_for_king[Them] & p.by_color[Them]),
        our_pinned(p.st->blockers_for_king[C] & p.by_color[C]),
        discoverers(p.st->blockers_for_king[Them] & p.by_color[C]) {}

  bool in_zone(Square sq) const { return contains(zone, sq); }

  // A protector of `to` other than the piece moving from `from` (SQ_NB for a drop).
  bool protected_by_other(Square to, const Bitboard& occupied, Square from) const {
    // The piece boards still have the moving piece on `from`, so it could count as its own
    // protector; the mask takes it out. For a drop, SQUARE_BB[SQ_NB] has to be an empty board.
    return any(and_not(pos.attackers_to(C, to, occupied), SQUARE_BB[from]));
  }

  bool pin_legal(Square from, Square to) const { return !leaves_pin_line(from, to, OK, our_pinned); }

  // For a move that itself gives check, tells whether it also uncovers one. A discoverer moving
  // along its line towards K keeps its direction and opens nothing; a changed direction, or a
  // direction of 0, counts as opened.
  bool double_check(Square from, Square to) const {
    if (!contains(discoverers, from)) return false;
    const auto line = direction_between(from, K);
    return line == 0 || line != direction_between(to, K);
  }

  // Their pieces that become pinned against K once `from` is vacated.
  Bitboard pinned_after(Square from, const Bitboard& occupied) const {
    // Takes our sliders that would reach K on an empty board and counts the pieces between. If at
    // most one is left, it is pinned when it is theirs. The result differs per origin: a slider
    // blocked by the moving piece and one enemy piece pins the latter once the former leaves.
    const Bitboard ours = pos.by_color[C];
    const Bitboard sliders = and_not(
        ((pos.by_type[ROOK_DRAGON] & ROOK_REACH_BB[K]) | (pos.by_type[BISHOP_HORSE] & BISHOP_REACH_BB[K]) |
         (pos.by_type[LANCE] & LANCE_REACH_BB[K][Them])) &
            ours,
        SQUARE_BB[from]);
    Bitboard pinned = ZERO_BB;
    each_square(sliders, [&](Square slider) {
      const Bitboard between = between_bb(K, slider) & occupied;
      if (between.pop_count() <= 1) pinned = pinned | (between & pos.by_color[Them]);
    });
    return pinned;
  }

  // K may stay in the occupancy here: in a legal position none of our sliders already attacks it,
  // and a drop opens no line. The dropped piece's own ray through K comes from `cover`.
  bool king_escapes_drop(Square to, const Bitboard& cover) const {
    return pos.can_king_escape<C>(to, cover, occ);
  }
  bool king_escapes_move(Square from, Square to, const Bitboard& cover, const Bitboard& occupied) const {
    return pos.can_king_escape_after_move<C>(from, to, cover, occupied);
  }
  bool capturable(Square to, const Bitboard& pinned, const Bitboard& occupied) const {
    return pos.can_piece_capture<C>(to, pinned, occupied);
  }

  static Move drop(Piece kind, Square to) { return make_move_drop(to, kind, C); }

  // Returns the first drop that mates. cover_of gives the squares the new piece denies to the
  // king, for sliders their reach on an empty board: from next to K such a ray meets K's other
  // neighbours in one step or through K itself, so blockers do not matter.
  Move drop_mate(Piece kind, const Bitboard& squares, auto&& cover_of, bool needs_protection) const {
    Move found = MOVE_NONE;
    each_square_until(squares, [&](Square s) {
      if (needs_protection && !protected_by_other(s, occ, SQ_NB)) return false;
      if (king_escapes_drop(s, cover_of(s))) return false;
      if (capturable(s, their_pinned, occ)) return false;
      found = drop(kind, s);
      return true;
    });
    return found;
  }

  // Beside K on a rank or file, the full reach is used so that the square behind K counts as
  // covered although K is in the occupancy. On a diagonal, say above and right of K, the square
  // above and left is two steps away, and a piece directly above K blocks it, so the real attacks
  // are needed.
  Bitboard dragon_cover(Square to, const Bitboard& occupied) const {
    return contains(BISHOP_REACH_BB[K], to) ? (rook_attacks_bb(to, occupied) | KING_EFFECT_BB[to])
                                            : (KING_EFFECT_BB[to] | ROOK_REACH_BB[to]);
  }

  // The order is fixed, drops before moves, and the first mate found is returned. No pawn drop is
  // tried, because the rules of shogi forbid giving mate with one.
  Move search() const {
    const Hand hand = pos.hand[C];
    const Bitboard around = KING_EFFECT_BB[K];
    Move found = MOVE_NONE;

    if (hand_exists(hand, ROOK)) {
      found = drop_mate(
          ROOK, around & ROOK_REACH_BB[K] & empty, [](Square s) { return ROOK_REACH_BB[s]; }, true);
      if (found) return found;
    }
    // An effect taken from K with their colour gives the squares from which our piece hits K; here
    // that is the square in front of their king. Gold, silver and knight use the same reversal.
    if (hand_exists(hand, LANCE)) {
      found = drop_mate(
          LANCE, PAWN_EFFECT_BB[K][Them] & empty, [](Square s) { return LANCE_REACH_BB[s][C]; }, true);
      if (found) return found;
    }
    if (hand_exists(hand, BISHOP)) {
      found = drop_mate(
          BISHOP, around & BISHOP_REACH_BB[K] & empty, [](Square s) { return BISHOP_REACH_BB[s]; }, true);
      if (found) return found;
    }
    if (hand_exists(hand, GOLD)) {
      Bitboard squares = GOLD_EFFECT_BB[K][Them] & empty;
      // The far-side neighbour is already covered by the rook drop.
      if (hand_exists(hand, ROOK)) squares = and_not(squares, PAWN_EFFECT_BB[K][C]);
      found = drop_mate(
          GOLD, squares, [](Square s) { return GOLD_EFFECT_BB[s][C]; }, true);
      if (found) return found;
    }
    // In front of K a gold covers at least those neighbours of K that a silver would, and on the
    // two rear diagonals a bishop does. With both in hand these drops have already failed; with
    // only a gold, just the rear diagonals remain.
    if (hand_exists(hand, SILVER) && !(hand_exists(hand, GOLD) && hand_exists(hand, BISHOP))) {
      Bitboard squares = SILVER_EFFECT_BB[K][Them] & empty;
      if (hand_exists(hand, GOLD)) squares = and_not(squares, GOLD_EFFECT_BB[K][Them]);
      found = drop_mate(
          SILVER, squares, [](Square s) { return SILVER_EFFECT_BB[s][C]; }, true);
      if (found) return found;
    }
    // K cannot take a piece a knight's jump away, and the other square the knight hits is not next
    // to K, hence no protection test and an empty cover.
    if (hand_exists(hand, KNIGHT)) {
      found = drop_mate(
          KNIGHT, KNIGHT_EFFECT_BB[K][Them] & empty, [](Square) { return ZERO_BB; }, false);
      if (found) return found;
    }

    const Bitboard ours = pos.by_color[C];

    // Dragons: every move next to K checks.
    found = each_origin(
        pos.by_type[DRAGON] & ours, [&](Square from, const Bitboard& occupied, const Bitboard& pinned) {
          return first_destination(
              (rook_attacks_bb(from, occupied) | KING_EFFECT_BB[from]) & around & not_ours, [&](Square to) {
                if (!protected_by_other(to, occupied, from) || !pin_legal(from, to)) return MOVE_NONE;
                if (king_escapes_move(from, to, dragon_cover(to, occupied), occupied)) return MOVE_NONE;
                if (capturable(to, pinned, occupied)) return MOVE_NONE;
                return make_move(from, to, pos.board[from]);
              });
        });
    if (found) return found;

    found = each_origin(
        pos.by_type[ROOK] & ours, [&](Square from, const Bitboard& occupied, const Bitboard& pinned) {
          return first_destination(rook_attacks_bb(from, occupied) & around & not_ours, [&](Square to) {
            // Promotion only adds squares to a rook, so the plain move is not tried when promotion
            // is possible. The bishop below is treated alike.
            const bool promote = in_zone(from) || in_zone(to);
            const Bitboard cover = promote ? dragon_cover(to, occupied) : ROOK_REACH_BB[to];
            const Move move =
                promote ? make_move_promote(from, to, pos.board[from]) : make_move(from, to, pos.board[from]);
            return slider_checks(from, to, cover, occupied, pinned, move);
          });
        });
    if (found) return found;

    found = each_origin(
        pos.by_type[HORSE] & ours, [&](Square from, const Bitboard& occupied, const Bitboard& pinned) {
          return first_destination(
              (bishop_attacks_bb(from, occupied) | KING_EFFECT_BB[from]) & around & not_ours, [&](Square to) {
                if (!protected_by_other(to, occupied, from) || !pin_legal(from, to)) return MOVE_NONE;
                if (king_escapes_move(from, to, KING_EFFECT_BB[to] | BISHOP_REACH_BB[to], occupied))
                  return MOVE_NONE;
                if (!double_check(from, to) && capturable(to, pinned, occupied)) return MOVE_NONE;
                return make_move(from, to, pos.board[from]);
              });
        });
    if (found) return found;

    found = each_origin(
        pos.by_type[BISHOP] & ours, [&](Square from, const Bitboard& occupied, const Bitboard& pinned) {
          return first_destination(bishop_attacks_bb(from, occupied) & around & not_ours, [&](Square to) {
            const bool promote = in_zone(from) || in_zone(to);
            const Bitboard cover = promote ? (KING_EFFECT_BB[to] | BISHOP_REACH_BB[to]) : BISHOP_REACH_BB[to];
            const Move move =
                promote ? make_move_promote(from, to, pos.board[from]) : make_move(from, to, pos.board[from]);
            return slider_checks(from, to, cover, occupied, pinned, move);
          });
        });
    if (found) return found;

    found = lance_mate();
    if (found) return found;

    const Bitboard step_pieces =
        (pos.by_type[PAWN] | pos.by_type[KNIGHT] | pos.by_type[SILVER] | pos.by_type[GOLDS]) & ours;
    // This return also skips the knight and pawn searches, so CAND_STEP_PIECES has to include the
    // squares of the gold, silver, knight and both pawn candidate tables.
    if (!any(step_pieces & CHECK_CANDIDATE_BB[K][CAND_STEP_PIECES][C])) return MOVE_NONE;

    found = each_origin(pos.by_type[GOLDS] & ours & CHECK_CANDIDATE_BB[K][CAND_GOLD][C],
                        [&](Square from, const Bitboard& occupied, const Bitboard& pinned) {
                          return first_destination(
                              GOLD_EFFECT_BB[from][C] & GOLD_EFFECT_BB[K][Them] & not_ours, [&](Square to) {
                                return step_checks(from, to, GOLD_EFFECT_BB[to][C], occupied, pinned,
                                                   make_move(from, to, pos.board[from]));
                              });
                        });
    if (found) return found;

    found =
        each_origin(pos.by_type[SILVER] & ours & CHECK_CANDIDATE_BB[K][CAND_SILVER][C],
                    [&](Square from, const Bitboard& occupied, const Bitboard& pinned) {
                      return first_destination(SILVER_EFFECT_BB[from][C] & around & not_ours, [&](Square to) {
                        const Piece silver = pos.board[from];
                        // Plain and promoted silver are both tried because neither covers all that
                        // the other does: the silver hits its rear diagonals, the gold its sides
                        // and the square straight behind.
                        if (contains(SILVER_EFFECT_BB[to][C], K)) {
                          const Move plain = step_checks(from, to, SILVER_EFFECT_BB[to][C], occupied, pinned,
                                                         make_move(from, to, silver));
                          if (plain) return plain;
                        }
                        if ((in_zone(from) || in_zone(to)) && contains(GOLD_EFFECT_BB[to][C], K)) {
                          return step_checks(from, to, GOLD_EFFECT_BB[to][C], occupied, pinned,
                                             make_move_promote(from, to, silver));
                        }
                        return MOVE_NONE;
                      });
                    });
    if (found) return found;

    found = each_origin(pos.by_type[KNIGHT] & ours & CHECK_CANDIDATE_BB[K][CAND_KNIGHT][C],
                        [&](Square from, const Bitboard& occupied, const Bitboard& pinned) {
                          return first_destination(KNIGHT_EFFECT_BB[from][C] & not_ours, [&](Square to) {
                            return knight_checks(from, to, occupied, pinned);
                          });
                        });
    if (found) return found;

    return pawn_mate();
  }

  // Runs `try_origin` for each origin in ascending order with the occupancy
  // less that origin and the pieces of theirs pinned after it leaves.
  Move each_origin(const Bitboard& origins, auto&& try_origin) const {
    // The callback must work with these two boards and not with `occ` and `their_pinned`, which
    // still count the piece on its origin and so hide the lines it opens.
    Move found = MOVE_NONE;
    each_square_until(origins, [&](Square from) {
      const Bitboard occupied = and_not(occ, SQUARE_BB[from]);
      found = try_origin(from, occupied, pinned_after(from, occupied));
      return found != MOVE_NONE;
    });
    return found;
  }

  static Move first_destination(const Bitboard& destinations, auto&& try_destination) {
    Move found = MOVE_NONE;
    each_square_until(destinations, [&](Square to) {
      found = try_destination(to);
      return found != MOVE_NONE;
    });
    return found;
  }

  // Rook and bishop moves: a discovered check needs no capture test.
  Move slider_checks(Square from, Square to, const Bitboard& cover, const Bitboard& occupied,
                     const Bitboard& pinned, Move move) const {
    if (!protected_by_other(to, occupied, from) || !contains(cover, K) || !pin_legal(from, to))
      return MOVE_NONE;
    if (king_escapes_move(from, to, cover, occupied)) return MOVE_NONE;
    // A rook that screens a line to K stands on a diagonal from it, since on a rank or file it
    // would already be giving check, and any rook move leaves that diagonal. With ranks and files
    // swapped for diagonals the same holds for a bishop. So being a discoverer already means
    // double check.
    if (!contains(discoverers, from) && capturable(to, pinned, occupied)) return MOVE_NONE;
    return move;
  }

  // Gold-like and silver moves: only a double check skips the capture test.
  Move step_checks(Square from, Square to, const Bitboard& cover, const Bitboard& occupied,
                   const Bitboard& pinned, Move move) const {
    // Does not test that the piece hits K; callers must pass only a `to` whose cover contains K.
    if (!protected_by_other(to, occupied, from) || !pin_legal(from, to)) return MOVE_NONE;
    if (king_escapes_move(from, to, cover, occupied)) return MOVE_NONE;
    if (!double_check(from, to) && capturable(to, pinned, occupied)) return MOVE_NONE;
    return move;
  }

  Move knight_checks(Square from, Square to, const Bitboard& occupied, const Bitboard& pinned) const {
    const Piece knight = pos.board[from];
    // A plain check comes from two ranks away and a promoted one from next to K, so a destination
    // fits at most one branch. A knight's jump always leaves the line it screened, so being a
    // discoverer is enough for double check.
    if (contains(KNIGHT_EFFECT_BB[to][C], K)) {
      // A knight check cannot be blocked and needs no protector.
      if (!pin_legal(from, to)) return MOVE_NONE;
      if (king_escapes_move(from, to, KNIGHT_EFFECT_BB[to][C], occupied)) return MOVE_NONE;
      if (!contains(discoverers, from) && capturable(to, pinned, occupied)) return MOVE_NONE;
      return make_move(from, to, knight);
    }
    if ((in_zone(from) || in_zone(to)) && contains(GOLD_EFFECT_BB[to][C], K)) {
      if (!protected_by_other(to, occupied, from) || !pin_legal(from, to)) return MOVE_NONE;
      if (king_escapes_move(from, to, GOLD_EFFECT_BB[to][C], occupied)) return MOVE_NONE;
      if (!contains(discoverers, from) && capturable(to, pinned, occupied)) return MOVE_NONE;
      return make_move_promote(from, to, knight);
    }
    return MOVE_NONE;
  }

  Move lance_mate() const {
    constexpr Rank boundary = C == BLACK ? RANK_3 : RANK_7;
    Move found = MOVE_NONE;
    each_square_until(
        pos.by_type[LANCE] & pos.by_color[C] & CHECK_CANDIDATE_BB[K][CAND_LANCE][C], [&](Square from) {
          const Bitboard occupied = and_not(occ, SQUARE_BB[from]);
          const Piece lance = pos.board[from];
          found = first_destination(
              lance_attacks_bb<C>(from, occupied) & GOLD_EFFECT_BB[K][Them] & not_ours, [&](Square to) {
                // A lance only moves forward, so one that starts in the zone also ends in it and
                // testing `to` is enough.
                const bool promote = in_zone(to);
                const Bitboard cover = promote ? GOLD_EFFECT_BB[to][C] : LANCE_REACH_BB[to][C];
                if (contains(cover, K) && protected_by_other(to, occupied, from) && pin_legal(from, to) &&
                    !king_escapes_move(from, to, cover, occupied) &&
                    (contains(discoverers, from) || !capturable(to, their_pinned, occupied))) {
                  return promote ? make_move_promote(from, to, lance) : make_move(from, to, lance);
                }
                // On the zone's first rank the plain lance is tried too, since its ray runs
                // through K. For BLACK with K on 52 and the lance arriving on 53, a promoted lance
                // covers 42, 62, 43 and 63, but only the plain one covers 51 behind K.
                if (rank_of(to) == boundary) {
                  const Bitboard plain_cover = LANCE_REACH_BB[to][C];
                  if (contains(plain_cover, K) && protected_by_other(to, occupied, from) &&
                      pin_legal(from, to) && !king_escapes_move(from, to, plain_cover, occupied) &&
                      !capturable(to, their_pinned, occupied)) {
                    return make_move(from, to, lance);
                  }
                }
                return MOVE_NONE;
              });
          return found != MOVE_NONE;
        });
    return found;
  }

  Move pawn_mate() const {
    const Bitboard pawns = pos.by_type[PAWN] & pos.by_color[C];
    const Piece pawn = make_piece(C, PAWN);
    auto enterable = [&](Square to) { return !contains(pos.by_color[C], to); };

    // Only one square is a single push away from the square in front of K, so lsb takes the whole
    // set. A push ending in the zone is left to the loop below, where the promoted pawn covers
    // more.
    const Bitboard step_origin = pawns & CHECK_CANDIDATE_BB[K][CAND_PAWN][C];
    if (any(step_origin)) {
      const Square from = step_origin.lsb();
      const Square to = PAWN_EFFECT_BB[K][Them].lsb();
      const Bitboard occupied = and_not(occ, SQUARE_BB[from]);
      if (enterable(to) && !in_zone(to) && protected_by_other(to, occupied, from) && pin_legal(from, to) &&
          !king_escapes_move(from, to, ZERO_BB, occupied) && !capturable(to, their_pinned, occupied)) {
        return make_move(from, to, pawn);
      }
    }

    Move found = MOVE_NONE;
    each_square_until(pawns & CHECK_CANDIDATE_BB[K][CAND_PAWN_PROMOTE][C], [&](Square from) {
      const Square to = PAWN_EFFECT_BB[from][C].lsb();
      const Bitboard occupied = and_not(occ, SQUARE_BB[from]);
      const Bitboard cover = GOLD_EFFECT_BB[to][C];
      if (enterable(to) && contains(cover, K) && protected_by_other(to, occupied, from) &&
          pin_legal(from, to) && !king_escapes_move(from, to, cover, occupied) &&
          !capturable(to, their_pinned, occupied)) {
        found = make_move_promote(from, to, pawn);
      }
      return found != MOVE_NONE;
    });
    return found;
  }
};

}  // namespace

// Tells whether a move takes a pinned piece off its line to `king`. A piece pinned on the king's
// file may move along it, since its direction stays the same; a sideways step changes it. A pinned
// piece with direction 0 counts as leaving wherever it goes.
bool leaves_pin_line(Square from, Square to, Square king, const Bitboard& pinned) {
  if (!contains(pinned, from)) return false;
  const auto line = direction_between(from, king);
  return line == 0 || line != direction_between(to, king);
}

// Tells whether the king facing C has a flight square once our piece stands on `to`. That square
// itself is left out, so the caller must settle separately that the king cannot capture there.
// Squares holding our other pieces stay in, and attackers_to decides whether they are protected.
template <Color C>
bool Position::can_king_escape(Square to, const Bitboard& coverage, const Bitboard& occupied) const {
  constexpr Color Them = THEM<C>;
  const Position& pos = *this;
  const Square king = pos.king_square[Them];
  const Bitboard candidates =
      and_not(and_not(and_not(KING_EFFECT_BB[king], SQUARE_BB[to]), coverage), pos.by_color[Them]);
  const Bitboard o = occupied | SQUARE_BB[to];
  bool escapes = false;
  each_square_until(candidates, [&](Square s) { return escapes = !any(pos.attackers_to(C, s, o)); });
  return escapes;
}

template <Color C>
bool Position::can_king_escape_after_move(Square from, Square to, const Bitboard& coverage,
                                          const Bitboard& occupied) const {
  constexpr Color Them = THEM<C>;
  const Position& pos = *this;
  const Square king = pos.king_square[Them];
  const Bitboard candidates =
      and_not(and_not(and_not(KING_EFFECT_BB[king], SQUARE_BB[to]), coverage), pos.by_color[Them]);
  // Without the king on its square our sliders also cover the squares behind it.
  const Bitboard o = and_not(occupied | SQUARE_BB[to], SQUARE_BB[king]);
  bool escapes = false;
  each_square_until(candidates, [&](Square s) {
    // The piece boards still show the mover on `from`, from where it must not guard anything; what
    // it guards from `to` comes in through `coverage`.
    return escapes = !any(and_not(pos.attackers_to(C, s, o), SQUARE_BB[from]));
  });
  return escapes;
}

// Tells whether a piece other than the king can take on `to`; the king's own capture is settled by
// whether `to` is protected. A pinned piece may capture only when `to` lies in the same direction
// from the king, so that it stays on the pin line.
template <Color C>
bool Position::can_piece_capture(Square to, const Bitboard& pinned, const Bitboard& occupied) const {
  constexpr Color Them = THEM<C>;
  const Position& pos = *this;
  const Square king = pos.king_square[Them];
  const Bitboard capturers = and_not(pos.attackers_to(Them, to, occupied), SQUARE_BB[king]);
  if (!any(pinned)) return any(capturers);
  bool captures = false;
  each_square_until(capturers, [&](Square a) {
    if (!contains(pinned, a)) return captures = true;
    const auto line = direction_between(a, king);
    return captures = line != 0 && line == direction_between(to, king);
  });
  return captures;
}

template <Color C>
Move Position::mate1ply() const {
  return MateSearch<C>(*this).search();
}

// Picks the instantiation for the side to move; the other one would search for a mate by the side
// not on turn.
Move Position::mate1ply() const {
  return side_to_move == WHITE ? mate1ply<WHITE>() : mate1ply<BLACK>();
}

// The template bodies are in this source file, so callers in other translation units link against
// these instantiations.
template bool Position::can_king_escape<BLACK>(Square, const Bitboard&, const Bitboard&) const;
template bool Position::can_king_escape<WHITE>(Square, const Bitboard&, const Bitboard&) const;
template bool Position::can_king_escape_after_move<BLACK>(Square, Square, const Bitboard&,
                                                          const Bitboard&) const;
template bool Position::can_king_escape_after_move<WHITE>(Square, Square, const Bitboard&,
                                                          const Bitboard&) const;
template bool Position::can_piece_capture<BLACK>(Square, const Bitboard&, const Bitboard&) const;
template bool Position::can_piece_capture<WHITE>(Square, const Bitboard&, const Bitboard&) const;
template Move Position::mate1ply<BLACK>() const;
template Move Position::mate1ply<WHITE>() const;

}  // namespace engine
