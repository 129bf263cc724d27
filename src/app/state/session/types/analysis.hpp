// The batch analysis of a whole record: the settings the interface chooses in its dialog
// (`AnalysisSettings`), where the run stands (`AnalysisPhase`), the progress the interface shows
// (`AnalysisProgress`) and the session's snapshot (`AnalysisSessionSnapshot`).
//
//   AnalysisSettings settings;  // 3000 ms per position from the start position to the end, MultiPV 1
//   tavum::json::serialize(settings.end_ply);  // null: analyse to the last position
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/types.hpp"
#include "src/engine_client/options.hpp"
#include "src/util/time.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::state::session::sessions::analysis {

// Shared by the four descriptors below, so that they name the same module.
inline constexpr std::string_view kAnalysisModule = "tavum_lib::app::state::session::sessions::analysis";

// `engine_path` is kept as the interface sends it; the engine launched is the registered profile
// whose path is the same (`EngineProfilesState::find_registered_engine`, the built-in's included), at
// that profile's own path, and nothing is launched when no profile has it.
struct AnalysisSettings {
  // The profile name and the path are separate values, and nothing in this struct ties one to the
  // other.
  tavum::shogi::kifu::EngineProfileName engine_profile;
  std::filesystem::path engine_path;
  tavum::shogi::usi::OptionValues engine_options;
  std::uint32_t think_time_ms = 3000;    // per position
  std::uint32_t start_ply = 0;           // 0: the start position
  // Absent differs from 0: 0 is a real ply, the start position, while absent sets no limit. With
  // `start_ply` 10 and no end, the run goes from ply 10 to the last position.
  std::optional<std::uint32_t> end_ply;  // absent: to the last position
  std::uint32_t multi_pv = 1;

  friend bool operator==(const AnalysisSettings&, const AnalysisSettings&) = default;
};

// Found by argument-dependent lookup through the type inside `type_tag`, so it has to stay in the
// namespace of `AnalysisSettings`. The same holds for the other `describe` functions here.
inline auto describe(tavum::json::type_tag<AnalysisSettings>) {
  namespace json = tavum::json;
  using S = AnalysisSettings;
  // Each field pairs a written name with a member pointer. Renaming a member leaves the name as it
  // is, and a new member stays out of the description until it gets a line here.
  return json::record<S>(
      {"AnalysisSettings", kAnalysisModule, " 解析設定（ダイアログで指定）"},
      json::field("engine_profile", &S::engine_profile).documented(" 使用するエンジンプロファイル名"),
      json::field("engine_path", &S::engine_path).documented(" エンジンのパス"),
      json::field("engine_options", &S::engine_options).documented(" エンジンのオプション値"),
      json::field("think_time_ms", &S::think_time_ms).documented(" 1局面あたりの思考時間（ミリ秒）"),
      json::field("start_ply", &S::start_ply).documented(" 解析開始手数（0=初期局面）"),
      json::field("end_ply", &S::end_ply).documented(" 解析終了手数（None=最終局面まで）"),
      json::field("multi_pv", &S::multi_pv).documented(" MultiPV数（候補手の数、1-10）"));
}

// One struct per phase, so values exist only in the phase that has them: a node and its index
// while running, a message after an error.
struct AnalysisPhaseKinds {
  // Empty, yet it needs its own equality, because comparing two variants compares the alternatives
  // they hold. Two `Preparing` values are always equal.
  struct Preparing {
    friend bool operator==(const Preparing&, const Preparing&) = default;
  };
  struct Running {
    tavum::json::usize total = 0;
    // Counts from 0 while `total` is a count: with a total of 5 the last position has index 4.
    tavum::json::usize current_index = 0;  // from 0
    tavum::shogi::kifu::NodeId current_node_id;
    // Absent when there is no search information for the current node.
    std::optional<usi_protocol::SearchInfo> current_info;
    friend bool operator==(const Running&, const Running&) = default;
  };
  struct Stopping {
    friend bool operator==(const Stopping&, const Stopping&) = default;
  };
  struct Completed {
    friend bool operator==(const Completed&, const Completed&) = default;
  };
  struct Error {
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
  };
  using Variant = std::variant<Preparing, Running, Stopping, Completed, Error>;
};

class AnalysisPhase : public tavum::json::OneOf<AnalysisPhase, AnalysisPhaseKinds> {
 public:
  using OneOf::OneOf;

  // Inheriting constructors does not bring in a default one, so it is written out. It makes a
  // default `AnalysisProgress` begin in `Preparing`.
  AnalysisPhase() : OneOf(Preparing{}) {}
};

