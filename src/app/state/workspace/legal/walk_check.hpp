// The random-walk check of the legal workspace, shared by the quick and the long test runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/rules.hpp"

namespace tavum::app::state::workspace::legal::test_walk {

using test_support::legal_moves;

// Every cell, hand list and box entry as pieces only, without ids.
inline std::vector<std::optional<Piece>> pieces_of(const Board& board) {
  std::vector<std::optional<Piece>> out;
  for (const auto& file : board.pieces_on_board) {
    for (const auto& cell : file)
      out.push_back(cell ? std::optional<Piece>(cell->piece) : std::nullopt);
  }
  // Hands as counts per piece: their order records history (captures and take-backs), not position.
  for (const auto* list : {&board.black_hand, &board.white_hand}) {
    std::vector<std::optional<Piece>> hand;
    for (const auto& piece : *list)
      hand.emplace_back(piece.piece);
    std::sort(hand.begin(), hand.end(),
              [](const auto& a, const auto& b) { return a->piece_type < b->piece_type; });
    out.insert(out.end(), hand.begin(), hand.end());
  }
  return out;
}

inline std::multiset<std::uint32_t> ids_of(const Board& board) {
  std::multiset<std::uint32_t> ids;
  for (const auto& file : board.pieces_on_board) {
    for (const auto& cell : file) {
      if (cell) ids.insert(cell->id.value);
    }
  }
  for (const auto* list : {&board.black_hand, &board.white_hand, &board.piece_box}) {
    for (const auto& piece : *list)
      ids.insert(piece.id.value);
  }
  return ids;
}

// A seeded random walk of legal moves and take-backs: at every step the board mirrors the position, no
// piece changes identity, and a move taken back at once restores the ids.
inline void check_random_walk(unsigned seed, int steps) {
  {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto workspace = LegalWorkspace::create(Kifu(tavum::shogi::BoardSfen()), false);
    const Board start = workspace.board();
    const auto start_ids = ids_of(start);
    int depth = 0;
    for (int step = 0; step < steps; ++step) {
      const auto moves = legal_moves(workspace.position());
      if (moves.empty()) break;
      if (depth > 0 && random() % 5 == 0) {
        ASSERT_TRUE(workspace.undo());
        --depth;
      } else {
        const shogi::rules::Move chosen = moves[random() % moves.size()];
        // A board move followed at once by its take-back restores every id unless the capturer's hand
        // already held a piece of the captured kind; a dropped piece goes back to the end of its hand.
        const Board before = workspace.board();
        ASSERT_TRUE(workspace.make_action(KifuAction(chosen), std::nullopt));
        const auto& record = workspace.position().rules_position().move_history().back();
        const auto* normal = record.as_normal();
        const bool hand_had_kind =
            !normal ||
            (normal->captured &&
             std::count_if(before.hand(normal->placed.color).begin(), before.hand(normal->placed.color).end(),
                           [&](const PieceWithId& p) {
                             return p.piece.piece_type ==
                                    shogi::rules::hand_kind(normal->captured->piece_type);
                           }) > 0);
        ASSERT_TRUE(workspace.undo());
        const Board& after = workspace.board();
        EXPECT_EQ(pieces_of(after), pieces_of(before));
        if (!hand_had_kind) {
          EXPECT_EQ(after.pieces_on_board, before.pieces_on_board);
          EXPECT_EQ(after.black_hand, before.black_hand);
          EXPECT_EQ(after.white_hand, before.white_hand);
        }
        ASSERT_TRUE(workspace.make_action(KifuAction(chosen), std::nullopt));
        ++depth;
      }
      ASSERT_TRUE(workspace.is_consistent());
      EXPECT_EQ(pieces_of(workspace.board()),
                pieces_of(Board::from_position(workspace.position().rules_position())));
      EXPECT_EQ(ids_of(workspace.board()), start_ids);  // no piece ever gains or loses its identity
    }
    ASSERT_TRUE(workspace.navigate(workspace.kifu().root_id(), NavigationAnimationMode::None));
    EXPECT_EQ(pieces_of(workspace.board()), pieces_of(start));
    EXPECT_EQ(ids_of(workspace.board()), start_ids);
  }
}

}  // namespace tavum::app::state::workspace::legal::test_walk
