// Loading checks: a stored record becomes a `Kifu` only when it forms one well-linked tree whose every
// action replays legally from a valid start position. Every walk here keeps its own stack, so a line of
// any length loads without deep recursion.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::kifu {
namespace {

constexpr std::string_view kValidationLogTarget = "tavum_lib::shogi::kifu::validation";

KifuValidationError refusal(KifuValidationError::Kind kind, NodeId node_id, NodeId parent_id = {}) {
  KifuValidationError error;
  error.kind = kind;
  error.node_id = std::move(node_id);
  error.parent_id = std::move(parent_id);
  return error;
}

std::string_view refusal_name(PositionError error) {
  return error == PositionError::GameAlreadyEnded ? "GameAlreadyEnded" : "IllegalMove";
}

std::optional<KifuValidationError> check_links(const RawKifu& raw) {
  // Each children list as a set, built once, so that finding a node in its parent's list costs the
  // same however many siblings it has; a list's first repeated entry is noted on the way.
  std::unordered_map<std::string_view, std::unordered_set<std::string_view>> listed;
  std::unordered_map<std::string_view, const NodeId*> repeated;
  listed.reserve(raw.nodes.size());
  for (const auto& [key, node] : raw.nodes) {
    auto& children = listed[key.text()];
    children.reserve(node.children.size());
    for (const NodeId& child_id : node.children) {
      if (!children.insert(child_id.text()).second) repeated.try_emplace(key.text(), &child_id);
    }
  }
  for (const auto& [key, node] : raw.nodes) {
    if (node.parent_id) {
      auto parent = listed.find(node.parent_id->text());
      if (parent == listed.end() || !parent->second.contains(key.text())) {
        return refusal(KifuValidationError::Kind::BrokenParentLink, key, *node.parent_id);
      }
      if (!node.last_action) return refusal(KifuValidationError::Kind::NodeWithoutAction, key);
    }
    for (const NodeId& child_id : node.children) {
      auto child = raw.nodes.find(child_id);
      if (child == raw.nodes.end() || !child->second.parent_id || *child->second.parent_id != key) {
        return refusal(KifuValidationError::Kind::ChildNotLinkedBack, child_id, key);
      }
    }
    if (auto twice = repeated.find(key.text()); twice != repeated.end()) {
      return refusal(KifuValidationError::Kind::DuplicateChild, *twice->second, key);
    }
  }
  return std::nullopt;
}

std::optional<KifuValidationError> check_reachable(const RawKifu& raw) {
  std::unordered_set<std::string_view> visited;
  std::vector<const NodeId*> stack{&raw.start_position.node_id};
  while (!stack.empty()) {
    const NodeId* current = stack.back();
    stack.pop_back();
    if (!visited.insert(current->text()).second) continue;
    auto it = raw.nodes.find(*current);
    if (it == raw.nodes.end()) continue;
    for (auto child = it->second.children.rbegin(); child != it->second.children.rend(); ++child) {
      stack.push_back(&*child);
    }
  }
  for (const auto& [key, node] : raw.nodes) {
    if (!visited.contains(key.text())) return refusal(KifuValidationError::Kind::UnreachableNode, key);
  }
  return std::nullopt;
}

// Plays every action of the tree once, depth first in children order, on one position, taking each back
// after its subtree.
std::optional<KifuValidationError> check_replay(const RawKifu& raw, const BoardSfen& start) {
  Position position = Position::from_board_sfen(start);
  struct Frame {
    const KifuNode* node;
    std::size_t next_child;
  };
  std::vector<Frame> stack{{&raw.nodes.at(raw.start_position.node_id), 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next_child == frame.node->children.size()) {
      const bool is_start = stack.size() == 1;
      stack.pop_back();
      if (is_start) break;
      auto undone = position.unmake_action();
      if (!undone) log::fatal(kValidationLogTarget, "unmake_action should succeed after make_action");
      continue;
    }
    const NodeId& child_id = frame.node->children[frame.next_child++];
    const KifuNode& child = raw.nodes.at(child_id);
    // Links were checked: every non-root node carries an action.
    auto made = position.make_action(*child.last_action);
    if (!made) {
      KifuValidationError error = refusal(KifuValidationError::Kind::IllegalNodeAction, child_id);
      error.error = std::string(refusal_name(made.error()));
      error.action = child.last_action;
      return error;
    }
    stack.push_back(Frame{&child, 0});
  }
  return std::nullopt;
}

// The stored id, root id, ply and turn are not trusted: they follow from the tree and the start position,
// and later code relies on them. Each correction is logged; a file that is wrong throughout gets the
// first few corrections and a count instead of one line per node.
class DerivedFieldFixer {
 public:
  void fix(KifuNode& node, const NodeId& key, const NodeId& root, std::uint32_t ply, rules::Color turn) {
    if (node.id != key) {
      report(fmt::format("node stored under {} had id {}", key.text(), node.id.text()));
      node.id = key;
    }
    if (node.root_id != root) {
      report(fmt::format("node {} had root_id {}, set to {}", key.text(), node.root_id.text(), root.text()));
      node.root_id = root;
    }
    if (node.ply != ply) {
      report(fmt::format("node {} had ply {}, set to {}", key.text(), node.ply, ply));
      node.ply = ply;
    }
    if (node.turn != turn) {
      report(fmt::format("node {} had turn {}, set to {}", key.text(), rules::name(node.turn),
                         rules::name(turn)));
      node.turn = turn;
    }
  }

