// The whole command list: every family's names (each listed beside its bodies), joined in the order
// the table is built in and the bindings list the commands. The dispatcher matches a request's name
// against it (command_index.cpp); building the table checks that the families added their entries
// in this order.
#pragma once

#include <array>
#include <string_view>

#include "src/app/commands/advanced_settings/advanced_settings.hpp"
#include "src/app/commands/bug_report/bug_report_commands.hpp"
#include "src/app/commands/design_profiles/design_profiles.hpp"
#include "src/app/commands/display/display.hpp"
#include "src/app/commands/engine_profiles/engine_profile_commands.hpp"
#include "src/app/commands/explorer/explorer_commands.hpp"
#include "src/app/commands/feedback/submit.hpp"
#include "src/app/commands/file/file_commands.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/commands/internal/window.hpp"
#include "src/app/commands/layout/layout.hpp"
#include "src/app/commands/session/session_commands.hpp"
#include "src/app/commands/settings_reset/settings_reset.hpp"
#include "src/app/commands/snapshot/snapshot_commands.hpp"

// X(name) for each command, in list order.
#define TAVUM_COMMAND_LIST(X)          \
  TAVUM_SNAPSHOT_COMMANDS(X)           \
  TAVUM_DESIGN_PROFILES_COMMANDS(X)    \
  TAVUM_ENGINE_PROFILES_COMMANDS(X)    \
  TAVUM_EXPLORER_COMMANDS(X)           \
  TAVUM_DISPLAY_COMMANDS(X)            \
  TAVUM_ADVANCED_SETTINGS_COMMANDS(X)  \
  TAVUM_BUG_REPORT_COMMANDS(X)         \
  TAVUM_FEEDBACK_COMMANDS(X)           \
  TAVUM_SETTINGS_RESET_COMMANDS(X)     \
  TAVUM_FILE_COMMANDS(X)               \
  TAVUM_LAYOUT_COMMANDS(X)             \
  TAVUM_SESSION_COMMANDS(X)            \
  TAVUM_WINDOW_COMMANDS(X)

namespace tavum::app::commands {

inline constexpr std::array kCommandNames = {TAVUM_COMMAND_LIST(TAVUM_COMMAND_TEXT)};

}  // namespace tavum::app::commands
