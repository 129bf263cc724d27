// Checks of the engine's board core against the rules model, shared by the quick and the long tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "position.hpp"
#include "reference_rules.hpp"

namespace engine::testing {

// Every board move and drop the 16-bit encoding can name for the side to move, completed by to_move.
inline std::vector<Move> candidate_universe(const Position& pos) {
  std::vector<Move> out;
  for (int f = 0; f < SQ_NB; ++f) {
    // Only squares holding a piece of the side to move can be the origin of a board move.
    if (pos.board[f] == NO_PIECE || color_of(pos.board[f]) != pos.side_to_move) continue;
    for (int t = 0; t < SQ_NB; ++t)
      for (bool promote : {false, true}) {
        const Square from = static_cast<Square>(f), to = static_cast<Square>(t);
        // Both the plain and the promoting form are tried for every target, even where promotion
        // is impossible; those that to_move turns into MOVE_NONE are dropped. The drops below are
        // pushed without that filter, so the legality test also meets drops onto occupied squares
        // and of pieces not in hand.
        const Move m = pos.to_move(promote ? make_move_promote16(from, to) : make_move16(from, to));
        if (m != MOVE_NONE) out.push_back(m);
      }
  }
  for (int k = PAWN; k <= GOLD; ++k)
    for (int t = 0; t < SQ_NB; ++t)
      out.push_back(pos.to_move(make_move_drop(static_cast<Square>(t), static_cast<Piece>(k))));
  return out;
}

// The engine's attack, check, pin and legality answers against the model, on one position.
inline void check_against_model(Position& pos, std::mt19937_64& rng) {
  const RefPosition ref = RefPosition::of(pos);
  const Color us = pos.side_to_move, them = ~us;
  const StateInfo& st = *pos.st;
  const Bitboard occ = pos.pieces();
  ASSERT_EQ(ref.occupied(), occ);

  // Attackers, with the board's occupancy and with an arbitrary one.
  const Bitboard other_occ = random_occupancy(rng);
  // The second occupancy need not match the pieces on the board. An attack query that ignored its
  // occupancy argument and used the board's own would pass the first comparison and fail the
  // second.
  const RefPosition::AttackMap on_board = ref.attack_map(occ), on_other = ref.attack_map(other_occ);
  for (int s = 0; s < SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    for (Color c : {BLACK, WHITE}) {
      ASSERT_EQ(pos.attackers_to(c, sq), ref.attackers(c, sq, on_board)) << pos.sfen(-1) << " sq " << s;
      ASSERT_EQ(pos.attackers_to(c, sq, other_occ), ref.attackers(c, sq, on_other)) << s;
    }
    ASSERT_EQ(pos.all_attackers_to(sq, other_occ),
              ref.attackers(BLACK, sq, on_other) | ref.attackers(WHITE, sq, on_other));
  }

  // Checkers, pins and check squares.
  ASSERT_EQ(st.checkers, ref.attackers(them, ref.king(us))) << pos.sfen(-1);
  ASSERT_EQ(pos.in_check(), ref.in_check(us));
  // The model fills both arrays in one call, indexed by colour like the record's own arrays.
  Bitboard blockers[COLOR_NB], pinners[COLOR_NB];
  ref.pins(blockers, pinners);
  for (Color c : {BLACK, WHITE}) {
    ASSERT_EQ(st.blockers_for_king[c], blockers[c]) << pos.sfen(-1) << " king " << int(c);
    ASSERT_EQ(st.pinners[c], pinners[c]) << pos.sfen(-1) << " sliders " << int(c);
  }
  const Square their_king = ref.king(them);
  for (int k = PAWN; k <= DRAGON; ++k) {
    // A check square of a kind is one from which our piece of that kind would attack their king
    // under the present occupancy. It is found the slow way, by placing the piece on each square
    // in turn and testing the king's square. For KING the loop is skipped, so the record must hold
    // an empty set there.
    Bitboard expected;
    if (k != KING)
      for (int s = 0; s < SQ_NB; ++s)
        if (reference_attacks(make_piece(us, static_cast<Piece>(k)), static_cast<Square>(s), occ)
                .test(their_king))
          expected |= SQUARE_BB[s];
    ASSERT_EQ(st.check_squares[k], expected) << pos.sfen(-1) << " kind " << k;
  }

  // Legality of every move the encoding can name.
  const std::vector<Move> legal = ref.legal_moves();
  // A set makes the lookup cheap for the many candidates below. Going through the candidates
  // instead of the legal moves alone also catches an illegal move that the engine accepts.
  const std::set<Move> legal_set(legal.begin(), legal.end());
  for (Move m : candidate_universe(pos)) {
    const bool model = legal_set.count(m) != 0;
    ASSERT_EQ(pos.legal_input_move(m), model) << pos.sfen(-1) << " " << to_usi_string(m);
    // A move the model allows must pass both halves of the engine's test, pseudo-legality and king
    // safety. For the other moves only the combined answer is compared, since either half may be
    // the one that rejects them.
    if (model) {
      ASSERT_TRUE(pos.pseudo_legal_all(m)) << pos.sfen(-1) << " " << to_usi_string(m);
      ASSERT_TRUE(pos.legal(m)) << pos.sfen(-1) << " " << to_usi_string(m);
    }
    // The default generators' test admits a subset of the all-kinds test.
    if (pos.pseudo_legal(m, false)) {
      ASSERT_TRUE(pos.pseudo_legal_all(m)) << to_usi_string(m);
    }
  }

  // Check test, and the checkers do_move derives from it.
  for (Move m : legal) {
    // In `next` the opponent is to move, so the move gives check exactly when `them` is in check
    // there.
    const RefPosition next = ref.after(m);
    const bool checks = next.in_check(them);
    ASSERT_EQ(pos.gives_check(m), checks) << pos.sfen(-1) << " " << to_usi_string(m);
    StateInfo si;
    // do_move takes the check flag from its caller. The assertion above has already shown that the
    // model's flag equals the engine's own, so the checkers compared next come from a correct
    // input.
    pos.do_move(m, si, checks);
    ASSERT_EQ(si.checkers, next.attackers(us, next.king(them))) << to_usi_string(m);
    pos.undo_move(m);
  }
}

// Everything make and unmake touch, to compare a position before a move with the one after its undo.
struct Snapshot {
  Piece board[SQ_NB];
  Bitboard by_type[PIECE_BB_NB];
  Bitboard by_color[COLOR_NB];
  Hand hand[COLOR_NB];
  Square king_square[COLOR_NB];
  Color side_to_move;
  int32_t game_ply;
  // The address of the record, compared as a pointer: an undo must return to the very same record,
  // not to an equal copy.
  StateInfo* st;
  uint32_t black_view[PIECE_NUMBER_NB], white_view[PIECE_NUMBER_NB];
  uint8_t number_by_square[SQ_NB];
  // Raw bytes instead of a StateInfo copy, so that memcmp can compare the whole record, padding
  // included; a member-wise copy need not preserve padding.
  std::unique_ptr<unsigned char[]> record;  // the bytes of the current record

