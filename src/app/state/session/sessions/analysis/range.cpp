/*
 * Picks the nodes to analyse from rows, keeping their order, and stops at a game end or past
 * end_ply, so rows must come in ascending ply.
 */
#include "src/app/state/session/sessions/analysis/range.hpp"

#include <variant>

namespace tavum::app::state::session::sessions::analysis {

using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::NodeId;

std::vector<NodeId> analysis_range(const tavum::shogi::kifu::Kifu& kifu, const std::vector<NodeId>& rows,
                                   std::uint32_t start_ply, std::optional<std::uint32_t> end_ply) {
  std::vector<NodeId> range;
  for (const NodeId& id : rows) {
    const auto* node = kifu.node(id);
    if (node == nullptr) continue;
    if (node->last_action && std::holds_alternative<GameEnd>(*node->last_action)) break;
    // Ply 3 gives number 2; ply 0 stays 0 instead of wrapping around.
    const std::uint32_t number = node->ply == 0 ? 0 : node->ply - 1;
    if (number < start_ply) continue;
    if (end_ply && number > *end_ply) break;
    range.push_back(id);
  }
  return range;
}

}  // namespace tavum::app::state::session::sessions::analysis
