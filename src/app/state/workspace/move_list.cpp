#include "src/app/state/workspace/move_list.hpp"

#include <algorithm>
#include <variant>

namespace tavum::app::state::workspace {

using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::KifuNode;

namespace {

// The item for a node whose parent (none for a root, or a parent the record lacks) is known already.
MoveListItem item_under(const KifuNode& node, const KifuNode* parent) {
  MoveListItem item;
  item.node_id = node.id;
  if (parent != nullptr) {
    for (const NodeId& sibling : parent->children) {
      if (sibling != node.id) item.sibling_ids.push_back(sibling);
    }
  }
  item.ply = node.ply;
  item.time = node.time;
  item.is_game_end = node.last_action && std::holds_alternative<GameEnd>(*node.last_action);
  return item;
}

}  // namespace

MoveListItem MoveListSnapshot::item_for(const Kifu& kifu, const KifuNode& node) {
  return item_under(node, node.parent_id ? kifu.node(*node.parent_id) : nullptr);
}

std::optional<std::size_t> MoveListSnapshot::find(const NodeId& node_id) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].node_id == node_id) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> MoveListSnapshot::find_near(const NodeId& node_id, std::size_t index) const {
  if (index + 1 < items.size() && items[index + 1].node_id == node_id) return index + 1;
  if (index > 0 && index - 1 < items.size() && items[index - 1].node_id == node_id) return index - 1;
  return find(node_id);
}

void MoveListSnapshot::rebuild(const Kifu& kifu, const NodeId& node_id) {
  const KifuNode* target = kifu.node(node_id);
  if (target == nullptr) return;

  std::vector<const KifuNode*> path{target};
  const KifuNode* cursor = target;
  // Bounded by the record's size, so a broken parent link that loops cannot hang the walk.
  for (std::size_t guard = 0; guard < kifu.nodes().size(); ++guard) {
    if (cursor->id == target->root_id || !cursor->parent_id) break;
    const KifuNode* parent = kifu.node(*cursor->parent_id);
    if (parent == nullptr) break;
    path.push_back(parent);
    cursor = parent;
  }
  std::reverse(path.begin(), path.end());
  const std::size_t current = path.size() - 1;

  cursor = target;
  for (std::size_t guard = 0; guard < kifu.nodes().size(); ++guard) {
    if (cursor->children.empty()) break;
    const KifuNode* child = kifu.node(cursor->children.front());
    if (child == nullptr) break;
    path.push_back(child);
    cursor = child;
  }

  std::vector<MoveListItem> fresh;
  fresh.reserve(path.size());
  // Each node of the path but the first has its parent before it (in a well-linked record): looking
  // the parent up again was a third of the list's rebuild on a long line.
  for (std::size_t i = 0; i < path.size(); ++i) {
    const KifuNode& node = *path[i];
    const bool parent_before = i > 0 && node.parent_id && *node.parent_id == path[i - 1]->id;
    fresh.push_back(parent_before ? item_under(node, path[i - 1]) : item_for(kifu, node));
  }
  items = std::move(fresh);
  current_index = current;
}

void MoveListSnapshot::refresh_after_removal(const Kifu& kifu, const NodeId& removed_id) {
  const std::optional<std::size_t> found = items.empty() ? std::nullopt : find(removed_id);
  if (found) {
    items.resize(*found);
    if (*found > 0) {
      const KifuNode* cursor = kifu.node(items.back().node_id);
      for (std::size_t guard = 0; cursor != nullptr && guard < kifu.nodes().size(); ++guard) {
        if (cursor->children.empty()) break;
        const KifuNode* child = kifu.node(cursor->children.front());
        if (child == nullptr) break;
        items.push_back(item_for(kifu, *child));
        cursor = child;
      }
    }
  } else {
    std::erase_if(items, [&](const MoveListItem& item) { return kifu.node(item.node_id) == nullptr; });
  }
  if (current_index >= items.size()) current_index = items.empty() ? 0 : items.size() - 1;
  for (MoveListItem& item : items) {
    std::erase_if(item.sibling_ids, [&](const NodeId& id) { return kifu.node(id) == nullptr; });
  }
}

}  // namespace tavum::app::state::workspace
