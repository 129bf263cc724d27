// What the review and the analysis share in reading a record for an engine: a node's position and
// the square its move arrived on, whether a node ends the game, whether a report says anything worth
// storing, and a look at a one-shot signal that never waits.
#pragma once

#include <optional>

#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu.hpp"
#include "src/record/kifu/position.hpp"
#include "tavum_async/oneshot.hpp"
#include "usi/search_info.hpp"

namespace tavum::app::state::session::sessions {

// The node's position, when the record holds the node and its position can be built.
std::optional<tavum::shogi::Position> position_of(const tavum::shogi::kifu::Kifu& kifu,
                                                  const tavum::shogi::kifu::NodeId& node);
// The destination of the move that leads to the node, for 同 in the first displayed move.
std::optional<::shogi::Square> arrival_square(const tavum::shogi::kifu::Kifu& kifu,
                                              const tavum::shogi::kifu::NodeId& node);
bool ends_in_game_end(const tavum::shogi::kifu::Kifu& kifu, const tavum::shogi::kifu::NodeId& node);
// A game end, or a side to move without a legal move; an unknown node is not terminal.
bool is_terminal_in(const tavum::shogi::kifu::Kifu& kifu, const tavum::shogi::kifu::NodeId& node);

// A report with nothing in it yet, stamped now: what a search shows before the engine's first line.
usi_protocol::SearchInfo empty_report();

// No score, no conclusion, and no variation with a move, a score or an end marker.
bool is_empty_report(const usi_protocol::SearchInfo& report);

// Whether the signal has been sent or its sender dropped, without waiting; a sent signal is taken.
bool signal_arrived(async::SignalReceiver& signal);

}  // namespace tavum::app::state::session::sessions
