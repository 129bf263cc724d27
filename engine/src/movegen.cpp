#include "movegen.hpp"

#include <cstdint>

#include "square_walk.hpp"

namespace engine {
namespace {

// The kinds that add the unpromoted moves the others leave out.
constexpr bool adds_unpromoted(GenKind kind) {
  return kind == GenKind::CAPTURES_ALL || kind == GenKind::QUIETS_ALL ||
         kind == GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL ||
         kind == GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL || kind == GenKind::EVASIONS_ALL ||
         kind == GenKind::NON_EVASIONS_ALL || kind == GenKind::LEGAL;
}

// Rank masks built from the word layout (file f in bits 9f.. of its word).
constexpr Bitboard ranks_bb(int first, int last) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (int rank = first; rank <= last; ++rank) {
    low |= 0x40201008040201ULL << rank;
    high |= 0x201ULL << rank;
  }
  return Bitboard(low, high);
}

template <Color Us>
constexpr Bitboard ZONE = Us == BLACK ? ranks_bb(0, 2) : ranks_bb(6, 8);
template <Color Us>
constexpr Bitboard OUTSIDE_ZONE = Us == BLACK ? ranks_bb(3, 8) : ranks_bb(0, 5);
template <Color Us>
constexpr Bitboard LAST_RANK = Us == BLACK ? ranks_bb(0, 0) : ranks_bb(8, 8);
template <Color Us>
constexpr Bitboard SECOND_LAST_RANK = Us == BLACK ? ranks_bb(1, 1) : ranks_bb(7, 7);
template <Color Us>
constexpr Bitboard NOT_LAST_RANK = Us == BLACK ? ranks_bb(1, 8) : ranks_bb(0, 7);
template <Color Us>
constexpr Bitboard NOT_LAST_TWO_RANKS = Us == BLACK ? ranks_bb(2, 8) : ranks_bb(0, 6);
template <Color Us>
constexpr Bitboard REST_RANKS = NOT_LAST_TWO_RANKS<Us>;
// Where a lance may stop unpromoted: default variants keep it off the last
// two ranks, the `_all` variants off the last rank only.
template <Color Us, bool All>
constexpr Bitboard LANCE_PLAIN = All ? NOT_LAST_RANK<Us> : NOT_LAST_TWO_RANKS<Us>;

// Whether a rank is in the zone of a colour: bit (rank + 16 * colour).
constexpr std::uint32_t ZONE_RANKS = 0x01C00007;

template <Color Us>
inline bool in_zone(Square sq) {
  return ((ZONE_RANKS >> (rank_of(sq) + 16 * static_cast<int>(Us))) & 1u) != 0;
}

inline Move board_move(Square from, Square to, Piece after) {
  return static_cast<Move>(static_cast<std::uint32_t>(to) + (static_cast<std::uint32_t>(from) << 7) +
                           (static_cast<std::uint32_t>(after) << 16));
}

// Promotion sets the promote flag and adds 8 to the arriving piece.
inline Move promote_move(Square from, Square to, Piece before) {
  return static_cast<Move>(static_cast<std::uint32_t>(to) + (static_cast<std::uint32_t>(from) << 7) +
                           0x8000u + ((static_cast<std::uint32_t>(before) + 8u) << 16));
}

template <Color Us>
inline Move drop_base(Piece kind) {
  return static_cast<Move>((static_cast<std::uint32_t>(kind) << 7) + 0x4000u +
                           (static_cast<std::uint32_t>(make_piece(Us, kind)) << 16));
}

inline Move with_destination(Move base, Square to) {
  return static_cast<Move>(static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(to));
}

// Squares onto which colour Us may drop a pawn as far as the two-pawn rule
// goes: every square of a file without an unpromoted pawn of Us. Word
// arithmetic on the rank-i squares (one per file); pawns on rank i itself
// are taken out first so that no subtraction borrows into the next file.
template <Color Us>
inline std::uint64_t pawnless_files_word(std::uint64_t rank9, std::uint64_t pawns) {
  const std::uint64_t low_pawns = pawns & ~rank9;
  const std::uint64_t free_files = ((rank9 - low_pawns) & rank9) & ~pawns;
  if constexpr (Us == BLACK) {
    return (rank9 - (free_files >> 7)) ^ rank9;  // ranks b..i of the free files
  } else {
    return rank9 - (free_files >> 8);  // ranks a..h of the free files, plus rank i elsewhere
  }
}

template <Color Us>
inline Bitboard pawnless_files(const Bitboard& pawns) {
  constexpr Bitboard rank9 = ranks_bb(8, 8);
  return Bitboard(pawnless_files_word<Us>(rank9.p[0], pawns.p[0]),
                  pawnless_files_word<Us>(rank9.p[1], pawns.p[1]));
}

// The board-move procedure shared by every generator. `target` holds the
// destinations of non-pawn pieces, `pawn_target` those of pawns, `last_group`
// the gold-like and horse/dragon(/king) pieces of Us visited together.
template <Color Us, bool All>
Move* generate_board_moves(const Position& pos, Move* list, const Bitboard& target,
                           const Bitboard& pawn_target, const Bitboard& last_group) {
  const Bitboard ours = pos.by_color[Us];
  const Bitboard occupied = pos.by_type[0];

  // Pawns: a pawn on its last rank (only a loaded position can hold one)
  // has no move, and must not shift into the neighbouring file.
  const Bitboard pawns = and_not(pos.by_type[PAWN] & ours, LAST_RANK<Us>);
  const Piece pawn = make_piece(Us, PAWN);
  each_square(pawn_attacks_bb<Us>(pawns) & pawn_target, [&](Square to) {
    const Square from = static_cast<Square>(Us == BLACK ? to + 1 : to - 1);
    if (in_zone<Us>(to)) {
      *list++ = promote_move(from, to, pawn);
      if (All && rank_of(to) != (Us == BLACK ? RANK_1 : RANK_9)) *list++ = board_move(from, to, pawn);
    } else {
      *list++ = board_move(from, to, pawn);
    }
  });

  const Piece lance = make_piece(Us, LANCE);
  each_square(pos.by_type[LANCE] & ours, [&](Square from) {
    const Bitboard reach = lance_attacks_bb<Us>(from, occupied) & target;
    each_square(reach & ZONE<Us>, [&](Square to) { *list++ = promote_move(from, to, lance); });
    each_square(reach & LANCE_PLAIN<Us, All>, [&](Square to) { *list++ = board_move(from, to, lance); });
  });

  const Piece knight = make_piece(Us, KNIGHT);
  each_square(pos.by_type[KNIGHT] & ours, [&](Square from) {
    each_square(KNIGHT_EFFECT_BB[from][Us] & target, [&](Square to) {
      if (in_zone<Us>(to)) *list++ = promote_move(from, to, knight);
      if (!(Us == BLACK ? rank_of(to) <= RANK_2 : rank_of(to) >= RANK_8))
        *list++ = board_move(from, to, knight);
    });
  });

  const Piece silver = make_piece(Us, SILVER);
  each_square(pos.by_type[SILVER] & ours, [&](Square from) {
    const Bitboard reach = SILVER_EFFECT_BB[from][Us] & target;
    auto both = [&](Square to) {
      *list++ = promote_move(from, to, silver);
      *list++ = board_move(from, to, silver);
    };
    if (in_zone<Us>(from)) {
      each_square(reach, both);
    } else {
      each_square(reach & ZONE<Us>, both);
      each_square(reach & OUTSIDE_ZONE<Us>, [&](Square to) { *list++ = board_move(from, to, silver); });
    }
  });

  // Bishops and rooks in one pass, so the two kinds interleave by square.
  each_square((pos.by_type[BISHOP] | pos.by_type[ROOK]) & ours, [&](Square from) {
    const Piece piece = pos.board[from];
    const Bitboard reach =
        (type_of(piece) == BISHOP ? bishop_attacks_bb(from, occupied) : rook_attacks_bb(from, occupied)) &
        target;
    auto promoting = [&](Square to) {
      *list++ = promote_move(from, to, piece);
      if (All) *list++ = board_move(from, to, piece);
    };
    if (in_zone<Us>(from)) {
      each_square(reach, promoting);
    } else {
      each_square(reach & ZONE<Us>, promoting);
      each_square(reach & OUTSIDE_ZONE<Us>, [&](Square to) { *list++ = board_move(from, to, piece); });
    }
  });

  each_square(last_group, [&](Square from) {
    const Piece piece = pos.board[from];
    each_square(effects_from(piece, from, occupied) & target,
                [&](Square to) { *list++ = board_move(from, to, piece); });
  });
  return list;
}

// The captures and quiets, divided either way: which squares each kind moves to.
template <Color Us, bool All, GenKind Kind>
Move* generate_family(const Position& pos, Move* list) {
  const Bitboard empty = pos.by_type[0] ^ ALL_BB;
  const Bitboard enemies = pos.by_color[THEM<Us>];
  const Bitboard last_group = (pos.by_type[GOLDS] | pos.by_type[HDK]) & pos.by_color[Us];
  if constexpr (Kind == GenKind::CAPTURES || Kind == GenKind::CAPTURES_ALL) {
    return generate_board_moves<Us, All>(pos, list, enemies, enemies, last_group);
  } else if constexpr (Kind == GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS ||
                       Kind == GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL) {
    const Bitboard pawn_target = enemies | and_not(ZONE<Us>, pos.by_color[Us]);
    return generate_board_moves<Us, All>(pos, list, enemies, pawn_target, last_group);
  } else if constexpr (Kind == GenKind::QUIETS || Kind == GenKind::QUIETS_ALL) {
    list = generate_board_moves<Us, All>(pos, list, empty, empty, last_group);
    return generate_drops<Us>(pos, list, empty);
  } else {
    static_assert(Kind == GenKind::QUIETS_MINUS_PAWN_PROMOTIONS ||
                  Kind == GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL);
    list = generate_board_moves<Us, All>(pos, list, empty, empty & OUTSIDE_ZONE<Us>, last_group);
    return generate_drops<Us>(pos, list, empty);
  }
}

// Writes the drops of `count` kinds (their move words in `bases`) on each square.
inline Move* drops_on(Move* list, const Bitboard& squares, const Move* bases, int count) {
  each_square(squares, [&](Square to) {
    for (int i = 0; i < count; ++i)
      *list++ = with_destination(bases[i], to);
  });
  return list;
}

template <Color Us, bool All>
Move* evasions(const Position& pos, Move* list) {
  const Square king = pos.king_square[Us];
  const Bitboard occupied_without_king = and_not(pos.by_type[0], SQUARE_BB[king]);
  Bitboard covered = ZERO_BB;
  Square checker = SQ_NB;
  int checker_count = 0;
  each_square(pos.st->checkers, [&](Square sq) {
    covered = covered | effects_from(pos.board[sq], sq, occupied_without_king);
    checker = sq;
    ++checker_count;
  });
  const Piece king_piece = make_piece(Us, KING);
  each_square(and_not(and_not(KING_EFFECT_BB[king], pos.by_color[Us]), covered),
              [&](Square to) { *list++ = board_move(king, to, king_piece); });
  if (checker_count != 1) return list;

  const Bitboard between = between_bb(checker, king);
  const Bitboard target = between | SQUARE_BB[checker];
  const Bitboard last_group =
      (pos.by_type[GOLDS] | pos.by_type[HORSE] | pos.by_type[DRAGON]) & pos.by_color[Us];
  list = generate_board_moves<Us, All>(pos, list, target, target, last_group);
  return generate_drops<Us>(pos, list, between);
}

template <Color Us, bool All>
Move* non_evasions(const Position& pos, Move* list) {
  const Bitboard target = pos.by_color[Us] ^ ALL_BB;
  const Bitboard last_group = (pos.by_type[GOLDS] | pos.by_type[HDK]) & pos.by_color[Us];
  list = generate_board_moves<Us, All>(pos, list, target, target, last_group);
  return generate_drops<Us>(pos, list, pos.by_type[0] ^ ALL_BB);
}

template <Color Us>
Move* legal_moves(const Position& pos, Move* list) {
  Move* end = any(pos.st->checkers) ? evasions<Us, true>(pos, list) : non_evasions<Us, true>(pos, list);
  const Square king = pos.king_square[Us];
  const Bitboard blockers = pos.st->blockers_for_king[Us];
  const Bitboard occupied = pos.by_type[0];
  Move* current = list;
  while (current != end) {
    const Move m = *current;
    bool legal = true;
    if (!is_drop(m)) {
      const Square from = from_sq(m);
      const Square to = to_sq(m);
      if (from == king) {
        legal = !any(pos.attackers_to(THEM<Us>, to, and_not(occupied, SQUARE_BB[from])));
      } else if (any(blockers & SQUARE_BB[from])) {
        const auto line = direction_between(from, king);
        legal = line != 0 && line == direction_between(to, king);
      }
    }
    if (legal) {
      ++current;
    } else {
      // The last move takes the freed slot; no shifting of the list.
      *current = *--end;
    }
  }
  return end;
}

template <Color Us, GenKind Kind>
Move* generate_for(const Position& pos, Move* list) {
  constexpr bool All = adds_unpromoted(Kind);
  if constexpr (Kind == GenKind::LEGAL) {
    return legal_moves<Us>(pos, list);
  } else if constexpr (Kind == GenKind::EVASIONS || Kind == GenKind::EVASIONS_ALL) {
    return evasions<Us, All>(pos, list);
  } else if constexpr (Kind == GenKind::NON_EVASIONS || Kind == GenKind::NON_EVASIONS_ALL) {
    return non_evasions<Us, All>(pos, list);
  } else {
    return generate_family<Us, All, Kind>(pos, list);
  }
}

}  // namespace

