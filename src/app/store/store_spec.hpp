// The description of one settings file and the failure of a save.
//
// A settings file is one JSON object {"_version": <n>, <data key>: <content>, ...}. Its current
// version is the number of its migration steps; step i turns stored content of version i into content
// of version i + 1:
//
//   std::expected<json::JsonValue, std::string> rename_volume(json::JsonValue content);
//   constexpr StoreMigration kDisplayMigrations[] = {&rename_volume};
//   constexpr StoreSpec kDisplaySettingsStore{"display_settings.json", "settings", kDisplayMigrations};
//
// The operations over a spec are in store.hpp; the application's eight files in settings_files.hpp.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tavum_json/value.hpp"

namespace tavum::app::store {

inline constexpr std::string_view kVersionKey = "_version";

// Upgrades the stored content by one version, or gives why it cannot.
using StoreMigration = std::expected<json::JsonValue, std::string> (*)(json::JsonValue content);

struct StoreSpec {
  std::string_view file_name;
  std::string_view data_key;
  std::span<const StoreMigration> migrations = {};

  constexpr std::uint64_t current_version() const { return migrations.size(); }
};

struct SaveError {
  enum class Kind : std::uint8_t {
    Open,       // the store could not be opened
    Serialize,  // the value has no JSON form; nothing was set or written
    Write,      // the file could not be written; the store's memory holds the value
  };
  Kind kind = Kind::Write;
  std::string message;

  friend bool operator==(const SaveError&, const SaveError&) = default;
};

}  // namespace tavum::app::store
