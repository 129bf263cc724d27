// The position an engine is told about: the text written after "position" (as the record holds it,
// "startpos" or an SFEN, optionally followed by " moves " and USI moves), the same text with exactly
// "startpos" spelled out as the even-game SFEN, and the moves, kept for the engine's owner.
//
//   usi::EnginePosition position{"startpos", "lnsgkgsnl/... b - 1", {}};
//   usi::UsiCommand::position(position.sfen);   // "position startpos"
#pragma once

#include <string>
#include <vector>

#include "shogi/moves.hpp"

namespace usi {

struct EnginePosition {
  std::string sfen;           // written as the command's argument
  std::string resolved_sfen;  // `sfen` with exactly "startpos" replaced by the even-game SFEN
  std::vector<::shogi::Move> moves;

  friend bool operator==(const EnginePosition&, const EnginePosition&) = default;
};

}  // namespace usi
