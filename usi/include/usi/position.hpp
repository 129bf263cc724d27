// The position argument of the "position" command sent to an engine: the text as the record holds
// it, the same text with the keyword "startpos" spelled out as the even-game SFEN, and the moves.
//
//   usi::UsiPosition position{"startpos", "lnsgkgsnl/... b - 1", {}};
//   send("position " + position.text);
#pragma once

#include <string>
#include <vector>

#include "shogi/moves.hpp"

namespace usi {

struct UsiPosition {
  std::string text;           // written as the command's argument
  std::string resolved_text;  // `text` with exactly "startpos" replaced by the even-game SFEN
  std::vector<::shogi::Move> moves;

  friend bool operator==(const UsiPosition&, const UsiPosition&) = default;
};

}  // namespace usi
