/*
 * Stores and finds search results in an array of clusters. A probe scales the key to a cluster,
 * compares the low 16 key bits with its three entries, and returns either the match or the entry
 * least worth keeping; the caller saves through the returned writer pointer. Ages come from a
 * 5-bit generation that new_search advances, so old entries lose worth without being touched. The
 * table must have been allocated with resize before it is probed.
 */
#include "tt/transposition_table.hpp"

#include <algorithm>
#include <iostream>
#include <limits>

#include "memory/large_pages.hpp"
#include "memory/relaxed.hpp"
#include "util/process.hpp"
#include "thread/parallel_clear.hpp"

namespace engine {
namespace {

constexpr uint8_t generation_mask = 31;

// The high 64 bits of a 64 x 64-bit product: the key scaled onto [0, count) without a division.
uint64_t multiply_high(uint64_t a, uint64_t b) {
  __extension__ using uint128 = unsigned __int128;
  return static_cast<uint64_t>((static_cast<uint128>(a) * b) >> 64);
}

// The stored value is 16 bits; the search keeps its values within them.
int16_t to_int16(Value value) {
  return static_cast<int16_t>(value);
}

// Each search of age costs eight units of depth: depth8 20 at age 2 is worth 4, less than depth8
// 10 at age 0.
int32_t worth(const TTEntry& entry, uint8_t generation) {
  return relaxed_load(entry.depth8) - 8 * entry.relative_age(generation);
}

}  // namespace

// The mask strips the bound and pv bits above the generation and makes the difference wrap:
// generation 2 against a stored 30 gives 4.
uint8_t TTEntry::relative_age(uint8_t generation) const {
  return static_cast<uint8_t>((generation - relaxed_load(genbound8)) & generation_mask);
}

void TTEntry::save(Key key, Value value, bool is_pv, Bound bound, Depth depth, Move move, Value eval,
                   uint8_t generation) {
  const auto key_low = static_cast<uint16_t>(key);
  const bool same_position = relaxed_load(key16) == key_low;
  // For another position the old move is overwritten even by MOVE_NONE, since it would not belong
  // to the new key.
  if (move != MOVE_NONE || !same_position) relaxed_store(move16, static_cast<uint16_t>(move));
  // A non-exact depth 6 without pv gives 9, so an entry of the current generation with depth8 13
  // or more stays; with pv it needs 15.
  if (same_position && bound != BOUND_EXACT &&
      depth + TT_DEPTH_OFFSET + 2 * (is_pv ? 1 : 0) <= relaxed_load(depth8) - 4 && relative_age(generation) == 0)
    return;
  relaxed_store(key16, key_low);
  relaxed_store(depth8, static_cast<uint8_t>(depth + TT_DEPTH_OFFSET));
  relaxed_store(genbound8, static_cast<uint8_t>(generation | bound << 5 | (is_pv ? 1 : 0) << 7));
  relaxed_store(value16, to_int16(value));
  relaxed_store(eval16, to_int16(eval));
}

bool decode_tt_move(uint16_t move16, const Position& pos, Move& move) {
  const Color side = pos.side_to_move;
  if (move16 == MOVE_NONE || (!is_drop(move16) && !is_promote(move16) && is_special(move16))) {
    move = static_cast<Move>(move16);
    return true;
  }
  if (!is_ok(to_sq(move16))) return false;
  Piece after = NO_PIECE;
  if (is_drop(move16)) {
    const Piece kind = move_dropped_piece(move16);
    if (kind < PAWN || kind > GOLD) return false;
    after = make_piece(side, kind);
  } else {
    const Square from = from_sq(move16);
    if (!is_ok(from)) return false;
    const Piece piece = pos.piece_on(from);
    if (piece == NO_PIECE || color_of(piece) != side) return false;
    if (is_promote(move16) && !can_promote(piece)) return false;
    after = is_promote(move16) ? promoted(piece) : piece;
  }
  // The upper 16 bits hold the piece as it stands after the move; save cut them off, and the
  // position is needed to restore them.
  move = static_cast<Move>(move16 | static_cast<uint32_t>(after) << 16);
  return true;
}

TranspositionTable::~TranspositionTable() {
  large_page_free(clusters_);
}

bool TranspositionTable::resize(size_t mb) {
  const uint64_t count = mb * clusters_per_mb;
  if (count == cluster_count_ && clusters_ != nullptr) return true;
  // Freed before the new allocation, so that both blocks are never held at once; pointer and count
  // are reset so that a failure leaves an empty table.
  large_page_free(clusters_);
  clusters_ = nullptr;
  cluster_count_ = 0;
  if (mb == 0 || mb > std::numeric_limits<size_t>::max() / (1024 * 1024)) return false;
  clusters_ = static_cast<TTCluster*>(large_page_alloc(mb * 1024 * 1024));
  if (clusters_ == nullptr) return false;
  cluster_count_ = count;
  return true;
}

void TranspositionTable::clear(ThreadPool& pool, const LineSink& out) {
  generation_.store(0, std::memory_order_relaxed);
  clear_in_parallel(pool, clusters_, cluster_count_ * sizeof(TTCluster), out);
}

void TranspositionTable::new_search() {
  generation_.store(static_cast<uint8_t>((generation() + 1) & generation_mask), std::memory_order_relaxed);
}

TTCluster* TranspositionTable::first_entry(Key key, Color side) const {
  // Replacing bit 0 stays in range because the cluster count is a multiple of 32768 and so even: a
  // scaled index 7 becomes 6 for side 0 and stays 7 for side 1.
  return &clusters_[(multiply_high(key, cluster_count_) & ~uint64_t{1}) | side];
}

TTProbeResult TranspositionTable::probe(Key key, const Position& pos) const {
  TTCluster* const cluster = first_entry(key, pos.side_to_move);
  const auto key_low = static_cast<uint16_t>(key);
  for (TTEntry& entry : cluster->entry) {
    if (relaxed_load(entry.key16) != key_low) continue;
    Move move = MOVE_NONE;
    // Sixteen key bits can match by chance; a move impossible in this position exposes that, and
    // the scan goes on.
    if (!decode_tt_move(relaxed_load(entry.move16), pos, move)) continue;
    const uint8_t depth8 = relaxed_load(entry.depth8);
    const uint8_t genbound8 = relaxed_load(entry.genbound8);
    // A zeroed entry matches a key whose low 16 bits are 0; found is then false, yet the entry is
    // still offered as writer.
    return TTProbeResult{.found = depth8 != 0,
                         .move = move,
                         .value = relaxed_load(entry.value16),
                         .eval = relaxed_load(entry.eval16),
                         .depth = depth8 - TT_DEPTH_OFFSET,
                         .bound = static_cast<uint8_t>((genbound8 >> 5) & 3),
                         .is_pv = (genbound8 & 0x80) != 0,
                         .writer = &entry};
  }
  const uint8_t now = generation();
  TTEntry* replace = &cluster->entry[0];
  for (TTEntry& entry : cluster->entry)
    if (worth(entry, now) < worth(*replace, now)) replace = &entry;
  return TTProbeResult{.writer = replace};
}

void resize_tt_or_exit(TranspositionTable& tt, size_t mb) {
  if (tt.resize(mb)) return;
  fatal_refusal("Failed to allocate " + std::to_string(mb) + "MB for transposition table.");
}

int TranspositionTable::hashfull(int max_age) const {
  const uint64_t sampled = std::min<uint64_t>(1000, cluster_count_);
  if (sampled == 0) return 0;
  const uint8_t now = generation();
  uint64_t used = 0;
  for (uint64_t i = 0; i < sampled; ++i)
    for (const TTEntry& entry : clusters_[i].entry)
      if (relaxed_load(entry.depth8) != 0 && entry.relative_age(now) <= max_age) ++used;
  // Each cluster has three entries, so 1500 used ones in 1000 clusters give 500.
  return static_cast<int>(used * 1000 / (3 * sampled));
}

}  // namespace engine
