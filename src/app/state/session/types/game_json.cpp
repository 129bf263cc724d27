// The sealed converters of types.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/game.hpp"
#include "tavum_json/json.hpp"

// The macros stand outside any namespace, so each type is named in full.
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::GamePlayers);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::GameEngineConfig);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::StartingPosition);
// GameConfig is also a member of SessionSettings, so the JSON form of the session settings
// contains the form sealed here.
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::GameConfig);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::GameState);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::ClockSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::PlayerSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::PlayersSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::EngineThinkingState);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::ImpasseCondition);
// This snapshot is also the "Game" alternative of ActiveSessionSnapshot, so a running game reaches
// the interface through it.
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::game::GameSessionSnapshot);
