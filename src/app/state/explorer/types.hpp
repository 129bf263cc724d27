// The explorer's values: the cached tree of the working folder (`ExplorerTree` of `ExplorerItem`s),
// the viewing settings it keeps for the interface (`ExplorerFilter`, `ExplorerDisplayMode`,
// `ExplorerSortType`), whether a scan runs (`ExplorerScanState`), the snapshot the interface reads
// (`ExplorerSnapshot`) and what "explorer.json" keeps (`PersistedExplorer`).
//
//   ExplorerItem item{"a.kif", "/records/a.kif", false, false, util::time::UnixTime(1700000000), {}};
//   tavum::json::serialize(item.modified_at);  // 1700000000: whole seconds, not milliseconds
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/util/time.hpp"
#include "tavum_json/describe.hpp"

namespace tavum::app::state::explorer {

inline constexpr std::string_view kExplorerModule = "tavum_lib::app::state::explorer";

// `modified_at` is the last-write time in whole seconds since 1970-01-01 UTC, unlike every other
// `UnixTime` (milliseconds); the interface only compares these values with one another. Absent for a
// time before 1970.
struct ExplorerItem {
  std::string name;
  std::filesystem::path path;
  bool is_dir = false;
  bool is_expanded = false;
  std::optional<util::time::UnixTime> modified_at;
  std::vector<ExplorerItem> children;  // empty for a file and for a collapsed folder

  friend bool operator==(const ExplorerItem&, const ExplorerItem&) = default;
};

inline auto describe(tavum::json::type_tag<ExplorerItem>) {
  namespace json = tavum::json;
  using I = ExplorerItem;
  return json::record<I>({"ExplorerItem", kExplorerModule, " ファイルツリーの1要素"},
                         json::field("name", &I::name).documented(" 表示名（ファイル/ディレクトリ名）"),
                         json::field("path", &I::path).documented(" 絶対パス"),
                         json::field("is_dir", &I::is_dir).documented(" ディレクトリかどうか"),
                         json::field("is_expanded", &I::is_expanded)
                             .documented(" 展開されているかどうか（ディレクトリのみ有効）"),
                         json::field("modified_at", &I::modified_at).documented(" 最終更新日時"),
                         json::field("children", &I::children)
                             .documented(" 子要素（ファイルまたは折りたたまれたディレクトリは空）"));
}

struct ExplorerTree {
  std::optional<ExplorerItem> root;  // the working folder; absent before a folder is chosen and scanned

  friend bool operator==(const ExplorerTree&, const ExplorerTree&) = default;
};

inline auto describe(tavum::json::type_tag<ExplorerTree>) {
  namespace json = tavum::json;
  return json::record<ExplorerTree>(
      {"ExplorerTree", kExplorerModule, " キャッシュされたファイルツリー"},
      json::field("root", &ExplorerTree::root).documented(" ルート（作業フォルダ）。未選択時は None"));
}

struct ExplorerFilter {
  bool enabled = false;
  std::optional<util::time::UnixTime> date_start;
  std::optional<util::time::UnixTime> date_end;

  friend bool operator==(const ExplorerFilter&, const ExplorerFilter&) = default;
};

inline auto describe(tavum::json::type_tag<ExplorerFilter>) {
  namespace json = tavum::json;
  using F = ExplorerFilter;
  return json::record<F>(
      {"ExplorerFilter", kExplorerModule, " フィルタ条件（エクスプローラー内で保持）"},
      json::field("enabled", &F::enabled).documented(" フィルタ有効/無効"),
      json::field("date_start", &F::date_start).documented(" 更新日時の開始（指定なしは None）"),
      json::field("date_end", &F::date_end).documented(" 更新日時の終了（指定なしは None）"));
}

enum class ExplorerDisplayMode : std::uint8_t { KifuOnly, All };

inline auto describe(tavum::json::type_tag<ExplorerDisplayMode>) {
  namespace json = tavum::json;
  return json::unit_enum<ExplorerDisplayMode>(
      {"ExplorerDisplayMode", kExplorerModule, " エクスプローラーの表示モード"},
      json::unit("KifuOnly", " 棋譜ファイルのみ表示"),
      json::unit("All", " すべてのファイルを表示（デフォルト）"));
}

enum class ExplorerSortType : std::uint8_t { NameAsc, NameDesc, DateDesc, DateAsc };

inline auto describe(tavum::json::type_tag<ExplorerSortType>) {
  namespace json = tavum::json;
  return json::unit_enum<ExplorerSortType>(
      {"ExplorerSortType", kExplorerModule, " エクスプローラーのソート種別"},
      json::unit("NameAsc", " 名前 昇順（デフォルト）"), json::unit("NameDesc", " 名前 降順"),
      json::unit("DateDesc", " 更新日時 新しい順"), json::unit("DateAsc", " 更新日時 古い順"));
}

enum class ExplorerScanState : std::uint8_t { Idle, Scanning };

inline auto describe(tavum::json::type_tag<ExplorerScanState>) {
  return tavum::json::unit_enum<ExplorerScanState>({"ExplorerScanState", kExplorerModule, " 走査状態"},
                                                   "Idle", "Scanning");
}

struct ExplorerSnapshot {
  std::optional<std::filesystem::path> root;  // the working folder as it was given
  ExplorerTree tree;
  ExplorerFilter filter;
  ExplorerScanState scan_state = ExplorerScanState::Idle;
  ExplorerDisplayMode display_mode = ExplorerDisplayMode::All;
  ExplorerSortType sort_type = ExplorerSortType::NameAsc;

  friend bool operator==(const ExplorerSnapshot&, const ExplorerSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<ExplorerSnapshot>) {
  namespace json = tavum::json;
  using S = ExplorerSnapshot;
  return json::record<S>({"ExplorerSnapshot", kExplorerModule,
                          " エクスプローラーのスナップショット。フロントエンド公開用。\n\n"
                          " フロントエンドの型定義（バインディング）として出力される。"},
                         json::field("root", &S::root), json::field("tree", &S::tree),
                         json::field("filter", &S::filter), json::field("scan_state", &S::scan_state),
                         json::field("display_mode", &S::display_mode),
                         json::field("sort_type", &S::sort_type));
}

// What "explorer.json" keeps under "state". Not an interface type. The array form needs the working
// folder and may end before the other two, which then take their defaults.
struct PersistedExplorer {
  std::optional<std::filesystem::path> working_folder;
  ExplorerDisplayMode display_mode = ExplorerDisplayMode::All;
  ExplorerSortType sort_type = ExplorerSortType::NameAsc;

  friend bool operator==(const PersistedExplorer&, const PersistedExplorer&) = default;
};

inline auto describe(tavum::json::type_tag<PersistedExplorer>) {
  namespace json = tavum::json;
  using P = PersistedExplorer;
  return json::record<P>({"PersistedExplorer", kExplorerModule, ""},
                         json::field("working_folder", &P::working_folder),
                         json::field("display_mode", &P::display_mode).defaulted_in_array(),
                         json::field("sort_type", &P::sort_type).defaulted_in_array());
}

}  // namespace tavum::app::state::explorer

// Converters compiled once, in types_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::explorer::ExplorerItem);
TAVUM_JSON_SEALED(tavum::app::state::explorer::ExplorerTree);
TAVUM_JSON_SEALED(tavum::app::state::explorer::ExplorerFilter);
TAVUM_JSON_SEALED(tavum::app::state::explorer::ExplorerSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::explorer::PersistedExplorer);
