// Engine review of the record-editing session: what the interface asks for (`ReviewSettings`), where
// the review stands (`ReviewPhase`) and the record the session and its review task share
// (`ReviewState`), which the interface sees inside the session snapshots.
//
//   ReviewState state;                 // Stopped, MultiPV 3, no target node
//   state.phase = ReviewPhase(ReviewPhase::Error{"エンジンが終了しました"});
//   tavum::json::serialize(state.phase);  // {"Error":"エンジンが終了しました"}
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/types.hpp"
#include "src/engine_client/options.hpp"
#include "src/util/time.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {

inline constexpr std::string_view kKifuEditModule = "tavum_lib::app::state::session::sessions::kifu_edit";

// `engine_path` is kept as the interface sends it; the engine launched is the registered profile
// whose path is the same (`EngineProfilesState::find_registered_engine`, the built-in's included), at
// that profile's own path, and nothing is launched when no profile has it.
struct ReviewSettings {
  tavum::shogi::kifu::EngineProfileName engine_profile;
  std::filesystem::path engine_path;
  tavum::shogi::usi::OptionValues engine_options;
  std::uint32_t think_time_ms = 0;  // 0: no limit
  std::uint32_t multi_pv = 3;

  friend bool operator==(const ReviewSettings&, const ReviewSettings&) = default;
};

inline auto describe(tavum::json::type_tag<ReviewSettings>) {
  namespace json = tavum::json;
  using S = ReviewSettings;
  return json::record<S>(
      {"ReviewSettings", kKifuEditModule, " 検討設定"},
      json::field("engine_profile", &S::engine_profile).documented(" 使用するエンジンプロファイル名"),
      json::field("engine_path", &S::engine_path).documented(" エンジンのパス"),
      json::field("engine_options", &S::engine_options).documented(" エンジンのオプション値"),
      json::field("think_time_ms", &S::think_time_ms).documented(" 思考時間（ミリ秒、0 = 無制限）"),
      json::field("multi_pv", &S::multi_pv).documented(" MultiPV数"));
}

// Stopped, Starting (the engine is being started), Thinking (with the latest report) or Error (why
// the review failed). A review runs while Starting or Thinking.
struct ReviewPhaseKinds {
  struct Stopped {
    friend bool operator==(const Stopped&, const Stopped&) = default;
  };
  struct Starting {
    friend bool operator==(const Starting&, const Starting&) = default;
  };
  struct Thinking {
    std::optional<usi_protocol::SearchInfo> current_info;
    std::vector<usi_protocol::DisplayPv> display_pvs;
    std::uint32_t elapsed_ms = 0;
    std::optional<util::time::UnixTime> started_at;
    friend bool operator==(const Thinking&, const Thinking&) = default;
  };
  struct Error {
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
  };
  using Variant = std::variant<Stopped, Starting, Thinking, Error>;
};

class ReviewPhase : public tavum::json::OneOf<ReviewPhase, ReviewPhaseKinds> {
 public:
  using OneOf::OneOf;

  ReviewPhase() : OneOf(Stopped{}) {}

  bool is_running() const {
    return std::holds_alternative<Starting>(variant()) || std::holds_alternative<Thinking>(variant());
  }
};

inline auto describe(tavum::json::type_tag<ReviewPhase>) {
  namespace json = tavum::json;
  using P = ReviewPhase;
  return json::variants<P>(
      {"ReviewPhase", kKifuEditModule, " 検討フェーズ"},
      json::unit_variant<P::Stopped>("Stopped").documented(" 停止中"),
      json::unit_variant<P::Starting>("Starting").documented(" エンジン起動中"),
      json::struct_variant<P::Thinking>(
          "Thinking", json::field("current_info", &P::Thinking::current_info).documented(" 現在の思考情報"),
          json::field("display_pvs", &P::Thinking::display_pvs).documented(" Ki2形式に変換済みの読み筋"),
          json::field("elapsed_ms", &P::Thinking::elapsed_ms).documented(" 思考開始からの経過時間（ミリ秒）"),
          json::field("started_at", &P::Thinking::started_at)
              .documented(" 思考開始時のUnix時刻（フロント側のリアルタイム表示用）"))
          .documented(" 思考中"),
      json::newtype_variant("Error", &P::Error::message).documented(" エラー"));
}

struct ReviewState {
  ReviewPhase phase;
  ReviewSettings settings;
  std::optional<tavum::shogi::kifu::NodeId> target_node_id;

  friend bool operator==(const ReviewState&, const ReviewState&) = default;
};

inline auto describe(tavum::json::type_tag<ReviewState>) {
  namespace json = tavum::json;
  using S = ReviewState;
  return json::record<S>(
      {"ReviewState", kKifuEditModule, " 検討状態"},
      json::field("phase", &S::phase).documented(" 現在のフェーズ"),
      json::field("settings", &S::settings).documented(" 検討設定"),
      json::field("target_node_id", &S::target_node_id).documented(" 検討中の局面のノードID"));
}

}  // namespace tavum::app::state::session::sessions::kifu_edit

// Converters compiled once, in review_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::kifu_edit::ReviewSettings);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::kifu_edit::ReviewPhase);
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::kifu_edit::ReviewState);
