/*
 * Enters the session layer's types in the interface catalogue through one function, which hands
 * each group of types to a helper that asks the catalogue for a reference to every type in it.
 */
#include "src/app/state/session/interface_types.hpp"

#include "src/app/state/session/sessions/session_type.hpp"
#include "src/app/state/session/types/session_error.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session {

namespace {

// The comma fold calls type_reference for each type from left to right; the returned references
// are dropped, since only the registration matters.
template <class... Ts>
void register_all(tavum::json::TypeCatalogue& catalogue) {
  (catalogue.type_reference<Ts>(), ...);
}

}  // namespace

// The set of names in the catalogue test matches these lists, so a type added here belongs there
// too. Each using directive makes the unqualified names after it resolvable and has to stay ahead
// of them.
void register_session_interface_types(tavum::json::TypeCatalogue& catalogue) {
  register_all<SessionSnapshot, ActiveSessionSnapshot, SessionSettings, sessions::SessionType, SessionError,
               ReviewProgressSnapshot, NodeDisplayPvs, GameSideDisplay>(catalogue);
  using namespace sessions::kifu_edit;  // NOLINT(google-build-using-namespace): the family's type list
  register_all<KifuEditSettings, ReviewSettings, ReviewState, ReviewPhase>(catalogue);
  register_all<sessions::start_position_edit::StartPositionEditSettings>(catalogue);
  using namespace sessions::analysis;  // NOLINT(google-build-using-namespace)
  register_all<AnalysisSettings, AnalysisPhase, AnalysisProgress, AnalysisSessionSnapshot>(catalogue);
  using namespace sessions::game;  // NOLINT(google-build-using-namespace)
  register_all<GameConfig, GamePlayers, PlayerType, GameEngineConfig, StartingPosition, GameState,
               ClockSnapshot, PlayerSnapshot, PlayersSnapshot, EngineThinkingState, ImpasseCondition,
               GameSessionSnapshot>(catalogue);
}

}  // namespace tavum::app::state::session
