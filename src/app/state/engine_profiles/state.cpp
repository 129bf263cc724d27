/*
 * Keeps the engine profiles in two parallel lists, ids and locked entries, with the built-in at
 * position 0 from construction on. Operations find a slot through the ids without a lock, then
 * await that entry's lock, and guards sit in short blocks so that an entry is not locked again by
 * its own operation. An info goes from NotFetched to Fetching in check_profile_info, which then
 * hands the slot to the fetcher; a failed one comes back to NotFetched through retry_profile_info
 * or update_profile_path. Saving drops infos and warnings, and the constructor derives the info
 * anew from whether a path is stored.
 */
#include "src/app/state/engine_profiles/state.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "src/app/state/engine_profiles/builtin_profile_options.hpp"
#include "src/app/state/engine_profiles/entry.hpp"
#include "src/app/state/file/file_state.hpp"
#include "src/util/uuid.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::engine_profiles {

namespace {

constexpr std::string_view kLogTarget = kEngineProfilesModule;
constexpr std::string_view kNewProfileBaseName = "新規プロファイル";

using Name = EngineProfilesState::Name;

// Gives the info of a profile that no fetch has touched: NotFetched with a path, PathNotSet
// without one. An empty path still counts as a path here, because only the optional is tested.
EngineInfo info_for(const std::optional<std::filesystem::path>& path) {
  return path ? EngineInfo(EngineInfo::NotFetched{}) : EngineInfo(EngineInfo::PathNotSet{});
}

ProfileSlot slot_of(EngineProfileEntry entry) {
  return std::make_shared<async::RwLock<EngineProfileEntry>>(std::move(entry));
}

// Compares the id's text alone, so the refusals for the built-in need neither a lookup nor an
// entry's lock.
bool is_builtin(const EngineProfileId& id) { return id.text() == kBuiltinEngineId; }

// Compares exactly, so "A" and "a" are two names and a blank makes a difference.
bool holds(const std::vector<Name>& names, const std::string& text) {
  return std::any_of(names.begin(), names.end(), [&](const Name& name) { return name.text() == text; });
}

template <class Kind>
bool is(const EngineInfo& info) {
  return std::holds_alternative<Kind>(info.variant());
}

// Only the values the user may change are taken over the built-in profile's defaults.
void merge_builtin_user_values(OptionValues& into, const OptionValues& given) {
  // Walks the permitted keys rather than the given ones, so an unknown key in the given values is
  // ignored and a permitted key missing from them leaves the present value alone.
  for (std::string_view key : kBuiltinUserOptionKeys) {
    const tavum::shogi::usi::OptionKey option{std::string(key)};
    if (auto found = given.find(option); found != given.end()) into.insert_or_assign(option, found->second);
  }
}

// A stored user profile that bears the built-in's name would be told from it by nothing but its place.
void rename_builtin_namesakes(std::vector<EngineProfileEntry>& users) {
  // Starts with every user name, also those further down the list, so that a new name cannot
  // collide with one that comes later.
  std::vector<Name> taken;
  taken.reserve(users.size());
  for (const EngineProfileEntry& user : users) taken.push_back(user.name);
  for (EngineProfileEntry& user : users) {
    if (user.name.text() != kBuiltinEngineName) continue;
    std::string renamed;
    // Counts from 2, the bare name standing for the first. With users named X, "X (2)" and X,
    // where X is the built-in's name, the first becomes "X (3)" and the last "X (4)". The search
    // ends because the taken names are finite.
    for (unsigned n = 2;; ++n) {
      renamed = fmt::format("{} ({})", kBuiltinEngineName, n);
      if (!holds(taken, renamed)) break;
    }
    log::warn(kLogTarget, "renaming user profile that collides with the builtin engine name: {} -> {}",
              user.name.text(), renamed);
    // Recorded before the move below empties the string; without this entry two namesakes would
    // both get the same number.
    taken.emplace_back(renamed);
    user.name = Name(std::move(renamed));
  }
}

}  // namespace

