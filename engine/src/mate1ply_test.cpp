/*
 * Holds mate1ply() to the legal move generator and the check-candidate table to a brute-force
 * search over squares. The property test uses random positions from a fixed seed and works in both
 * directions: a returned move must be legal, give check and leave no reply, and when none is
 * returned, no legal move accepted by examined() may mate. The fixed cases demand one exact answer
 * each, and the last test rebuilds checking origins from the attack tables.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "board_test_support.hpp"

namespace engine {
namespace {
namespace mate1ply_test {

using core_testing::legal_moves;
using core_testing::TestPosition;

// Plays the move, lists the legal replies and takes the move back; state has to outlive the undo.
// An empty list does not prove check, so the property test asks gives_check separately.
bool mates(Position& pos, Move m) {
  StateInfo state{};
  pos.do_move(m, state, pos.gives_check(m));
  const bool no_reply = legal_moves(pos).empty();
  pos.undo_move(m);
  return no_reply;
}

// A random position: both kings, a few pieces of either side, and a hand for the side to move.
std::string random_sfen(Xorshift64Star& random) {
  static constexpr char BOARD_LETTERS[] = "PLNSGBRplnsgbr";
  static constexpr char HAND_LETTERS[] = "PLNSGBR";
  char board[81];
  for (char& c : board)
    c = 0;
  // Retries until it hits an empty square; with two kings and at most 14 other pieces on 81
  // squares, that comes quickly.
  auto free_square = [&] {
    while (true) {
      const int sq = static_cast<int>(random.next() % 81);
      if (board[sq] == 0) return sq;
    }
  };
  board[free_square()] = 'k';
  board[free_square()] = 'K';
  const int pieces = 2 + static_cast<int>(random.next() % 13);
  for (int i = 0; i < pieces; ++i) {
    const char letter = BOARD_LETTERS[random.next() % 14];
    board[free_square()] = letter;
  }
  std::string sfen;
  for (int rank = 0; rank < 9; ++rank) {
    int empty = 0;
    for (int file = 8; file >= 0; --file) {
      // Squares are numbered file by file (file 8, rank 0 is 72), while SFEN lists each rank from
      // the ninth file down.
      const char c = board[file * 9 + rank];
      if (c == 0) {
        ++empty;
        continue;
      }
      if (empty != 0) sfen += static_cast<char>('0' + empty);
      empty = 0;
      if (random.next() % 4 == 0 && c != 'k' && c != 'K' && c != 'g' && c != 'G') sfen += '+';
      sfen += c;
    }
    if (empty != 0) sfen += static_cast<char>('0' + empty);
    if (rank != 8) sfen += '/';
  }
  const bool white = random.next() % 2 == 1;
  sfen += white ? " w " : " b ";
  std::string hand;
  // The range includes the literal's terminating zero, hence the first test. A kind enters the
  // hand at most once.
  for (const char letter : HAND_LETTERS) {
    if (letter == 0 || random.next() % 3 != 0) continue;
    hand += white ? static_cast<char>(letter - 'A' + 'a') : letter;
  }
  sfen += hand.empty() ? "-" : hand;
  sfen += " 1";
  return sfen;
}

// Whether a move belongs to the families the mate search examines: direct contact checks (the
// checking piece ends next to the king) and knight checks, by drop or by a board move that is not a
// king move.
bool examined(const Position& pos, Move m) {
  const Color us = pos.side_to_move;
  const Square king = pos.king_square[~us];
  const Square to = to_sq(m);
  const Piece arriving = moved_after_piece(m);
  const bool contact = KING_EFFECT_BB[king].test(to);
  // Looked up by the kind after the move, so a promotion is judged by its promoted attacks. Moves
  // that only uncover another piece's check end here.
  if (!pos.st->check_squares[type_of(arriving)].test(to)) return false;  // no direct check
  // A pawn drop that mates is illegal in shogi; a knight checks from a distance, so its drop needs
  // no contact.
  if (is_drop(m)) return move_dropped_piece(m) != PAWN && (contact || move_dropped_piece(m) == KNIGHT);
  const Piece moving = pos.board[from_sq(m)];
  const Square from = from_sq(m);
  const bool zone = PROMOTION_ZONE_BB[us].test(from) || PROMOTION_ZONE_BB[us].test(to);
  switch (type_of(moving)) {
    case KING:
      return false;
    case KNIGHT:
      return true;
    case ROOK:
    case BISHOP:
      // The promoted piece keeps every attack of the plain one, so only the promoting move is
      // demanded.
      if (zone && !is_promote(m)) return false;
      break;
    case LANCE:
      // Without promotion, a lance move into the zone counts only on its outermost rank, 3 for
      // Black and 7 for White.
      if (!is_promote(m) && PROMOTION_ZONE_BB[us].test(to) && rank_of(to) != (us == BLACK ? RANK_3 : RANK_7))
        return false;
      break;
    case PAWN:
      if (!is_promote(m) && PROMOTION_ZONE_BB[us].test(to)) return false;
      break;
    default:
      break;
  }
  return contact;
}

TEST(MateInOne, PropertyOverRandomPositions) {
  Xorshift64Star random(4242);
  int positions = 0, found = 0, missed = 0;
  for (int i = 0; i < 16000; ++i) {
    const std::string sfen = random_sfen(random);
    Position pos;
    StateInfo root{};
    // random_sfen does not avoid impossible placements such as two pawns on one file, and mate1ply
    // needs a side to move that is not in check.
    if (!pos.set(sfen, &root) || !pos.validate() || pos.in_check()) continue;
    ++positions;
    const Move m = pos.mate1ply();
    const std::vector<Move> legal = legal_moves(pos);
    if (m != MOVE_NONE) {
      ++found;
      ASSERT_TRUE(core_testing::contains(legal, m)) << sfen << " " << to_usi_string(m);
      ASSERT_TRUE(pos.gives_check(m)) << sfen << " " << to_usi_string(m);
      ASSERT_TRUE(mates(pos, m)) << sfen << " " << to_usi_string(m);
      continue;
    }
    for (const Move c : legal) {
      if (!examined(pos, c) || !pos.gives_check(c) || !mates(pos, c)) continue;
      ++missed;
      ADD_FAILURE() << "missed " << to_usi_string(c) << " in " << sfen;
    }
  }
  // The sample must hold enough mates to mean something.
  EXPECT_GT(positions, 4000);
  EXPECT_GT(found, 80);
  EXPECT_EQ(missed, 0);
}

TEST(MateInOne, Cases) {
  struct Case {
    const char* name;
    const char* sfen;
    const char* expected;
  };
  // In the pawn case, P*1b would be protected by the gold on 2c, which also covers 2b, while the
  // bishop covers 2a: mate, but forbidden by the drop rule.
  const Case cases[] = {
      {"knight drop needs no protector", "7nk/7nn/9/9/9/9/9/9/4K4 b N 1", "N*2c"},
      {"gold drop on the head", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b"},
      {"only a pawn drop would mate", "8k/9/5B1G1/9/9/9/9/9/4K4 b P 1", "none"},
      {"unprotected gold is taken", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "none"},
      {"no defending king", "9/9/9/9/9/9/9/9/4K4 b RG 1", "none"},
      {"white mates too", "4k4/9/9/9/9/9/4p4/9/4K4 w g 1", "G*5h"},
      // Behind the king both drops mate; the rook drop comes first and the gold is not tried there.
      {"rook before gold", "9/8k/6SN1/7G1/9/9/9/9/4K4 b RG 1", "R*1a"},
      {"gold alone", "9/8k/6SN1/7G1/9/9/9/9/4K4 b G 1", "G*1a"},
  };
  for (const Case& c : cases) {
    TestPosition t(c.sfen);
    const Move m = t.pos.mate1ply();
    EXPECT_EQ(to_usi_string(m), c.expected) << c.name;
    if (m != MOVE_NONE) {
      EXPECT_TRUE(mates(t.pos, m)) << c.name;
    }
  }
}

// Every origin from which a step piece can move to check a king (on an otherwise empty board) is among
// the candidates of its kind; the king's own square and the row of "no square" never are.
TEST(CheckCandidates, CoverEveryCheckingOrigin) {
  for (const Color c : {BLACK, WHITE}) {
    const Bitboard zone = PROMOTION_ZONE_BB[c];
    for (Square k = SQ_11; k < SQ_NB; ++k) {
      for (Square from = SQ_11; from < SQ_NB; ++from) {
        if (from == k) continue;
        const bool from_zone = zone.test(from);
        bool gold = false, silver = false, knight = false, pawn_promote = false;
        for (Square to = SQ_11; to < SQ_NB; ++to) {
          if (to == k) continue;
          const bool promotes = from_zone || zone.test(to);
          if (GOLD_EFFECT_BB[from][c].test(to) && GOLD_EFFECT_BB[to][c].test(k)) gold = true;
          if (SILVER_EFFECT_BB[from][c].test(to) &&
              (SILVER_EFFECT_BB[to][c].test(k) || (promotes && GOLD_EFFECT_BB[to][c].test(k))))
            silver = true;
          if (KNIGHT_EFFECT_BB[from][c].test(to) &&
              (KNIGHT_EFFECT_BB[to][c].test(k) || (zone.test(to) && GOLD_EFFECT_BB[to][c].test(k))))
            knight = true;
          // Pawns and knights only move forward, so one that starts in the zone also lands in it
          // and testing the target is enough. For Black with the king on 5b, a pawn on 5d promotes
          // on 5c and attacks 5b, so 5d is an origin.
          if (PAWN_EFFECT_BB[from][c].test(to) && zone.test(to) && GOLD_EFFECT_BB[to][c].test(k))
            pawn_promote = true;
        }
        EXPECT_EQ(gold, CHECK_CANDIDATE_BB[k][CAND_GOLD][c].test(from)) << int(k) << " " << int(from);
        // Gold and promoting pawn must match exactly; for silver and knight the table may hold
        // extra origins, so only a missing one fails.
        if (silver) {
          EXPECT_TRUE(CHECK_CANDIDATE_BB[k][CAND_SILVER][c].test(from)) << int(k) << " " << int(from);
        }
        if (knight) {
          EXPECT_TRUE(CHECK_CANDIDATE_BB[k][CAND_KNIGHT][c].test(from)) << int(k) << " " << int(from);
        }
        EXPECT_EQ(pawn_promote, CHECK_CANDIDATE_BB[k][CAND_PAWN_PROMOTE][c].test(from))
            << int(k) << " " << int(from);
      }
      for (int kind = 0; kind < CHECK_CANDIDATE_KIND_NB; ++kind) {
        EXPECT_FALSE(CHECK_CANDIDATE_BB[k][kind][c].test(k));
        EXPECT_FALSE(CHECK_CANDIDATE_BB[SQ_NB][kind][c]);
      }
    }
  }
}

}  // namespace mate1ply_test
}  // namespace
}  // namespace engine
