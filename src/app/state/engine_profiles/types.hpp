// The engine profiles as the interface sees them (`EngineProfilesSnapshot` of `EngineProfileEntry`,
// each with its `EngineProfileId` and what is known of its engine, `EngineInfo`) and as
// "engine_profiles.json" keeps them (`PersistedEngineProfiles` of `PersistedEngineProfile`), with the
// built-in profile's constants.
//
//   EngineProfileEntry entry{EngineProfileId(kBuiltinEngineId), "Tavum Engine v1"};  // PathNotSet
//   tavum::json::serialize(entry.info);  // "PathNotSet"
#pragma once

#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "src/record/kifu/types.hpp"
#include "src/engine_client/options.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::app::state::engine_profiles {

inline constexpr std::string_view kEngineProfilesModule = "tavum_lib::app::state::engine_profiles";

inline constexpr std::string_view kBuiltinEngineId = "tavum-builtin";
inline constexpr std::string_view kBuiltinEngineName = "Tavum Engine v1";

// Assigned once when a profile is made (a random UUID version 4 text) and never changed by renaming,
// saving or loading; compared byte for byte.
class EngineProfileId {
 public:
  EngineProfileId() = default;
  explicit EngineProfileId(std::string text) : text_(std::move(text)) {}
  explicit EngineProfileId(std::string_view text) : text_(text) {}

  const std::string& text() const { return text_; }

  friend bool operator==(const EngineProfileId&, const EngineProfileId&) = default;
  friend auto operator<=>(const EngineProfileId&, const EngineProfileId&) = default;
  friend auto describe(tavum::json::type_tag<EngineProfileId>) {
    return tavum::json::newtype<EngineProfileId>(
        {"EngineProfileId", kEngineProfilesModule,
         " 不変なプロファイル識別子\n\n 表示名(`EngineProfileName`)と独立した永続的な識別子。\n"
         " プロファイル作成時に UUID v4 を割り当てる。\n 名前変更や永続化を超えても変わらない。"},
        &EngineProfileId::text_);
  }

 private:
  std::string text_;
};

// What is known of the engine at a profile's path.
struct EngineInfoKinds {
  struct PathNotSet {
    friend bool operator==(const PathNotSet&, const PathNotSet&) = default;
  };
  struct NotFetched {
    friend bool operator==(const NotFetched&, const NotFetched&) = default;
  };
  struct Fetching {
    friend bool operator==(const Fetching&, const Fetching&) = default;
  };
  // The engine's "id name", its "id author" (absent when it gave none) and the options it declared.
  struct Fetched {
    std::string engine_name;
    std::optional<std::string> author;
    tavum::shogi::usi::Options options;
    friend bool operator==(const Fetched&, const Fetched&) = default;
  };
  struct FailedToFetch {
    friend bool operator==(const FailedToFetch&, const FailedToFetch&) = default;
  };
  using Variant = std::variant<PathNotSet, NotFetched, Fetching, Fetched, FailedToFetch>;
};

class EngineInfo : public tavum::json::OneOf<EngineInfo, EngineInfoKinds> {
 public:
  using OneOf::OneOf;

  EngineInfo() : OneOf(PathNotSet{}) {}
};

inline auto describe(tavum::json::type_tag<EngineInfo>) {
  namespace json = tavum::json;
  using I = EngineInfo;
  return json::variants<I>(
      {"EngineInfo", kEngineProfilesModule, ""},
      json::unit_variant<I::PathNotSet>("PathNotSet").documented(" パス未設定"),
      json::unit_variant<I::NotFetched>("NotFetched").documented(" パス設定済み、未取得"),
      json::unit_variant<I::Fetching>("Fetching").documented(" 取得中"),
      json::struct_variant<I::Fetched>("Fetched", json::field("engine_name", &I::Fetched::engine_name),
                                       json::field("author", &I::Fetched::author),
                                       json::field("options", &I::Fetched::options))
          .documented(" 取得完了"),
      json::unit_variant<I::FailedToFetch>("FailedToFetch").documented(" 取得失敗"));
}

using OptionValues = tavum::shogi::usi::OptionValues;
using OptionWarnings = std::map<tavum::shogi::usi::OptionKey, tavum::shogi::usi::OptionWarning>;

