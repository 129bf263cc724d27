/*
 * Fills the search's history tables with their starting values. One SearchStatistics is filled by
 * a single call, except for its low-ply table, which has a separate reset. The shared correction
 * and pawn tables are cut into slices by thread index, so the threads of a node can each clear a
 * part without overlap.
 */
#include "search/history_tables.hpp"

#include <cmath>
#include <type_traits>

namespace engine {
namespace {

// Every int16 of a nested std::array, whatever its depth.
template <class Table>
void fill_table(Table& table, int16_t value) {
  if constexpr (std::is_same_v<Table, int16_t>) {
    table = value;
  } else {
    for (auto& row : table) fill_table(row, value);
  }
}

}  // namespace

void fill_reductions(std::array<int32_t, REDUCTIONS_SIZE>& reductions) {
  reductions[0] = 0;
  // Starts at 1 because log(0) is minus infinity and has no int32 value. The cast truncates: i = 2
  // gives 16.97, stored as 16.
  for (size_t i = 1; i < REDUCTIONS_SIZE; ++i)
    reductions[i] = static_cast<int32_t>(24.4921875 * std::log(static_cast<double>(i)));
}

// Leaves low_ply_history untouched; reset_low_ply_history fills it.
void clear_statistics(SearchStatistics& statistics) {
  fill_table(statistics.main_history, 0);
  fill_table(statistics.capture_history, CAPTURE_HISTORY_START);
  statistics.tt_move_history = 0;
  fill_table(statistics.continuation_correction_history, CONTINUATION_CORRECTION_START);
  fill_table(statistics.continuation_history, CONTINUATION_HISTORY_START);
  fill_reductions(statistics.reductions);
}

void reset_low_ply_history(SearchStatistics& statistics) {
  fill_table(statistics.low_ply_history, LOW_PLY_HISTORY_START);
}

EntrySlice shared_slice(uint64_t entries, size_t index_in_node, size_t node_thread_count) {
  const uint64_t i = index_in_node;
  const uint64_t n = node_thread_count == 0 ? 1 : node_thread_count;
  // Each slice begins where the previous one ends: 10 entries over 3 threads give 0-3, 3-6 and
  // 6-10, ends excluded.
  const uint64_t begin = entries * i / n;
  const uint64_t end = i + 1 >= n ? entries : entries * (i + 1) / n;
  return {begin, end};
}

void clear_shared_slice(SharedHistories& histories, size_t index_in_node, size_t node_thread_count) {
  const EntrySlice corrections = shared_slice(histories.correction_size, index_in_node, node_thread_count);
  for (uint64_t e = corrections.begin; e < corrections.end; ++e) {
    CorrectionEntry& entry = histories.correction()[e];
    for (const Color side : {BLACK, WHITE})
      for (size_t kind = 0; kind < 4; ++kind) entry.store(side, kind, 0);
  }
  const EntrySlice pawns = shared_slice(histories.pawn_size, index_in_node, node_thread_count);
  for (uint64_t e = pawns.begin; e < pawns.end; ++e) {
    PawnHistoryEntry& entry = histories.pawn()[e];
    for (size_t pc = 0; pc < PIECE_NB; ++pc)
      for (size_t sq = 0; sq < SQ_NB; ++sq)
        entry.store(static_cast<Piece>(pc), static_cast<Square>(sq), PAWN_HISTORY_START);
  }
}

}  // namespace engine
