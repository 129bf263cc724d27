#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "position.hpp"
#include "reference_rules.hpp"
#include "test_support.hpp"

namespace engine {
namespace {

using testing::RefPosition;

// Everything make and unmake touch, to compare a position before a move with the one after its undo.
struct Snapshot {
  Piece board[SQ_NB];
  Bitboard by_type[PIECE_BB_NB];
  Bitboard by_color[COLOR_NB];
  Hand hand[COLOR_NB];
  Square king_square[COLOR_NB];
  Color side_to_move;
  int32_t game_ply;
  StateInfo* st;
  uint32_t black_view[PIECE_NUMBER_NB], white_view[PIECE_NUMBER_NB];
  uint8_t number_by_square[SQ_NB];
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
    ASSERT_EQ(std::memcmp(record.get(), static_cast<const void*>(pos.st), sizeof(StateInfo)), 0)
        << "the record of the restored position changed";
  }
};

// The piece list holds every piece number once, on its square or at its place in a hand.
void expect_piece_list_consistent(const Position& pos) {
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
    ASSERT_EQ(pos.piece_list.black_view[n], FEATURE_BASE_BOARD[pc].black_view + static_cast<uint32_t>(s));
    ASSERT_EQ(pos.piece_list.white_view[n],
              FEATURE_BASE_BOARD[pc].white_view + static_cast<uint32_t>(80 - s));
    if (type_of(pc) == KING) {
      ASSERT_EQ(n, color_of(pc) == BLACK ? PIECE_NUMBER_BKING : PIECE_NUMBER_WKING);
    } else {
      ASSERT_TRUE(n >= PIECE_NUMBER_FIRST[raw_type_of(pc)] && n < PIECE_NUMBER_END[raw_type_of(pc)]);
    }
  }
  for (Color c : {BLACK, WHITE})
    for (int k = PAWN; k <= GOLD; ++k)
      for (int i = 0; i < hand_count(pos.hand[c], static_cast<Piece>(k)); ++i) {
        const FeaturePair base = FEATURE_BASE_HAND[c][k];
        const uint8_t n = pos.piece_list.number_by_hand_index[base.black_view + static_cast<uint32_t>(i)];
        mark(n);
        ASSERT_EQ(pos.piece_list.black_view[n], base.black_view + static_cast<uint32_t>(i));
        ASSERT_EQ(pos.piece_list.white_view[n], base.white_view + static_cast<uint32_t>(i));
      }
}

// The incrementally kept record agrees with the one the SFEN reader computes from scratch.
void expect_record_from_scratch(const Position& pos) {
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
  ASSERT_EQ(s.material, compute_material(pos));
  ASSERT_EQ(s.material, fresh.material);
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
  ASSERT_EQ(s.accumulator.sums_valid, 0);
  ASSERT_EQ(s.accumulator.value_valid, 0);
}

class EngineMakeMove : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::init_tables(); }

  void set(std::string_view sfen) {
    auto r = pos.set(sfen, &root);
    ASSERT_TRUE(r.has_value()) << sfen << ": " << r.error().message;
  }
  Move move(std::string_view text) const {
    const Move m = pos.to_move(text);
    EXPECT_NE(m, MOVE_NONE) << text;
    return m;
  }

  // A seeded random legal walk: every step is checked against the from-scratch record, then the walk is
  // taken back and every position restored exactly.
  void random_walk(std::mt19937_64& rng, int plies) {
    std::vector<StateInfo> states(static_cast<size_t>(plies));
    std::vector<Move> line;
    std::vector<std::unique_ptr<Snapshot>> before;
    StateInfo null_state;
    for (int ply = 0; ply < plies; ++ply) {
      const std::vector<Move> moves = RefPosition::of(pos).legal_moves();
      if (moves.empty()) break;
      // Now and then a null move, made and taken back at once.
      if (!pos.in_check() && rng() % 8 == 0) {
        const Snapshot snap(pos);
        const uint64_t board_key = pos.st->board_key;
        pos.do_null_move(null_state);
        ASSERT_EQ(pos.st->board_key, board_key ^ ZobristKeys::side);
        ASSERT_EQ(pos.st->previous, snap.st);
        expect_record_from_scratch(pos);
        pos.undo_null_move();
        snap.expect_restored(pos);
        if (HasFatalFailure()) return;
      }
      const Move m = moves[rng() % moves.size()];
      before.push_back(std::make_unique<Snapshot>(pos));
      const StateInfo& prev = *pos.st;
      const bool check = pos.gives_check(m);
      pos.do_move(m, states[static_cast<size_t>(ply)], check);
      line.push_back(m);
      ++plies_played;
      ASSERT_EQ(pos.st->previous, &prev);
      ASSERT_EQ(pos.st->plies_from_null, prev.plies_from_null + 1);
      const Color mover = ~pos.side_to_move;
      ASSERT_EQ(pos.st->continuous_check[mover], check ? prev.continuous_check[mover] + 2 : 0);
      ASSERT_EQ(pos.st->continuous_check[~mover], prev.continuous_check[~mover]);
      expect_record_from_scratch(pos);
      expect_piece_list_consistent(pos);
      if (HasFatalFailure()) return;
    }
    while (!line.empty()) {
      pos.undo_move(line.back());
      line.pop_back();
      before.back()->expect_restored(pos);
      before.pop_back();
      if (HasFatalFailure()) return;
    }
  }

  Position pos;
  StateInfo root;
  int plies_played = 0;
};

