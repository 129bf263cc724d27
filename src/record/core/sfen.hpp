// Position text as a user or another program writes it: a SFEN, optionally after "sfen ", or the
// keyword "startpos", either optionally followed by " moves " and USI moves. It becomes a validated
// start position and a list of moves that are legal one after another.
//
//   auto parsed = tavum::shogi::parse_position_text("startpos moves 7g7f 3c3d");
//   // parsed->normalized == "<even-game SFEN> moves 7g7f 3c3d", parsed->moves.size() == 2
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shogi/error.hpp"
#include "shogi/moves.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/rules.hpp"

namespace tavum::shogi {

struct PositionText {
  // The start SFEN, then " moves " and the moves' USI texts joined by single blanks when there are any.
  std::string normalized;
  BoardSfen board_sfen;
  std::vector<rules::Move> moves;

  friend bool operator==(const PositionText&, const PositionText&) = default;
};

// Every failure is a `SfenError`: the start position's own error, or `IllegalBoardState` for an empty
// text, an unreadable move or a move that is not legal in sequence.
std::expected<PositionText, rules::SfenError> parse_position_text(std::string_view text);

}  // namespace tavum::shogi
