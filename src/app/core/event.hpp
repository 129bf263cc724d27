// The one event of the interface, "state-updated-event": its payload names the parts of the state
// that changed, and the interface fetches those parts again.
//
//   StateUpdatedEvent event{{StateUpdateKind::Session, StateUpdateKind::File}};
//   tavum::json::serialize(event);  // {"updates":["Session","File"]}
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

#include "tavum_json/describe.hpp"

namespace tavum::app {

inline constexpr std::string_view kStateUpdatedEventName = "state-updated-event";

// The layout preferences have no kind: their changes are not announced.
enum class StateUpdateKind : std::uint8_t {
  Session,
  ReviewProgress,
  BoardDesign,
  EngineProfiles,
  File,
  DisplaySettings,
  Explorer,
  AdvancedSettings,
};

inline auto describe(tavum::json::type_tag<StateUpdateKind>) {
  return tavum::json::unit_enum<StateUpdateKind>(
      {"StateUpdateKind", "tavum_lib::app::event", " 各状態フィールドの更新種別"}, "Session",
      "ReviewProgress", "BoardDesign", "EngineProfiles", "File", "DisplaySettings", "Explorer",
      "AdvancedSettings");
}

// Each kind at most once; the order of the list carries no meaning.
struct StateUpdatedEvent {
  std::set<StateUpdateKind> updates;

  friend bool operator==(const StateUpdatedEvent&, const StateUpdatedEvent&) = default;
};

inline auto describe(tavum::json::type_tag<StateUpdatedEvent>) {
  return tavum::json::record<StateUpdatedEvent>(
      {"StateUpdatedEvent", "tavum_lib::app::event", " 状態が更新されたことを通知するイベント"},
      tavum::json::field("updates", &StateUpdatedEvent::updates));
}

}  // namespace tavum::app

// Converters compiled once, in event_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::StateUpdatedEvent);
