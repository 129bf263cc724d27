// The referee of one game between two engines: the rules library plays every move after checking it,
// and the judge says when the game is over and who won — checkmate (no legal move), a refused move, the
// fourth repetition (a draw, or a loss for the side that gave check throughout it), a declaration
// ("win") that the 27-point rule allows or refuses, or the ply limit (a draw).
//
//   GameJudge judge(START_SFEN, 320);
//   judge.play("7g7f");                        // or judge.declare() for "bestmove win"
//   if (judge.result()) ...                    // over: the winner (none for a draw) and why
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shogi/position.hpp"

namespace tavum::bench {

inline constexpr std::string_view START_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

struct GameResult {
  std::optional<shogi::Color> winner;  // none: a draw
  std::string reason;
};

class GameJudge {
 public:
  // `sfen` may carry " moves ..." (an opening line); the judge starts after them.
  static std::optional<GameJudge> from_sfen(std::string_view sfen, unsigned max_plies);

  // Plays the side to move's USI move ("resign" resigns); afterwards result() tells whether the game ended.
  void play(std::string_view usi_move);
  // The side to move claims the win by declaration.
  void declare();
  // A side that broke the protocol (no move in time, an unreadable line) loses.
  void forfeit(std::string reason);

  const std::optional<GameResult>& result() const { return result_; }
  const shogi::Position& position() const { return position_; }
  // The USI "position" argument of the current position.
  std::string usi_position() const { return position_.to_usi_position(); }

 private:
  GameJudge(shogi::Position position, unsigned max_plies) : position_(std::move(position)), max_plies_(max_plies) {}
  void judge_after_move();
  shogi::Position position_;
  unsigned max_plies_;
  unsigned plies_played_ = 0;
  std::optional<GameResult> result_;
};

// Whether the side to move may declare a win under the 27-point rule: its king in the enemy camp and
// not in check, ten other pieces there, and 28 (Black) or 27 (White) points counting rooks and bishops
// (promoted or not) as 5 and every other piece as 1, pieces in hand included.
bool may_declare(const shogi::Position& position);

}  // namespace tavum::bench