EngineProfilesState::EngineProfilesState(PersistedEngineProfiles persisted, EngineProfilesNotifier notifier,
                                         std::optional<std::filesystem::path> builtin_path,
                                         std::shared_ptr<EngineInfoFetcher> fetcher, const util::SystemInfo& machine)
    : notifier_(std::move(notifier)), fetcher_(std::move(fetcher)), machine_(&machine) {
  // Both values are derived from the path, so they must be computed before it is moved into the
  // entry.
  EngineInfo builtin_info = info_for(builtin_path);
  OptionValues builtin_values = builtin_profile_options(machine, builtin_path);
  EngineProfileEntry builtin{EngineProfileId(kBuiltinEngineId), Name(std::string(kBuiltinEngineName)),
                             std::move(builtin_path),         std::move(builtin_info),
                             std::move(builtin_values),       {},
                             true};
  std::vector<EngineProfileEntry> users;
  for (PersistedEngineProfile& stored : persisted.profiles) {
    if (is_builtin(stored.id)) {
      // Its name and path are the program's; its other values are always the defaults.
      merge_builtin_user_values(builtin.option_values, stored.option_values);
      continue;
    }
    // Reads the stored path before the next statement moves it away.
    EngineInfo info = info_for(stored.path);
    EngineProfileEntry entry{stored.id, std::move(stored.name), std::move(stored.path), std::move(info),
                             std::move(stored.option_values), {}, false};
    // A linear search keeps the file order, which a map keyed by id would lose. Records u1, u2, u1
    // end as u1, u2 with the content of the third.
    auto repeated = std::find_if(users.begin(), users.end(),
                                 [&](const EngineProfileEntry& user) { return user.id == entry.id; });
    if (repeated != users.end()) {
      *repeated = std::move(entry);
    } else {
      users.push_back(std::move(entry));
    }
  }
  // Runs after repeated ids are settled, so a record that a later one replaced neither reserves a
  // name nor causes a warning.
  rename_builtin_namesakes(users);
  ids_.reserve(users.size() + 1);
  slots_.reserve(users.size() + 1);
  // The built-in must go in first: reorder and retain_builtin_profile take position 0 to be its
  // place without looking.
  append(std::move(builtin));
  for (EngineProfileEntry& user : users) append(std::move(user));
}

// The one way a profile enters the lists, which keeps both at the same length and order.
void EngineProfilesState::append(EngineProfileEntry entry) {
  // The id is copied out before the entry is moved into its slot.
  ids_.push_back(entry.id);
  slots_.push_back(slot_of(std::move(entry)));
}

std::optional<std::size_t> EngineProfilesState::index_of(const EngineProfileId& id) const {
  auto found = std::find(ids_.begin(), ids_.end(), id);
  if (found == ids_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - ids_.begin());
}

// Shares ownership of the slot, so a caller may go on using the entry after it has left the list.
ProfileSlot EngineProfilesState::find(const EngineProfileId& id) const {
  const std::optional<std::size_t> index = index_of(id);
  return index ? slots_[*index] : nullptr;
}

async::Task<std::vector<Name>> EngineProfilesState::profile_names() const {
  std::vector<Name> names;
  names.reserve(slots_.size());
  for (const ProfileSlot& slot : slots_) {
    // The guard lasts for one turn of the loop, so only one entry is held at a time. The names are
    // therefore read one after another, not at a single instant.
    auto entry = co_await slot->read();
    names.push_back(entry->name);
  }
  co_return names;
}

Name EngineProfilesState::new_profile_name(const std::vector<Name>& existing) {
  // Takes the lowest free number, filling gaps: with 1 and 3 taken it gives 2.
  for (unsigned n = 1;; ++n) {
    std::string candidate = fmt::format("{} {}", kNewProfileBaseName, n);
    if (!holds(existing, candidate)) return Name(std::move(candidate));
  }
}

Name EngineProfilesState::copy_name(const Name& name, const std::vector<Name>& existing) {
  std::string candidate = fmt::format("{}のコピー", name.text());
  // Always builds on the full name given, so a copy of a copy gets the suffix twice instead of a
  // higher number.
  for (unsigned n = 2; holds(existing, candidate); ++n) candidate = fmt::format("{}のコピー ({})", name.text(), n);
  return Name(std::move(candidate));
}

async::Task<EngineProfileId> EngineProfilesState::add_profile() {
  // The names are gathered first because this step can suspend; the append below changes both
  // lists without a suspension between them.
  const std::vector<Name> names = co_await profile_names();
  Name name = new_profile_name(names);
  EngineProfileId id(util::uuid_text(util::random_uuid()));
  log::debug(kLogTarget, "add_profile: id={}, name={}", id.text(), name.text());
  append(EngineProfileEntry{id, std::move(name), std::nullopt, EngineInfo(EngineInfo::PathNotSet{}), {}, {}, false});
  log::debug(kLogTarget, "add_profile: success: id={}", id.text());
  co_return id;
}