  ~DerivedFieldFixer() {
    if (count_ > kLogged) {
      log::warn(kValidationLogTarget, "Kifu::try_from_raw: {} more stored node fields corrected", count_ - kLogged);
    }
  }

 private:
  static constexpr std::size_t kLogged = 10;

  void report(const std::string& what) {
    if (++count_ <= kLogged) log::warn(kValidationLogTarget, "Kifu::try_from_raw: {}", what);
  }

  std::size_t count_ = 0;
};

void recompute_derived_fields(std::unordered_map<NodeId, KifuNode>& nodes, const NodeId& root,
                              const BoardSfen& start) {
  DerivedFieldFixer fixer;
  fixer.fix(nodes.at(root), root, root, start.ply(), start.turn());
  std::vector<const NodeId*> stack{&root};
  while (!stack.empty()) {
    const KifuNode& parent = nodes.at(*stack.back());
    stack.pop_back();
    const std::uint32_t ply = parent.ply == UINT32_MAX ? parent.ply : parent.ply + 1;
    const rules::Color turn = rules::flip(parent.turn);
    for (const NodeId& child_id : parent.children) {
      fixer.fix(nodes.at(child_id), child_id, root, ply, turn);
      stack.push_back(&child_id);
    }
  }
}

}  // namespace

std::expected<Kifu, KifuValidationError> Kifu::try_from_raw(RawKifu raw) {
  using Kind = KifuValidationError::Kind;
  const NodeId& root = raw.start_position.node_id;

  auto start = BoardSfen::create_record_start(raw.start_position.sfen);
  if (!start) {
    KifuValidationError error;
    error.kind = Kind::InvalidStartSfen;
    error.error = raw.start_position.sfen;
    return std::unexpected(std::move(error));
  }

  auto root_it = raw.nodes.find(root);
  if (root_it == raw.nodes.end()) return std::unexpected(refusal(Kind::StartNodeMissing, root));
  if (root_it->second.parent_id) return std::unexpected(refusal(Kind::RootHasParent, root));
  if (root_it->second.last_action) return std::unexpected(refusal(Kind::RootHasAction, root));
  if (auto error = check_links(raw)) return std::unexpected(std::move(*error));
  for (const auto& [key, text] : raw.comment) {
    if (!raw.nodes.contains(key)) return std::unexpected(refusal(Kind::OrphanComment, key));
  }
  for (const auto& [key, analysis] : raw.node_analyses) {
    if (!raw.nodes.contains(key)) return std::unexpected(refusal(Kind::OrphanAnalysis, key));
  }
  if (auto error = check_reachable(raw)) return std::unexpected(std::move(*error));
  if (auto error = check_replay(raw, *start)) return std::unexpected(std::move(*error));

  recompute_derived_fields(raw.nodes, root, *start);

  Kifu kifu;
  kifu.start_position_ = StartPosition{root, std::move(*start)};
  kifu.nodes_ = std::move(raw.nodes);
  kifu.king_display_ = raw.king_display;
  kifu.game_rules_ = std::move(raw.game_rules);
  kifu.game_info_ = std::move(raw.game_info);
  kifu.comment_ = std::move(raw.comment);
  kifu.node_analyses_ = std::move(raw.node_analyses);
  return kifu;
}

}  // namespace tavum::shogi::kifu
