// Positions built from the text of a USI "position" command, with every intermediate state kept.
//
//   Position pos;
//   StateList states;
//   BookTools::feed_position_string(pos, "startpos moves 7g7f 3c3d", states, [](Position&, Move) {});
//   // pos: after 3c3d; states: three records; the function saw 7g7f, 3c3d and then MOVE_NONE
#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "position.hpp"

namespace engine {

// The states of a line of play: the position links each new record to the one before it, so the records
// must keep their addresses while the list grows at the back.
using StateList = std::deque<StateInfo>;

struct BookTools {
  // Called before each move is played, and once more with MOVE_NONE at the end.
  using MoveCallback = std::function<void(Position&, Move)>;

  // Sets `pos` from "startpos" or "sfen <board> <side> <hands> <ply>" (the last of them wins; "moves" is
  // optional) and plays the moves that follow, up to the first that is not a legal move (reported as an
  // illegal input move) or is a special move. Without a position that was set and found sound, no move is
  // played. On return `states` holds one record per position from the set-up position on.
  static void feed_position_string(Position& pos, std::string_view text, StateList& states,
                                   const MoveCallback& callback);
};

}  // namespace engine
