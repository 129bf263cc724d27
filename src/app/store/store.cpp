/*
 * Carries out the type-independent part of loading and saving a settings file, with the content
 * type hidden behind a ContentReader. Both paths examine what the file holds, migrating a copy and
 * trying to read it, and arrange for the file to be kept if this version cannot use it. A load
 * then writes back upgraded content, while a save sets the new value under its revision. Changes
 * to the contents are made inside Store::edit, and writing the file follows as a separate step.
 */
#include "src/app/store/store.hpp"

#include <fmt/format.h>

#include "tavum_log/log.hpp"

namespace tavum::app::store {
namespace {

using json::JsonValue;

// What the content under the data key gives this version of the program.
struct Examination {
  // NoData means the data key is absent; the other outcomes describe content that was found.
  enum class Outcome { NoData, Read, MigrationFailed, Unreadable };
  Outcome outcome = Outcome::NoData;
  // Stays the version found in the file even after the steps have run, since the log records and
  // the name of the kept copy need it.
  std::uint64_t stored = 0;
  // The content after the steps, when steps ran and all succeeded.
  std::optional<JsonValue> migrated;
  // Meaningful only with MigrationFailed: the version the failing step started from.
  std::uint64_t failed_step = 0;
  std::string error;
};

// Changes nothing in the contents. On success the value itself reaches the caller through the
// reader, not through the result.
Examination examine(const StoreContents& contents, const StoreFile& store_file,
                    const detail::ContentReader& read) {
  Examination result;
  result.stored = stored_version(contents.find(kVersionKey));
  const JsonValue* data = contents.find(store_file.data_key);
  if (data == nullptr) return result;
  if (result.stored < store_file.current_version()) {
    // The steps consume their input, so they work on a copy and a failing step leaves the stored
    // content as it was.
    JsonValue content = *data;
    for (std::uint64_t step = result.stored; step < store_file.current_version(); ++step) {
      // Step i upgrades version i to i + 1, so the table needs an entry for each version below the
      // current one. With stored 1 and current 3, migrations[1] and then migrations[2] run.
      auto upgraded = store_file.migrations[step](std::move(content));
      if (!upgraded) {
        result.outcome = Examination::Outcome::MigrationFailed;
        result.failed_step = step;
        result.error = std::move(upgraded.error());
        return result;
      }
      content = std::move(*upgraded);
    }
    result.migrated = std::move(content);
  }
  // Content of a newer version skips the steps and is read as it stands, so it may still end as
  // Read.
  if (auto error = read(result.migrated ? *result.migrated : *data)) {
    result.outcome = Examination::Outcome::Unreadable;
    result.error = std::move(*error);
  } else {
    result.outcome = Examination::Outcome::Read;
  }
  return result;
}

// A save of this version would lose what the file holds: keep the file before it is replaced.
void keep_if_unusable(StoreContents& contents, const StoreFile& store_file, const Examination& examined) {
  // Tested before the outcome, so a newer file is kept even if it could be read or has no data
  // key. With stored 2 and current 0 the label is "future-v2", also when reading failed.
  if (examined.stored > store_file.current_version()) {
    contents.keep_file_before_replacing(
        fmt::format("future-v{}", examined.stored),
        fmt::format("Store {} has future version {} (current: {})", store_file.file_name, examined.stored,
                    store_file.current_version()));
  } else if (examined.outcome == Examination::Outcome::MigrationFailed) {
    contents.keep_file_before_replacing(
        "invalid", fmt::format("Store {} could not be migrated (v{} -> v{}: {})", store_file.file_name,
                               examined.failed_step, examined.failed_step + 1, examined.error));
  } else if (examined.outcome == Examination::Outcome::Unreadable) {
    contents.keep_file_before_replacing(
        "invalid",
        fmt::format("Store {} holds content that cannot be read ({})", store_file.file_name, examined.error));
  }
}

JsonValue version_value(const StoreFile& store_file) {
  return JsonValue(store_file.current_version());
}

}  // namespace

std::uint64_t stored_version(const JsonValue* version) {
  // The kind is checked before as_unsigned is called, so a value such as -1 or "2" gives 0 and the
  // content goes through the steps from the first one.
  if (version == nullptr || version->kind() != JsonValue::Kind::Unsigned) return 0;
  return version->as_unsigned();
}

namespace detail {

void log_open_failure(const StoreFile& store_file, const std::string& error) {
  log::warn(kStoreLogTarget, "Failed to open store {}: {}", store_file.file_name, error);
}

void log_open_failure_for_saving(const StoreFile& store_file, const std::string& error) {
  log::warn(kStoreLogTarget, "Failed to open store {} for saving: {}", store_file.file_name, error);
}

void load_content(Store& store, const StoreFile& store_file, const ContentReader& read) {
  Examination examined;
  bool write_back = false;
  store.edit([&](StoreContents& contents) {
    // The result is dropped because a load examines every time; the call itself matters, as it
    // tells a later save that the examination is done.
    contents.take_first_examination();
    examined = examine(contents, store_file, read);
    keep_if_unusable(contents, store_file, examined);
    // Upgraded content that this version cannot read is not written: the file keeps what the user had.
    if (examined.outcome == Examination::Outcome::Read && examined.migrated) {
      // Content and version are set in the same edit, so upgraded content is not left under its
      // old version, which would run the steps on it again.
      contents.set(std::string(store_file.data_key), std::move(*examined.migrated));
      contents.set(std::string(kVersionKey), version_value(store_file));
      write_back = true;
    }
  });
  // The data key is looked for first: without it nothing is said, whatever the version.
  if (examined.outcome == Examination::Outcome::NoData) return;
  const std::uint64_t current = store_file.current_version();
  // Logged once the steps have run, so this record also precedes the error record of a failed
  // migration.
  if (examined.stored < current) {
    log::info(kStoreLogTarget, "Migrating store {} from v{} to v{}", store_file.file_name, examined.stored,
              current);
  } else if (examined.stored > current) {
    log::warn(kStoreLogTarget, "Store {} has future version {} (current: {}), attempting parse",
              store_file.file_name, examined.stored, current);
  }
  switch (examined.outcome) {
    case Examination::Outcome::MigrationFailed:
      log::error(kStoreLogTarget, "Migration failed for {} (v{} -> v{}): {}", store_file.file_name,
                 examined.failed_step, examined.failed_step + 1, examined.error);
      return;
    case Examination::Outcome::Unreadable:
      log::warn(kStoreLogTarget, "Failed to deserialize {} after migration: {}", store_file.file_name,
                examined.error);
      return;
    case Examination::Outcome::NoData:
    case Examination::Outcome::Read:
      break;
  }
  if (write_back) {
    // A failure here is only logged: the reader has already delivered the upgraded value to the
    // caller.
    auto saved = store.save();
    if (!saved)
      log::warn(kStoreLogTarget, "Failed to save migrated store {}: {}", store_file.file_name, saved.error());
  }
}

std::expected<void, SaveError> save_content(Store& store, const StoreFile& store_file, JsonValue content,
                                            SaveRevision revision, const ContentReader& read) {
  // The examination must come before set_if_newer, which replaces the content it looks at.
  store.edit([&](StoreContents& contents) {
    // A file saved before any load of it (explorer.json, loaded only on request) is examined here.
    if (contents.take_first_examination())
      keep_if_unusable(contents, store_file, examine(contents, store_file, read));
    // The version is set only together with the value; a save that arrives late with an older
    // revision changes neither.
    if (contents.set_if_newer(std::string(store_file.data_key), std::move(content), revision)) {
      contents.set(std::string(kVersionKey), version_value(store_file));
    }
  });
  // Runs even when the value was too old to be set, so the result tells whether the store was
  // written, not whether this value was taken.
  auto saved = store.save();
  if (!saved) {
    // The record is written first because the next line moves the error text away.
    log::warn(kStoreLogTarget, "Failed to save store {}: {}", store_file.file_name, saved.error());
    return std::unexpected(SaveError(SaveError::Write{std::move(saved.error())}));
  }
  return {};
}

}  // namespace detail
}  // namespace tavum::app::store

// The sealed converters of store_file.hpp's error (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::store::SaveError);
