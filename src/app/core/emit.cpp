/*
 * Packs the collected kinds into a set, so repeats vanish, then turns the event into JSON text and
 * hands it to the handle's event bus. A serialization error and a delivery failure both come back
 * as plain text.
 */
#include "src/app/core/emit.hpp"

#include "tavum_async/panic.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app {

StateUpdatedEvent state_updated(std::initializer_list<StateUpdateKind> kinds) {
  return StateUpdatedEvent{{kinds.begin(), kinds.end()}};
}

StateUpdatedEvent state_updated(const std::vector<StateUpdateKind>& kinds) {
  return StateUpdatedEvent{{kinds.begin(), kinds.end()}};
}

std::expected<void, std::string> emit_state_updated(const StateUpdatedEvent& event, const AppHandle& handle) {
  if (!handle.events) {
    async::panic("event registry not found: was the event registry mounted before the first emission?");
  }
  auto payload = json::serialize(event);
  if (!payload) return std::unexpected(payload.error().text());
  return handle.events->emit(kStateUpdatedEventName, *payload);
}

}  // namespace tavum::app
