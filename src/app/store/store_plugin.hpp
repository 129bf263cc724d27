// The key-value store files of the application: one JSON object per file name in the application's
// per-user data folder, read from disk once per process and written back whole.
//
//   StorePlugin plugin(application_store_options("app.identifier"));
//   auto store = plugin.open("display_settings.json");     // the same store for every later open
//   if (!store) log(store.error());                         // only when there is no data folder
//   (*store)->set("_version", JsonValue(std::uint64_t{0}));
//   auto saved = (*store)->save();                          // on disk before it returns, or why not
//
// A file that is missing opens as an empty store. A file that exists but cannot be read, is not JSON
// or does not hold an object opens as an empty store too, and is kept under another name before a
// save first replaces it ("display_settings.json.invalid-20261201T090507Z"); a Warn record names the
// copy. Saves replace the file atomically (a crash leaves the old or the new file whole) and are
// serialised per store: each writes the members as they stand when it begins, and a save that finds
// the file already holding them writes nothing, so the file ends with the last members set.
#pragma once

#include <atomic>
#include <chrono>
#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tavum_json/value.hpp"

namespace tavum::app::store {

inline constexpr std::string_view kStoreLogTarget = "tavum_lib::app::store";

// Orders the values that callers set into a store: a value set with an older revision than the one
// the member already holds is ignored. A caller that saves a copy after releasing the lock under
// which it made the copy takes the revision under that lock too.
struct SaveRevision {
  std::uint64_t value = 0;
  friend auto operator<=>(const SaveRevision&, const SaveRevision&) = default;
};

// The members of a store while its lock is held (Store::edit).
class StoreContents {
 public:
  // The members of the file as this process finds it. A file that cannot be read, is not JSON or does
  // not hold an object gives no members and asks to be kept before it is replaced.
  static StoreContents from_disk(std::string_view file_name, const std::filesystem::path& path);

  const json::JsonValue* find(std::string_view key) const;
  void set(std::string key, json::JsonValue value);
  // Sets the member unless it already holds a value of a later revision; says whether it did.
  bool set_if_newer(std::string key, json::JsonValue value, SaveRevision revision);

  // Asks that the file as it was read at open be kept under "<name>.<label>-<UTC time>" before a save
  // first replaces it; `description` begins the Warn record that names the copy. Ignored when there
  // was no file, once this process has replaced it, and while an earlier request is pending.
  void keep_file_before_replacing(std::string label, std::string description);
  // True once per store: the first reader or writer examines the content as the file held it.
  bool take_first_examination() { return !std::exchange(examined_, true); }

 private:
  friend class Store;
  struct KeepRequest {
    std::string label;
    std::string description;
  };

  json::JsonObject members_;
  std::map<std::string, SaveRevision, std::less<>> revisions_;
  // Counts the changes, so that a save knows whether the file already holds the members.
  std::uint64_t generation_ = 0;
  // The file read at open is still on disk, not yet replaced by this process.
  bool holds_file_from_disk_ = false;
  std::optional<KeepRequest> keep_;
  bool examined_ = false;
};

using TimeSource = std::chrono::system_clock::time_point (*)();

class Store {
 public:
  Store(std::string file_name, std::filesystem::path path, StoreContents contents, TimeSource clock)
      : file_name_(std::move(file_name)),
        path_(std::move(path)),
        clock_(clock),
        contents_(std::move(contents)) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& file_name() const { return file_name_; }
  const std::filesystem::path& path() const { return path_; }

  // A copy of the member, or none.
  std::optional<json::JsonValue> get(std::string_view key) const;
  void set(std::string key, json::JsonValue value);
  // Runs `change(StoreContents&)` under the store's lock, so that what it reads and sets is one step
  // for every other get, set, edit and save.
  template <class F>
  decltype(auto) edit(F&& change) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(change)(contents_);
  }

  // Writes every member to the file before it returns (creating missing folders), or gives why not.
  // The members in memory stay as they are either way.
  std::expected<void, std::string> save();

 private:
  std::string file_name_;
  std::filesystem::path path_;
  TimeSource clock_;

  mutable std::mutex mutex_;
  StoreContents contents_;

  // Taken before `mutex_` and held through the write: one write of the file at a time.
  std::mutex save_mutex_;
  std::uint64_t written_generation_ = 0;
};

struct StorePluginOptions {
  // None: the folder could not be determined, and every open fails.
  std::optional<std::filesystem::path> data_folder;
  // The time in the names of kept copies; nullptr: the system clock.
  TimeSource clock = nullptr;
};

// The data folder `${XDG_DATA_HOME:-~/.local/share}/<app identifier>` of this process's environment.
StorePluginOptions application_store_options(std::string_view app_identifier);

class StorePlugin {
 public:
  explicit StorePlugin(StorePluginOptions options) : options_(std::move(options)) {}
  StorePlugin(const StorePlugin&) = delete;
  StorePlugin& operator=(const StorePlugin&) = delete;

  // The store of `file_name` (a plain file name inside the data folder), read from disk at its first
  // open and kept for the life of the plugin.
  std::expected<std::shared_ptr<Store>, std::string> open(std::string_view file_name);
  // A revision later than every one given before.
  SaveRevision next_revision();

 private:
  StorePluginOptions options_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Store>, std::less<>> stores_;
  std::atomic<std::uint64_t> last_revision_{0};
};

}  // namespace tavum::app::store
