/*
 * Holds the steps the settings commands share around a change: refusing a call without state,
 * reaching the store, announcing the change and choosing the final answer.
 */
#include "src/app/commands/internal/settings_change.hpp"

#include <fmt/format.h>

#include <utility>

namespace tavum::app::commands::internal {

AppError state_not_ready(const CallContext& call) {
  return AppError::InvalidState{
      fmt::format("Command {} needs the application state, which is not ready yet", call.name)};
}

store::StorePlugin& plugin_of(const CallContext& call) {
  // The state is dereferenced unchecked, here and in emit, so a command must refuse a call without
  // state before it gets this far.
  return *call.state->app_handle->store;
}

Done emit(const CallContext& call, std::initializer_list<StateUpdateKind> kinds) {
  return emit(call, std::vector<StateUpdateKind>(kinds));
}

Done emit(const CallContext& call, const std::vector<StateUpdateKind>& kinds) {
  auto emitted = emit_state_updated(state_updated(kinds), *call.state->app_handle);
  if (!emitted) return std::unexpected(AppError(AppError::EventEmit{std::move(emitted.error())}));
  return {};
}

Done settled(Done saved, Done emitted) {
  // With both failed, the emit error is dropped.
  if (!saved) return saved;
  return emitted;
}

}  // namespace tavum::app::commands::internal
