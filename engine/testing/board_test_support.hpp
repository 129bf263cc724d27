// Shared set-up of the board core's tests: positions with their state records, and moves looked up by
// their USI text.
//
//   TestPosition t("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
//   t.play("7g7f");
//   EXPECT_EQ(t.pos.perft(1), 30u);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "mate1ply.hpp"
#include "movegen.hpp"
#include "position.hpp"

namespace engine::core_testing {

using Generator = Move* (*)(const Position&, Move*);

inline std::vector<Move> generated(Generator generate, const Position& pos) {
  MoveList list;
  list.last = generate(pos, list.moves);
  return {list.begin(), list.end()};
}

inline std::vector<Move> legal_moves(const Position& pos) {
  return generated(&generate<GenKind::LEGAL>, pos);
}

inline bool contains(const std::vector<Move>& moves, Move m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

// The legal move whose USI text is `text`, or MOVE_NONE.
inline Move legal_move(const Position& pos, std::string_view text) {
  for (const Move m : legal_moves(pos)) {
    if (to_usi_string(m) == text) return m;
  }
  return MOVE_NONE;
}

struct TestPosition {
  Position pos;
  StateInfo root{};
  std::deque<StateInfo> line;

  explicit TestPosition(std::string_view sfen) {
    const auto result = pos.set(sfen, &root);
    EXPECT_TRUE(result.has_value()) << sfen;
  }

  // Makes a legal move given in USI text; fails the test when it is not legal here.
  void play(std::string_view text) {
    const Move m = legal_move(pos, text);
    ASSERT_NE(m, MOVE_NONE) << text << " in " << pos.sfen(pos.game_ply);
    make(m);
  }

  // Makes any move, legal or not (the caller vouches for it).
  void make(Move m) {
    line.emplace_back();
    pos.do_move(m, line.back(), pos.gives_check(m));
  }
};

inline constexpr std::string_view HIRATE = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
inline constexpr std::string_view MATSURI =
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1";

}  // namespace engine::core_testing
