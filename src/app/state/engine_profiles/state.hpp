// The engine-profiles part of the application state: the built-in profile first, then the user's
// profiles, each behind a lock of its own, and the notifier through which background work announces
// changes. Fetching an engine's information runs the engine; the state only marks the profile and
// hands the work to its `EngineInfoFetcher`.
//
//   EngineProfilesState profiles(load_engine_profiles(plugin), std::move(notifier), builtin_path, fetcher);
//   bool started = co_await profiles.check_profile_info(EngineProfileId(kBuiltinEngineId));
//   EngineProfilesSnapshot snapshot = co_await profiles.snapshot();   // under the part's read lock
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "src/app/state/engine_profiles/types.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/rw_lock.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::engine_profiles {

struct ProfilesChanged {
  friend bool operator==(ProfilesChanged, ProfilesChanged) = default;
};
using EngineProfilesNotifier = async::UnboundedSender<ProfilesChanged>;

using ProfileSlot = std::shared_ptr<async::RwLock<EngineProfileEntry>>;

// A registered engine as a session or game launches it: the profile's own path, name and id.
struct RegisteredEngine {
  EngineProfileId id;
  tavum::shogi::kifu::EngineProfileName name;
  std::filesystem::path path;

  friend bool operator==(const RegisteredEngine&, const RegisteredEngine&) = default;
};

// Starts the fetch of a profile's engine information in the background; when it ends it updates the
// profile (whose info reads Fetching meanwhile) and signals the notifier.
class EngineInfoFetcher {
 public:
  virtual ~EngineInfoFetcher() = default;
  virtual void start(ProfileSlot profile, std::filesystem::path engine_path, EngineProfilesNotifier notifier) = 0;
};

// Where the built-in engine's program lies below the resource folder.
inline constexpr std::string_view kBuiltinEngineRelativePath = "engines/TavumEngine-v1/TavumEngine";

// The built-in engine's program below `resource_folder`; none (logged at Error) when the folder is
// unknown. A missing file is logged at Warn and still given: the profile then shows its error.
std::optional<std::filesystem::path> resolve_builtin_engine_path(
    const std::optional<std::filesystem::path>& resource_folder);

class EngineProfilesState {
 public:
  // No fetcher: the checks start nothing (until the engine client provides one).
  EngineProfilesState(PersistedEngineProfiles persisted, EngineProfilesNotifier notifier,
                      std::optional<std::filesystem::path> builtin_path,
                      std::shared_ptr<EngineInfoFetcher> fetcher = nullptr);

  const std::vector<ProfileSlot>& profiles() const { return profiles_; }

  // With the part's write lock held: starts the fetch of the profile's information when it needs
  // one, and says whether it did.
  async::Task<bool> check_profile_info(const EngineProfileId& id);

  // With the part's read lock held: each profile copied under its own lock, in list order.
  async::Task<EngineProfilesSnapshot> snapshot() const;

  // With the part's read lock held: the first registered profile (the built-in included) whose path
  // is the same as `path` (`same_path`); none for an empty or unregistered path. Sessions and games
  // launch only the path this gives, so a settings record can never start a program the user did
  // not register.
  async::Task<std::optional<RegisteredEngine>> find_registered_engine(const std::filesystem::path& path) const;

  // With the part's write lock held: the list keeps only the built-in profile ("tavum-builtin"), in
  // its place, with its name, path and engine information, and its option values are cleared.
  // Each entry's own lock is taken after the part's, one at a time.
  async::Task<void> reset_to_builtin_defaults();

 private:
  std::vector<ProfileSlot> profiles_;
  EngineProfilesNotifier notifier_;
  std::shared_ptr<EngineInfoFetcher> fetcher_;
};

}  // namespace tavum::app::state::engine_profiles