  explicit Snapshot(const Position& pos) : record(new unsigned char[sizeof(StateInfo)]) {
    std::memcpy(board, pos.board, sizeof(board));
    std::memcpy(static_cast<void*>(by_type), pos.by_type, sizeof(by_type));
    std::memcpy(static_cast<void*>(by_color), pos.by_color, sizeof(by_color));
    std::memcpy(hand, pos.hand, sizeof(hand));
    std::memcpy(king_square, pos.king_square, sizeof(king_square));
    side_to_move = pos.side_to_move;
    game_ply = pos.game_ply;
    st = pos.st;
    std::memcpy(black_view, pos.piece_list.black_view, sizeof(black_view));
    std::memcpy(white_view, pos.piece_list.white_view, sizeof(white_view));
    std::memcpy(number_by_square, pos.piece_list.number_by_square, sizeof(number_by_square));
    std::memcpy(record.get(), static_cast<const void*>(pos.st), sizeof(StateInfo));
  }

  void expect_restored(const Position& pos) const {
    for (int s = 0; s < SQ_NB; ++s) {
      ASSERT_EQ(pos.board[s], board[s]) << s;
      // Numbers are compared on occupied squares only, so an undo may leave an old number behind
      // on an empty square.
      if (board[s] != NO_PIECE) {
        ASSERT_EQ(pos.piece_list.number_by_square[s], number_by_square[s]) << s;
      }
    }
    for (int i = 0; i < PIECE_BB_NB; ++i)
      ASSERT_EQ(pos.by_type[i], by_type[i]) << i;
    for (Color c : {BLACK, WHITE}) {
      ASSERT_EQ(pos.by_color[c], by_color[c]);
      ASSERT_EQ(pos.hand[c], hand[c]);
      ASSERT_EQ(pos.king_square[c], king_square[c]);
    }
    ASSERT_EQ(pos.side_to_move, side_to_move);
    ASSERT_EQ(pos.game_ply, game_ply);
    ASSERT_EQ(pos.st, st);
    for (int n = 0; n < PIECE_NUMBER_NB; ++n) {
      ASSERT_EQ(pos.piece_list.black_view[n], black_view[n]) << n;
      ASSERT_EQ(pos.piece_list.white_view[n], white_view[n]) << n;
    }
    // Moves write to a new record of their own, so the earlier one must be byte for byte what it
    // was when the snapshot was taken.
    ASSERT_EQ(std::memcmp(record.get(), static_cast<const void*>(pos.st), sizeof(StateInfo)), 0)
        << "the record of the restored position changed";
  }
};

// The piece list holds every piece number once, on its square or at its place in a hand.
inline void expect_piece_list_consistent(const Position& pos) {
  // Catches a number used twice. A number still unseen at the end is no error, because a position
  // may lack some pieces.
  bool seen[PIECE_NUMBER_NB] = {};
  const auto mark = [&](uint8_t n) {
    ASSERT_LT(n, PIECE_NUMBER_NB);
    ASSERT_FALSE(seen[n]) << "piece number " << int(n) << " used twice";
    seen[n] = true;
  };
  for (int s = 0; s < SQ_NB; ++s) {
    const Piece pc = pos.board[s];
    if (pc == NO_PIECE) continue;
    const uint8_t n = pos.piece_list.number_by_square[s];
    mark(n);
    // A piece's feature is the base of its kind plus its square. White's view turns the board
    // round with 80 - s, so square 0 becomes 80 and square 40 stays 40.
    ASSERT_EQ(pos.piece_list.black_view[n], FEATURE_BASE_BOARD[pc].black_view + static_cast<uint32_t>(s));
    ASSERT_EQ(pos.piece_list.white_view[n],
              FEATURE_BASE_BOARD[pc].white_view + static_cast<uint32_t>(80 - s));
    // Each king has one fixed number by colour. Any other piece must have a number in the
    // half-open range of its raw type, which a promotion or capture must not break.
    if (type_of(pc) == KING) {
      ASSERT_EQ(n, color_of(pc) == BLACK ? PIECE_NUMBER_BKING : PIECE_NUMBER_WKING);
    } else {
      ASSERT_TRUE(n >= PIECE_NUMBER_FIRST[raw_type_of(pc)] && n < PIECE_NUMBER_END[raw_type_of(pc)]);
    }
  }
  for (Color c : {BLACK, WHITE})
    for (int k = PAWN; k <= GOLD; ++k)
      for (int i = 0; i < hand_count(pos.hand[c], static_cast<Piece>(k)); ++i) {
        // Pieces of one kind in a hand take consecutive features from the base: with two pawns, i
        // = 0 gives the base and i = 1 the base plus one. The table from feature to piece number
        // is indexed by the black view for both colours' hands.
        const FeaturePair base = FEATURE_BASE_HAND[c][k];
        const uint8_t n = pos.piece_list.number_by_hand_index[base.black_view + static_cast<uint32_t>(i)];
        mark(n);
        ASSERT_EQ(pos.piece_list.black_view[n], base.black_view + static_cast<uint32_t>(i));
        ASSERT_EQ(pos.piece_list.white_view[n], base.white_view + static_cast<uint32_t>(i));
      }
}

// The incrementally kept record agrees with the one the SFEN reader computes from scratch.
inline void expect_record_from_scratch(const Position& pos) {
  // The position goes through its own SFEN, so the expected values come from a fresh set-up and
  // owe nothing to the moves that led here.
  Position scratch;
  StateInfo fresh;
  ASSERT_TRUE(scratch.set(pos.sfen(pos.game_ply), &fresh).has_value());
  const StateInfo& s = *pos.st;
  ASSERT_EQ(s.board_key, fresh.board_key) << pos.sfen(-1);
  ASSERT_EQ(s.hand_key, fresh.hand_key);
  ASSERT_EQ(s.material_key, fresh.material_key);
  ASSERT_EQ(s.pawn_key, fresh.pawn_key);
  ASSERT_EQ(s.minor_piece_key, fresh.minor_piece_key);
  ASSERT_EQ(s.non_pawn_key[BLACK], fresh.non_pawn_key[BLACK]);
  ASSERT_EQ(s.non_pawn_key[WHITE], fresh.non_pawn_key[WHITE]);
  // Material is compared with a direct count over this position and with the value from the
  // re-read one.
  ASSERT_EQ(s.material, compute_material(pos));
  ASSERT_EQ(s.material, fresh.material);
  // The record stores the hand of the side to move, not of the side that just moved.
  ASSERT_EQ(s.hand, pos.hand[pos.side_to_move]);
  ASSERT_EQ(s.checkers, fresh.checkers) << pos.sfen(-1);
  for (Color c : {BLACK, WHITE}) {
    ASSERT_EQ(s.blockers_for_king[c], fresh.blockers_for_king[c]) << pos.sfen(-1);
    ASSERT_EQ(s.pinners[c], fresh.pinners[c]) << pos.sfen(-1);
  }
  for (int k = PAWN; k <= DRAGON; ++k)
    ASSERT_EQ(s.check_squares[k], fresh.check_squares[k]) << k;
  for (int i = 0; i < PIECE_BB_NB; ++i)
    ASSERT_EQ(pos.by_type[i], scratch.by_type[i]) << i;
  // Holds because these walks never evaluate a position; running an evaluation before this check
  // would set the flags.
  ASSERT_EQ(s.accumulator.sums_valid, 0);
  ASSERT_EQ(s.accumulator.value_valid, 0);
}

// A seeded random legal walk: every step is checked against the from-scratch record, then the walk is
// taken back and every position restored exactly.
inline void random_walk(Position& pos, std::mt19937_64& rng, int plies, int& plies_played) {
  // Sized once and never grown: each record points to its predecessor, and a reallocation would
  // leave those pointers dangling. After the full undo `pos` is back on the caller's record.
  std::vector<StateInfo> states(static_cast<size_t>(plies));
  std::vector<Move> line;
  std::vector<std::unique_ptr<Snapshot>> before;
  // One record serves all null moves, since each is taken back before the next move is made.
  StateInfo null_state;
  for (int ply = 0; ply < plies; ++ply) {
    std::vector<Move> moves;
    // The moves come from the engine's own legality test, so a walk does not need the model.
    for (Move m : candidate_universe(pos))
      if (pos.legal_input_move(m)) moves.push_back(m);
    if (moves.empty()) break;
    // Now and then a null move, made and taken back at once.
    if (!pos.in_check() && rng() % 8 == 0) {
      const Snapshot snap(pos);
      const uint64_t board_key = pos.st->board_key;
      pos.do_null_move(null_state);
      // A null move changes only the side to move, so the board key differs by exactly the side
      // key.
      ASSERT_EQ(pos.st->board_key, board_key ^ ZobristKeys::side);
      ASSERT_EQ(pos.st->previous, snap.st);
      expect_record_from_scratch(pos);
      pos.undo_null_move();
      snap.expect_restored(pos);
      // A failed ASSERT leaves only the function it stands in, so the caller has to ask whether
      // one failed before it goes on.
      if (::testing::Test::HasFatalFailure()) return;
    }
    const Move m = moves[rng() % moves.size()];
    before.push_back(std::make_unique<Snapshot>(pos));
    // The reference stays valid after do_move, because the old record is not moved or freed, only
    // linked to as `previous`.
    const StateInfo& prev = *pos.st;
    const bool check = pos.gives_check(m);
    pos.do_move(m, states[static_cast<size_t>(ply)], check);
    line.push_back(m);
    ++plies_played;
    ASSERT_EQ(pos.st->previous, &prev);
    ASSERT_EQ(pos.st->plies_from_null, prev.plies_from_null + 1);
    // do_move has already passed the turn, so the mover is the side not to move now.
    const Color mover = ~pos.side_to_move;
    // The count runs in plies and the mover plays every second one, so each check adds 2: three
    // checks in a row give 2, 4, 6, and a quiet move then resets it to 0. The opponent's count is
    // carried over unchanged.
    ASSERT_EQ(pos.st->continuous_check[mover], check ? prev.continuous_check[mover] + 2 : 0);
    ASSERT_EQ(pos.st->continuous_check[~mover], prev.continuous_check[~mover]);
    expect_record_from_scratch(pos);
    expect_piece_list_consistent(pos);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // `line` and `before` grew together, so the last snapshot always belongs to the position before
  // the last move. Undoing has to run in reverse order to keep that pairing.
  while (!line.empty()) {
    pos.undo_move(line.back());
    line.pop_back();
    before.back()->expect_restored(pos);
    before.pop_back();
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Checks the model's agreement along random games from the start position; returns the positions seen.
inline int check_random_games(Position& pos, StateInfo& root, std::mt19937_64& rng, int games, int plies) {
  int positions = 0;
  for (int game = 0; game < games; ++game) {
    // EXPECT is used because ASSERT needs a function returning void. Moves in these games are not
    // taken back: this call puts `pos` on `root` again before each game, and a caller must
    // likewise set `pos` before using it further.
    EXPECT_TRUE(pos.set(START_SFEN, &root).has_value());
    std::vector<StateInfo> states(static_cast<size_t>(plies));
    for (int ply = 0; ply < plies; ++ply) {
      check_against_model(pos, rng);
      if (::testing::Test::HasFatalFailure()) return positions;
      // Counted only after its checks passed, so a position that fails is not included.
      ++positions;
      // The next move is drawn from the model's list, and an empty list ends the game early.
      const std::vector<Move> moves = RefPosition::of(pos).legal_moves();
      if (moves.empty()) break;
      pos.do_move(moves[rng() % moves.size()], states[static_cast<size_t>(ply)]);
    }
  }
  return positions;
}

inline void check_random_positions(Position& pos, StateInfo& root, std::mt19937_64& rng, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string sfen = random_position_sfen(rng);
    ASSERT_TRUE(pos.set(sfen, &root).has_value()) << sfen;
    check_against_model(pos, rng);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Random walks from the start position and from random positions; returns the plies played.
inline int walk_random_games(Position& pos, StateInfo& root, std::mt19937_64& rng, int games, int plies,
                             int positions, int position_plies) {
  int played = 0;
  for (int game = 0; game < games + positions; ++game) {
    // The first `games` rounds start from the start position and run for `plies`, the rest from
    // random positions for `position_plies`. With games = 2 and positions = 3, rounds 0 and 1 are
    // of the first sort and rounds 2 to 4 of the second.
    const std::string sfen = game < games ? std::string(START_SFEN) : random_position_sfen(rng);
    EXPECT_TRUE(pos.set(sfen, &root).has_value()) << sfen;
    random_walk(pos, rng, game < games ? plies : position_plies, played);
    // The total returned still includes the plies of the walk that failed, as random_walk adds to
    // `played` while it goes.
    if (::testing::Test::HasFatalFailure()) break;
  }
  return played;
}

}  // namespace engine::testing
