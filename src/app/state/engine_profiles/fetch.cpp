/*
 * Runs an engine's handshake in the background and writes the outcome into the profile's entry.
 * UsiEngineInfoFetcher::start spawns fetch_engine_info, which has read_guarded run the reader and
 * then takes the entry for writing. The entry is not held while the engine answers, so its path
 * may change meanwhile; the path is therefore compared again under the write access that stores
 * the outcome.
 */
#include "src/app/state/engine_profiles/fetch.hpp"

#include <optional>
#include <string>
#include <utility>

#include "src/app/state/engine_profiles/entry.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::engine_profiles {

namespace {

constexpr std::string_view kFetchLogTarget = kEngineProfilesModule;

namespace usi = tavum::shogi::usi;

// The engine's answer, or the text of why there is none.
using FetchOutcome = std::expected<usi::EngineProfile, std::string>;

// The reader runs as a task of its own, so that a panic in it ends only that task and the profile
// still leaves Fetching.
async::Task<FetchOutcome> read_guarded(async::Runtime& runtime, const EngineProfileReader& read,
                                       std::filesystem::path path) {
  // `read` is only borrowed here, which holds because fetch_engine_info owns it and awaits this
  // task to its end.
  auto reading = runtime.spawn(read(std::move(path)));
  auto joined = co_await reading.join();
  if (!joined) {
    co_return std::unexpected(std::string(joined.error() == async::JoinError::Panicked
                                              ? "the fetch task panicked"
                                              : "the fetch task was cancelled"));
  }
  // Two layers of failure: the join above tells whether the task finished, this one whether the
  // engine gave a usable answer. Both end as plain text for the log.
  if (!*joined) co_return std::unexpected(joined->error().display_text());
  co_return std::move(**joined);
}

void announce(EngineProfilesNotifier& notifier) {
  // A closed channel means the application is ending: nobody is left to tell.
  (void)notifier.send(ProfilesChanged{});
}

}  // namespace

EngineProfileReader usi_profile_reader(async::Runtime& runtime, async::Duration timeout) {
  // The runtime is captured by reference, so it must outlive the reader and its copies.
  return [&runtime, timeout](std::filesystem::path path) { return usi::get_profile(runtime, std::move(path), timeout); };
}

// All but the runtime is taken by value: the coroutine outlives the call that spawned it and must
// own its slot, path, notifier and reader.
async::Task<void> fetch_engine_info(async::Runtime& runtime, ProfileSlot profile, std::filesystem::path path,
                                    EngineProfilesNotifier notifier, EngineProfileReader read) {
  EngineProfileId id;
  {
    // The inner scope gives the entry back once the id is copied; held across the handshake, it
    // would block writers such as a path change.
    auto entry = co_await profile->read();
    id = entry->id;
  }
  log::debug(kFetchLogTarget, "check_profile_info (background): starting for id={}", id.text());
  FetchOutcome outcome = co_await read_guarded(runtime, read, path);
  if (!outcome) {
    log::error(kFetchLogTarget, "check_profile_info (background): failed for id={}: {}", id.text(), outcome.error());
    auto entry = co_await profile->write();
    // Compared and stored under the same write access, so no path change can slip in between.
    if (path_equals(*entry, path)) {
      entry->info = EngineInfo(EngineInfo::FailedToFetch{});
      announce(notifier);
    } else {
      log::debug(kFetchLogTarget, "check_profile_info (background): path changed; discarding failure for id={}", id.text());
    }
    co_return;
  }
  bool stored = false;
  {
    auto entry = co_await profile->write();
    if (path_equals(*entry, path)) {
      entry->info = EngineInfo(EngineInfo::Fetched{std::move(outcome->name), std::move(outcome->author),
                                                   std::move(outcome->options)});
      // Must follow the new info, since the values are validated against the options stored in it;
      // while the entry is still Fetching the call would do nothing.
      recompute_warnings(*entry);
      stored = true;
    }
  }
  // Announced after the write scope has closed, so a listener that reads the entry at once need
  // not wait for this task.
  if (stored) {
    announce(notifier);
    log::debug(kFetchLogTarget, "check_profile_info (background): completed for id={}", id.text());
  } else {
    log::debug(kFetchLogTarget, "check_profile_info (background): path changed; discarding result for id={}", id.text());
  }
}

UsiEngineInfoFetcher::UsiEngineInfoFetcher(async::Runtime& runtime, async::Duration timeout)
    : UsiEngineInfoFetcher(runtime, usi_profile_reader(runtime, timeout)) {}

UsiEngineInfoFetcher::UsiEngineInfoFetcher(async::Runtime& runtime, EngineProfileReader read)
    : runtime_(&runtime), read_(std::move(read)) {}

// The task gets its own copy of the reader, so a fetch under way does not depend on this object
// staying alive, only on the runtime.
void UsiEngineInfoFetcher::start(ProfileSlot profile, std::filesystem::path engine_path,
                                 EngineProfilesNotifier notifier) {
  // Detached: nobody waits for a fetch; its outcome reaches the interface through the notifier.
  (void)runtime_->spawn(fetch_engine_info(*runtime_, std::move(profile), std::move(engine_path), std::move(notifier), read_));
}

}  // namespace tavum::app::state::engine_profiles
