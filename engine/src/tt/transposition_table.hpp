// The transposition table: for positions met in the search, the best move, the value with its bound,
// the depth, the static evaluation and the pv flag, in clusters of three 10-byte entries (32 bytes, two
// to a cache line). Every search thread probes and stores at once without a lock: each field is read and
// written on its own as a relaxed atomic, and readers live with entries mixed from two writers (a stored
// move that does not fit the position is no match).
//
//   TranspositionTable tt;
//   if (!tt.resize(16)) fail();                 // 16 MB, not yet cleared
//   tt.clear(pool);                             // generation 0, zeroed by every thread
//   tt.new_search();                            // at the start of every search
//   TTProbeResult r = tt.probe(pos.key(), pos);
//   r.writer->save(pos.key(), value, is_pv, BOUND_LOWER, depth, move, eval, tt.generation());
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "misc/output_line.hpp"
#include "position.hpp"
#include "types.hpp"

namespace engine {

class ThreadPool;

enum Bound : uint8_t {
  BOUND_NONE = 0,
  BOUND_UPPER = 1,  // the true value is at most the stored one
  BOUND_LOWER = 2,  // at least
  BOUND_EXACT = 3,
};

// The search's marker of "no value", given back by a miss.
inline constexpr Value TT_VALUE_NONE = 32002;
// Stored depths are offset by this, so that depth8 == 0 marks an empty entry.
inline constexpr Depth TT_DEPTH_OFFSET = 3;

struct TTEntry {
  uint16_t key16;     // low 16 bits of the position key
  uint8_t depth8;     // depth + 3; 0 = empty
  uint8_t genbound8;  // bits 0-4 generation, 5-6 bound, 7 pv flag
  uint16_t move16;
  int16_t value16;
  int16_t eval16;

  // (generation - stored generation) mod 32.
  uint8_t relative_age(uint8_t generation) const;
  // Keeps a deeper, current, non-exact result of the same position except for its move, which a new
  // move always replaces (and a store without a move never erases).
  void save(Key key, Value value, bool is_pv, Bound bound, Depth depth, Move move, Value eval, uint8_t generation);
};

struct TTCluster {
  TTEntry entry[3];
  uint8_t padding[2];
};

static_assert(sizeof(TTEntry) == 10 && sizeof(TTCluster) == 32);

struct TTProbeResult {
  bool found = false;
  Move move = MOVE_NONE;
  Value value = TT_VALUE_NONE;
  Value eval = TT_VALUE_NONE;
  Depth depth = -TT_DEPTH_OFFSET;
  uint8_t bound = BOUND_NONE;
  bool is_pv = false;
  TTEntry* writer = nullptr;  // where to save the result for this position
};

class TranspositionTable {
 public:
  static constexpr uint64_t clusters_per_mb = 1024 * 1024 / sizeof(TTCluster);

  TranspositionTable() = default;
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;
  ~TranspositionTable();

  // mb megabytes (mb x 32768 clusters); nothing happens when the size is the current one. The new block
  // is zero-filled but the generation is kept: "isready" clears. False, leaving no table, when the
  // memory cannot be had.
  bool resize(size_t mb);
  // Generation 0, then the whole table zeroed by every thread of the pool, with its two notice lines.
  void clear(ThreadPool& pool, const LineSink& out = write_line);
  // Generation + 1 mod 32; the main thread calls it at the start of every search.
  void new_search();

  // The cluster of a key and side to move: the key's high bits scaled onto the table with one
  // multiplication, then bit 0 chosen by the side, so Black's positions use even clusters and White's
  // odd ones.
  TTCluster* first_entry(Key key, Color side) const;
  TTProbeResult probe(Key key, const Position& pos) const;
  // Per mille of the first 1000 clusters' entries that are in use and at most max_age searches old.
  int hashfull(int max_age) const;

  uint64_t cluster_count() const { return cluster_count_; }
  TTCluster* clusters() const { return clusters_; }
  uint8_t generation() const { return generation_.load(std::memory_order_relaxed); }

 private:
  uint64_t cluster_count_ = 0;
  TTCluster* clusters_ = nullptr;
  std::atomic<uint8_t> generation_ = 0;
};

// Resizes the table to mb megabytes or ends the process: "Failed to allocate <mb>MB for transposition
// table." on standard error, exit code 1.
void resize_tt_or_exit(TranspositionTable& tt, size_t mb);

// The 32-bit move of a stored 16-bit move in this position, or false when it cannot be this position's:
// no own piece on its origin, a promotion of a piece that does not promote, a square off the board, a drop
// of no droppable kind. 0 and the special moves (null, resign, win) come back unchanged.
bool decode_tt_move(uint16_t move16, const Position& pos, Move& move);

}  // namespace engine
