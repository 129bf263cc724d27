// The position an engine is told about, and whose turn it is there.
//
//   EnginePosition position{"startpos moves 7g7f", resolve_startpos("startpos moves 7g7f"), {}};
//   turn_of(position.sfen);   // White: Black to move at the start, one move played
#pragma once

#include <string_view>

#include "shogi/types.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "usi/position.hpp"

namespace tavum::shogi::usi {

using usi_protocol::EnginePosition;

// The side to move after the position text: the SFEN's side field ("startpos": Black), flipped once
// per move after "moves". A text without a readable side field counts as Black to move.
rules::Color turn_of(std::string_view position_text);

}  // namespace tavum::shogi::usi
