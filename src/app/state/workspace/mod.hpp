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

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "src/app/state/workspace/board.hpp"
#include "src/app/state/workspace/error.hpp"
#include "src/app/state/workspace/move_list.hpp"
#include "src/app/state/workspace/move_tree.hpp"
#include "src/shogi/kifu/types.hpp"
#include "src/shogi/position.hpp"

namespace tavum::app::state::workspace {

// How navigation leaves the board's animation cache.
enum class NavigationAnimationMode : std::uint8_t {
  None,           // cleared
  Natural,        // as the last step of the walk left it (back: reverse step; forward: last move)
  AlwaysForward,  // the move into the reached node replayed forward; cleared at a node without a move
  Standard,       // Natural for one step back to the parent, AlwaysForward otherwise
};

// The record's metadata inside a workspace snapshot.
struct KifuSnapshot {
  tavum::shogi::kifu::StartPosition start_position;
  tavum::shogi::kifu::KingDisplaySetting king_display;
  tavum::shogi::kifu::GameRules game_rules;
  tavum::shogi::kifu::GameInfo game_info;
  std::unordered_map<NodeId, tavum::shogi::kifu::NodeAnalysis> node_analyses;
  std::uint32_t mainline_length = 0;  // moves of the main line, a closing game end not counted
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
};

// Compact JSON, keys in field order, absent values as null. The record's own types (start position,
// rules, game information, analyses, clock readings, game ends) come in the record's JSON forms.
std::string to_json(const WorkspaceSnapshot& snapshot);
std::string to_json(const Board& board);
std::string to_json(const MoveListSnapshot& move_list);
std::string to_json(const MoveTreeSnapshot& move_tree);
std::string to_json(const BoardError& error);
std::string to_json(const WorkspaceError& error);
std::string to_json(NavigationAnimationMode mode);

}  // namespace tavum::app::state::workspace
