#include "src/app/store/store.hpp"

#include <fmt/format.h>

#include "tavum_log/log.hpp"

namespace tavum::app::store {
namespace {

using json::JsonValue;

// What the content under the data key gives this version of the program.
struct Examination {
  enum class Outcome { NoData, Read, MigrationFailed, Unreadable };
  Outcome outcome = Outcome::NoData;
  std::uint64_t stored = 0;
  // The content after the steps, when steps ran and all succeeded.
  std::optional<JsonValue> migrated;
  std::uint64_t failed_step = 0;
  std::string error;
};

Examination examine(const StoreContents& contents, const StoreSpec& spec, const detail::ContentReader& read) {
  Examination result;
  result.stored = stored_version(contents.find(kVersionKey));
  const JsonValue* data = contents.find(spec.data_key);
  if (data == nullptr) return result;
  if (result.stored < spec.current_version()) {
    JsonValue content = *data;
    for (std::uint64_t step = result.stored; step < spec.current_version(); ++step) {
      auto upgraded = spec.migrations[step](std::move(content));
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
  if (auto error = read(result.migrated ? *result.migrated : *data)) {
    result.outcome = Examination::Outcome::Unreadable;
    result.error = std::move(*error);
  } else {
    result.outcome = Examination::Outcome::Read;
  }
  return result;
}

// A save of this version would lose what the file holds: keep the file before it is replaced.
void keep_if_unusable(StoreContents& contents, const StoreSpec& spec, const Examination& examined) {
  if (examined.stored > spec.current_version()) {
    contents.keep_file_before_replacing(fmt::format("future-v{}", examined.stored),
                                        fmt::format("Store {} has future version {} (current: {})",
                                                    spec.file_name, examined.stored, spec.current_version()));
  } else if (examined.outcome == Examination::Outcome::MigrationFailed) {
    contents.keep_file_before_replacing(
        "invalid", fmt::format("Store {} could not be migrated (v{} -> v{}: {})", spec.file_name,
                               examined.failed_step, examined.failed_step + 1, examined.error));
  } else if (examined.outcome == Examination::Outcome::Unreadable) {
    contents.keep_file_before_replacing(
        "invalid",
        fmt::format("Store {} holds content that cannot be read ({})", spec.file_name, examined.error));
  }
}

JsonValue version_value(const StoreSpec& spec) {
  return JsonValue(spec.current_version());
}

}  // namespace

std::uint64_t stored_version(const JsonValue* version) {
  if (version == nullptr || version->kind() != JsonValue::Kind::Unsigned) return 0;
  return version->as_unsigned();
}

namespace detail {

void log_open_failure(const StoreSpec& spec, const std::string& error) {
  log::warn(kStoreLogTarget, "Failed to open store {}: {}", spec.file_name, error);
}

void log_open_failure_for_saving(const StoreSpec& spec, const std::string& error) {
  log::warn(kStoreLogTarget, "Failed to open store {} for saving: {}", spec.file_name, error);
}

void load_content(Store& store, const StoreSpec& spec, const ContentReader& read) {
  Examination examined;
  bool write_back = false;
  store.edit([&](StoreContents& contents) {
    contents.take_first_examination();
    examined = examine(contents, spec, read);
    keep_if_unusable(contents, spec, examined);
    // Upgraded content that this version cannot read is not written: the file keeps what the user had.
    if (examined.outcome == Examination::Outcome::Read && examined.migrated) {
      contents.set(std::string(spec.data_key), std::move(*examined.migrated));
      contents.set(std::string(kVersionKey), version_value(spec));
      write_back = true;
    }
  });
  // The data key is looked for first: without it nothing is said, whatever the version.
  if (examined.outcome == Examination::Outcome::NoData) return;
  const std::uint64_t current = spec.current_version();
  if (examined.stored < current) {
    log::info(kStoreLogTarget, "Migrating store {} from v{} to v{}", spec.file_name, examined.stored,
              current);
  } else if (examined.stored > current) {
    log::warn(kStoreLogTarget, "Store {} has future version {} (current: {}), attempting parse",
              spec.file_name, examined.stored, current);
  }
  switch (examined.outcome) {
    case Examination::Outcome::MigrationFailed:
      log::error(kStoreLogTarget, "Migration failed for {} (v{} -> v{}): {}", spec.file_name,
                 examined.failed_step, examined.failed_step + 1, examined.error);
      return;
    case Examination::Outcome::Unreadable:
      log::warn(kStoreLogTarget, "Failed to deserialize {} after migration: {}", spec.file_name,
                examined.error);
      return;
    case Examination::Outcome::NoData:
    case Examination::Outcome::Read:
      break;
  }
  if (write_back) {
    auto saved = store.save();
    if (!saved)
      log::warn(kStoreLogTarget, "Failed to save migrated store {}: {}", spec.file_name, saved.error());
  }
}

std::expected<void, SaveError> save_content(Store& store, const StoreSpec& spec, JsonValue content,
                                            SaveRevision revision, const ContentReader& read) {
  store.edit([&](StoreContents& contents) {
    // A file saved before any load of it (explorer.json, loaded only on request) is examined here.
    if (contents.take_first_examination()) keep_if_unusable(contents, spec, examine(contents, spec, read));
    if (contents.set_if_newer(std::string(spec.data_key), std::move(content), revision)) {
      contents.set(std::string(kVersionKey), version_value(spec));
    }
  });
  auto saved = store.save();
  if (!saved) {
    log::warn(kStoreLogTarget, "Failed to save store {}: {}", spec.file_name, saved.error());
    return std::unexpected(SaveError(SaveError::Write{std::move(saved.error())}));
  }
  return {};
}

}  // namespace detail
}  // namespace tavum::app::store

// The sealed converters of store_spec.hpp's error (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::store::SaveError);
