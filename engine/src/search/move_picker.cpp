/*
 * Runs a staged generator over one move buffer: a constructor chooses the entry stage, and
 * next_move resumes from stage_, looping through stages that only prepare a range. Captures fill
 * the front of moves_, those that fail the exchange test are compacted at its start, and quiets
 * are appended behind the captures. cur_ and end_moves_ bound the current scan, while the
 * bad-capture and bad-quiet bounds keep ranges to revisit. The table move comes before any
 * generation, so later scans must pass over it.
 */
#include "search/move_picker.hpp"

#include <cassert>
#include <limits>
#include <utility>

#include "material.hpp"
#include "movegen.hpp"
#include "search/search_values.hpp"

namespace engine {
namespace {

// Above every history sum: a capture among the evasions (and in all-moves mode any capture) comes first.
constexpr int32_t CAPTURE_FIRST = 1 << 28;
// A quiet move that checks directly from a square where it does not lose much.
constexpr int32_t DIRECT_CHECK_BONUS = 16384;

bool tt_move_usable(const Position& pos, Move tt_move, bool all_moves) {
  return tt_move != MOVE_NONE && pos.pseudo_legal(tt_move, all_moves);
}

}  // namespace

void partial_insertion_sort(ExtMove* begin, ExtMove* end, int32_t limit) {
  if (begin == end) return;
  // sorted_end is the last entry of the sorted prefix. An entry that reaches the limit is lifted
  // out, the first unsorted entry takes its place, and larger values stay ahead of it: with limit
  // 4, the values 5, 1, 7 become 7, 5, 1.
  for (ExtMove *sorted_end = begin, *p = begin + 1; p < end; ++p) {
    if (p->value < limit) continue;
    const ExtMove inserted = *p;
    *p = *++sorted_end;
    ExtMove* q = sorted_end;
    // The strict comparison stops behind equal values and so keeps their order.
    for (; q != begin && (q - 1)->value < inserted.value; --q) *q = *(q - 1);
    *q = inserted;
  }
}

MovePicker::MovePicker(const Position& pos, Move tt_move, Depth depth, const MainHistory& main_history,
                       const LowPlyHistory& low_ply_history, const CaptureHistory& capture_history,
                       std::span<const PieceToHistory* const> continuation, const PawnHistoryEntry& pawn_history,
                       int32_t ply, bool all_moves)
    : pos_(pos),
      main_history_(&main_history),
      low_ply_history_(&low_ply_history),
      capture_history_(&capture_history),
      pawn_history_(&pawn_history),
      tt_move_(tt_move),
      depth_(depth),
      ply_(ply),
      all_moves_(all_moves) {
  // Quiet scoring reads up to the sixth table, evasion scoring only the first. Just the pointers
  // are kept, so the tables must outlive the picker.
  assert(!continuation.empty() && (depth <= 0 || continuation.size() >= 6));
  for (size_t i = 0; i < continuation.size() && i < 6; ++i) continuation_[i] = continuation[i];
  const bool tt_first = tt_move_usable(pos, tt_move, all_moves);
  // Check takes precedence over depth, so quiescence in check gets evasions too. Without a usable
  // table move, the entry stage is the next one in the enum.
  if (pos.in_check())
    stage_ = tt_first ? EVASION_TT_MOVE : MAKE_EVASIONS;
  else
    stage_ = static_cast<PickerStage>((depth > 0 ? MAIN_TT_MOVE : QSEARCH_TT_MOVE) + (tt_first ? 0 : 1));
}

MovePicker::MovePicker(const Position& pos, Move tt_move, Value threshold, const CaptureHistory& capture_history,
                       bool all_moves)
    : pos_(pos),
      capture_history_(&capture_history),
      tt_move_(tt_move),
      threshold_(threshold),
      all_moves_(all_moves) {
  // Only a capture can be the table move here; the search exchange-tests what it gets.
  const bool tt_first = tt_move_usable(pos, tt_move, all_moves) && is_capture(pos, tt_move);
  stage_ = tt_first ? PROBCUT_TT_MOVE : MAKE_PROBCUT_CAPTURES;
}

ExtMove* MovePicker::generate_and_score_captures() {
  MoveList generated;
  generated.last = all_moves_ ? generate<GenKind::CAPTURES_ALL>(pos_, generated.moves)
                              : generate<GenKind::CAPTURES>(pos_, generated.moves);
  ExtMove* out = moves_;
  for (const Move m : generated) {
    const Square to = to_sq(m);
    const Piece captured = pos_.board[to];
    // In all-moves mode the margin value / 18 in GOOD_CAPTURES is nearly 15 million, so the
    // exchange test there puts no capture aside.
    const int32_t value =
        all_moves_ ? piece_value[captured] + CAPTURE_FIRST
                   : 7 * piece_value[captured] + (*capture_history_)[moved_after_piece(m)][to][type_of(captured)];
    *out++ = {m, value};
  }
  return out;
}

ExtMove* MovePicker::generate_and_score_quiets(ExtMove* begin) {
  MoveList generated;
  generated.last = all_moves_ ? generate<GenKind::QUIETS_ALL>(pos_, generated.moves)
                              : generate<GenKind::QUIETS>(pos_, generated.moves);
  const Color us = pos_.side_to_move;
  const Bitboard* check_squares = pos_.state()->check_squares;
  ExtMove* out = begin;
  for (const Move m : generated) {
    const Move16 m16 = move16_of(m);
    const Piece pc = moved_after_piece(m);
    const Square to = to_sq(m);
    // The move four plies back says little about this one: its table is left out.
    int32_t value = 2 * (*main_history_)[us][m16] + 2 * pawn_history_->load(pc, to) + (*continuation_[0])[pc][to] +
                    (*continuation_[1])[pc][to] + (*continuation_[2])[pc][to] + (*continuation_[3])[pc][to] +
                    (*continuation_[5])[pc][to];
    // The piece type after the move is used, so a promotion that gives check counts.
    if (check_squares[type_of(pc)].test(to) && pos_.see_ge(m, -75)) value += DIRECT_CHECK_BONUS;
    // The weight falls with the distance from the root: 8 at ply 0, 4 at ply 1. Multiplying first
    // limits the rounding: -5250 at ply 2 adds -42000 / 3 = -14000.
    if (ply_ < static_cast<int32_t>(LOW_PLY_HISTORY_SIZE))
      value += 8 * (*low_ply_history_)[static_cast<size_t>(ply_)][m16] / (ply_ + 1);
    *out++ = {m, value};
  }
  return out;
}

ExtMove* MovePicker::generate_and_score_evasions() {
  MoveList generated;
  generated.last = all_moves_ ? generate<GenKind::EVASIONS_ALL>(pos_, generated.moves)
                              : generate<GenKind::EVASIONS>(pos_, generated.moves);
  const Color us = pos_.side_to_move;
  ExtMove* out = moves_;
  for (const Move m : generated) {
    const Square to = to_sq(m);
    const int32_t value = is_capture(pos_, m) ? piece_value[pos_.board[to]] + CAPTURE_FIRST
                                             : (*main_history_)[us][move16_of(m)] +
                                                   (*continuation_[0])[moved_after_piece(m)][to];
    *out++ = {m, value};
  }
  return out;
}

template <class Accept>
Move MovePicker::select(Accept accept) {
  while (cur_ < end_moves_) {
    ExtMove* candidate = cur_++;
    if (candidate->move != tt_move_ && accept(*candidate)) return candidate->move;
  }
  return MOVE_NONE;
}

Move MovePicker::next_move() {
  constexpr int32_t full_sort = std::numeric_limits<int32_t>::min();
  for (;;) {
    switch (stage_) {
      case MAIN_TT_MOVE:
      case EVASION_TT_MOVE:
      case PROBCUT_TT_MOVE:
      case QSEARCH_TT_MOVE:
        // Advancing before the return hands the table move out once; the generating stage must
        // directly follow in the enum.
        stage_ = static_cast<PickerStage>(stage_ + 1);
        return tt_move_;

      case MAKE_CAPTURES:
      case MAKE_PROBCUT_CAPTURES:
      case MAKE_QSEARCH_CAPTURES:
        cur_ = end_bad_captures_ = moves_;
        // Quiets will start where the captures end. Setting both bad-quiet bounds here leaves that
        // range empty if quiets are skipped before they are generated.
        end_moves_ = begin_bad_quiets_ = end_bad_quiets_ = generate_and_score_captures();
        partial_insertion_sort(cur_, end_moves_, full_sort);
        stage_ = static_cast<PickerStage>(stage_ + 1);
        break;

      case GOOD_CAPTURES:
        // The margin truncates toward zero: a value of -17 still accepts an even exchange, while
        // -18 demands a gain of 1 and puts it aside.
        while (cur_ < end_moves_) {
          if (cur_->move == tt_move_) {
            ++cur_;
            continue;
          }
          // A capture may lose a little of what its victim and its history promise.
          if (pos_.see_ge(cur_->move, -(cur_->value / 18))) return (cur_++)->move;
          // The slot swapped with holds a capture already handed out, the table move or this same
          // entry, so no pending move is lost and the losers stay in value order.
          std::swap(*end_bad_captures_++, *cur_++);
        }
        stage_ = MAKE_QUIETS;
        break;

      case MAKE_QUIETS:
        if (!skip_quiets_) {
          end_moves_ = end_bad_quiets_ = generate_and_score_quiets(cur_);
          // At depth 1 the limit is -3560, so good quiets below it may come out of order; from
          // depth 4 on it is -14240 or less, under BAD_QUIET_LIMIT.
          partial_insertion_sort(cur_, end_moves_, -3560 * depth_);
        }
        stage_ = GOOD_QUIETS;
        break;

      case GOOD_QUIETS:
        if (!skip_quiets_) {
          if (const Move m = select([](const ExtMove& e) { return e.value > BAD_QUIET_LIMIT; })) return m;
        }
        cur_ = moves_;
        end_moves_ = end_bad_captures_;
        stage_ = BAD_CAPTURES;
        break;

      case BAD_CAPTURES:
        if (const Move m = select([](const ExtMove&) { return true; })) return m;
        // The unsorted tail can mix good and bad quiets, so the whole quiet range is scanned again
        // with the opposite filter.
        cur_ = begin_bad_quiets_;
        end_moves_ = end_bad_quiets_;
        stage_ = BAD_QUIETS;
        break;

      case BAD_QUIETS:
        if (skip_quiets_) return MOVE_NONE;
        return select([](const ExtMove& e) { return e.value <= BAD_QUIET_LIMIT; });

      case MAKE_EVASIONS:
        cur_ = moves_;
        end_moves_ = end_bad_quiets_ = generate_and_score_evasions();
        partial_insertion_sort(cur_, end_moves_, full_sort);
        stage_ = EVASIONS;
        break;

      case EVASIONS:
      case QSEARCH_CAPTURES:
        // Once exhausted, cur_ stays at end_moves_, so further calls keep returning MOVE_NONE.
        return select([](const ExtMove&) { return true; });

      case PROBCUT_CAPTURES:
        return select([this](const ExtMove& e) { return pos_.see_ge(e.move, threshold_); });
    }
  }
}

}  // namespace engine
