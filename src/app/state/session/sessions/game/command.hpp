// `GameCommand`: what the game session tells the game task, in order, over an unbounded channel the
// task alone receives. The task decides what each command means in the phase the game is in.
//
//   commands.send(GameCommand::human(HumanAction::Resign, Color::Black));   // Black resigns
//   commands.send(GameCommand::abort());
//
// A human action carries its side: a resignation or a declaration is the named side's, whoever is to
// move when the task reads it.
#pragma once

#include <cstdint>
#include <optional>

#include "src/app/state/session/types/game.hpp"

namespace tavum::app::state::session::sessions::game {

enum class HumanAction : std::uint8_t { MoveApplied, Resign, DeclareWin };

struct GameCommand {
  enum class Kind : std::uint8_t { HumanMove = 0, Abort = 3, InstantMove = 4, TakeBack = 5 };

  static GameCommand human(HumanAction action, Color side) { return GameCommand{Kind::HumanMove, action, side}; }
  static GameCommand abort() { return GameCommand{Kind::Abort, std::nullopt, std::nullopt}; }
  static GameCommand instant_move() { return GameCommand{Kind::InstantMove, std::nullopt, std::nullopt}; }
  static GameCommand take_back() { return GameCommand{Kind::TakeBack, std::nullopt, std::nullopt}; }

  Kind kind = Kind::Abort;
  std::optional<HumanAction> action;  // with HumanMove only
  std::optional<Color> side;          // with HumanMove only: who moved, resigned or declared

  friend bool operator==(const GameCommand&, const GameCommand&) = default;
};

}  // namespace tavum::app::state::session::sessions::game
