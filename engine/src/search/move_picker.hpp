// The move picker hands a search node its moves one at a time, best first by the picker's guess, and
// generates each group only when the node reaches it: the table move, the captures that win or hold
// their exchange, the quiet moves by history, the losing captures, the quiet moves with the worst
// histories. In check it hands out the evasions, in quiescence the captures, in ProbCut the captures
// that reach a threshold. Its moves are pseudo-legal; the search tests legality. It only reads the
// history tables.
//
//   const PieceToHistory* continuation[6] = {(ss - 1)->continuation_history, ..., (ss - 6)->...};
//   MovePicker picker(pos, tt_move, depth, s.main_history, s.low_ply_history, s.capture_history,
//                     continuation, shared.pawn_entry(pos.state()->pawn_key), ss->ply, all_moves);
//   while (Move m = picker.next_move()) { ...; if (prune) picker.skip_quiet_moves(); }
//
//   MovePicker probcut = MovePicker::probcut(pos, tt_move, beta - static_eval, s.capture_history, all_moves);
//
// A picker serves one node on the searching thread's stack and is not reused.
#pragma once

#include <cstdint>
#include <span>

#include "position.hpp"
#include "search/history_tables.hpp"
#include "thread/shared_histories.hpp"
#include "types.hpp"

namespace engine {

struct ExtMove {
  Move move;
  int32_t value;
  bool operator==(const ExtMove&) const = default;
};

// Sorts [begin, end) in place: the entries whose value is at least `limit` first, highest first and
// equal values in their earlier order; the others after them, in no promised order.
void partial_insertion_sort(ExtMove* begin, ExtMove* end, int32_t limit);

enum PickerStage : int32_t {
  MAIN_TT_MOVE = 0,
  MAKE_CAPTURES = 1,
  GOOD_CAPTURES = 2,
  MAKE_QUIETS = 3,
  GOOD_QUIETS = 4,
  BAD_CAPTURES = 5,
  BAD_QUIETS = 6,
  EVASION_TT_MOVE = 7,
  MAKE_EVASIONS = 8,
  EVASIONS = 9,
  PROBCUT_TT_MOVE = 10,
  MAKE_PROBCUT_CAPTURES = 11,
  PROBCUT_CAPTURES = 12,
  QSEARCH_TT_MOVE = 13,
  MAKE_QSEARCH_CAPTURES = 14,
  QSEARCH_CAPTURES = 15,
};

// Quiet moves valued at or below this come after the losing captures.
inline constexpr int32_t BAD_QUIET_LIMIT = -14000;

class MovePicker {
 public:
  // The main search (depth >= 1) and quiescence (depth 0). `continuation` holds the sub-tables of the
  // moves 1, 2, ... plies back: six in the main search, at least the first in quiescence, which reads
  // no other. `pawn_history` is the node's entry of the shared pawn table.
  MovePicker(const Position& pos, Move tt_move, Depth depth, const MainHistory& main_history,
             const LowPlyHistory& low_ply_history, const CaptureHistory& capture_history,
             std::span<const PieceToHistory* const> continuation, const PawnHistoryEntry& pawn_history,
             int32_t ply, bool all_moves);

  // The captures whose exchange reaches `threshold`, after the table move when that is a capture.
  static MovePicker probcut(const Position& pos, Move tt_move, Value threshold,
                            const CaptureHistory& capture_history, bool all_moves) {
    return MovePicker(pos, tt_move, threshold, capture_history, all_moves);
  }

  MovePicker(const MovePicker&) = delete;
  MovePicker& operator=(const MovePicker&) = delete;

  // The next move, or MOVE_NONE once every move has been handed out (and from then on).
  Move next_move();
  // No quiet move from the next call on; the captures still come.
  void skip_quiet_moves() { skip_quiets_ = true; }

  PickerStage stage() const { return stage_; }

 private:
  MovePicker(const Position& pos, Move tt_move, Value threshold, const CaptureHistory& capture_history,
             bool all_moves);

  ExtMove* generate_and_score_captures();
  ExtMove* generate_and_score_quiets(ExtMove* begin);
  ExtMove* generate_and_score_evasions();
  // The next entry of [cur_, end_moves_) other than the table move that `accept` takes; cur_ moves past
  // every entry looked at.
  template <class Accept>
  Move select(Accept accept);

  const Position& pos_;
  const MainHistory* main_history_ = nullptr;
  const LowPlyHistory* low_ply_history_ = nullptr;
  const CaptureHistory* capture_history_;
  const PieceToHistory* continuation_[6] = {};
  const PawnHistoryEntry* pawn_history_ = nullptr;
  Move tt_move_;
  ExtMove* cur_ = moves_;
  ExtMove* end_moves_ = moves_;
  ExtMove* end_bad_captures_ = moves_;
  ExtMove* begin_bad_quiets_ = moves_;
  ExtMove* end_bad_quiets_ = moves_;
  PickerStage stage_ = MAKE_CAPTURES;
  Value threshold_ = 0;
  Depth depth_ = 0;
  int32_t ply_ = 0;
  bool skip_quiets_ = false;
  bool all_moves_;
  // Room for every pseudo-legal move of any position of the standard pieces, also one read from outside.
  ExtMove moves_[MOVE_BUFFER_SIZE];
};

}  // namespace engine