async::Task<std::optional<EngineProfileId>> EngineProfilesState::copy_profile(const EngineProfileId& source) {
  log::debug(kLogTarget, "copy_profile: src_id={}", source.text());
  if (is_builtin(source)) {
    log::warn(kLogTarget, "copy_profile: builtin engine cannot be copied");
    co_return std::nullopt;
  }
  // Holding the slot by value keeps the source alive across the suspensions that follow.
  const ProfileSlot slot = find(source);
  if (!slot) {
    log::warn(kLogTarget, "copy_profile: source not found: id={}", source.text());
    co_return std::nullopt;
  }
  // The entry is copied out inside a block so that its guard is gone before profile_names locks
  // the same entry again.
  std::optional<EngineProfileEntry> copy;
  {
    auto entry = co_await slot->read();
    copy = *entry;
  }
  const std::vector<Name> names = co_await profile_names();
  copy->name = copy_name(copy->name, names);
  // The copy needs an id of its own, since index_of stops at the first match. A Fetched or
  // FailedToFetch info is carried over as it is, so a copy of a fetched profile needs no fetch.
  copy->id = EngineProfileId(util::uuid_text(util::random_uuid()));
  // The source's fetch reports to the source alone: the copy would wait for it for ever.
  if (is<EngineInfo::Fetching>(copy->info)) copy->info = info_for(copy->path);
  copy->option_warnings.clear();
  copy->builtin = false;
  // Kept aside because the entry, id included, is moved into the list before the id is logged and
  // returned.
  EngineProfileId id = copy->id;
  append(std::move(*copy));
  log::debug(kLogTarget, "copy_profile: success: src_id={}, new_id={}", source.text(), id.text());
  co_return id;
}

async::Task<void> EngineProfilesState::rename_profile(const EngineProfileId& id, Name new_name) {
  log::debug(kLogTarget, "rename_profile: id={}, new_name={}", id.text(), new_name.text());
  if (is_builtin(id)) {
    log::warn(kLogTarget, "rename_profile: builtin engine cannot be renamed");
    co_return;
  }
  const std::optional<std::size_t> target = index_of(id);
  if (!target) {
    log::warn(kLogTarget, "rename_profile: profile not found: id={}", id.text());
    co_return;
  }
  {
    auto entry = co_await slots_[*target]->read();
    // Settled before the search for collisions: giving a profile its own name is a quiet no-op,
    // not a refusal.
    if (entry->name == new_name) co_return;
  }
  // Covers index 0 too, which is what refuses the built-in's name. The target is skipped, as it
  // was compared above.
  for (std::size_t index = 0; index < slots_.size(); ++index) {
    if (index == *target) continue;
    auto other = co_await slots_[index]->read();
    if (other->name == new_name) {
      log::warn(kLogTarget, "rename_profile: name already exists: {}", new_name.text());
      co_return;
    }
  }
  // Taken only after the loop has let go of its read guards, so a single entry lock is held.
  auto entry = co_await slots_[*target]->write();
  entry->name = std::move(new_name);
  log::debug(kLogTarget, "rename_profile: success: id={}", id.text());
}

void EngineProfilesState::remove_profile(const EngineProfileId& id) {
  log::debug(kLogTarget, "remove_profile: id={}", id.text());
  if (is_builtin(id)) {
    log::warn(kLogTarget, "remove_profile: builtin engine cannot be removed");
    return;
  }
  const std::optional<std::size_t> index = index_of(id);
  if (!index) {
    log::warn(kLogTarget, "remove_profile: profile not found: id={}", id.text());
    return;
  }
  // A fetch still running holds the slot itself; the entry goes when it ends.
  ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(*index));
  // Both lists lose the same position; erasing from one alone would pair every later id with its
  // neighbour's entry.
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*index));
  log::debug(kLogTarget, "remove_profile: success: id={}", id.text());
}

