/*
 * Replays an engine's variations on copies of the searched position to get their notation, and
 * works out from end markers, the engine's last reply and the score how the game ends.
 * resolve_terminal reads score signs as the side to move sees them, so it has to run before
 * normalize_to_black_view flips them. display_pvs_for_info then puts the resolved conclusion on
 * the first entry. The conversions return new values; the other two change the report in place.
 */
#include "src/engine_client/display.hpp"

#include <cstdint>
#include <limits>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/notation/ki2.hpp"

namespace tavum::shogi::usi {
namespace {

using usi_protocol::PvTerminal;
using usi_protocol::ScoreKind;
using usi_protocol::TerminalKind;
using usi_protocol::TerminalResult;

DisplayPv display_pv(const usi_protocol::Pv& pv, const Position& position,
                     std::optional<rules::Square> previous_to, bool& stopped) {
  DisplayPv entry;
  entry.score = pv.score;
  entry.text = pv.text;
  // Two boards are kept: `working` plays the move and yields its record, while `before` stays one
  // move behind, because the notation is written against the board the move was played on.
  Position working = position;
  Position before = position;
  bool allow_same = previous_to.has_value();
  for (const rules::Move& move : pv.moves) {
    // A refused move ends the loop with the moves converted so far kept. An empty variation never
    // gets here, so it does not count as stopped.
    if (working.game_end() || !working.make_action(kifu::KifuAction{move})) {
      stopped = true;
      break;
    }
    const rules::MoveRecord record = working.rules_position().move_history().back();
    entry.move_texts.push_back(notation::ki2::move_text(record, before, allow_same, previous_to));
    entry.moves.push_back(move);
    // The result can be dropped: `working` accepted this very move from the same position just
    // above.
    static_cast<void>(before.make_action(kifu::KifuAction{move}));
    previous_to = record.to();
    allow_same = true;
  }
  return entry;
}

// -x, where the smallest value has no negation of its own and becomes the largest.
std::int32_t negated(std::int32_t value) {
  // Plain negation of -2147483648 would overflow a signed 32-bit integer, which is undefined; it
  // yields 2147483647 instead.
  return value == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -value;
}

// |x| computed in the unsigned type, where the smallest value fits.
std::uint32_t magnitude(std::int32_t value) {
  const auto wide = static_cast<std::int64_t>(value);
  return static_cast<std::uint32_t>(wide < 0 ? -wide : wide);
}

bool is_mate(ScoreKind kind) {
  return kind == ScoreKind::MateExact || kind == ScoreKind::MateSignOnly || kind == ScoreKind::MateLowerbound ||
         kind == ScoreKind::MateUpperbound;
}

}  // namespace

DisplayPvs to_display_pvs(const std::vector<usi_protocol::Pv>& pvs, const Position& position,
                          std::optional<rules::Square> previous_to) {
  DisplayPvs result;
  for (const usi_protocol::Pv& pv : pvs) {
    bool stopped = false;
    result.pvs.push_back(display_pv(pv, position, previous_to, stopped));
    result.conversion_failed = result.conversion_failed || stopped;
  }
  return result;
}

DisplayPvs display_pvs_for_info(const SearchInfo& report, const Position& position,
                                std::optional<rules::Square> previous_to) {
  DisplayPvs result = to_display_pvs(report.pv, position, previous_to);
  if (report.terminal) {
    // front() needs an entry, so a conclusion without variations gets one that carries only the
    // report's score.
    if (result.pvs.empty()) {
      DisplayPv conclusion;
      conclusion.score = report.score;
      result.pvs.push_back(std::move(conclusion));
    }
    result.pvs.front().terminal = report.terminal;
  }
  return result;
}

void resolve_terminal(SearchInfo& report, rules::Color side, const std::optional<BestMoveKind>& final_reply) {
  // Cleared first, so that the early return below leaves no earlier conclusion behind.
  report.terminal.reset();
  std::optional<PvTerminal> marker;
  std::uint32_t plies = 0;
  if (!report.pv.empty() && report.pv.front().terminal) {
    marker = report.pv.front().terminal;
    plies = static_cast<std::uint32_t>(report.pv.front().moves.size());
  }
  // A final reply speaks about the searched position itself, so `plies` stays 0 here.
  if (!marker && final_reply) {
    if (final_reply->get_if<BestMoveKind::Win>()) marker = PvTerminal::Win;
    if (final_reply->get_if<BestMoveKind::Resign>()) marker = PvTerminal::Resign;
  }
  if (!marker) return;
  // The marker belongs to whoever moves after `plies` moves. With Black as `side` and one move
  // played that is White: a win marker makes White the winner, a resign marker Black.
  const rules::Color mover = plies % 2 == 0 ? side : rules::flip(side);
  if (*marker == PvTerminal::Win) {
    report.terminal = TerminalResult{TerminalKind::DeclarationWin, mover, plies};
    return;
  }
  if (report.score && is_mate(report.score->kind)) {
    const std::int32_t value = report.score->value;
    // The score's sign is relative to `side`, not to `mover`: -3 with Black to move means White
    // mates in 3. Zero counts for the opponent, and a score known only by its sign reports 0
    // plies.
    report.terminal = TerminalResult{TerminalKind::Mate, value > 0 ? side : rules::flip(side),
                                     report.score->kind == ScoreKind::MateSignOnly ? 0 : magnitude(value)};
    return;
  }
  report.terminal = TerminalResult{TerminalKind::Resign, rules::flip(mover), plies};
}

void normalize_to_black_view(SearchInfo& report, rules::Color side) {
  if (side == rules::Color::Black) return;
  if (report.score) report.score->value = negated(report.score->value);
  for (usi_protocol::Pv& pv : report.pv) {
    if (pv.score) pv.score->value = negated(pv.score->value);
  }
}

}  // namespace tavum::shogi::usi
