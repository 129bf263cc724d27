/*
 * Fills the catalogue by asking it for a reference to each listed type, one group per area of the
 * application. A type that should appear under its own name is added to the list of its area.
 */
#include "src/app/interface_types.hpp"

#include "src/app/commands/explorer/types.hpp"
#include "src/app/commands/feedback/types.hpp"
#include "src/app/error.hpp"
#include "src/app/event.hpp"
#include "src/app/state/snapshot.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app {

namespace {

// The fold over the comma operator asks for the references from left to right; their results are
// dropped, since only the effect on the catalogue counts.
template <class... Ts>
void register_all(tavum::json::TypeCatalogue& catalogue) {
  (catalogue.type_reference<Ts>(), ...);
}

}  // namespace

void register_app_interface_types(tavum::json::TypeCatalogue& catalogue) {
  register_all<state::AppSnapshot, StateUpdateKind, StateUpdatedEvent, AppError, PasteError>(catalogue);
  register_all<state::file::FileState, state::file::RecentFiles>(catalogue);
  using namespace state::explorer;  // NOLINT(google-build-using-namespace): the family's type list
  // The using-directives here stay in force to the end of the function, so a name declared in two
  // of these namespaces would be ambiguous in the lists after the second directive. Types outside
  // them are written with their namespace.
  register_all<ExplorerSnapshot, ExplorerTree, ExplorerItem, ExplorerFilter, ExplorerDisplayMode,
               ExplorerSortType, ExplorerScanState, commands::explorer::RestoreWorkingFolderResult>(
      catalogue);
  using namespace state::engine_profiles;  // NOLINT(google-build-using-namespace)
  register_all<EngineProfilesSnapshot, EngineProfileEntry, EngineProfileId, EngineInfo>(catalogue);
  register_all<state::display_settings::DisplaySettings, state::advanced_settings::AdvancedSettings,
               state::advanced_settings::AppLogLevel>(catalogue);
  using namespace state::design_profiles;  // NOLINT(google-build-using-namespace)
  register_all<BoardDesignSettings, PieceImageSetting, ImageSetting, BuiltInImageSettings, ArrowSettings,
               PieceImageSource, BuiltInPieceDesign, ImageDisplayMode, ArrowDisplayMode>(catalogue);
  register_all<state::layout_prefs::LayoutPrefs, state::layout_prefs::DiagramDirection>(catalogue);
  using namespace commands::feedback;  // NOLINT(google-build-using-namespace)
  register_all<FeedbackKind, FeedbackFrequency, FeedbackInput>(catalogue);
}

}  // namespace tavum::app