bool EngineProfilesState::reorder(const std::vector<EngineProfileId>& ids) {
  log::debug(kLogTarget, "reorder: {} ids", ids.size());
  // Cannot wrap below zero, because the built-in is never taken out of the list.
  const std::size_t users = ids_.size() - 1;
  if (ids.size() != users) {
    log::warn(kLogTarget, "reorder: length mismatch (given={}, current={})", ids.size(), users);
    return false;
  }
  // Equal length, no repeats, no built-in and every id known together prove a permutation. For
  // users A and B the list A, A passes the length test and is stopped here at the second A.
  std::set<EngineProfileId> seen;
  for (const EngineProfileId& id : ids) {
    if (is_builtin(id)) {
      log::warn(kLogTarget, "reorder: builtin engine cannot be reordered");
      return false;
    }
    if (!seen.insert(id).second) {
      log::warn(kLogTarget, "reorder: duplicate id: {}", id.text());
      return false;
    }
    if (!index_of(id)) {
      log::warn(kLogTarget, "reorder: unknown id: {}", id.text());
      return false;
    }
  }
  // The order is already the wanted one: false without a warning, so a caller can tell that there
  // is nothing to save or announce.
  if (std::equal(ids.begin(), ids.end(), ids_.begin() + 1)) return false;
  std::vector<ProfileSlot> slots{slots_.front()};
  slots.reserve(slots_.size());
  // Looks positions up in the old ids, so the ids may be rewritten only after this loop. All
  // checks came before, hence each lookup finds a position.
  for (const EngineProfileId& id : ids) slots.push_back(slots_[*index_of(id)]);
  ids_.resize(1);
  ids_.insert(ids_.end(), ids.begin(), ids.end());
  slots_ = std::move(slots);
  log::debug(kLogTarget, "reorder: success");
  return true;
}

async::Task<void> EngineProfilesState::update_profile_path(const EngineProfileId& id, std::filesystem::path path) {
  log::debug(kLogTarget, "update_profile_path: id={}, path=Some({})", id.text(), json::debug_text(path));
  if (is_builtin(id)) {
    log::warn(kLogTarget, "update_profile_path: builtin engine path cannot be changed");
    co_return;
  }
  const ProfileSlot slot = find(id);
  if (!slot) {
    log::warn(kLogTarget, "update_profile_path: profile not found: id={}", id.text());
    co_return;
  }
  auto entry = co_await slot->write();
  // Decided before the path is overwritten, since the choice to clear the values depends on the
  // old one.
  const bool same = path_equals(*entry, path);
  // Leaves the stored spelling as it is: "/a/" given for "/a" keeps "/a".
  if (same && !is<EngineInfo::FailedToFetch>(entry->info)) co_return;
  entry->path = std::move(path);
  entry->info = EngineInfo(EngineInfo::NotFetched{});
  // Values chosen for another engine mean nothing to this one; after a failed fetch of the same
  // engine they still hold.
  if (!same) {
    entry->option_values.clear();
    entry->option_warnings.clear();
  }
}

async::Task<void> EngineProfilesState::update_profile_option_values(const EngineProfileId& id, OptionValues values) {
  log::debug(kLogTarget, "update_profile_option_values: id={}, {} options", id.text(), values.size());
  const ProfileSlot slot = find(id);
  if (!slot) {
    log::warn(kLogTarget, "update_profile_option_values: profile not found: id={}", id.text());
    co_return;
  }
  // The write guard is held to the end, so no reader sees new values beside the warnings of the
  // old ones.
  auto entry = co_await slot->write();
  if (entry->builtin) {
    merge_builtin_user_values(entry->option_values, values);
  } else {
    entry->option_values = std::move(values);
  }
  recompute_warnings(*entry);
}

async::Task<void> EngineProfilesState::reset_profile_option_values(const EngineProfileId& id) {
  log::debug(kLogTarget, "reset_profile_option_values: id={}", id.text());
  const ProfileSlot slot = find(id);
  if (!slot) {
    log::warn(kLogTarget, "reset_profile_option_values: profile not found: id={}", id.text());
    co_return;
  }
  auto entry = co_await slot->write();
  if (entry->builtin) {
    // Computed from the entry's path under its lock, since the defaults depend on what lies beside
    // the engine.
    entry->option_values = builtin_profile_options(*machine_, entry->path);
  } else {
    entry->option_values.clear();
  }
  recompute_warnings(*entry);
}

