// The workspace snapshot: the one value in which the interface receives a workspace (record metadata,
// board, move list, move tree, side to move, current comment, change markers and navigation flags),
// and its JSON text.
//
//   WorkspaceSnapshot snapshot = workspace.snapshot();
//   std::string json = to_json(snapshot);  //
//   {"kifu":{...},"board":{...},...,"has_previous_branch_point":false}
//
// A snapshot copies everything it holds; it never refers back to its workspace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "src/app/state/workspace/board.hpp"
#include "src/app/state/workspace/workspace_error.hpp"
#include "src/app/state/workspace/move_list.hpp"
#include "src/app/state/workspace/move_tree.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::state::workspace {

// How navigation leaves the board's animation cache.
enum class NavigationAnimationMode : std::uint8_t {
  None,           // cleared
  Natural,        // as the last step of the walk left it (back: reverse step; forward: last move)
  AlwaysForward,  // the move into the reached node replayed forward; cleared at a node without a move
  Standard,       // Natural for one step back to the parent, AlwaysForward otherwise
};

// The record's metadata inside a workspace snapshot.
inline constexpr std::string_view kWorkspaceModule = "tavum_lib::app::state::workspace";

struct KifuSnapshot {
  tavum::shogi::kifu::StartPosition start_position;
  tavum::shogi::kifu::KingDisplaySetting king_display;
  tavum::shogi::kifu::GameRules game_rules;
  tavum::shogi::kifu::GameInfo game_info;
  std::unordered_map<NodeId, tavum::shogi::kifu::NodeAnalysis> node_analyses;
  std::uint32_t mainline_length = 0;  // moves of the main line, a closing game end not counted

  friend bool operator==(const KifuSnapshot&, const KifuSnapshot&) = default;
};

struct WorkspaceSnapshot {
  KifuSnapshot kifu;
  Board board;
  MoveListSnapshot move_list;
  MoveTreeSnapshot move_tree;
  Color turn = Color::Black;
  std::optional<std::string> current_comment;
  bool changed = false;
  std::uint64_t kifu_revision = 0;
  bool is_flipped = false;
  std::optional<tavum::shogi::ExtendedMoveRecord> last_move;
  bool is_on_mainline = true;
  bool has_previous_branch_point = false;

  friend bool operator==(const WorkspaceSnapshot&, const WorkspaceSnapshot&) = default;
};

inline auto describe(json::type_tag<NavigationAnimationMode>) {
  return json::unit_enum<NavigationAnimationMode>(
      {"NavigationAnimationMode", kWorkspaceModule, " ナビゲーション時のアニメーション動作モード"},
      json::unit("None", " アニメーションなし"),
      json::unit("Natural",
                 " 自然なアニメーション（現状の動作）\n - 戻る: 逆方向アニメーション\n"
                 " - 進む: 順方向アニメーション"),
      json::unit("AlwaysForward",
                 " 常に順方向アニメーション\n - 戻る移動の場合: 1つ余分に戻ってから1つ進む\n"
                 " - ルートへの移動: アニメーションクリア"),
      json::unit("Standard",
                 " 標準モード\n - 1手戻りのみNatural（後退アニメーション）\n"
                 " - それ以外はAlwaysForward（順方向アニメーション）"));
}

inline auto describe(json::type_tag<KifuSnapshot>) {
  using K = KifuSnapshot;
  return json::record<K>(
      {"KifuSnapshot", kWorkspaceModule, " KifuStateのスナップショット（メタデータのみ）"},
      json::field("start_position", &K::start_position).documented(" 開始局面"),
      json::field("king_display", &K::king_display).documented(" 玉の表示設定"),
      json::field("game_rules", &K::game_rules).documented(" ルール"),
      json::field("game_info", &K::game_info).documented(" 対局情報"),
      json::field("node_analyses", &K::node_analyses).documented(" ノード単位の思考結果"),
      json::field("mainline_length", &K::mainline_length).documented(" 本譜の手数（GameEnd除く）"));
}

inline auto describe(json::type_tag<WorkspaceSnapshot>) {
  using S = WorkspaceSnapshot;
  return json::record<S>(
      {"WorkspaceSnapshot", kWorkspaceModule,
       " 統合されたWorkspaceスナップショット\n LegalWorkspace/FreeWorkspace両方で使用"},
      json::field("kifu", &S::kifu), json::field("board", &S::board), json::field("move_list", &S::move_list),
      json::field("move_tree", &S::move_tree), json::field("turn", &S::turn),
      json::field("current_comment", &S::current_comment), json::field("changed", &S::changed),
      json::field("kifu_revision", &S::kifu_revision)
          .documented(
              " 棋譜の版番号（変更のたびに増える）\n\n "
              "「未保存のまま棋譜が変わったか」を画面側から判定するために使う。\n"
              " changed だけを見ると、保存中に変更が入って未保存のまま残ったとき\n 立ち上がりが二度と来ず、"
              "自動保存が止まってしまう。"),
      json::field("is_flipped", &S::is_flipped),
      json::field("last_move", &S::last_move).documented(" 最後の手（ハイライト表示用）"),
      json::field("is_on_mainline", &S::is_on_mainline)
          .documented(" 現在ノードが本譜上にあるか（「本譜へ」ボタンの活性判定用）\n\n "
                      "局面編集（FreeWorkspace）では使われ"
                      "ないため、ボタンが無効になる側の true を返す。"),
      json::field("has_previous_branch_point", &S::has_previous_branch_point)
          .documented(" 現在ノードの手前に分岐点があるか（「直前の分岐点へ」ボタンの活性判定用）\n\n "
                      "局面編集（FreeWorkspa"
                      "ce）では使われないため、ボタンが無効になる側の false を返す。"));
}

// Compact JSON, keys in field order, absent values as null. The record's own types (start position,
// rules, game information, analyses, clock readings, game ends) come in the record's JSON forms.
std::string to_json(const WorkspaceSnapshot& snapshot);
// The length of to_json(snapshot), measured without copying the texts the snapshot keeps written.
std::size_t json_size(const WorkspaceSnapshot& snapshot);
std::string to_json(const Board& board);
std::string to_json(const MoveListSnapshot& move_list);
std::string to_json(const MoveTreeSnapshot& move_tree);
std::string to_json(const BoardError& error);
std::string to_json(const WorkspaceError& error);
std::string to_json(NavigationAnimationMode mode);

}  // namespace tavum::app::state::workspace

// Converters compiled once, in workspace_snapshot_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::workspace::KifuSnapshot);
TAVUM_JSON_SEALED(tavum::app::state::workspace::WorkspaceSnapshot);
