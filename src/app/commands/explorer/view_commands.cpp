// The commands that choose, rescan and order the working folder's view.
#include <filesystem>
#include <system_error>

#include "src/app/commands/explorer/explorer_commands.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "src/app/state/app_state.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::explorer {

namespace fs = std::filesystem;
namespace ex = state::explorer;

// Opens the folder under the write lock, then saves and announces once that lock is released. The
// event is sent even when opening failed, but the save is skipped, so "explorer.json" keeps the
// previous folder. When several steps fail, the event error is answered first, then NotFound, then
// the save error.
async::Task<Outcome<void>> open_working_folder(CallContext call, std::string path_text) {
  const fs::path path(path_text);
  log::trace(kExplorerCommands, "Command: open_working_folder - path: {}", json::debug_text(path));
  if (!call.state) co_return std::unexpected(no_state(call));
  bool opened = false;
  {
    auto explorer = co_await call.state->explorer->write();
    opened = co_await explorer->open_working_folder(*call.runtime, path);
  }
  Outcome<void> saved;
  if (opened) saved = co_await save_explorer_settings(call);
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  // Answering success would leave the interface believing the folder is open.
  if (!opened) {
    // The error code is fixed, not taken from the failed open. A path to an existing file is
    // therefore answered with the same "not found" text as a path that does not exist.
    co_return std::unexpected(AppError::NotFound{
        file::io_error_message(false, path, std::make_error_code(std::errc::no_such_file_or_directory))});
  }
  if (!saved) co_return saved;
  log::trace(kExplorerCommands, "Command: open_working_folder - success");
  co_return Outcome<void>{};
}

async::Task<Outcome<void>> reload_explorer(CallContext call) {
  log::trace(kExplorerCommands, "Command: reload_explorer");
  if (!call.state) co_return std::unexpected(no_state(call));
  // The guard lives to the end of the coroutine, so the event is sent with the write lock held.
  // emit_explorer must not wait for this lock.
  auto explorer = co_await call.state->explorer->write();
  co_await explorer->begin_reload(*call.runtime);
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  log::trace(kExplorerCommands, "Command: reload_explorer - success");
  co_return Outcome<void>{};
}

// The write guard is a temporary that ends with its statement, so saving and announcing run
// unlocked. The new mode is not compared with the old one: choosing the same mode twice saves and
// announces twice.
async::Task<Outcome<void>> set_explorer_display_mode(CallContext call, ex::ExplorerDisplayMode mode) {
  log::trace(kExplorerCommands, "Command: set_explorer_display_mode - mode: {}", json::debug_text(mode));
  if (!call.state) co_return std::unexpected(no_state(call));
  (co_await call.state->explorer->write())->set_display_mode(mode);
  co_return co_await save_and_announce(call);
}

async::Task<Outcome<void>> set_explorer_sort_type(CallContext call, ex::ExplorerSortType sort) {
  log::trace(kExplorerCommands, "Command: set_explorer_sort_type - sort: {}", json::debug_text(sort));
  if (!call.state) co_return std::unexpected(no_state(call));
  (co_await call.state->explorer->write())->set_sort_type(sort);
  co_return co_await save_and_announce(call);
}

// The filter lives only in memory: it is announced but not saved, so a restart brings back the
// default one. The dates are passed on as sent, even when the start is later than the end.
async::Task<Outcome<void>> set_explorer_filter(CallContext call, ex::ExplorerFilter filter) {
  log::trace(kExplorerCommands, "Command: set_explorer_filter - filter: {}", json::debug_text(filter));
  if (!call.state) co_return std::unexpected(no_state(call));
  auto explorer = co_await call.state->explorer->write();
  explorer->set_filter(filter);
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  log::trace(kExplorerCommands, "Command: set_explorer_filter - success");
  co_return Outcome<void>{};
}

// Expansion belongs to the view, so it is announced without a save. Toggling the same folder twice
// brings back the earlier view.
async::Task<Outcome<void>> toggle_explorer_expand(CallContext call, std::string path_text) {
  const fs::path path(path_text);
  log::trace(kExplorerCommands, "Command: toggle_explorer_expand - path: {}", json::debug_text(path));
  if (!call.state) co_return std::unexpected(no_state(call));
  auto explorer = co_await call.state->explorer->write();
  explorer->toggle_expand(path);
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  log::trace(kExplorerCommands, "Command: toggle_explorer_expand - success");
  co_return Outcome<void>{};
}

}  // namespace tavum::app::commands::explorer