async::Task<bool> EngineProfilesState::check_profile_info(const EngineProfileId& id) {
  log::debug(kLogTarget, "check_profile_info: id={}", id.text());
  const ProfileSlot slot = find(id);
  if (!slot) {
    log::warn(kLogTarget, "check_profile_info: profile not found: id={}", id.text());
    co_return false;
  }
  // Set only in the one branch that may start a fetch, so it also serves as the decision once the
  // read guard is gone.
  std::optional<std::filesystem::path> path;
  {
    auto entry = co_await slot->read();
    const EngineInfo& info = entry->info;
    if (is<EngineInfo::PathNotSet>(info)) {
      log::debug(kLogTarget, "check_profile_info: skip (PathNotSet): id={}", id.text());
    } else if (is<EngineInfo::Fetching>(info)) {
      log::debug(kLogTarget, "check_profile_info: skip (already Fetching): id={}", id.text());
    } else if (is<EngineInfo::Fetched>(info)) {
      log::debug(kLogTarget, "check_profile_info: skip (already Fetched): id={}", id.text());
    } else if (is<EngineInfo::FailedToFetch>(info)) {
      log::debug(kLogTarget, "check_profile_info: skip (FailedToFetch, will not retry automatically): id={}",
                 id.text());
    } else if (!entry->path) {
      log::warn(kLogTarget, "check_profile_info: path is None for: id={}", id.text());
    } else {
      path = entry->path;
    }
  }
  if (!path) co_return false;
  // Tested before the profile is marked: without a fetcher nothing would ever end a Fetching
  // state.
  if (!fetcher_) {
    log::debug(kLogTarget, "check_profile_info: skip (no engine client): id={}", id.text());
    co_return false;
  }
  {
    // The read guard is gone by now, so the state is examined again under the write lock. Of two
    // checks that both read NotFetched, the second finds Fetching here and gives up.
    auto entry = co_await slot->write();
    // A fetch that ended between the two locks (one for a path set back to its own) has stored its
    // outcome: that one stands.
    if (!is<EngineInfo::NotFetched>(entry->info) || !path_equals(*entry, *path)) co_return false;
    entry->info = EngineInfo(EngineInfo::Fetching{});
  }
  // Started after the mark, so that the outcome cannot be overwritten by Fetching, and outside the
  // guard, since the fetcher receives this very slot and has to lock it to store its outcome.
  fetcher_->start(slot, std::move(*path), notifier_);
  co_return true;
}

async::Task<bool> EngineProfilesState::retry_profile_info(const EngineProfileId& id) {
  const ProfileSlot slot = find(id);
  if (!slot) {
    log::warn(kLogTarget, "retry_profile_info: profile not found: id={}", id.text());
    co_return false;
  }
  {
    auto entry = co_await slot->write();
    // Other states pass through untouched and are judged by check_profile_info. The block ends the
    // write guard first, as that call locks the same entry.
    if (is<EngineInfo::FailedToFetch>(entry->info)) entry->info = EngineInfo(EngineInfo::NotFetched{});
  }
  const bool started = co_await check_profile_info(id);
  co_return started;
}

void EngineProfilesState::retain_builtin_profile() {
  // Cuts both lists to position 0. Slots that others still hold live on outside the list.
  ids_.resize(1);
  slots_.resize(1);
}

async::Task<void> EngineProfilesState::reset_to_builtin_defaults() {
  retain_builtin_profile();
  // The temporary id lives until the awaited task is done, which matters because the callee takes
  // it by reference.
  co_await reset_profile_option_values(EngineProfileId(kBuiltinEngineId));
}

async::Task<PersistedEngineProfiles> EngineProfilesState::to_persisted() const {
  PersistedEngineProfiles stored;
  stored.profiles.reserve(slots_.size());
  for (const ProfileSlot& slot : slots_) {
    auto entry = co_await slot->read();
    // The built-in's path is found anew at every start.
    std::optional<std::filesystem::path> path = entry->builtin ? std::nullopt : entry->path;
    // Info and warnings are left out; they are derived again after loading.
    stored.profiles.push_back({entry->id, entry->name, std::move(path), entry->option_values});
  }
  co_return stored;
}

async::Task<EngineProfilesSnapshot> EngineProfilesState::snapshot() const {
  EngineProfilesSnapshot snapshot;
  snapshot.profiles.reserve(slots_.size());
  for (const ProfileSlot& slot : slots_) {
    auto entry = co_await slot->read();
    snapshot.profiles.push_back(*entry);
  }
  co_return snapshot;
}

async::Task<std::optional<RegisteredEngine>> EngineProfilesState::find_registered_engine(
    const std::filesystem::path& path) const {
  // An empty path is refused at once, and the loop skips profiles whose path is absent or empty,
  // so the two can never match each other.
  if (path.empty()) co_return std::nullopt;
  for (const ProfileSlot& slot : slots_) {
    auto entry = co_await slot->read();
    if (entry->path && !entry->path->empty() && path_equals(*entry, path)) {
      // Returns the path as registered, not as asked for, even when the two are spelled
      // differently.
      co_return RegisteredEngine{entry->id, entry->name, *entry->path};
    }
  }
  co_return std::nullopt;
}

}  // namespace tavum::app::state::engine_profiles
