// The fetch of a profile's engine information: the engine is launched, asked "usi" and told "quit",
// and what it declared becomes the profile's info (Fetched, or FailedToFetch), unless the profile's
// path changed meanwhile, in which case the outcome is dropped. Each stored outcome is announced on
// the notifier.
//
//   auto fetcher = std::make_shared<UsiEngineInfoFetcher>(runtime);
//   AppState::create(handle, …, AppStateServices{fetcher});
//
// A fetch always ends: the engine client bounds the launch, each line and the whole handshake, and
// a fetch that fails in any other way (a panic included) ends as FailedToFetch too.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>

#include "src/app/state/engine_profiles/state.hpp"
#include "src/engine_client/usi_error.hpp"
#include "src/engine_client/handshake.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app::state::engine_profiles {

// How long the engine may take to start and between two lines of its handshake.
inline constexpr std::chrono::seconds kFetchTimeout{5};

// What the engine at a path says of itself.
using EngineProfileReader = std::function<async::Task<std::expected<tavum::shogi::usi::EngineProfile, tavum::shogi::usi::UsiError>>(
    std::filesystem::path)>;

// The engine client's handshake with the given time-out.
EngineProfileReader usi_profile_reader(async::Runtime& runtime, async::Duration timeout = kFetchTimeout);

// Runs one fetch to its end: reads the engine at `path` and stores the outcome in `profile`.
async::Task<void> fetch_engine_info(async::Runtime& runtime, ProfileSlot profile, std::filesystem::path path,
                                    EngineProfilesNotifier notifier, EngineProfileReader read);

// Spawns each fetch as a detached task of the runtime, which must outlive every fetch.
class UsiEngineInfoFetcher final : public EngineInfoFetcher {
 public:
  explicit UsiEngineInfoFetcher(async::Runtime& runtime, async::Duration timeout = kFetchTimeout);
  UsiEngineInfoFetcher(async::Runtime& runtime, EngineProfileReader read);

  void start(ProfileSlot profile, std::filesystem::path engine_path, EngineProfilesNotifier notifier) override;

 private:
  async::Runtime* runtime_;
  EngineProfileReader read_;
};

}  // namespace tavum::app::state::engine_profiles
