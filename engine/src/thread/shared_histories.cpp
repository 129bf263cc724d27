/*
 * Sizes a node's history tables to a power of two, so that masking a key yields a valid index
 * without a division.
 */
#include "thread/shared_histories.hpp"

#include <bit>

namespace engine {

size_t round_up_to_power_of_two(size_t count) {
  return count <= 1 ? 1 : std::bit_ceil(count);
}

bool SharedHistories::allocate(size_t thread_count) {
  const size_t n = round_up_to_power_of_two(thread_count);
  correction_.reset();
  pawn_.reset();
  // Zeroed before allocating, so that a failure leaves no sizes describing tables that are gone.
  correction_size = pawn_size = correction_mask = pawn_mask = 0;
  // The blocks come zero-filled: their entries exist as soon as the memory does.
  correction_.reset(static_cast<CorrectionEntry*>(large_page_alloc((n << 16) * sizeof(CorrectionEntry))));
  pawn_.reset(static_cast<PawnHistoryEntry*>(large_page_alloc((n << 13) * sizeof(PawnHistoryEntry))));
  if (!correction_ || !pawn_) {
    correction_.reset();
    pawn_.reset();
    return false;
  }
  correction_size = n << 16;
  pawn_size = n << 13;
  // For 3 threads n is 4, so the correction mask is 262,143.
  correction_mask = correction_size - 1;
  pawn_mask = pawn_size - 1;
  return true;
}

}  // namespace engine
