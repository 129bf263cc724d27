#include "src/app/state/engine_profiles/state.hpp"

#include <system_error>
#include <utility>

#include "src/app/state/file/mod.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::engine_profiles {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::engine_profiles";

EngineInfo info_for(const std::optional<std::filesystem::path>& path) {
  return path ? EngineInfo(EngineInfo::NotFetched{}) : EngineInfo(EngineInfo::PathNotSet{});
}

ProfileSlot slot_of(EngineProfileEntry entry) {
  return std::make_shared<async::RwLock<EngineProfileEntry>>(std::move(entry));
}

}  // namespace

std::optional<std::filesystem::path> resolve_builtin_engine_path(
    const std::optional<std::filesystem::path>& resource_folder) {
  if (!resource_folder) {
    log::error("tavum_lib", "failed to resolve builtin engine path: the resource folder is unknown");
    return std::nullopt;
  }
  std::filesystem::path path = *resource_folder / kBuiltinEngineRelativePath;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    log::warn("tavum_lib", "builtin engine not found at {} (プロファイルはエラー状態で登録される)", path.string());
  }
  return path;
}

EngineProfilesState::EngineProfilesState(PersistedEngineProfiles persisted, EngineProfilesNotifier notifier,
                                         std::optional<std::filesystem::path> builtin_path,
                                         std::shared_ptr<EngineInfoFetcher> fetcher)
    : notifier_(std::move(notifier)), fetcher_(std::move(fetcher)) {
  const EngineProfileId builtin_id(kBuiltinEngineId);
  EngineProfileEntry builtin{builtin_id, tavum::shogi::kifu::EngineProfileName(std::string(kBuiltinEngineName)),
                             builtin_path, info_for(builtin_path), {}, {}, true};
  std::vector<EngineProfileEntry> users;
  for (PersistedEngineProfile& stored : persisted.profiles) {
    if (stored.id == builtin_id) {
      // Its path is found anew at every start; only the user's option values are kept.
      builtin.option_values = std::move(stored.option_values);
      continue;
    }
    EngineInfo info = info_for(stored.path);
    users.push_back({std::move(stored.id), std::move(stored.name), std::move(stored.path), std::move(info),
                     std::move(stored.option_values), {}, false});
  }
  profiles_.push_back(slot_of(std::move(builtin)));
  for (EngineProfileEntry& entry : users) profiles_.push_back(slot_of(std::move(entry)));
}

async::Task<bool> EngineProfilesState::check_profile_info(const EngineProfileId& id) {
  for (const ProfileSlot& slot : profiles_) {
    auto entry = co_await slot->write();
    if (entry->id != id) continue;
    const EngineInfo::Variant& info = entry->info.variant();
    std::string_view skip;
    if (std::holds_alternative<EngineInfo::PathNotSet>(info)) skip = "PathNotSet";
    if (std::holds_alternative<EngineInfo::Fetching>(info)) skip = "already Fetching";
    if (std::holds_alternative<EngineInfo::Fetched>(info)) skip = "already Fetched";
    if (std::holds_alternative<EngineInfo::FailedToFetch>(info)) {
      skip = "FailedToFetch, will not retry automatically";
    }
    if (!skip.empty()) {
      log::trace(kLogTarget, "check_profile_info: skip ({}): id={}", skip, id.text());
      co_return false;
    }
    if (!fetcher_ || !entry->path) {
      log::trace(kLogTarget, "check_profile_info: skip (no engine client): id={}", id.text());
      co_return false;
    }
    entry->info = EngineInfo(EngineInfo::Fetching{});
    std::filesystem::path path = *entry->path;
    // The fetcher's work takes the profile's lock itself.
    { auto released = std::move(entry); }
    fetcher_->start(slot, std::move(path), notifier_);
    co_return true;
  }
  log::trace(kLogTarget, "check_profile_info: profile not found: id={}", id.text());
  co_return false;
}

async::Task<EngineProfilesSnapshot> EngineProfilesState::snapshot() const {
  EngineProfilesSnapshot snapshot;
  snapshot.profiles.reserve(profiles_.size());
  for (const ProfileSlot& slot : profiles_) {
    auto entry = co_await slot->read();
    snapshot.profiles.push_back(*entry);
  }
  co_return snapshot;
}

async::Task<std::optional<RegisteredEngine>> EngineProfilesState::find_registered_engine(
    const std::filesystem::path& path) const {
  if (path.empty()) co_return std::nullopt;
  for (const ProfileSlot& slot : profiles_) {
    auto entry = co_await slot->read();
    if (entry->path && !entry->path->empty() && file::same_path(*entry->path, path)) {
      co_return RegisteredEngine{entry->id, entry->name, *entry->path};
    }
  }
  co_return std::nullopt;
}

async::Task<void> EngineProfilesState::reset_to_builtin_defaults() {
  std::vector<ProfileSlot> kept;
  for (const ProfileSlot& slot : profiles_) {
    auto entry = co_await slot->write();
    if (entry->id.text() != kBuiltinEngineId) continue;
    entry->option_values.clear();
    entry->option_warnings.clear();
    kept.push_back(slot);
  }
  profiles_ = std::move(kept);
}

}  // namespace tavum::app::state::engine_profiles
