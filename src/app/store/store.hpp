// Loading and saving one settings file as a value of its content type. The content type needs only a
// JSON form (a description, tavum_json/describe.hpp) and a default value (its default constructor).
//
//   DisplaySettings settings = load_from_store<DisplaySettings>(plugin, kDisplaySettingsStore);
//   settings.piece_sound_volume = 7;
//   auto saved = save_to_store(plugin, kDisplaySettingsStore, settings);
//   if (!saved) report(saved.error().debug());   // Write("…"): already logged; the memory holds the value
//
// A load never fails: whatever keeps the file from giving a value gives the default value, with the log
// records below. Older content is upgraded by the StoreFile's migration steps and written back; content of a
// newer version is read as it is. The content is read from a JSON object by member names or from a JSON
// array in field order. A save sets "_version" to the current version and the data key to the value's
// JSON form, and keeps every other member of the file.
//
// Log records (target tavum_lib::app::store, {} the file name first):
//   Warn  "Failed to open store {}: {}"                                     load; default value
//   Info  "Migrating store {} from v{} to v{}"
//   Error "Migration failed for {} (v{} -> v{}): {}"                        default value, file untouched
//   Warn  "Failed to save migrated store {}: {}"                            upgraded value used
//   Warn  "Store {} has future version {} (current: {}), attempting parse"
//   Warn  "Failed to deserialize {} after migration: {}"                    default value
//   Warn  "Failed to open store {} for saving: {}"                          nothing written
//   Warn  "Failed to save store {}: {}"                                     memory keeps the new value
//
// Nothing the user had is lost to a default: content that cannot be used (it cannot be read, a step
// fails, it is of a newer version) stays in the file until the first save, which first keeps the file
// as "<name>.invalid-<UTC time>" or "<name>.future-v<n>-<UTC time>" and names the copy in a Warn record.
// Upgraded content is written back only when it reads as the content type.
//
// Saves of one file may overlap: each sets the value under a revision (taken at the call unless the
// caller brings one taken under its own lock), a value older than the one the store holds is not set,
// and the file ends with the latest value set (store_plugin.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "src/app/store/store_file.hpp"
#include "src/app/store/store_plugin.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::store {

namespace detail {

// Reads the stored content as the content type into the caller's place: nothing, or the reader's text.
using ContentReader = std::function<std::optional<std::string>(const json::JsonValue& content)>;

void log_open_failure(const StoreFile& store_file, const std::string& error);
void log_open_failure_for_saving(const StoreFile& store_file, const std::string& error);
// The steps of a load after the store is open (see the top of this file).
void load_content(Store& store, const StoreFile& store_file, const ContentReader& read);
// Sets the envelope and writes the file, examining the content the file held first when no load did.
std::expected<void, SaveError> save_content(Store& store, const StoreFile& store_file,
                                            json::JsonValue content, SaveRevision revision,
                                            const ContentReader& read);

template <class T>
ContentReader reader_into(std::optional<T>& out) {
  return [&out](const json::JsonValue& content) -> std::optional<std::string> {
    auto value = json::from_value<T>(content);
    if (!value) return value.error().text();
    out = std::move(*value);
    return std::nullopt;
  };
}

}  // namespace detail

// The stored version by the envelope's rule: a JSON integer of 0 or more counts; anything else
// (absent, null, a boolean, a string, a negative number, a number with a fraction or exponent) is 0.
std::uint64_t stored_version(const json::JsonValue* version);

template <class T>
T load_from_store(StorePlugin& plugin, const StoreFile& store_file) {
  auto store = plugin.open(store_file.file_name);
  if (!store) {
    detail::log_open_failure(store_file, store.error());
    return T{};
  }
  std::optional<T> value;
  detail::load_content(**store, store_file, detail::reader_into(value));
  return value ? std::move(*value) : T{};
}

template <class T>
std::expected<void, SaveError> save_to_store(StorePlugin& plugin, const StoreFile& store_file, const T& value,
                                             std::optional<SaveRevision> revision = std::nullopt) {
  const SaveRevision order = revision ? *revision : plugin.next_revision();
  auto store = plugin.open(store_file.file_name);
  if (!store) {
    detail::log_open_failure_for_saving(store_file, store.error());
    return std::unexpected(SaveError(SaveError::Open{std::move(store.error())}));
  }
  auto content = json::to_value(value);
  // No log record: the value, not the file, is at fault, and the caller learns of it.
  if (!content) return std::unexpected(SaveError(SaveError::Serialize{content.error().text()}));
  std::optional<T> ignored;
  return detail::save_content(**store, store_file, std::move(*content), order, detail::reader_into(ignored));
}

}  // namespace tavum::app::store
