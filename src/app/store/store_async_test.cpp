#include "src/app/store/store_async.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "src/app/state/settings_files.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/rw_lock.hpp"

namespace tavum::app::store {
namespace {
namespace store_async_test {

using contents::DisplaySettings;
using testing::StoreFolder;

// A command that changes the display settings and saves them. Even ones save the copy they took after
// releasing the part's lock, with the revision they took under it; odd ones save while they still hold
// the lock.
async::Task<bool> change_and_save(async::Runtime& runtime, StorePlugin& plugin,
                                  async::RwLock<DisplaySettings>& part, int index) {
  if (index % 2 == 0) {
    DisplaySettings copy;
    SaveRevision revision;
    {
      auto guard = co_await part.write();
      guard->animation_duration += 1;
      guard->piece_sound_volume = static_cast<std::uint8_t>(index);
      copy = *guard;
      revision = plugin.next_revision();
    }
    co_return (co_await save_to_store_async(runtime, plugin, kDisplaySettingsStore, copy, revision))
        .has_value();
  }
  auto guard = co_await part.write();
  guard->animation_duration += 1;
  guard->piece_sound_volume = static_cast<std::uint8_t>(index);
  co_return (co_await save_to_store_async(runtime, plugin, kDisplaySettingsStore, *guard)).has_value();
}

async::Task<DisplaySettings> read_part(async::RwLock<DisplaySettings>& part) {
  auto guard = co_await part.read();
  co_return *guard;
}

// Many overlapping changes and saves of one part: the file ends equal to the part's last value and to
// the store's memory.
TEST_F(StoreFolder, OverlappingSavesOfOnePartEndWithItsLastValueOnDisk) {
  async::Runtime runtime(async::RuntimeOptions{.workers = 4, .blocking_threads = 4});
  async::RwLock<DisplaySettings> part(DisplaySettings{.animation_duration = 0});
  constexpr int kCommands = 48;
  std::vector<async::JoinHandle<bool>> commands;
  for (int i = 0; i < kCommands; ++i)
    commands.push_back(runtime.spawn(change_and_save(runtime, plugin(), part, i)));
  for (auto& command : commands) {
    auto joined = runtime.block_on(command.join());
    ASSERT_TRUE(joined.has_value());
    ASSERT_TRUE(joined->has_value());
    EXPECT_TRUE(**joined);
  }
  auto last = runtime.block_on(read_part(part));
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->animation_duration, kCommands);
  EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), *last);
  restart();
  EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), *last);
}

}  // namespace store_async_test
}  // namespace
}  // namespace tavum::app::store
