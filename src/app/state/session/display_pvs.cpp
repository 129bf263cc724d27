// A node's stored engine result prepared for display: the variations as KI2 texts from the node's
// own position, with "同" for a first move onto the square the node's move went to.
#include <variant>

#include "src/app/state/session/state.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/display.hpp"

namespace tavum::app::state::session {

namespace {

using tavum::shogi::kifu::GameAnalysis;
using tavum::shogi::kifu::GameSideAnalysis;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::ReviewAnalysis;

// What turning a report into text needs to know about its node. previous_to stays empty when the
// node has no last action or one that is not a move, and then no first move can be matched to it.
struct NodeContext {
  tavum::shogi::Position position;
  std::optional<workspace::Square> previous_to;
};

std::vector<usi_protocol::DisplayPv> display_lines(const usi_protocol::SearchInfo& report,
                                                   const NodeContext& node) {
  return tavum::shogi::usi::display_pvs_for_info(report, node.position, node.previous_to).pvs;
}

// A side with a stored result but no lines to show counts as absent, just like a side with no
// result.
std::optional<GameSideDisplay> side_display(const std::optional<GameSideAnalysis>& side, const NodeContext& node) {
  if (!side) return std::nullopt;
  auto lines = display_lines(side->search_info, node);
  if (lines.empty()) return std::nullopt;
  return GameSideDisplay{side->profile_name, std::move(lines), side->is_ponder};
}

// Gives nothing when the node has no stored analysis, when no position can be reached for it, or
// when no line is left to show. Callers therefore never receive a result without any variation.
std::optional<NodeDisplayPvs> display_of(const Kifu& kifu, const tavum::shogi::kifu::NodeId& node_id) {
  const auto& analyses = kifu.node_analyses();
  const auto stored = analyses.find(node_id);
  if (stored == analyses.end()) return std::nullopt;
  auto position = kifu.position_at(node_id);
  if (!position) return std::nullopt;
  NodeContext node{std::move(*position), std::nullopt};
  if (const auto* found = kifu.node(node_id); found != nullptr && found->last_action) {
    if (const auto* move = std::get_if<::shogi::Move>(&*found->last_action)) node.previous_to = move->to();
  }
  if (const auto* review = std::get_if<ReviewAnalysis>(&stored->second)) {
    auto lines = display_lines(review->search_info, node);
    if (lines.empty()) return std::nullopt;
    return NodeDisplayPvs(NodeDisplayPvs::Review{review->profile_name, std::move(lines)});
  }
  // std::get throws for any other alternative, so a further kind of stored analysis needs its own
  // branch above this line.
  const auto& game = std::get<GameAnalysis>(stored->second);
  NodeDisplayPvs::Game sides{side_display(game.black, node), side_display(game.white, node)};
  if (!sides.black && !sides.white) return std::nullopt;
  return NodeDisplayPvs(std::move(sides));
}

}  // namespace

// The display is built inside the callback, while the record is at hand, and returned by value.
// Nothing from read_kifu and nothing from display_of both reach the caller as nullopt.
std::optional<NodeDisplayPvs> SessionState::display_pvs_for_node(const NodeId& node_id) const {
  auto shown = read_kifu([&](const Kifu& kifu) { return display_of(kifu, node_id); });
  if (!shown) return std::nullopt;
  return std::move(*shown);
}

}  // namespace tavum::app::state::session
