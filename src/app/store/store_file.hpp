// The description of one settings file and the failure of a save.
//
// A settings file is one JSON object {"_version": <n>, <data key>: <content>, ...}. Its current
// version is the number of its migration steps; step i turns stored content of version i into content
// of version i + 1:
//
//   std::expected<json::JsonValue, std::string> rename_volume(json::JsonValue content);
//   constexpr StoreMigration kDisplayMigrations[] = {&rename_volume};
//   constexpr StoreFile kDisplaySettingsStore{"display_settings.json", "settings", kDisplayMigrations};
//
// The operations over a store file are in store.hpp; the application's eight files in settings_files.hpp.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "tavum_json/value.hpp"

namespace tavum::app::store {

inline constexpr std::string_view kVersionKey = "_version";

// Upgrades the stored content by one version, or gives why it cannot.
using StoreMigration = std::expected<json::JsonValue, std::string> (*)(json::JsonValue content);

struct StoreFile {
  std::string_view file_name;
  std::string_view data_key;
  std::span<const StoreMigration> migrations = {};

  constexpr std::uint64_t current_version() const { return migrations.size(); }
};

inline constexpr std::string_view kStoreModule = "tavum_lib::app::store";

// The kinds of `SaveError`, each with the reason in words.
struct SaveErrorKinds {
  // The store could not be opened.
  struct Open {
    std::string message;
    friend bool operator==(const Open&, const Open&) = default;
  };
  // The value has no JSON form; nothing was set or written.
  struct Serialize {
    std::string message;
    friend bool operator==(const Serialize&, const Serialize&) = default;
  };
  // The file could not be written; the store's memory holds the value.
  struct Write {
    std::string message;
    friend bool operator==(const Write&, const Write&) = default;
  };
  using Variant = std::variant<Open, Serialize, Write>;
};

// Why a save failed: Open("…"), Serialize("…") or Write("…") in its debug text.
class SaveError : public json::OneOf<SaveError, SaveErrorKinds> {
 public:
  using OneOf::OneOf;
};

inline auto describe(json::type_tag<SaveError>) {
  using E = SaveError;
  return json::variants<E>({"SaveError", kStoreModule, ""}, json::newtype_variant("Open", &E::Open::message),
                           json::newtype_variant("Serialize", &E::Serialize::message),
                           json::newtype_variant("Write", &E::Write::message));
}

}  // namespace tavum::app::store

// Converters compiled once, in store.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::store::SaveError);
