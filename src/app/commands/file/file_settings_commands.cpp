// The two file settings: each change rewrites "file_settings.json" with both and announces File.
#include <functional>
#include <utility>

#include "src/app/commands/file/file_commands.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::file {

namespace {

// The value is stored and saved even when it is the one held. The copy and its store revision are
// taken under the lock, so of two overlapping changes the later one's file wins; a failed save is
// answered, with the change kept and announced.
async::Task<Outcome<void>> change_file_setting(CallContext call, std::function<void(state::file::FileState&)> change) {
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  std::optional<state::file::FileSettings> copy;
  store::SaveRevision revision;
  {
    auto file = co_await call.state->file->write();
    change(*file);
    copy = state::file::file_settings(*file);
    revision = internal::plugin_of(call).next_revision();
  }
  internal::Done saved = internal::save_copy(call, store::kFileSettingsStore, *copy, revision);
  co_return internal::settled(std::move(saved), internal::emit(call, {StateUpdateKind::File}));
}

}  // namespace

async::Task<Outcome<void>> set_auto_save_enabled(CallContext call, bool enabled) {
  log::trace(kFileCommands, "Command: set_auto_save_enabled - enabled: {}", enabled);
  co_return co_await change_file_setting(std::move(call),
                                         [enabled](state::file::FileState& file) { file.set_auto_save_enabled(enabled); });
}

async::Task<Outcome<void>> set_confirm_analysis_overwrite(CallContext call, bool enabled) {
  log::trace(kFileCommands, "Command: set_confirm_analysis_overwrite - enabled: {}", enabled);
  co_return co_await change_file_setting(
      std::move(call), [enabled](state::file::FileState& file) { file.set_confirm_analysis_overwrite(enabled); });
}

}  // namespace tavum::app::commands::file
