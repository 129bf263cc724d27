// Preparing search reports for display: the variations in KI2 notation ("☗７六歩", "☖同　銀"), the
// conclusion a report has reached (mate, resignation or entering-king win, with its plies) and the
// scores turned to Black's point of view.
//
//   resolve_terminal(report, position.turn(), result.bestmove);   // from the engine's own signs
//   normalize_to_black_view(report, position.turn());
//   auto [pvs, conversion_failed] = display_pvs_for_info(report, position, previous_to);
//
// `previous_to` is the destination of the move that led to `position`, when one did: the first move of
// a variation onto that square is written with 同. Nothing here fails: a variation the position
// refuses is cut where it stops being legal, and `conversion_failed` says so.
#pragma once

#include <optional>
#include <vector>

#include "shogi/types.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/position.hpp"
#include "src/engine_client/info_merge.hpp"
#include "usi/search_info.hpp"

namespace tavum::shogi::usi {

using usi_protocol::DisplayPv;

struct DisplayPvs {
  std::vector<DisplayPv> pvs;
  bool conversion_failed = false;  // some variation stopped before its last move
};

DisplayPvs to_display_pvs(const std::vector<usi_protocol::Pv>& pvs, const Position& position,
                          std::optional<rules::Square> previous_to);
// As to_display_pvs for the report's variations, with the report's conclusion on the first entry (on
// an entry of its own when there is no variation).
DisplayPvs display_pvs_for_info(const SearchInfo& report, const Position& position,
                                std::optional<rules::Square> previous_to);

// Sets the report's `terminal` from the first variation's end marker, or else from a final Resign or
// Win of the engine; clears it when neither says the game ends. `side` moves in the searched position.
void resolve_terminal(SearchInfo& report, rules::Color side, const std::optional<BestMoveKind>& final_reply);

// Scores are the mover's; with White to move they are negated so that every score is Black's.
void normalize_to_black_view(SearchInfo& report, rules::Color side);

}  // namespace tavum::shogi::usi