template <Color Us>
Move* generate_drops(const Position& pos, Move* list, Bitboard target) {
  const Hand hand = pos.hand[Us];
  if (hand == 0) return list;

  if (hand_exists(hand, PAWN)) {
    Bitboard squares = target & NOT_LAST_RANK<Us> & pawnless_files<Us>(pos.by_type[PAWN] & pos.by_color[Us]);
    // The one square from which a dropped pawn checks their king: a drop
    // that mates there is forbidden.
    const Bitboard front = PAWN_EFFECT_BB[pos.king_square[THEM<Us>]][THEM<Us>];
    if (any(front & squares) && !pos.pawn_drop_not_mate<Us>(front.lsb())) squares = squares ^ front;
    const Move pawn_drop = drop_base<Us>(PAWN);
    each_square(squares, [&](Square to) { *list++ = with_destination(pawn_drop, to); });
  }

  // Knight and lance come first, so the kinds allowed on the last two ranks
  // are suffixes of this list.
  Move bases[6];
  int count = 0;
  const bool knight = hand_exists(hand, KNIGHT);
  const bool lance = hand_exists(hand, LANCE);
  if (knight) bases[count++] = drop_base<Us>(KNIGHT);
  if (lance) bases[count++] = drop_base<Us>(LANCE);
  const int minor_count = count;
  if (hand_exists(hand, SILVER)) bases[count++] = drop_base<Us>(SILVER);
  if (hand_exists(hand, GOLD)) bases[count++] = drop_base<Us>(GOLD);
  if (hand_exists(hand, BISHOP)) bases[count++] = drop_base<Us>(BISHOP);
  if (hand_exists(hand, ROOK)) bases[count++] = drop_base<Us>(ROOK);
  if (count == 0) return list;

  if (minor_count != 0) {
    list = drops_on(list, target & LAST_RANK<Us>, bases + minor_count, count - minor_count);
    const int skip_knight = knight ? 1 : 0;
    list = drops_on(list, target & SECOND_LAST_RANK<Us>, bases + skip_knight, count - skip_knight);
    return drops_on(list, target & REST_RANKS<Us>, bases, count);
  }
  return drops_on(list, target, bases, count);
}

