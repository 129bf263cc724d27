// The move list: the flat view of one line of a record, from the root of the current node's tree,
// through the current node, on to the end of that line. A legal workspace owns one, and its
// `current_index` is the only place the workspace's current node is recorded.
//
//   MoveListSnapshot list;
//   list.rebuild(kifu, kifu.root_id());       // root plus the main line, current at the root
//   list.current_node_id();                   // the root's id
//
// The list holds copies only; it stays valid while the record changes until its owner refreshes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/record/kifu/kifu.hpp"
#include "src/record/kifu/types.hpp"
#include "tavum_json/describe.hpp"

namespace tavum::app::state::workspace {

using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuTime;
using tavum::shogi::kifu::NodeId;

struct MoveListItem {
  NodeId node_id;
  std::vector<NodeId> sibling_ids;  // the parent's other children, in stored order
  std::uint32_t ply = 0;
  KifuTime time;
  bool is_game_end = false;

  friend bool operator==(const MoveListItem&, const MoveListItem&) = default;
};

struct MoveListSnapshot {
  std::vector<MoveListItem> items;
  tavum::json::usize current_index = 0;
  // The compact JSON text of `items`, when the snapshot's maker keeps one: the compact writer puts
  // it in instead of writing a long line's items again at every step along it. Not part of the
  // value; whoever changes `items` of a list that has it must reset it.
  std::shared_ptr<const std::string> items_text;

  // Replaces the items by the line through `node_id` (path from its root, then first children to a
  // leaf) and points `current_index` at it. An id the record does not hold leaves the list as it was.
  void rebuild(const Kifu& kifu, const NodeId& node_id);
  // Brings the list in line with a record from which the subtree at `removed_id` was just removed.
  void refresh_after_removal(const Kifu& kifu, const NodeId& removed_id);
  // The id of the item at `current_index`; the list must not be empty.
  const NodeId& current_node_id() const { return items[current_index].node_id; }
  // The index of the first item carrying the id.
  std::optional<std::size_t> find(const NodeId& node_id) const;
  // As `find`, looking first at the items beside `index`, where a step lands: a walk of N plies then
  // stays linear instead of searching a long list from its start at every ply.
  std::optional<std::size_t> find_near(const NodeId& node_id, std::size_t index) const;

  // The item for a node of the record (the node must exist).
  static MoveListItem item_for(const Kifu& kifu, const tavum::shogi::kifu::KifuNode& node);

  // The compact JSON text of items, as the list writes them.
  static std::shared_ptr<const std::string> write_items(const std::vector<MoveListItem>& items);

  friend bool operator==(const MoveListSnapshot& a, const MoveListSnapshot& b) {
    return a.items == b.items && a.current_index == b.current_index;
  }
};

inline auto describe(json::type_tag<MoveListItem>) {
  using I = MoveListItem;
  return json::record<I>(
      {"MoveListItem", "tavum_lib::app::state::workspace::move_list", " 指し手リストの要素"},
      json::field("node_id", &I::node_id).documented(" ノードID"),
      json::field("sibling_ids", &I::sibling_ids).documented(" 兄弟ノードのID（同じ親を持つ他のノード）"),
      json::field("ply", &I::ply).documented(" 手数（ply）"),
      json::field("time", &I::time).documented(" 消費時間"),
      json::field("is_game_end", &I::is_game_end)
          .documented(" 終局（投了・切れ負け等）の行かどうか\n\n 解析の対象手数など「指し手の数」を"
                      "数えるときに、終局行を除くために使う。"));
}

inline auto describe(json::type_tag<MoveListSnapshot>) {
  using L = MoveListSnapshot;
  return json::record<L>(
      {"MoveListSnapshot", "tavum_lib::app::state::workspace", " MoveListのスナップショット"},
      json::field("items", &L::items).documented(" 指し手リスト"),
      json::field("current_index", &L::current_index).documented(" 現在の位置"));
}

}  // namespace tavum::app::state::workspace

// Converters compiled once, in move_list_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::workspace::MoveListItem);
TAVUM_JSON_SEALED(tavum::app::state::workspace::MoveListSnapshot);
