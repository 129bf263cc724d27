// The snapshot getters: the whole application's snapshot and each part's, for the interface to
// start from and to check itself against. Their bodies and entries are in snapshot_commands.cpp.
#pragma once

#include "src/app/commands/internal/command_names.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_SNAPSHOT_COMMANDS(X) \
  X(get_snapshot) \
  X(get_session_snapshot) \
  X(get_review_progress_snapshot) \
  X(get_board_design_snapshot) \
  X(get_engine_profiles_snapshot) \
  X(get_file_snapshot) \
  X(get_explorer_snapshot)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(SnapshotCommand, TAVUM_SNAPSHOT_COMMANDS)
}  // namespace tavum::app::commands