template Move* generate_drops<BLACK>(const Position&, Move*, Bitboard);
template Move* generate_drops<WHITE>(const Position&, Move*, Bitboard);

template <GenKind Kind>
Move* generate(const Position& pos, Move* list) {
  return pos.side_to_move == BLACK ? generate_for<BLACK, Kind>(pos, list)
                                   : generate_for<WHITE, Kind>(pos, list);
}

template Move* generate<GenKind::CAPTURES>(const Position&, Move*);
template Move* generate<GenKind::CAPTURES_ALL>(const Position&, Move*);
template Move* generate<GenKind::QUIETS>(const Position&, Move*);
template Move* generate<GenKind::QUIETS_ALL>(const Position&, Move*);
template Move* generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS>(const Position&, Move*);
template Move* generate<GenKind::CAPTURES_PLUS_PAWN_PROMOTIONS_ALL>(const Position&, Move*);
template Move* generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS>(const Position&, Move*);
template Move* generate<GenKind::QUIETS_MINUS_PAWN_PROMOTIONS_ALL>(const Position&, Move*);
template Move* generate<GenKind::EVASIONS>(const Position&, Move*);
template Move* generate<GenKind::EVASIONS_ALL>(const Position&, Move*);
template Move* generate<GenKind::NON_EVASIONS>(const Position&, Move*);
template Move* generate<GenKind::NON_EVASIONS_ALL>(const Position&, Move*);
template Move* generate<GenKind::LEGAL>(const Position&, Move*);

}  // namespace engine