TEST_F(EngineMakeMove, RandomWalksRestoreEverything) {
  std::mt19937_64 rng(42);
  for (int game = 0; game < 8; ++game) {
    set(START_SFEN);
    random_walk(rng, 150);
    if (HasFatalFailure()) return;
  }
  for (int i = 0; i < 40; ++i) {
    set(testing::random_position_sfen(rng));
    random_walk(rng, 40);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(plies_played, 2000);
}

TEST_F(EngineMakeMove, CapturesPutRawKindsInHand) {
  // Black's silver takes a White dragon.
  set("4k4/9/9/4+r4/4S4/9/9/9/4K4 b - 1");
  const int32_t material = pos.st->material;
  const uint64_t hand_key = pos.st->hand_key;
  StateInfo s1;
  pos.do_move(move("5e5d"), s1);
  EXPECT_EQ(hand_count(pos.hand[BLACK], ROOK), 1);
  EXPECT_EQ(pos.st->captured, W_DRAGON);
  EXPECT_EQ(pos.st->material, material + 2385);
  EXPECT_EQ(pos.st->hand_key, hand_key + ZobristKeys::hand[BLACK][ROOK]);
  EXPECT_EQ(pos.st->changes.count, 2);
  EXPECT_EQ(pos.st->changes.piece_number[1], 36);
  EXPECT_EQ(pos.st->changes.changed[1].new_pair, FEATURE_BASE_HAND[BLACK][ROOK]);
  // White's gold takes a Black tokin: a pawn enters White's hand.
  set("4k4/9/9/9/9/9/9/2g6/2+P1K4 w - 1");
  StateInfo s2;
  const int32_t before = pos.st->material;
  pos.do_move(move("7h7i"), s2);
  EXPECT_EQ(hand_count(pos.hand[WHITE], PAWN), 1);
  EXPECT_EQ(pos.st->material, before - 630);
  EXPECT_EQ(pos.st->captured, B_PRO_PAWN);
}

TEST_F(EngineMakeMove, PromotionKeysAndMaterial) {
  set("4k4/9/9/P8/9/9/9/9/4K4 b - 1");
  StateInfo s;
  const StateInfo& prev = *pos.st;
  pos.do_move(move("9d9c+"), s);
  EXPECT_EQ(pos.st->material, prev.material + 450);
  EXPECT_EQ(pos.st->pawn_key, ZobristKeys::no_pawns);
  EXPECT_EQ(pos.st->minor_piece_key, prev.minor_piece_key ^ ZobristKeys::psq[B_PRO_PAWN][SQ_93]);
  EXPECT_EQ(pos.st->non_pawn_key[BLACK], prev.non_pawn_key[BLACK] ^ ZobristKeys::psq[B_PRO_PAWN][SQ_93]);
  EXPECT_EQ(pos.st->material_key,
            prev.material_key - ZobristKeys::psq[B_PAWN][8] + ZobristKeys::psq[B_PRO_PAWN][8]);
}

TEST_F(EngineMakeMove, DropChecksDiscoveredAndDoubleChecks) {
  // A drop that checks: the dropped piece alone is the checker, material unchanged.
  set("4k4/9/9/9/9/9/9/9/K8 b G 1");
  StateInfo drop;
  const int32_t material = pos.st->material;
  pos.do_move(move("G*5b"), drop);
  EXPECT_EQ(pos.st->checkers, SQUARE_BB[SQ_52]);
  EXPECT_EQ(pos.st->material, material);
  // The silver leaves the lance's line: discovered check only.
  set("4k4/9/9/9/4S4/9/9/4L4/K8 b - 1");
  StateInfo discovered;
  pos.do_move(move("5e6d"), discovered);
  EXPECT_EQ(pos.st->checkers, SQUARE_BB[SQ_58]);
  // The knight checks from 4c and uncovers the lance: two checkers.
  set("4k4/9/9/9/4N4/9/9/4L4/K8 b - 1");
  StateInfo two;
  pos.do_move(move("5e4c"), two);
  EXPECT_EQ(pos.st->checkers, SQUARE_BB[SQ_58] | SQUARE_BB[SQ_43]);
  // With the king on 6a the same move checks nothing.
  set("3k5/9/9/9/4N4/9/9/4L4/K8 b - 1");
  StateInfo none;
  pos.do_move(move("5e4c"), none);
  EXPECT_FALSE(pos.st->checkers);
}

TEST_F(EngineMakeMove, ContinuousChecksCountTheMoversChecks) {
  std::mt19937_64 rng(5);
  set("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G 1");
  std::vector<StateInfo> states(16);
  size_t next = 0;
  const auto play = [&](bool want_check) {
    std::vector<Move> moves;
    for (Move m : RefPosition::of(pos).legal_moves())
      if (pos.gives_check(m) == want_check) moves.push_back(m);
    ASSERT_FALSE(moves.empty());
    pos.do_move(moves[rng() % moves.size()], states[next++]);
  };
  for (int i = 1; i <= 3; ++i) {
    play(true);
    EXPECT_EQ(pos.st->continuous_check[BLACK], 2 * i);
    play(false);  // White's reply leaves Black's count alone
    EXPECT_EQ(pos.st->continuous_check[BLACK], 2 * i);
    EXPECT_EQ(pos.st->continuous_check[WHITE], 0);
  }
  play(false);
  EXPECT_EQ(pos.st->continuous_check[BLACK], 0);
}

TEST_F(EngineMakeMove, NullMove) {
  set("lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21");
  const StateInfo& prev = *pos.st;
  const int ply = pos.game_ply;
  StateInfo n;
  pos.do_null_move(n);
  EXPECT_EQ(pos.side_to_move, WHITE);
  EXPECT_EQ(n.board_key, prev.board_key ^ ZobristKeys::side);
  EXPECT_EQ(n.hand_key, prev.hand_key);
  EXPECT_EQ(n.plies_from_null, 0);
  EXPECT_EQ(n.continuous_check[BLACK], 0);
  EXPECT_EQ(n.hand, pos.hand[WHITE]);
  EXPECT_EQ(pos.game_ply, ply);
  EXPECT_EQ(n.accumulator.value_valid, 0);
  EXPECT_EQ(n.accumulator.cached_value, prev.accumulator.cached_value);
  // Check squares for White against the Black king.
  EXPECT_EQ(n.check_squares[PAWN], PAWN_EFFECT_BB[pos.king_square[BLACK]][BLACK]);
  pos.undo_null_move();
  EXPECT_EQ(pos.st, &prev);
  EXPECT_EQ(pos.side_to_move, BLACK);
}

TEST_F(EngineMakeMove, HandKeyReturnsAndKingNumbers) {
  set("4k4/9/9/9/9/9/9/4p4/4K4 b - 1");
  const uint64_t hand_key = pos.st->hand_key;
  StateInfo s[3];
  pos.do_move(move("5i5h"), s[0]);
  EXPECT_EQ(pos.st->changes.piece_number[0], PIECE_NUMBER_BKING);
  EXPECT_EQ(pos.king_square[BLACK], SQ_58);
  pos.do_move(move("5a4a"), s[1]);
  pos.do_move(move("P*5b"), s[2]);
  EXPECT_EQ(pos.st->hand_key, hand_key);
  EXPECT_EQ(hand_count(pos.hand[BLACK], PAWN), 0);
}

}  // namespace
}  // namespace engine
