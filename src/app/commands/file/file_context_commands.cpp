// The current file, the file state as a whole and whether a path names anything.
#include <sys/stat.h>

#include <utility>

#include "src/app/commands/file/file_commands.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::file {

namespace {

std::string optional_path_debug(const std::optional<std::string>& path) {
  return path ? "Some(" + json::debug_text(*path) + ")" : std::string("None");
}

}  // namespace

async::Task<Outcome<internal::Shown<state::file::FileState>>> get_file_context(CallContext call) {
  log::trace(kFileCommands, "Command: get_file_context");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  std::optional<state::file::FileState> copy;
  {
    auto file = co_await call.state->file->read();
    copy = *file;
    log::trace(kFileCommands, "Command: get_file_context - success");
  }
  co_return internal::Shown<state::file::FileState>{std::move(*copy)};
}

async::Task<Outcome<void>> set_current_file(CallContext call, std::optional<std::string> path) {
  log::trace(kFileCommands, "Command: set_current_file - path: {}", optional_path_debug(path));
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  auto file = co_await call.state->file->write();
  file->set_current_file(path ? std::optional<std::filesystem::path>(*path) : std::nullopt);
  // Written under the lock, also when clearing left the list as it was: two calls never save their
  // lists in the other order. A failed save is the store's to log; the list in memory stays.
  (void)store::save_settings(internal::plugin_of(call), state::file::storable_recent_files(file->recent));
  log::trace(kFileCommands, "Command: set_current_file - success");
  // Announced before the lock goes, so the interface never reads a newer current file first.
  co_return internal::emit(call, {StateUpdateKind::File});
}

async::Task<Outcome<bool>> kifu_file_exists(CallContext, std::string path) {
  struct stat status {};
  co_return ::stat(path.c_str(), &status) == 0;
}

}  // namespace tavum::app::commands::file
