// The engine-profiles part of the application state: the built-in profile first, then the user's
// profiles, each behind a lock of its own, and the notifier through which background work announces
// changes. Fetching an engine's information runs the engine; the state only marks the profile and
// hands the work to its `EngineInfoFetcher`.
//
//   EngineProfilesState profiles(load_settings<contents::PersistedEngineProfiles>(plugin), std::move(notifier),
//                                builtin_path, fetcher);
//   EngineProfileId id = co_await profiles.add_profile();
//   co_await profiles.update_profile_path(id, "/usr/games/gpsusi");
//   bool started = co_await profiles.check_profile_info(id);
//   PersistedEngineProfiles stored = co_await profiles.to_persisted();   // what engine_profiles.json keeps
//
// Every operation runs with the part's lock held by its caller (the write lock for those that change
// the list or an entry, the read lock for the others) and takes the entries' locks inside, one at a
// time. Refusals (the built-in profile, an unknown id, a name already held, an order that is not a
// permutation of the user profiles) are logged at Warn and leave the list as it was. Log target:
// "tavum_lib::app::state::engine_profiles".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "src/app/state/engine_profiles/builtin.hpp"
#include "src/app/state/engine_profiles/types.hpp"
#include "src/util/system_info.hpp"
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

class EngineProfilesState {
 public:
  using Name = tavum::shogi::kifu::EngineProfileName;

  // The built-in profile first with its default option values, over which a stored built-in record
  // puts only its "Threads" and "USI_Hash"; then the stored user profiles in file order (a repeated
  // id keeps its first place and takes the last record's content; a user profile named like the
  // built-in one is renamed "<name> (2)", "(3)", …, logged at Warn). No fetcher: the checks start
  // nothing. `machine` must outlive the state.
  EngineProfilesState(PersistedEngineProfiles persisted, EngineProfilesNotifier notifier,
                      std::optional<std::filesystem::path> builtin_path,
                      std::shared_ptr<EngineInfoFetcher> fetcher = nullptr,
                      const util::SystemInfo& machine = util::host_system_info());

  // In list order, the built-in first.
  const std::vector<ProfileSlot>& profiles() const { return slots_; }
  // The profile with this id; null when there is none.
  ProfileSlot find(const EngineProfileId& id) const;

  // Every profile's name in list order, the built-in's included.
  async::Task<std::vector<Name>> profile_names() const;
  // "新規プロファイル N" with the first N from 1 that no existing name bears.
  static Name new_profile_name(const std::vector<Name>& existing);
  // "<name>のコピー", else "<name>のコピー (N)" with the first N from 2 that no existing name bears.
  static Name copy_name(const Name& name, const std::vector<Name>& existing);

  // Appends a profile without a path, under a new name; gives its new id.
  async::Task<EngineProfileId> add_profile();
  // Appends a copy of a user profile (its path, info and option values, no warnings) under a new
  // name; none for the built-in or an unknown id.
  async::Task<std::optional<EngineProfileId>> copy_profile(const EngineProfileId& source);
  // Refused for the built-in, an unknown id and a name another profile bears (the built-in's too).
  async::Task<void> rename_profile(const EngineProfileId& id, Name new_name);
  // Refused for the built-in and an unknown id.
  void remove_profile(const EngineProfileId& id);
  // Puts the user profiles in the order of `ids`, which must name each of them once; true when the
  // order changed.
  bool reorder(const std::vector<EngineProfileId>& ids);

  // A different path (or the same one after a failed fetch) makes the profile NotFetched; a
  // different one also drops its option values and warnings. Refused for the built-in.
  async::Task<void> update_profile_path(const EngineProfileId& id, std::filesystem::path path);
  // A user profile's values are replaced whole; of the built-in's only "Threads" and "USI_Hash" are
  // taken. Values are kept whatever warnings they raise against the fetched options.
  async::Task<void> update_profile_option_values(const EngineProfileId& id, OptionValues values);
  // The built-in gets its defaults again, a user profile no values.
  async::Task<void> reset_profile_option_values(const EngineProfileId& id);

  // Starts the fetch of the profile's information when it is NotFetched with a path, and says
  // whether it did. Sends nothing on the notifier: a caller told true announces the change.
  async::Task<bool> check_profile_info(const EngineProfileId& id);
  // A failed profile becomes NotFetched again first; then as check_profile_info.
  async::Task<bool> retry_profile_info(const EngineProfileId& id);

  // Removes every user profile; the built-in keeps its values and info.
  void retain_builtin_profile();
  // Only the built-in profile, with its default option values: what resetting all settings leaves.
  async::Task<void> reset_to_builtin_defaults();

  // What engine_profiles.json keeps: every profile in list order, the built-in's without a path.
  async::Task<PersistedEngineProfiles> to_persisted() const;
  // Each profile copied under its own lock, in list order.
  async::Task<EngineProfilesSnapshot> snapshot() const;

  // The first registered profile (the built-in included) whose path is the same as `path`
  // (`same_path`); none for an empty or unregistered path. Sessions and games launch only the path
  // this gives, so a settings record can never start a program the user did not register.
  async::Task<std::optional<RegisteredEngine>> find_registered_engine(const std::filesystem::path& path) const;

 private:
  std::optional<std::size_t> index_of(const EngineProfileId& id) const;
  void append(EngineProfileEntry entry);

  // Parallel lists: an id never changes, so it is looked up without taking an entry's lock.
  std::vector<EngineProfileId> ids_;
  std::vector<ProfileSlot> slots_;
  EngineProfilesNotifier notifier_;
  std::shared_ptr<EngineInfoFetcher> fetcher_;
  const util::SystemInfo* machine_;
};

}  // namespace tavum::app::state::engine_profiles
