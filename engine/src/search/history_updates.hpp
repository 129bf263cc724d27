// How a search thread learns after a node has been searched, and how it reads what it learned into the
// static evaluation: rewards and penalties for the searched moves in the history tables, the correction
// of the evaluation by what earlier searches found, and the test of a piece moving a third time in a row.
// Every update is the gravity update of history_tables.hpp with the weights of its table.
//
//   update_stats_after_best_move(pos, ss, statistics, shared, best, prev_sq, quiets, captures, depth, tt);
//   Value eval = corrected_static_eval(raw, correction_value(pos, ss, shared));
//   update_correction_history(pos, ss, shared, bonus);
//
// `pos` is always the node's position, before any of its moves; `ss` the node's stack record, whose six
// predecessors carry the moves (and the sub-tables they selected) that led here. Stack records whose move
// is not a real move (none, null) are passed over, so the sentinel sub-tables below the root are only
// ever read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "position.hpp"
#include "search/history_tables.hpp"
#include "search/search_stack.hpp"
#include "thread/shared_histories.hpp"
#include "types.hpp"

namespace engine {

// The moves of one kind a node searched before its best move, in search order; the 33rd and later are
// not kept.
struct SearchedMoves {
  static constexpr size_t capacity = 32;
  Move moves[capacity];
  uint64_t count = 0;

  void push_back(Move m) {
    if (count < capacity) moves[count++] = m;
  }
  const Move* begin() const { return moves; }
  const Move* end() const { return moves + count; }
};

// The previous ply's destination when no real move led here.
inline constexpr Square NO_PREVIOUS_SQUARE = SQ_NB;

// A quiet move or drop of the side to move: main, low-ply (plies 0..4), continuation and pawn history.
void update_quiet_history(const Position& pos, SearchStack* ss, SearchStatistics& statistics, SharedHistories& shared,
                          Move move, int32_t bonus);

// The continuation sub-tables of the six (two when ss is in check) plies before ss, each with its weight.
void update_continuation_history(SearchStack* ss, Piece piece, Square to, int32_t bonus);

// After a node found best_move: rewards it, penalises the moves searched before it (quiet penalties
// shrinking from one to the next), penalises the previous ply's move when it was the first tried there
// and quiet, and penalises the captures searched before the best move.
void update_stats_after_best_move(const Position& pos, SearchStack* ss, SearchStatistics& statistics,
                                  SharedHistories& shared, Move best_move, Square prev_sq,
                                  const SearchedMoves& quiets_searched, const SearchedMoves& captures_searched,
                                  Depth depth, Move tt_move);

// Moves the node's correction entries (pawn, minor, both non-pawn keys) and, after a real move, the
// continuation correction of plies ss - 2 and ss - 4 toward `bonus`.
void update_correction_history(const Position& pos, SearchStack* ss, SharedHistories& shared, int32_t bonus);

// The correction term of the node, in 1/131072 of an evaluation unit (reads the tables only).
int32_t correction_value(const Position& pos, const SearchStack* ss, SharedHistories& shared);

// raw + correction / 131072, kept out of the decisive band.
constexpr Value corrected_static_eval(Value raw, int32_t correction) {
  const Value v = raw + correction / 131072;
  return v < -31753 ? -31753 : v > 31753 ? 31753 : v;
}

// The same piece made this side's last two moves (no drop, no null move for 7 plies, from ply 18 on)
// and this quiet board move moves it a third time.
bool follow_up_move_flags(Move move, const SearchStack* ss, const Position& pos);

}  // namespace engine
