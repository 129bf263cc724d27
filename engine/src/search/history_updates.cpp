/*
 * Turns the result of a searched node into history and correction updates, and reads the
 * corrections back for the static evaluation. After a best move is found, a reward and a penalty
 * are worked out from the depth and passed down to the capture, quiet and continuation updates,
 * which scale and clamp them for their own tables. Stack records behind the node supply the
 * sub-tables to write, so the same move is learned separately for the earlier moves it followed.
 * The correction update and the correction reader must use the same keys, slots and colour, or the
 * reader would pick up unrelated entries.
 */
#include "search/history_updates.hpp"

#include <algorithm>

#include "search/search_values.hpp"

namespace engine {
namespace {

// Weights (/1024) of the continuation update by plies back, 1 to 6.
constexpr int32_t CONTINUATION_WEIGHT[7] = {0, 1157, 648, 288, 576, 140, 441};

// Correction slots within an entry.
constexpr size_t CORRECTION_PAWN = 0;
constexpr size_t CORRECTION_MINOR = 1;
constexpr size_t CORRECTION_NON_PAWN_WHITE = 2;
constexpr size_t CORRECTION_NON_PAWN_BLACK = 3;

// The bonus must already lie within the correction limit, because gravity keeps an entry in range
// only for such a bonus; nothing is clamped here.
void shared_gravity_update(CorrectionEntry& entry, Color us, size_t slot, int32_t bonus) {
  entry.store(us, slot, gravity(entry.load(us, slot), bonus, CORRECTION_HISTORY_LIMIT));
}

// Needs the position before the move: the captured piece is read from the destination square,
// where the mover would stand afterwards.
void update_capture_history(const Position& pos, SearchStatistics& statistics, Move move, int32_t bonus) {
  const Square to = to_sq(move);
  int16_t& entry = statistics.capture_history[moved_after_piece(move)][to][type_of(pos.board[to])];
  gravity_update(entry, clamp_bonus(bonus, CAPTURE_HISTORY_LIMIT), CAPTURE_HISTORY_LIMIT);
}

}  // namespace

// Writes into the sub-tables that the earlier moves selected, at the entry for this piece and
// destination. The stack must have six readable records before ss, or two when ss is in check.
void update_continuation_history(SearchStack* ss, Piece piece, Square to, int32_t bonus) {
  const int plies = ss->in_check ? 2 : 6;
  for (int i = 1; i <= plies; ++i) {
    const SearchStack* earlier = ss - i;
    if (!is_real_move(earlier->current_move)) continue;
    // Multiplies before dividing so that small bonuses keep their weight, and truncates toward
    // zero: -50 * 1157 / 1024 is -56, which the lean of 88 turns into +32.
    const int32_t scaled = bonus * CONTINUATION_WEIGHT[i] / 1024;
    // The first ply's bonus leans positive: +88 after the clamp, for penalties too.
    const int32_t b = i == 1 ? clamp_bonus(scaled, -30088, 29912) + 88 : clamp_bonus(scaled, CONTINUATION_HISTORY_LIMIT);
    gravity_update((*earlier->continuation_history)[piece][to], b, CONTINUATION_HISTORY_LIMIT);
  }
}

// Takes an unclamped bonus of either sign; each table scales it first and clamps it to its own
// limit afterwards.
void update_quiet_history(const Position& pos, SearchStack* ss, SearchStatistics& statistics, SharedHistories& shared,
                          Move move, int32_t bonus) {
  const Color us = pos.side_to_move;
  const Move16 m16 = move16_of(move);
  const Piece pc = moved_after_piece(move);
  const Square to = to_sq(move);

  gravity_update(statistics.main_history[us][m16], clamp_bonus(bonus, MAIN_HISTORY_LIMIT), MAIN_HISTORY_LIMIT);
  if (ss->ply < static_cast<int32_t>(LOW_PLY_HISTORY_SIZE))
    gravity_update(statistics.low_ply_history[static_cast<size_t>(ss->ply)][m16],
                   clamp_bonus(bonus * 761 / 1024, LOW_PLY_HISTORY_LIMIT), LOW_PLY_HISTORY_LIMIT);
  update_continuation_history(ss, pc, to, bonus * 955 / 1024);

  // The key belongs to the position before the move, so all quiet moves of one node learn in the
  // same pawn entry.
  PawnHistoryEntry& pawn = shared.pawn_entry(pos.state()->pawn_key);
  // Rewards weigh more than penalties: 1000 becomes 830, while -1000 becomes -537.
  const int32_t b = clamp_bonus(bonus * (bonus > 0 ? 850 : 550) / 1024, PAWN_HISTORY_LIMIT);
  pawn.store(pc, to, gravity(pawn.load(pc, to), b, PAWN_HISTORY_LIMIT));
}

// The searched lists must not contain best_move, since it would be penalised right after its
// reward.
void update_stats_after_best_move(const Position& pos, SearchStack* ss, SearchStatistics& statistics,
                                  SharedHistories& shared, Move best_move, Square prev_sq,
                                  const SearchedMoves& quiets_searched, const SearchedMoves& captures_searched,
                                  Depth depth, Move tt_move) {
  // The depth part stops growing at depth 13, where 128 * 13 = 1664 exceeds 1606. A low enough
  // stat_score of the previous move can make the whole bonus negative.
  const int32_t quiet_bonus =
      std::min(128 * depth, 1606) + (best_move == tt_move ? 353 : 0) + (ss - 1)->stat_score / 32 - 77;
  // Gives 678 at depth 1, 1560 at depth 2 and 2122 from depth 3 on.
  const int32_t malus = std::min(882 * depth, 2326) - 204;

  if (is_capture(pos, best_move)) {
    update_capture_history(pos, statistics, best_move, quiet_bonus * 1286 / 1024);
  } else {
    update_quiet_history(pos, ss, statistics, shared, best_move, quiet_bonus * 806 / 1024);
    // Each later quiet move was less likely to be the one, so it loses less.
    int32_t penalty = malus * 1113 / 1024;
    for (const Move m : quiets_searched) {
      // Shrinks before the first use too: at depth 5 the start value 2306 becomes 2200 for the
      // first quiet move, then 2099 and 2002.
      penalty = penalty * 977 / 1024;
      update_quiet_history(pos, ss, statistics, shared, m, -penalty);
    }
  }

  // The previous move was the first one tried there (after the table move, if any) and it let this
  // reply refute it: it was a poor first choice.
  const SearchStack* previous = ss - 1;
  // The square test also guards the board read below, because NO_PREVIOUS_SQUARE lies one past the
  // last square. Passing ss - 1 shifts the update to plies ss - 2 to ss - 7, and the in_check flag
  // of ss - 1 then decides how many of them learn.
  if (prev_sq != NO_PREVIOUS_SQUARE && previous->move_count == 1 + (previous->tt_hit ? 1 : 0) &&
      pos.state()->captured == NO_PIECE)
    update_continuation_history(ss - 1, pos.board[prev_sq], prev_sq, malus * -616 / 1024);

  // Runs for a quiet best move and for a capture alike, unlike the quiet penalties above. With a
  // malus of 2122 each capture gets -3230.
  for (const Move c : captures_searched) update_capture_history(pos, statistics, c, malus * -1559 / 1024);
}

void update_correction_history(const Position& pos, SearchStack* ss, SharedHistories& shared, int32_t bonus) {
  const Color us = pos.side_to_move;
  const StateInfo& st = *pos.state();
  const auto clamp = [](int32_t b) { return clamp_bonus(b, CORRECTION_HISTORY_LIMIT); };

  shared_gravity_update(shared.correction_entry(st.pawn_key), us, CORRECTION_PAWN, clamp(bonus));
  shared_gravity_update(shared.correction_entry(st.minor_piece_key), us, CORRECTION_MINOR, clamp(bonus * 153 / 128));
  // Clamps after the scaling, since 187 / 128 can carry a bonus of 800 to 1168, beyond the limit
  // of 1024.
  const int32_t non_pawn = clamp(bonus * 187 / 128);
  shared_gravity_update(shared.correction_entry(st.non_pawn_key[WHITE]), us, CORRECTION_NON_PAWN_WHITE, non_pawn);
  shared_gravity_update(shared.correction_entry(st.non_pawn_key[BLACK]), us, CORRECTION_NON_PAWN_BLACK, non_pawn);

  const Move previous = (ss - 1)->current_move;
  if (!is_real_move(previous)) return;
  const Square sq = to_sq(previous);
  // The previous move is already on the board, so its destination holds the piece as it stands
  // after the move.
  const Piece pc = pos.board[sq];
  gravity_update((*(ss - 2)->continuation_correction_history)[pc][sq], clamp(bonus * 126 / 128),
                 CORRECTION_HISTORY_LIMIT);
  gravity_update((*(ss - 4)->continuation_correction_history)[pc][sq], clamp(bonus * 63 / 128),
                 CORRECTION_HISTORY_LIMIT);
}

// With entries within 1024 the sum stays below 63 million, so it fits in 32 bits and shifts the
// evaluation by at most 480 units.
int32_t correction_value(const Position& pos, const SearchStack* ss, SharedHistories& shared) {
  const Color us = pos.side_to_move;
  const StateInfo& st = *pos.state();
  const int32_t p = shared.correction_entry(st.pawn_key).load(us, CORRECTION_PAWN);
  const int32_t m = shared.correction_entry(st.minor_piece_key).load(us, CORRECTION_MINOR);
  const int32_t w = shared.correction_entry(st.non_pawn_key[WHITE]).load(us, CORRECTION_NON_PAWN_WHITE);
  const int32_t k = shared.correction_entry(st.non_pawn_key[BLACK]).load(us, CORRECTION_NON_PAWN_BLACK);

  // After a null move there is no piece to follow: a small neutral value.
  int32_t c = 8;
  const Move previous = (ss - 1)->current_move;
  if (is_real_move(previous)) {
    const Square sq = to_sq(previous);
    const Piece pc = pos.board[sq];
    // These two pointers are followed without a test of the moves at ss - 2 and ss - 4, so both
    // records need a valid sub-table even when they hold no real move.
    c = (*(ss - 2)->continuation_correction_history)[pc][sq] + (*(ss - 4)->continuation_correction_history)[pc][sq];
  }
  return 12153 * p + 8620 * m + 12355 * (w + k) + 7982 * c;
}

bool follow_up_move_flags(Move move, const SearchStack* ss, const Position& pos) {
  if (is_drop(move) || is_capture(pos, move)) return false;
  // The ply test comes before the stack is read, so four earlier records exist by then.
  if (pos.state()->plies_from_null < 7 || ss->ply < 18) return false;
  const Move m2 = (ss - 2)->current_move;
  const Move m4 = (ss - 4)->current_move;
  if (!is_real_move(m2) || !is_real_move(m4) || is_drop(m2) || is_drop(m4)) return false;
  // Compares squares backwards through this side's moves: 38 to 47, 47 to 46 and now 46 to 45 form
  // a chain. Drops were ruled out above because they have no origin square to link.
  return to_sq(m2) == from_sq(move) && to_sq(m4) == from_sq(m2);
}

}  // namespace engine
