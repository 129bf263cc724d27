// What the explorer's command bodies share: their log target, the Explorer announcement (with File
// when the current file moved) and the save of "explorer.json".
//
//   if (auto emitted = emit_explorer(call); !emitted) co_return std::unexpected(emitted.error());
#pragma once

#include <expected>
#include <string_view>

#include "src/app/commands/internal/app_error.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::commands::explorer {

inline constexpr std::string_view kExplorerCommands = "tavum_lib::app::commands::explorer";

using internal::CallContext;

template <class R>
using Outcome = std::expected<R, AppError>;

// The body needs the application state; before it exists every body answers this.
AppError no_state(const CallContext& call);

// "state-updated-event" with Explorer, and File when `file_changed`; a failure as EventEmit.
Outcome<void> emit_explorer(const CallContext& call, bool file_changed = false);

// Saves the explorer's working folder, display mode and sort type as they are now, read under the
// part's read lock; a failure is the Io answer of the command.
async::Task<Outcome<void>> save_explorer_settings(const CallContext& call);
// That save, then the Explorer announcement; a failed announcement answers first.
async::Task<Outcome<void>> save_and_announce(const CallContext& call);

}  // namespace tavum::app::commands::explorer
