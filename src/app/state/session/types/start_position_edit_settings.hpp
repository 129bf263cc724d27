// The settings of the start-position editing session. It has none yet; the record keeps its place in
// the session settings and in their JSON form ({}).
#pragma once

#include "tavum_json/describe.hpp"

namespace tavum::app::state::session::sessions::start_position_edit {

struct StartPositionEditSettings {
  friend bool operator==(const StartPositionEditSettings&, const StartPositionEditSettings&) = default;
};

inline auto describe(tavum::json::type_tag<StartPositionEditSettings>) {
  return tavum::json::record<StartPositionEditSettings>(
      {"StartPositionEditSettings", "tavum_lib::app::state::session::sessions::start_position_edit",
       " 開始局面編集セッションの設定"});
}

}  // namespace tavum::app::state::session::sessions::start_position_edit

// Converters compiled once, in settings_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::start_position_edit::StartPositionEditSettings);