// The built-in profile (`builtin`) is read-only and always first.
struct EngineProfileEntry {
  EngineProfileId id;
  tavum::shogi::kifu::EngineProfileName name;
  std::optional<std::filesystem::path> path;
  EngineInfo info;
  OptionValues option_values;
  // For each stored value that the fetched options refuse, the warning; kept while `info` is not
  // Fetched.
  OptionWarnings option_warnings;
  bool builtin = false;

  friend bool operator==(const EngineProfileEntry&, const EngineProfileEntry&) = default;
};

inline auto describe(tavum::json::type_tag<EngineProfileEntry>) {
  namespace json = tavum::json;
  using E = EngineProfileEntry;
  return json::record<E>(
      {"EngineProfileEntry", kEngineProfilesModule, " エンジンプロファイル1件の情報"},
      json::field("id", &E::id).documented(" 不変なプロファイル識別子"),
      json::field("name", &E::name).documented(" 表示名（変更可能）"),
      json::field("path", &E::path).documented(" エンジンパス"),
      json::field("info", &E::info).documented(" エンジン情報"),
      json::field("option_values", &E::option_values).documented(" USIオプションの上書き値（key -> value）"),
      json::field("option_warnings", &E::option_warnings)
          .documented(" USIオプションの警告（key -> warning）"),
      json::field("builtin", &E::builtin)
          .documented(
              " 標準搭載エンジン（Tavum Engine v1）かどうか\n\n"
              " true のプロファイルは読み取り専用。リネーム・削除・複製・パス変更・オプション変更を\n"
              " 受け付けず、一覧の先頭に固定される。フロントエンドはこのフラグを見て編集 UI を無効化する。"));
}

// In list order, the built-in profile first: an array keeps the order through the interface's JSON.
struct EngineProfilesSnapshot {
  std::vector<EngineProfileEntry> profiles;

  friend bool operator==(const EngineProfilesSnapshot&, const EngineProfilesSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<EngineProfilesSnapshot>) {
  return tavum::json::record<EngineProfilesSnapshot>(
      {"EngineProfilesSnapshot", kEngineProfilesModule,
       " スナップショット用の状態（シリアライズ可能）\n\n 配列で保持することで、フロントエンドへ JSON "
       "経由で渡る際にも\n"
       " 挿入順を保証する。"},
      tavum::json::field("profiles", &EngineProfilesSnapshot::profiles));
}

// One profile as "engine_profiles.json" keeps it; not an interface type. The built-in profile is kept
// too, without its path, which is found anew at every start.
struct PersistedEngineProfile {
  EngineProfileId id;
  tavum::shogi::kifu::EngineProfileName name;
  std::optional<std::filesystem::path> path;
  OptionValues option_values;

  friend bool operator==(const PersistedEngineProfile&, const PersistedEngineProfile&) = default;
};

inline auto describe(tavum::json::type_tag<PersistedEngineProfile>) {
  namespace json = tavum::json;
  using P = PersistedEngineProfile;
  return json::record<P>({"PersistedEngineProfile", kEngineProfilesModule, ""}, json::field("id", &P::id),
                         json::field("name", &P::name), json::field("path", &P::path),
                         json::field("option_values", &P::option_values));
}

// What "engine_profiles.json" keeps under "profiles": {"profiles":[...]}.
struct PersistedEngineProfiles {
  std::vector<PersistedEngineProfile> profiles;

  friend bool operator==(const PersistedEngineProfiles&, const PersistedEngineProfiles&) = default;
};

inline auto describe(tavum::json::type_tag<PersistedEngineProfiles>) {
  return tavum::json::record<PersistedEngineProfiles>(
      {"PersistedEngineProfiles", kEngineProfilesModule, ""},
      tavum::json::field("profiles", &PersistedEngineProfiles::profiles));
}

}  // namespace tavum::app::state::engine_profiles

// Converters compiled once, in types_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::engine_profiles::EngineInfo);
TAVUM_JSON_SEALED(tavum::app::state::engine_profiles::EngineProfileEntry);
TAVUM_JSON_SEALED(tavum::app::state::engine_profiles::EngineProfilesSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::engine_profiles::PersistedEngineProfile);
TAVUM_JSON_SEALED(tavum::app::state::engine_profiles::PersistedEngineProfiles);
