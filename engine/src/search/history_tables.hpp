// The statistics a search thread learns while it searches: which moves tend to be good (the main,
// low-ply, capture and continuation histories), how far its static evaluation tends to be off (the
// continuation correction history, beside the node's shared correction table), how often the table
// move holds, and the late-move reduction table. Every entry is a small signed integer that learns by
// one rule, the gravity update, so it never leaves plus or minus its table's limit.
//
//   SearchStatistics& s = worker.statistics;            // one per thread, in the worker's block
//   clear_statistics(s);                                 // start values, after every thread rebuild
//   clear_shared_slice(histories, index_in_node, node_thread_count);
//   gravity_update(s.main_history[us][move16_of(m)], 120, MAIN_HISTORY_LIMIT);
//
// The tables are fixed arrays (about 68 MB per thread, most of it continuation history) that live as
// long as the thread; nothing here allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "thread/shared_histories.hpp"
#include "types.hpp"

namespace engine {

inline constexpr size_t MOVE16_NB = 65536;
// Plies 0..4 have a low-ply history.
inline constexpr size_t LOW_PLY_HISTORY_SIZE = 5;
inline constexpr size_t REDUCTIONS_SIZE = 600;

inline constexpr int32_t MAIN_HISTORY_LIMIT = 7183;
inline constexpr int32_t LOW_PLY_HISTORY_LIMIT = 7183;
inline constexpr int32_t CAPTURE_HISTORY_LIMIT = 10692;
inline constexpr int32_t CONTINUATION_HISTORY_LIMIT = 30000;
inline constexpr int32_t CORRECTION_HISTORY_LIMIT = 1024;
inline constexpr int32_t TT_MOVE_HISTORY_LIMIT = 8192;
inline constexpr int32_t PAWN_HISTORY_LIMIT = 8192;

// Start values set by clear_statistics (the low-ply history's by iterative deepening).
inline constexpr int16_t CAPTURE_HISTORY_START = -678;
inline constexpr int16_t CONTINUATION_HISTORY_START = -523;
inline constexpr int16_t CONTINUATION_CORRECTION_START = 6;
inline constexpr int16_t PAWN_HISTORY_START = -1238;
inline constexpr int16_t LOW_PLY_HISTORY_START = 98;

// [piece after the move][destination]: one continuation sub-table (and the shape of a pawn-history
// entry, which the shared tables keep as PawnHistoryEntry).
using PieceToHistory = std::array<std::array<int16_t, SQ_NB>, PIECE_NB>;
// [colour of the mover][16-bit move]
using MainHistory = std::array<std::array<int16_t, MOVE16_NB>, COLOR_NB>;
// [ply 0..4][16-bit move]
using LowPlyHistory = std::array<std::array<int16_t, MOVE16_NB>, LOW_PLY_HISTORY_SIZE>;
// [piece after the move][destination][kind of the captured piece]
using CaptureHistory = std::array<std::array<std::array<int16_t, PIECE_TYPE_NB>, SQ_NB>, PIECE_NB>;
// [piece][square] of the move made at an earlier ply, each a sub-table.
using PieceToSubTables = std::array<std::array<PieceToHistory, SQ_NB>, PIECE_NB>;
// [mover was in check][move captured][piece][square]
using ContinuationHistory = std::array<std::array<PieceToSubTables, 2>, 2>;

struct SearchStatistics {
  MainHistory main_history;
  LowPlyHistory low_ply_history;
  CaptureHistory capture_history;
  ContinuationHistory continuation_history;
  PieceToSubTables continuation_correction_history;
  int16_t tt_move_history;
  // Late-move reductions by depth or move count, in the search's unit (trunc(24.4921875 ln i)).
  std::array<int32_t, REDUCTIONS_SIZE> reductions;

  // The sub-tables below the root point here: piece 0 is no piece, so no real move selects them.
  PieceToHistory& continuation_sentinel() { return continuation_history[0][0][0][0]; }
  PieceToHistory& correction_sentinel() { return continuation_correction_history[0][0]; }
};

// The one learning rule: the bonus b (already within [-limit, limit]) moves the entry by
// b - e * |b| / limit, which keeps every entry within [-limit, limit] and slows it near the limit.
constexpr int16_t gravity(int16_t entry, int32_t bonus, int32_t limit) {
  const int32_t magnitude = bonus < 0 ? -bonus : bonus;
  return static_cast<int16_t>(entry + bonus - entry * magnitude / limit);
}
inline void gravity_update(int16_t& entry, int32_t bonus, int32_t limit) {
  entry = gravity(entry, bonus, limit);
}

constexpr int32_t clamp_bonus(int32_t bonus, int32_t low, int32_t high) {
  return bonus < low ? low : bonus > high ? high : bonus;
}
constexpr int32_t clamp_bonus(int32_t bonus, int32_t limit) {
  return clamp_bonus(bonus, -limit, limit);
}

// Every start value of the thread's own tables, the reductions included; the low-ply history is left
// alone (iterative deepening fills it at every search).
void clear_statistics(SearchStatistics& statistics);
// The low-ply history's start value, at the start of every iterative deepening.
void reset_low_ply_history(SearchStatistics& statistics);
// trunc(24.4921875 ln i) for i = 1..599, entry 0 is 0.
void fill_reductions(std::array<int32_t, REDUCTIONS_SIZE>& reductions);

// Entries [N * i / n, N * (i + 1) / n) of a shared array of N entries for thread i of n on the node;
// the node's last thread takes everything up to N.
struct EntrySlice {
  uint64_t begin;
  uint64_t end;
  bool operator==(const EntrySlice&) const = default;
};
EntrySlice shared_slice(uint64_t entries, size_t index_in_node, size_t node_thread_count);

// Thread i's share of resetting its node's tables: its slice of the correction table to 0 and of the
// pawn history to -1238. The node's threads together cover both tables.
void clear_shared_slice(SharedHistories& histories, size_t index_in_node, size_t node_thread_count);

}  // namespace engine
