// `SessionSettings`: what the interface prepares for every kind of session before it starts one. It
// lives in memory only; every start of the application begins from these defaults.
//
//   SessionSettings settings;  // both players users, the even game, 3000 ms per analysed position
//   tavum::json::serialize(settings.kifu_edit);  // {}
#pragma once

#include "src/app/state/session/types/analysis.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/app/state/session/types/kifu_edit_settings.hpp"
#include "src/app/state/session/types/start_position_edit_settings.hpp"
#include "tavum_json/describe.hpp"

namespace tavum::app::state::session {

struct SessionSettings {
  sessions::kifu_edit::KifuEditSettings kifu_edit;
  sessions::start_position_edit::StartPositionEditSettings start_position_edit;
  sessions::game::GameConfig game;
  sessions::analysis::AnalysisSettings analysis;

  friend bool operator==(const SessionSettings&, const SessionSettings&) = default;
};

inline auto describe(tavum::json::type_tag<SessionSettings>) {
  namespace json = tavum::json;
  using S = SessionSettings;
  return json::record<S>(
      {"SessionSettings", "tavum_lib::app::state::session::settings", " セッション設定の集約"},
      json::field("kifu_edit", &S::kifu_edit), json::field("start_position_edit", &S::start_position_edit),
      json::field("game", &S::game), json::field("analysis", &S::analysis));
}

}  // namespace tavum::app::state::session

// Converters compiled once, in settings_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::SessionSettings);
