// The views of the session part that the interface reads: the session snapshot (`SessionSnapshot`:
// the settings and the active session with its workspace), the light progress of a running review
// (`ReviewProgressSnapshot`) and a node's stored engine results prepared for display
// (`NodeDisplayPvs`, `GameSideDisplay`). All are copies; none is read back from JSON.
//
//   SessionSnapshot snapshot{settings, ActiveSessionSnapshot(ActiveSessionSnapshot::KifuEdit{workspace,
//   {}})}; tavum::json::serialize(snapshot);  //
//   {"settings":{...},"active":{"KifuEdit":{"workspace":...,"review":null}}}
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "src/app/state/session/types/analysis.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "src/app/state/session/types/settings.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/types.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::state::session {

// Passed as the module in the header of each describe() below.
inline constexpr std::string_view kSessionModule = "tavum_lib::app::state::session";

// The running session: record editing (with its review while one has not stopped), start-position
// editing (with what makes the position illegal), an analysis or a game.
struct ActiveSessionSnapshotKinds {
  struct KifuEdit {
    workspace::WorkspaceSnapshot workspace;
    // Empty means there is no review to show, and it is written as null. A ReviewState has a
    // Stopped phase of its own, so readers must check this optional before they look at the phase.
    std::optional<sessions::kifu_edit::ReviewState> review;
    friend bool operator==(const KifuEdit&, const KifuEdit&) = default;
  };
  struct StartPositionEdit {
    workspace::WorkspaceSnapshot workspace;
    // A list, because one position can break several rules at once; it is empty when no error is
    // reported.
    std::vector<tavum::shogi::PositionValidationError> validation_errors;
    friend bool operator==(const StartPositionEdit&, const StartPositionEdit&) = default;
  };
  using Variant = std::variant<KifuEdit, StartPositionEdit, sessions::analysis::AnalysisSessionSnapshot,
                               sessions::game::GameSessionSnapshot>;
};

// Holds exactly one kind of session at a time. Analysis and game use the snapshot types of their
// own modules directly, while the two editing kinds are defined above around a workspace.
class ActiveSessionSnapshot : public tavum::json::OneOf<ActiveSessionSnapshot, ActiveSessionSnapshotKinds> {
 public:
  using OneOf::OneOf;

  // Inherited constructors do not include the default one, so it is spelled out. The result is
  // record editing with a default workspace and no review, which also lets SessionSnapshot be
  // default-constructed.
  ActiveSessionSnapshot() : OneOf(KifuEdit{}) {}
};

// Standing in the same namespace as the type, this overload can be found by argument-dependent
// lookup through type_tag's template argument. Keep the two together when moving either.
inline auto describe(tavum::json::type_tag<ActiveSessionSnapshot>) {
  namespace json = tavum::json;
  using A = ActiveSessionSnapshot;
  // The names are the JSON tags that the interface sees, and they need not match the C++ types:
  // AnalysisSessionSnapshot is written under "Analysis". A struct variant lists its fields here,
  // while a newtype variant puts the form of the inner type directly under the tag, as in
  // {"Game":{...}}.
  return json::variants<A>(
      {"ActiveSessionSnapshot", kSessionModule,
       " アクティブセッションのスナップショット（ワークスペースを含む）"},
      json::struct_variant<A::KifuEdit>(
          "KifuEdit", json::field("workspace", &A::KifuEdit::workspace),
          json::field("review", &A::KifuEdit::review).documented(" 検討状態（検討中の場合のみSome）")),
      json::struct_variant<A::StartPositionEdit>(
          "StartPositionEdit", json::field("workspace", &A::StartPositionEdit::workspace),
          json::field("validation_errors", &A::StartPositionEdit::validation_errors)),
      json::newtype_variant<sessions::analysis::AnalysisSessionSnapshot>("Analysis"),
      json::newtype_variant<sessions::game::GameSessionSnapshot>("Game"));
}

// The settings hold those of all four kinds of session at once, whichever kind is active, so a
// game's configuration is present even while a record is being edited.
struct SessionSnapshot {
  SessionSettings settings;
  ActiveSessionSnapshot active;

  // Compares every member, down through the nested snapshots. A new member takes part without a
  // change here, but its type needs an operator== or this one is deleted.
  friend bool operator==(const SessionSnapshot&, const SessionSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<SessionSnapshot>) {
  namespace json = tavum::json;
  return json::record<SessionSnapshot>(
      {"SessionSnapshot", kSessionModule, " セッション全体のスナップショット（設定 + アクティブセッション）"},
      json::field("settings", &SessionSnapshot::settings), json::field("active", &SessionSnapshot::active));
}

// Carries no workspace, which is what keeps it light; the record itself comes only with the full
// session snapshot.
struct ReviewProgressSnapshot {
  sessions::kifu_edit::ReviewState review;
  std::optional<usi_protocol::SearchInfo> current_node_analysis;
  // The current node and the reviewed node are kept apart: the latter is review.target_node_id,
  // which may be empty. Do not assume that the two are equal.
  tavum::shogi::kifu::NodeId current_node_id;
  tavum::shogi::kifu::EngineProfileName profile_name;

  friend bool operator==(const ReviewProgressSnapshot&, const ReviewProgressSnapshot&) = default;
};

inline auto describe(tavum::json::type_tag<ReviewProgressSnapshot>) {
  namespace json = tavum::json;
  using R = ReviewProgressSnapshot;
  return json::record<R>(
      {"ReviewProgressSnapshot", kSessionModule, " 検討進捗の軽量スナップショット"},
      json::field("review", &R::review).documented(" 検討状態"),
      json::field("current_node_analysis", &R::current_node_analysis).documented(" 現在ノードの解析結果"),
      json::field("current_node_id", &R::current_node_id).documented(" 現在のノードID"),
      json::field("profile_name", &R::profile_name).documented(" 検討中のプロファイル名"));
}

// What one side's engine thought at a node. The single is_ponder flag applies to the whole list of
// lines, so ponder lines and ordinary ones cannot be mixed in one value.
struct GameSideDisplay {
  tavum::shogi::kifu::EngineProfileName profile_name;
  std::vector<usi_protocol::DisplayPv> display_pvs;
  bool is_ponder = false;

  friend bool operator==(const GameSideDisplay&, const GameSideDisplay&) = default;
};

inline auto describe(tavum::json::type_tag<GameSideDisplay>) {
  namespace json = tavum::json;
  using G = GameSideDisplay;
  return json::record<G>({"GameSideDisplay", kSessionModule, " 対局由来の片側の表示用情報"},
                         json::field("profile_name", &G::profile_name),
                         json::field("display_pvs", &G::display_pvs),
                         json::field("is_ponder", &G::is_ponder).documented(" ponder思考由来かどうか"));
}

// A node's stored result from review or analysis, or the two sides' results from a game.
struct NodeDisplayPvsKinds {
  // Serves both review and analysis, and nothing in it tells which of them produced the lines.
  struct Review {
    tavum::shogi::kifu::EngineProfileName profile_name;
    std::vector<usi_protocol::DisplayPv> display_pvs;
    friend bool operator==(const Review&, const Review&) = default;
  };
  // Each side is optional by itself. If only Black has a result, the form is
  // {"Game":{"black":{...},"white":null}}, and both may be empty.
  struct Game {
    std::optional<GameSideDisplay> black;
    std::optional<GameSideDisplay> white;
    friend bool operator==(const Game&, const Game&) = default;
  };
  using Variant = std::variant<Review, Game>;
};

class NodeDisplayPvs : public tavum::json::OneOf<NodeDisplayPvs, NodeDisplayPvsKinds> {
 public:
  using OneOf::OneOf;

  // The default is a Review with a default profile name and no lines. The kind alone therefore
  // does not prove that the node has a stored result.
  NodeDisplayPvs() : OneOf(Review{}) {}
};

inline auto describe(tavum::json::type_tag<NodeDisplayPvs>) {
  namespace json = tavum::json;
  using N = NodeDisplayPvs;
  return json::variants<N>(
      {"NodeDisplayPvs", kSessionModule, " ノードの表示用思考結果"},
      json::struct_variant<N::Review>("Review", json::field("profile_name", &N::Review::profile_name),
                                      json::field("display_pvs", &N::Review::display_pvs))
          .documented(" 解析・検討由来（プロファイル名と DisplayPvs）"),
      json::struct_variant<N::Game>("Game", json::field("black", &N::Game::black),
                                    json::field("white", &N::Game::white))
          .documented(" 対局由来（先手・後手それぞれの DisplayPvs）"));
}

}  // namespace tavum::app::state::session

// Converters compiled once, in snapshot_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::ActiveSessionSnapshot);
// Only types with their own describe() are listed. Nested structs such as KifuEdit, Review and
// Game have none, because the describe() of the class around them names their fields.
TAVUM_JSON_SEALED(tavum::app::state::session::SessionSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::session::ReviewProgressSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::session::GameSideDisplay);
TAVUM_JSON_SEALED(tavum::app::state::session::NodeDisplayPvs);
