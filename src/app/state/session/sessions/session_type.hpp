// The kinds of session, one of which is always active: editing a record (the resting one), editing a
// start position, analysing a whole record and playing a game.
//
//   tavum::json::from_value<SessionType>(tavum::json::JsonValue(std::string("Game")));  // Game
#pragma once

#include <cstdint>
#include <string_view>

#include "tavum_json/describe.hpp"

namespace tavum::app::state::session::sessions {

enum class SessionType : std::uint8_t { KifuEdit, StartPositionEdit, Analysis, Game };

inline auto describe(tavum::json::type_tag<SessionType>) {
  return tavum::json::unit_enum<SessionType>(
      {"SessionType", "tavum_lib::app::state::session::sessions", " セッション種別"}, "KifuEdit",
      "StartPositionEdit", "Analysis", "Game");
}

// The kind's name as its JSON form writes it, for log lines and reports.
constexpr std::string_view session_type_name(SessionType type) {
  switch (type) {
    case SessionType::KifuEdit:
      return "KifuEdit";
    case SessionType::StartPositionEdit:
      return "StartPositionEdit";
    case SessionType::Analysis:
      return "Analysis";
    case SessionType::Game:
      return "Game";
  }
  return "KifuEdit";
}

}  // namespace tavum::app::state::session::sessions
