// `AppSnapshot`: the whole application as the interface sees it, one member per state part, in the
// order of the parts.
//
//   tavum::json::serialize(snapshot);  //
//   {"session":{...},"board_design":{...},...,"advanced_settings":{...}}
#pragma once

#include "src/app/state/advanced_settings.hpp"
#include "src/app/state/design_profiles.hpp"
#include "src/app/state/display_settings.hpp"
#include "src/app/state/engine_profiles/types.hpp"
#include "src/app/state/explorer/types.hpp"
#include "src/app/state/file/file_state.hpp"
#include "src/app/state/layout_prefs.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "tavum_json/describe.hpp"

namespace tavum::app::state {

// A plain value that holds its parts directly, so comparing two snapshots compares the application
// part by part.
struct AppSnapshot {
  session::SessionSnapshot session;
  design_profiles::BoardDesignSettings board_design;
  // The engine profiles and the explorer appear here in their snapshot forms, not in the Persisted
  // forms that the settings files hold.
  engine_profiles::EngineProfilesSnapshot engine_profiles;
  // One member for the file part, although that part has two settings files.
  file::FileState file;
  layout_prefs::LayoutPrefs layout_prefs;
  display_settings::DisplaySettings display_settings;
  explorer::ExplorerSnapshot explorer;
  advanced_settings::AdvancedSettings advanced_settings;

  friend bool operator==(const AppSnapshot&, const AppSnapshot&) = default;
};

// Found through its argument's type, so it has to stay in the namespace of AppSnapshot.
inline auto describe(tavum::json::type_tag<AppSnapshot>) {
  namespace json = tavum::json;
  using A = AppSnapshot;
  // The keys are literals apart from the member names: renaming a member leaves the JSON
  // unchanged, and a new member stays out of it until it gets a field here.
  return json::record<A>(
      {"AppSnapshot", "tavum_lib::app::state", " アプリケーション全体のスナップショット"},
      json::field("session", &A::session), json::field("board_design", &A::board_design),
      json::field("engine_profiles", &A::engine_profiles), json::field("file", &A::file),
      json::field("layout_prefs", &A::layout_prefs), json::field("display_settings", &A::display_settings),
      json::field("explorer", &A::explorer), json::field("advanced_settings", &A::advanced_settings));
}

}  // namespace tavum::app::state

// Converters compiled once, in snapshot_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::AppSnapshot);
