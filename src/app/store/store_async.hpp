// A save from a task of the runtime: the file is written on the runtime's blocking pool, so the task's
// worker thread goes on with other tasks while the disk flushes.
//
//   auto saved = co_await save_to_store_async(runtime, plugin, kDisplaySettingsStore, copy, revision);
//
// Like save_to_store (store.hpp), which it runs; the plugin and the StoreFile must outlive the save. When
// the calling task is aborted meanwhile, the save still completes.
#pragma once

#include <expected>
#include <optional>
#include <utility>

#include "src/app/store/store.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app::store {

template <class T>
async::Task<std::expected<void, SaveError>> save_to_store_async(
    async::Runtime& runtime, StorePlugin& plugin, const StoreFile& store_file, T value,
    std::optional<SaveRevision> revision = std::nullopt) {
  // Taken before the wait, so that a save asked for later never counts as older.
  const SaveRevision order = revision ? *revision : plugin.next_revision();
  // Named, not a temporary: g++ 12 destroys a temporary lambda of a co_await expression twice.
  auto save = [&plugin, &store_file, value = std::move(value), order] {
    return save_to_store(plugin, store_file, value, order);
  };
  co_return co_await runtime.run_blocking(std::move(save));
}

}  // namespace tavum::app::store
