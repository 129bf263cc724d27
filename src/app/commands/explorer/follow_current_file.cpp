/*
 * Carries the current file along when paths change and saves the recent list that names it. The
 * old path is read first and the changes are applied to it. Only when that gives a result is the
 * write lock taken, to set the path and copy the list. The save runs after the lock is released,
 * so a failed save is reported beside moved = true and the new path stays.
 */
#include "src/app/commands/explorer/follow_current_file.hpp"

#include "src/app/commands/internal/save_failure.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/app/store/store_async.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::explorer {

async::Task<FollowedFile> follow_current_file(const CallContext& call, std::vector<state::file::PathChange> changes) {
  FollowedFile followed;
  const std::optional<std::filesystem::path> current = (co_await call.state->file->read())->current;
  if (!current) co_return followed;
  const auto next = state::file::followed_current_file(*current, changes);
  if (!next) co_return followed;
  log::info(kExplorerCommands, "follow_current_file: current file {} -> {}", json::debug_text(*current),
            json::debug_text(*next));
  store::StorePlugin& plugin = *call.state->app_handle->store;
  std::optional<state::file::RecentFiles> recent;
  std::optional<store::SaveRevision> revision;
  {
    auto file = co_await call.state->file->write();
    file->set_current_file(*next);
    recent = state::file::storable_recent_files(file->recent);
    // Taken under the same lock as the copied list, so revisions follow the order in which the
    // list changed.
    revision = plugin.next_revision();
  }
  followed.moved = true;
  // The recent list must name the new path after a restart too.
  auto saved = co_await store::save_to_store_async(*call.runtime, plugin, store::kRecentFilesStore, std::move(*recent),
                                                   *revision);
  if (!saved) followed.saved = std::unexpected(internal::save_failure(store::kRecentFilesStore, saved.error()));
  co_return followed;
}

}  // namespace tavum::app::commands::explorer
