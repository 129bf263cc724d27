// The commands that deal with the working folder as a whole: restoring it at start, closing it,
// counting what a record-only view hides.
#include <exception>
#include <filesystem>

#include "src/app/commands/explorer/explorer_commands.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/explorer/file_helpers.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/util/path_components.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::explorer {

namespace fs = std::filesystem;
namespace ex = state::explorer;

// Loads the settings, applies mode and sort, then tries the folder. Mode and sort come first so
// that they hold even when no folder was saved or it is gone. A folder that cannot be opened is a
// normal answer with failed_path set, not an error. Nothing is saved here, so the saved folder
// stays in "explorer.json" for a later start.
async::Task<Outcome<RestoreWorkingFolderResult>> restore_explorer_working_folder(CallContext call) {
  log::trace(kExplorerCommands, "Command: restore_explorer_working_folder");
  if (!call.state) co_return std::unexpected(no_state(call));
  // Named, not a temporary: g++ 12 destroys a temporary lambda of a co_await expression twice.
  auto load = [store = call.state->app_handle->store] {
    // Reading the disk is done as a blocking job. The lambda holds its own copy of the store
    // pointer, so it does not depend on call while it runs.
    return store::load_settings<store::contents::PersistedExplorer>(*store);
  };
  const ex::PersistedExplorer persisted = co_await call.runtime->run_blocking(std::move(load));
  {
    auto explorer = co_await call.state->explorer->write();
    explorer->set_display_mode(persisted.display_mode);
    explorer->set_sort_type(persisted.sort_type);
  }
  if (!persisted.working_folder) {
    log::trace(kExplorerCommands, "Command: restore_explorer_working_folder - no persisted folder");
    co_return RestoreWorkingFolderResult{false, std::nullopt};
  }
  const fs::path& folder = *persisted.working_folder;
  bool opened = false;
  {
    auto explorer = co_await call.state->explorer->write();
    opened = co_await explorer->open_working_folder(*call.runtime, folder);
  }
  if (!opened) {
    log::warn(kExplorerCommands, "Command: restore_explorer_working_folder - failed to restore {}",
              json::debug_text(folder));
    co_return RestoreWorkingFolderResult{false, folder};
  }
  // The event is sent only on this path. In the two earlier returns the caller learns the outcome
  // from the answer alone.
  if (auto emitted = emit_explorer(call); !emitted) co_return std::unexpected(emitted.error());
  log::trace(kExplorerCommands, "Command: restore_explorer_working_folder - restored {}", json::debug_text(folder));
  co_return RestoreWorkingFolderResult{true, std::nullopt};
}

async::Task<Outcome<void>> close_working_folder(CallContext call) {
  log::trace(kExplorerCommands, "Command: close_working_folder");
  if (!call.state) co_return std::unexpected(no_state(call));
  // The inner co_await obtains the write guard and the outer one closes the folder. The guard is a
  // temporary of the whole statement, so it is held until closing ends and released before the
  // save.
  co_await (co_await call.state->explorer->write())->close_working_folder();
  const Outcome<void> saved = co_await save_explorer_settings(call);
  // A failed save does not hold back the event, since the folder is already closed in memory. If
  // both fail, the event error is the one answered.
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  if (!saved) co_return saved;
  log::trace(kExplorerCommands, "Command: close_working_folder - success");
  co_return Outcome<void>{};
}

async::Task<Outcome<std::uint64_t>> count_explorer_hidden_files(CallContext call, std::vector<std::string> texts) {
  std::vector<fs::path> paths(texts.begin(), texts.end());
  log::trace(kExplorerCommands, "Command: count_explorer_hidden_files - paths: {}", json::debug_text(paths));
  if (!call.state) co_return std::unexpected(no_state(call));
  // The folder is copied out and the read lock ends with the statement, so a long count does not
  // block commands that need to write.
  std::optional<fs::path> folder = (co_await call.state->explorer->read())->working_folder();
  if (!folder) co_return std::uint64_t{0};
  std::vector<fs::path> inside;
  for (fs::path& path : paths) {
    // Paths outside the working folder are dropped without an error. With folder w, the path
    // w/../outside does not count as inside, although its text begins with w.
    if (util::lies_inside(path, *folder)) inside.push_back(std::move(path));
  }
  if (inside.empty()) co_return std::uint64_t{0};
  try {
    // The job owns copies of its paths, as it runs apart from this coroutine. The lambda is named
    // for the same reason as load in the restore command.
    auto count = [inside = std::move(inside), folder = *folder] { return ex::count_hidden_files(inside, folder); };
    co_return co_await call.runtime->run_blocking(std::move(count));
  } catch (const std::exception& error) {
    // The count is only informative, so a failed job is logged and answered with 0, the same
    // answer as for nothing hidden.
    log::error(kExplorerCommands, "count_explorer_hidden_files: the blocking job failed: {}", error.what());
  }
  co_return std::uint64_t{0};
}

}  // namespace tavum::app::commands::explorer
