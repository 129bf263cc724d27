// The history tables that the search threads of one node share: the correction table and the pawn
// history. Their size grows with the node's thread count; they lie in large-page memory that a thread
// of that node zero-fills (and thereby places). Every access is a relaxed atomic one (memory/relaxed.hpp),
// since all threads of the node update the tables without a lock.
//
//   SharedHistories histories;
//   if (!histories.allocate(4)) fail();
//   histories.correction_entry(key).store(BLACK, 0, 12);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "memory/large_pages.hpp"
#include "memory/relaxed.hpp"
#include "types.hpp"

namespace engine {

// Four values for each side to move (16 bytes).
struct CorrectionEntry {
  int16_t values[COLOR_NB][4];

  int16_t load(Color side, size_t i) const { return relaxed_load(values[side][i]); }
  void store(Color side, size_t i, int16_t value) { relaxed_store(values[side][i], value); }
};

// One value per (piece, square) (5,184 bytes).
struct PawnHistoryEntry {
  int16_t values[PIECE_NB][SQ_NB];

  int16_t load(Piece piece, Square square) const { return relaxed_load(values[piece][square]); }
  void store(Piece piece, Square square, int16_t value) { relaxed_store(values[piece][square], value); }
};

static_assert(sizeof(CorrectionEntry) == 16 && sizeof(PawnHistoryEntry) == 5184);

class SharedHistories {
 public:
  SharedHistories() = default;
  SharedHistories(SharedHistories&&) noexcept = default;
  SharedHistories& operator=(SharedHistories&&) noexcept = default;

  // Sizes the tables for n threads (rounded up to a power of two, at least 1): n << 16 correction
  // entries and n << 13 pawn entries, zero-filled. False, with the tables gone, when memory is short.
  bool allocate(size_t thread_count);

  uint64_t correction_size = 0;
  uint64_t pawn_size = 0;
  uint64_t correction_mask = 0;
  uint64_t pawn_mask = 0;

  CorrectionEntry& correction_entry(Key key) { return correction_[key & correction_mask]; }
  PawnHistoryEntry& pawn_entry(Key key) { return pawn_[key & pawn_mask]; }
  CorrectionEntry* correction() { return correction_.get(); }
  PawnHistoryEntry* pawn() { return pawn_.get(); }

 private:
  struct BlockRelease {
    void operator()(void* block) const { large_page_free(block); }
  };
  std::unique_ptr<CorrectionEntry[], BlockRelease> correction_;
  std::unique_ptr<PawnHistoryEntry[], BlockRelease> pawn_;
};

// 1 for 0 and 1, otherwise the least power of two not below the count (3 -> 4, 5 -> 8).
size_t round_up_to_power_of_two(size_t count);

}  // namespace engine
