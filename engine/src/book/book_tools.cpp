/*
 * Turns the text of a position command into a position and a replay of its moves. The first loop
 * consumes the set-up words and leaves the first other token in `token`, which the second loop
 * takes as its first move. The last call to the callback comes on every path, even when no
 * position was set.
 */
#include "book/book_tools.hpp"

#include <string>

#include "movegen.hpp"
#include "util/line_scanner.hpp"

namespace engine {

void BookTools::feed_position_string(Position& pos, std::string_view text, StateList& states,
                                     const MoveCallback& callback) {
  states.clear();
  states.emplace_back();
  LineScanner scanner{std::string(text)};
  bool position_set = false;
  const auto set = [&](const std::string& sfen) {
    position_set = pos.set(sfen, &states.back()).has_value() && pos.validate().has_value();
  };

  std::string token = scanner.get_text();
  for (;; token = scanner.get_text()) {
    if (token == "startpos") {
      set(std::string(START_SFEN));
    } else if (token == "sfen") {
      std::string sfen = scanner.get_text();
      const std::string side = scanner.get_text();
      // In "sfen <board> moves 3c3d" the word read as the side is "moves": it is consumed here and
      // the board text is passed on alone.
      if (side == "b" || side == "w") {
        const std::string hands = scanner.get_text();
        const std::string ply = scanner.get_text();
        sfen += " " + side + " " + hands + " " + ply;
      }
      set(sfen);
    } else if (token != "moves") {
      break;
    }
  }

  // A position that was never set, or one the moves could corrupt, gets no moves.
  for (; position_set && !token.empty(); token = scanner.get_text()) {
    const Move m = pos.to_move(std::string_view(token));
    if (m == MOVE_NONE || is_special(m)) break;
    callback(pos, m);
    states.emplace_back();
    pos.do_move(m, states.back(), pos.gives_check(m));
  }
  callback(pos, MOVE_NONE);
}

}  // namespace engine
