// Telling the interface which parts of the state changed: "state-updated-event" with the set of
// kinds, delivered to every sink of the handle's event bus.
//
//   auto emitted = emit_state_updated(state_updated({StateUpdateKind::Session, StateUpdateKind::File}), handle);
//   if (!emitted) return AppError(AppError::EventEmit{emitted.error()});   // the change stays made
#pragma once

#include <expected>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/app/core/app_handle.hpp"
#include "src/app/core/event.hpp"

namespace tavum::app {

// The kinds an operation collected, in any order and with repeats, as one event.
StateUpdatedEvent state_updated(std::initializer_list<StateUpdateKind> kinds);
StateUpdatedEvent state_updated(const std::vector<StateUpdateKind>& kinds);

// Panics when the handle has no event bus: nothing may emit before the setup step mounted it.
std::expected<void, std::string> emit_state_updated(const StateUpdatedEvent& event, const AppHandle& handle);

}  // namespace tavum::app
