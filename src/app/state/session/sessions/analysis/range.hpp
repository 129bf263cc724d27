// The nodes a batch analysis works through: the rows of the move list from `start_ply` to `end_ply`,
// counted as the analysis dialog counts them (a node's number is its move number less one, so the
// start of an even game is 0 and a record starting at move 37 starts at 36), cut before a game end.
//
//   analysis_range(kifu, rows, 10, 20);   // the positions after moves 10 to 20
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/record/kifu/kifu.hpp"

namespace tavum::app::state::session::sessions::analysis {

std::vector<tavum::shogi::kifu::NodeId> analysis_range(const tavum::shogi::kifu::Kifu& kifu,
                                                       const std::vector<tavum::shogi::kifu::NodeId>& rows,
                                                       std::uint32_t start_ply,
                                                       std::optional<std::uint32_t> end_ply);

}  // namespace tavum::app::state::session::sessions::analysis
