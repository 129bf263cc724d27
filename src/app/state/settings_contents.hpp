// The content types of the eight settings files, as their owning state parts define them: each has
// the top-level members of its file, its JSON form and the default value a failed load gives.
//
//   contents::DisplaySettings settings;   // animation on, 0.15 s, volume 5
//   tavum::json::serialize(settings);     //
//   {"animation_enabled":true,"animation_duration":0.15,"piece_sound_volume":5}
#pragma once

#include "src/app/state/advanced_settings.hpp"
#include "src/app/state/design_profiles.hpp"
#include "src/app/state/display_settings.hpp"
#include "src/app/state/engine_profiles/types.hpp"
#include "src/app/state/explorer/types.hpp"
#include "src/app/state/file/file_state.hpp"
#include "src/app/state/layout_prefs.hpp"

namespace tavum::app::store::contents {

using state::advanced_settings::AdvancedSettings;
using state::advanced_settings::AppLogLevel;
using state::design_profiles::BoardDesignSettings;
using state::display_settings::DisplaySettings;
using state::engine_profiles::PersistedEngineProfiles;
using state::explorer::ExplorerDisplayMode;
using state::explorer::ExplorerSortType;
using state::explorer::PersistedExplorer;
using state::file::FileSettings;
using state::file::RecentFiles;
using state::layout_prefs::DiagramDirection;
using state::layout_prefs::LayoutPrefs;

}  // namespace tavum::app::store::contents
