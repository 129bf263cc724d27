// `Kifu`: the game record as a tree of nodes. The root holds the start position; every other node records
// one action (a move or a game end) played from its parent's position. A node's first child continues
// the main line, later children are variations in the order they were added. Comments, engine analyses,
// game information, rules and the kings' notation hang on the record.
//
//   Kifu kifu(start);
//   auto first = kifu.add_action(kifu.root_id(), shogi::Move::normal(from, to, false), KifuTime{});
//   std::string stored = kifu.serialize();
//   auto again = Kifu::from_json(stored);  // the same record, or the reading error's message
//
// The record keeps no current node; it does keep the position of the node it last grew from, with the
// path that leads there, so that growing the tree in any order that walks it (a line move by move, a
// variation after the line it leaves) costs the same per move however deep it gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu_error.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"
#include "usi/position.hpp"

namespace tavum::shogi::kifu {

class Kifu {
 public:
  // A record holding only the root at `start`.
  explicit Kifu(const BoardSfen& start);
  // The record whose main line is `moves`, or the first move's refusal.
  static std::expected<Kifu, KifuError> from_moves(const BoardSfen& start,
                                                   const std::vector<rules::Move>& moves);

  // ---- Reading and writing the stored form (compact JSON of `RawKifu`) ----
  std::string serialize() const;
  // The record in `text`, refused with the reading error's message when the JSON is malformed, a link
  // is broken, the start position is invalid or an action does not replay legally.
  static std::expected<Kifu, std::string> from_json(std::string_view text);
  static std::expected<Kifu, KifuValidationError> try_from_raw(RawKifu raw);

  // ---- Fields ----
  const StartPosition& start_position() const { return start_position_; }
  const NodeId& root_id() const { return start_position_.node_id; }
  const std::unordered_map<NodeId, KifuNode>& nodes() const { return nodes_; }
  const KingDisplaySetting& king_display() const { return king_display_; }
  const GameRules& game_rules() const { return game_rules_; }
  const GameInfo& game_info() const { return game_info_; }
  const std::unordered_map<NodeId, std::string>& comment() const { return comment_; }
  const std::unordered_map<NodeId, NodeAnalysis>& node_analyses() const { return node_analyses_; }

  void set_king_display(KingDisplaySetting setting) { king_display_ = setting; }
  void set_game_rules(GameRules rules) { game_rules_ = std::move(rules); }
  void set_game_info(GameInfo info) { game_info_ = std::move(info); }

  // ---- Lookups and positions ----
  const KifuNode* node(const NodeId& id) const;
  std::optional<std::string_view> comment_of(const NodeId& id) const;
  // The position after the node's action.
  std::expected<Position, KifuError> position_at(const NodeId& id) const;
  std::optional<usi_protocol::EnginePosition> usi_position_at(const NodeId& id) const;
  // The first child of `parent` whose action equals `action`.
  std::optional<NodeId> find_child_by_action(const NodeId& parent, const KifuAction& action) const;

  // ---- Growing and editing ----
  // Makes room for `count` more nodes, so that a reader adding a long record's moves one by one does
  // not grow (and rehash) the record's tables a step at a time.
  void reserve_nodes(std::size_t count);
  // Appends a new child (never reuses an existing one) and returns its id.
  std::expected<NodeId, KifuError> add_action(NodeId parent, KifuAction action, KifuTime time);
  // An empty text removes the comment.
  std::expected<void, KifuError> set_comment(NodeId id, std::string text);
  // Ignored for an id that is not in the record.
  void set_time(const NodeId& id, KifuTime time);
  // Moves the node to `index` among its siblings (to the end when `index` is past it).
  std::expected<void, KifuError> set_child_index(NodeId id, std::size_t index);
  std::expected<void, KifuError> set_review_analysis(NodeId id, EngineProfileName profile_name,
                                                     usi_protocol::SearchInfo search_info);
  std::expected<void, KifuError> set_game_analysis(NodeId id, rules::Color color,
                                                   EngineProfileName profile_name,
                                                   usi_protocol::SearchInfo search_info, bool is_ponder);
  void clear_node_analyses() { node_analyses_.clear(); }
  // Removes the node with its descendants, their comments and analyses; never the root.
  std::expected<void, KifuError> remove_node(NodeId id);
  // As `remove_node`, without the checks; nothing happens for an id that is not in the record.
  void remove_subtree(const NodeId& id);
  // Drops every node but the root and makes `start` the start position; the root keeps its id and
  // comment, and the record keeps its game information, rules and kings' notation.
  void reset_start_position(const BoardSfen& start);

  // ---- Walking ----
  std::vector<NodeId> mainline_ids() const;
  // The number of moves of the main line, a closing game end not counted.
  std::uint32_t mainline_length() const;
  // The node itself when it is on the main line, else the main-line node its variation leaves from.
  std::optional<NodeId> mainline_divergence(const NodeId& id) const;
  // The nearest ancestor with two or more children.
  std::optional<NodeId> previous_branch_point(const NodeId& id) const;

  // The record's content; the kept position is not part of it.
  friend bool operator==(const Kifu& a, const Kifu& b);

 private:
  Kifu() = default;

  // The position after the node's action, replayed from the start or from the kept position.
  std::expected<Position, KifuError> replay_to(const NodeId& id) const;

  StartPosition start_position_;
  std::unordered_map<NodeId, KifuNode> nodes_;
  KingDisplaySetting king_display_;
  GameRules game_rules_;
  GameInfo game_info_;
  std::unordered_map<NodeId, std::string> comment_;
  std::unordered_map<NodeId, NodeAnalysis> node_analyses_;

  // The position of the node the record last grew from (or at), and the path from the root to that
  // node; add_action continues from it. The path points at the entries of `nodes_` (which stay put
  // while the map grows), so extending it copies and hashes no id text, and a line grown move by move
  // finds each parent at the path's end.
  using Entry = std::pair<const NodeId, KifuNode>;
  struct Cursor {
    struct Step {
      Entry* entry;
      bool played = false;  // whether the node's action is in `position` (never the root's)
    };
    std::vector<Step> path;
    std::unordered_map<const NodeId*, std::size_t> depth;  // each path node's index in `path` (by key)
    Position position;

    const NodeId& node() const { return path.back().entry->first; }
  };
  // The kept position points into this record's own nodes: a copy starts without one, and a move
  // leaves none behind.
  struct KeptCursor : std::optional<Cursor> {
    KeptCursor() = default;
    KeptCursor(const KeptCursor&) : std::optional<Cursor>() {}
    KeptCursor(KeptCursor&& other) : std::optional<Cursor>(std::move(other)) { other.reset(); }
    KeptCursor& operator=(const KeptCursor&) {
      reset();
      return *this;
    }
    KeptCursor& operator=(KeptCursor&& other) {
      std::optional<Cursor>::operator=(std::move(other));
      other.reset();
      return *this;
    }
  };
  // Moves the kept position to the node of `entry` (an entry of `nodes_`): back to the last node its
  // path shares with the node's path, then forward. A refused action leaves it at the node before
  // that action.
  std::expected<void, KifuError> move_cursor_to(Entry& entry);
  KeptCursor cursor_;
};

}  // namespace tavum::shogi::kifu