inline auto describe(tavum::json::type_tag<AnalysisPhase>) {
  namespace json = tavum::json;
  using P = AnalysisPhase;
  // The shape follows the payload: unit for a phase without data, struct for named fields, newtype
  // for a single bare value. An error with the message "x" is thus {"Error":"x"}, with no
  // "message" key.
  return json::variants<P>(
      {"AnalysisPhase", kAnalysisModule, " 解析フェーズ"},
      json::unit_variant<P::Preparing>("Preparing").documented(" エンジン起動中"),
      json::struct_variant<P::Running>(
          "Running", json::field("total", &P::Running::total).documented(" 解析対象ノードの総数"),
          json::field("current_index", &P::Running::current_index)
              .documented(" 現在のインデックス（0始まり）"),
          json::field("current_node_id", &P::Running::current_node_id).documented(" 現在解析中のノードID"),
          json::field("current_info", &P::Running::current_info).documented(" 現在の探索情報"))
          .documented(" 解析実行中"),
      json::unit_variant<P::Stopping>("Stopping").documented(" 終了処理中"),
      json::unit_variant<P::Completed>("Completed").documented(" 完了"),
      json::newtype_variant("Error", &P::Error::message).documented(" エラー"));
}

// The flat counters stand beside the phase, which has a `total` of its own only in `Running`. They
// can therefore still be read once the phase is `Stopping`, `Completed` or `Error`.
struct AnalysisProgress {
  std::uint32_t total = 0;
  std::uint32_t completed = 0;
  // Optional, unlike the node in `Running`, because there may be no position under analysis at
  // all.
  std::optional<tavum::shogi::kifu::NodeId> current_node_id;
  std::optional<usi_protocol::SearchInfo> current_info;
  std::vector<usi_protocol::DisplayPv> current_display_pvs;
  AnalysisPhase phase;
  // A point in time, not a duration: the interface works out the elapsed time itself and needs no
  // new snapshot for every tick.
  std::optional<util::time::UnixTime> current_started_at;
  // Kept apart from `current_node_id`, so that a stopped run still has a node whose result can be
  // shown.
  std::optional<tavum::shogi::kifu::NodeId> last_completed_node_id;

  friend bool operator==(const AnalysisProgress&, const AnalysisProgress&) = default;
};

inline auto describe(tavum::json::type_tag<AnalysisProgress>) {
  namespace json = tavum::json;
  using P = AnalysisProgress;
  return json::record<P>(
      {"AnalysisProgress", kAnalysisModule, " 解析進捗（フロントエンドに送信）"},
      json::field("total", &P::total).documented(" 総局面数"),
      json::field("completed", &P::completed).documented(" 完了数"),
      json::field("current_node_id", &P::current_node_id).documented(" 現在解析中のノードID"),
      json::field("current_info", &P::current_info).documented(" 現在の探索情報"),
      json::field("current_display_pvs", &P::current_display_pvs)
          .documented(" 現在のDisplayPv（Ki2形式に変換済みの読み筋）"),
      json::field("phase", &P::phase).documented(" 解析フェーズ"),
      json::field("current_started_at", &P::current_started_at)
          .documented(" 現在解析中の手の思考開始時のUnix時刻（フロント側のリアルタイム表示用）"),
      json::field("last_completed_node_id", &P::last_completed_node_id)
          .documented(" 最後に解析が完了した手のノードID（停止後の表示用）"));
}

// Carries the settings beside the progress, so one snapshot tells both what was asked for and how
// far it has come.
struct AnalysisSessionSnapshot {
  workspace::WorkspaceSnapshot workspace;
  AnalysisSettings settings;
  AnalysisProgress progress;

  // Memberwise, so any change in the workspace, the settings or the progress makes two snapshots
  // differ.
  friend bool operator==(const AnalysisSessionSnapshot&, const AnalysisSessionSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<AnalysisSessionSnapshot>) {
  namespace json = tavum::json;
  using S = AnalysisSessionSnapshot;
  return json::record<S>({"AnalysisSessionSnapshot", kAnalysisModule, " 解析セッションのスナップショット"},
                         json::field("workspace", &S::workspace).documented(" ワークスペース"),
                         json::field("settings", &S::settings).documented(" 解析設定"),
                         json::field("progress", &S::progress).documented(" 解析進捗"));
}

}  // namespace tavum::app::state::session::sessions::analysis

// Converters compiled once, in types_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::analysis::AnalysisSettings);
// Written at global scope with the full name, after the type and its `describe`. Each type sealed
// here has its matching line in analysis_json.cpp.
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::analysis::AnalysisPhase);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::analysis::AnalysisProgress);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::analysis::AnalysisSessionSnapshot);
