/*
 * Checks which cluster a key and a side to move select, what probe reports and which entry it
 * offers for writing, when save overwrites, and how ageing, occupancy, resizing and clearing
 * behave. Tests either put raw fields into entries through fill or go through probe and then save
 * on the returned writer. In the raw fields depth8 is the depth plus 3, with 0 marking an empty
 * entry, and genbound8 holds the generation in bits 0-4, the bound in bits 5-6 and the pv flag in
 * bit 7. Concurrent use and failed allocations are covered too.
 */
#include "tt/transposition_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "memory/relaxed.hpp"
#include "thread/shared_histories.hpp"
#include "thread/thread_pool.hpp"

namespace engine {
namespace {
namespace transposition_table_test {

// The placement is that of START_SFEN; only the side to move differs, so a test can change the
// side without changing the pieces.
constexpr std::string_view white_to_move_sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
// Black has a promoted pawn on 1c.
constexpr std::string_view promoted_pawn_sfen = "lnsgkgsnl/1r5b1/pppppppp+P/9/9/9/PPPPPPPP1/1B5R1/LNSGKGSNL b - 1";

struct Board {
  // Both members are initialised before the body runs, so nothing resets the state after set has
  // filled it. EXPECT is used because ASSERT contains a return, which a constructor does not
  // allow; a bad SFEN is reported and the test goes on.
  explicit Board(std::string_view sfen) {
    EXPECT_TRUE(pos.set(sfen, &state).has_value()) << sfen;
  }
  Position pos;
  StateInfo state{};
};

// Gives each test its own table of 1 MB at generation 0. A failed ASSERT in SetUp keeps the test
// body from running on a missing table.
class TranspositionTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tt.resize(1)); }

  // The reference points into the live table, so it must not be kept across a resize that changes
  // the size.
  TTEntry& entry(uint64_t key, Color side, int i) { return tt.first_entry(key, side)->entry[i]; }
  // Leaves value16 and eval16 as they were. A nonzero depth8 is what makes the entry count as
  // occupied.
  static void fill(TTEntry& e, uint16_t key16, uint8_t depth8, uint8_t genbound8, uint16_t move16 = 0) {
    e.key16 = key16;
    e.depth8 = depth8;
    e.genbound8 = genbound8;
    e.move16 = move16;
  }

  TranspositionTable tt;
};

TEST_F(TranspositionTableTest, SizeAndClusterParity) {
  // 1 MB is 1048576 bytes, which 32768 clusters of 32 bytes fill exactly.
  EXPECT_EQ(tt.cluster_count(), 32768u);
  // The fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937_64 random(26);
  for (int i = 0; i < 10000; ++i) {
    const uint64_t key = random();
    const auto black = static_cast<uint64_t>(tt.first_entry(key, BLACK) - tt.clusters());
    const auto white = static_cast<uint64_t>(tt.first_entry(key, WHITE) - tt.clusters());
    // The side to move is the lowest bit of the cluster index: Black gets the even cluster of a
    // pair and White the odd one after it, so the two sides do not compete for entries.
    ASSERT_EQ(black % 2, 0u);
    ASSERT_EQ(white, black + 1);
    ASSERT_LT(white, tt.cluster_count());
  }
  // The smallest and the largest key reach exactly the first and the last cluster, which pins both
  // ends of the index range.
  EXPECT_EQ(tt.first_entry(0, BLACK), tt.clusters());
  EXPECT_EQ(tt.first_entry(~uint64_t{0}, WHITE), tt.clusters() + tt.cluster_count() - 1);
  // The high bits choose the cluster: keys that differ only below bit 48 share a cluster pair here.
  EXPECT_EQ(tt.first_entry(0x1234'0000'0000'0000, BLACK), tt.first_entry(0x1234'0000'ffff'ffff, BLACK));
}

// An entry keeps only 16 bits of a move, so probe has to rebuild the moving piece from the
// position, and it treats a move that the position cannot hold as a miss. For example 7g7f is
// stored as 60 * 128 + 59 = 7739 and comes back with B_PAWN in bits 16-20.
TEST_F(TranspositionTableTest, ProbeDecodesTheStoredMove) {
  const Board black(START_SFEN);
  const Board white(white_to_move_sfen);
  const Board promoted(promoted_pawn_sfen);
  // The special moves are 32-bit constants; this cuts them to the width of move16.
  const auto raw = [](uint32_t m) { return static_cast<uint16_t>(m); };
  // The rejected rows each break one condition: the origin must hold a piece of the side to move,
  // a promoting piece must be one of PAWN to ROOK, a dropped kind must be 1 to 7, and squares must
  // lie below 81. The boards are held by reference and so must outlive the table of cases.
  const struct {
    std::string name;
    const Board& board;
    uint16_t stored;
    bool hit;
    uint32_t move;
  } cases[] = {
      {"no move", black, 0, true, MOVE_NONE},
      {"null", black, raw(MOVE_NULL), true, MOVE_NULL},
      {"resign", white, raw(MOVE_RESIGN), true, MOVE_RESIGN},
      {"win", black, raw(MOVE_WIN), true, MOVE_WIN},
      {"own pawn", black, make_move16(SQ_77, SQ_76), true, make_move(SQ_77, SQ_76, B_PAWN)},
      {"white's own pawn", white, make_move16(SQ_33, SQ_34), true, make_move(SQ_33, SQ_34, W_PAWN)},
      {"the opponent's pawn", white, make_move16(SQ_77, SQ_76), false, 0},
      {"empty origin", black, make_move16(SQ_55, SQ_54), false, 0},
      {"black drop", black, make_move_drop(SQ_55, PAWN), true, make_move_drop(SQ_55, PAWN, BLACK)},
      {"white drop", white, make_move_drop(SQ_55, GOLD), true, make_move_drop(SQ_55, GOLD, WHITE)},
      {"pawn promotes", black, make_move_promote16(SQ_77, SQ_76), true, make_move_promote(SQ_77, SQ_76, B_PAWN)},
      {"bishop promotes", black, make_move_promote16(SQ_88, SQ_22), true,
       make_move_promote(SQ_88, SQ_22, B_BISHOP)},
      {"gold promotes", black, make_move_promote16(SQ_69, SQ_58), false, 0},
      {"king promotes", black, make_move_promote16(SQ_59, SQ_58), false, 0},
      {"promoted pawn promotes", promoted, make_move_promote16(SQ_13, SQ_12), false, 0},
      {"promoted pawn moves", promoted, make_move16(SQ_13, SQ_12), true, make_move(SQ_13, SQ_12, B_PRO_PAWN)},
      {"drop of no kind", black, static_cast<uint16_t>(MOVE_DROP | 40), false, 0},
      {"drop of a king", black, static_cast<uint16_t>(MOVE_DROP | 8 << 7 | 40), false, 0},
      {"origin off the board", black, static_cast<uint16_t>(100 << 7 | 40), false, 0},
      {"destination off the board", black, static_cast<uint16_t>(SQ_77 << 7 | 100), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t key = c.board.pos.key();
    TTEntry& first = entry(key, c.board.pos.side_to_move, 0);
    fill(first, static_cast<uint16_t>(key), 12, 0, c.stored);
    const TTProbeResult r = tt.probe(key, c.board.pos);
    // A hit must come from the very entry that was filled, not merely from some entry of the
    // cluster.
    EXPECT_EQ(r.writer == &first && r.found, c.hit);
    if (c.hit) {
      EXPECT_EQ(r.move, c.move);
    } else {
      EXPECT_EQ(r.move, MOVE_NONE);
    }
    // Several cases share a board and therefore a key, so the entry is emptied to keep one case
    // from being seen by the next.
    fill(first, 0, 0, 0, 0);
  }
}

// Two positions can agree in the 16 key bits that an entry keeps. An entry whose move does not fit
// the board is passed over and the search of the cluster goes on, so a genuine entry behind it is
// still found.
TEST_F(TranspositionTableTest, AMoveThatDoesNotFitIsAnotherPosition) {
  const Board board(START_SFEN);
  const uint64_t key = board.pos.key();
  const auto key16 = static_cast<uint16_t>(key);
  fill(entry(key, BLACK, 0), key16, 20, 0, make_move16(SQ_55, SQ_54));  // a collision: nothing on 5e
  fill(entry(key, BLACK, 1), key16, 8, 0, make_move16(SQ_77, SQ_76));
  TTProbeResult r = tt.probe(key, board.pos);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.writer, &entry(key, BLACK, 1));
  EXPECT_EQ(r.move, make_move(SQ_77, SQ_76, B_PAWN));
  // The stored depth8 of 8 stands for depth 8 - 3 = 5; the depth8 of 20 in the passed-over entry
  // must not leak into the result.
  EXPECT_EQ(r.depth, 5);

  // Now both matching entries carry a move from an empty square, so nothing is left to find.
  fill(entry(key, BLACK, 1), key16, 8, 0, make_move16(SQ_55, SQ_54));
  r = tt.probe(key, board.pos);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.move, MOVE_NONE);
}

TEST_F(TranspositionTableTest, AMissOffersTheEntryOfLeastWorth) {
  const Board board(START_SFEN);
  const uint64_t key = board.pos.key() ^ 0x5a5a;  // no entry carries these low bits
  // The expected choices follow from a worth of depth8 minus 8 for each generation of age, the
  // lowest being replaced and the first winning a tie. In the fifth row the worths are 10, 10 - 8
  // = 2 and 10 - 16 = -6, so the third entry goes.
  const struct {
    std::string name;
    uint8_t generation;
    uint8_t depth8[3];
    uint8_t generation_of[3];
    int replaced;
  } cases[] = {
      {"equal worth: the first", 5, {10, 10, 10}, {5, 5, 5}, 0},
      {"shallowest second", 5, {10, 9, 10}, {5, 5, 5}, 1},
      {"shallowest third", 5, {10, 10, 9}, {5, 5, 5}, 2},
      {"the second and third tie: the second", 5, {10, 9, 9}, {5, 5, 5}, 1},
      {"oldest", 5, {10, 10, 10}, {5, 4, 3}, 2},
      {"age outweighs depth", 5, {10, 20, 20}, {5, 3, 5}, 1},  // worth 10, 4, 20
      {"age against depth, tied", 5, {4, 12, 20}, {5, 4, 5}, 0},  // worth 4, 4, 20
      {"ages across the wrap", 0, {10, 10, 10}, {31, 0, 30}, 2},  // ages 1, 0, 2
      {"empty entries are the least", 5, {0, 3, 0}, {5, 5, 5}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    while (tt.generation() != c.generation) tt.new_search();
    // 0xe0 sets the bound and pv bits of all three entries, so the cases also check that these
    // bits take no part in the age.
    for (int i = 0; i < 3; ++i)
      fill(entry(key, BLACK, i), 0x1111, c.depth8[i], static_cast<uint8_t>(c.generation_of[i] | 0xe0));
    const TTProbeResult r = tt.probe(key, board.pos);
    EXPECT_EQ(r.writer, &entry(key, BLACK, c.replaced));
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.move, MOVE_NONE);
    // On such a miss the result carries neutral values and not the fields of the entry about to be
    // replaced; -3 is the depth that an empty depth8 of 0 decodes to.
    EXPECT_EQ(r.value, TT_VALUE_NONE);
    EXPECT_EQ(r.eval, TT_VALUE_NONE);
    EXPECT_EQ(r.depth, -3);
    EXPECT_EQ(r.bound, BOUND_NONE);
    EXPECT_FALSE(r.is_pv);
  }
}

TEST_F(TranspositionTableTest, AnEmptyEntryWithTheSameLowBitsIsItsOwnWriter) {
  const Board board(START_SFEN);
  // With the low 16 bits cleared, the key matches the key16 of an entry that was never written.
  const uint64_t key = board.pos.key() & ~uint64_t{0xffff};
  fill(entry(key, BLACK, 0), 0x4444, 30, 0);
  const TTProbeResult r = tt.probe(key, board.pos);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.writer, &entry(key, BLACK, 1));  // the first all-zero entry
  EXPECT_EQ(r.depth, -3);
  // The zero comes from the matched entry's own fields, unlike a plain miss, which reports
  // TT_VALUE_NONE. Callers must therefore look at found before they use the value.
  EXPECT_EQ(r.value, 0);
}

// A plain copy of an entry's fields, so that its contents before and after a save can be compared.
struct Stored {
  uint16_t key16;
  uint8_t depth8, genbound8;
  uint16_t move16;
  int16_t value16, eval16;
};

Stored stored(const TTEntry& e) {
  return {e.key16, e.depth8, e.genbound8, e.move16, e.value16, e.eval16};
}

// A save replaces the whole entry if the key bits differ, the bound is exact, the entry is from an
// older search, or depth + 3, plus 2 for pv, exceeds depth8 - 4. With depth8 20 the limit is 16:
// depth 13 gives 16 and is kept out, depth 14 gives 17 and is written. The move follows its own
// rule: a given move is stored even when the rest is kept, and a missing move leaves the old one
// unless the position differs.
TEST_F(TranspositionTableTest, SaveRules) {
  // The low 16 bits, 0x1234, are what an entry keeps, so cases with that key16 store to the same
  // position.
  constexpr uint64_t key = 0xabcd'0000'0000'1234;
  constexpr uint16_t old_move = make_move16(SQ_77, SQ_76);
  constexpr Move new_move = make_move(SQ_27, SQ_26, B_PAWN);
  constexpr uint16_t new_move16 = make_move16(SQ_27, SQ_26);
  const Stored before{0x1234, 20, 7 | BOUND_LOWER << 5, old_move, 111, 222};
  const struct {
    std::string name;
    uint16_t key16;           // of the entry before the store
    uint8_t entry_generation;  // table generation is 7
    int32_t depth;
    Bound bound;
    bool is_pv;
    Move move;
    bool overwritten;
    uint16_t move16_after;
  } cases[] = {
      {"another position: everything", 0x9999, 7, 5, BOUND_UPPER, false, MOVE_NONE, true, 0},
      {"shallower, no move: nothing", 0x1234, 7, 10, BOUND_UPPER, false, MOVE_NONE, false, old_move},
      {"shallower with a move: the move only", 0x1234, 7, 10, BOUND_LOWER, false, new_move, false, new_move16},
      {"shallower but exact", 0x1234, 7, 1, BOUND_EXACT, false, MOVE_NONE, true, old_move},
      {"shallower but older", 0x1234, 6, 1, BOUND_LOWER, false, MOVE_NONE, true, old_move},
      {"depth8 4 above: kept", 0x1234, 7, 13, BOUND_LOWER, false, MOVE_NONE, false, old_move},
      {"depth8 3 above: written", 0x1234, 7, 14, BOUND_LOWER, false, MOVE_NONE, true, old_move},
      {"pv, depth8 6 above: kept", 0x1234, 7, 11, BOUND_LOWER, true, MOVE_NONE, false, old_move},
      {"pv, depth8 5 above: written", 0x1234, 7, 12, BOUND_LOWER, true, new_move, true, new_move16},
      {"deeper", 0x1234, 7, 30, BOUND_UPPER, false, MOVE_NONE, true, old_move},
  };
  while (tt.generation() != 7) tt.new_search();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A free-standing entry is enough, since save gets the generation as an argument and needs no
    // table around it.
    TTEntry e{};
    e.key16 = c.key16;
    e.depth8 = before.depth8;
    e.genbound8 = static_cast<uint8_t>(c.entry_generation | BOUND_LOWER << 5);
    e.move16 = before.move16;
    e.value16 = before.value16;
    e.eval16 = before.eval16;
    const Stored old_fields = stored(e);
    // Value and eval differ from the old 111 and 222, so a field written or kept by mistake shows
    // up.
    e.save(key, -500, c.is_pv, c.bound, c.depth, c.move, -1000, tt.generation());
    const Stored now = stored(e);
    EXPECT_EQ(now.move16, c.move16_after);
    if (c.overwritten) {
      EXPECT_EQ(now.key16, 0x1234);
      EXPECT_EQ(now.depth8, c.depth + 3);
      EXPECT_EQ(now.genbound8, 7 | c.bound << 5 | (c.is_pv ? 0x80 : 0));
      EXPECT_EQ(now.value16, -500);
      EXPECT_EQ(now.eval16, -1000);
    } else {
      EXPECT_EQ(now.key16, old_fields.key16);
      EXPECT_EQ(now.depth8, old_fields.depth8);
      EXPECT_EQ(now.genbound8, old_fields.genbound8);
      EXPECT_EQ(now.value16, old_fields.value16);
      EXPECT_EQ(now.eval16, old_fields.eval16);
    }
  }
}

TEST_F(TranspositionTableTest, WhatIsSavedIsProbedBack) {
  const Board board(START_SFEN);
  const uint64_t key = board.pos.key();
  tt.new_search();
  // Each round stores one ply deeper than the last, so every save passes the depth rule and
  // overwrites. Negative and positive values and both pv states are passed through the 16-bit and
  // packed fields.
  for (int depth = 16; depth <= 25; ++depth) {
    SCOPED_TRACE(depth);
    const int value = -500 + 100 * (depth - 16);
    const int eval = -1000 + 200 * (depth - 16);
    const bool is_pv = depth % 2 == 1;
    const TTProbeResult before = tt.probe(key, board.pos);
    before.writer->save(key, value, is_pv, BOUND_LOWER, depth, make_move(SQ_77, SQ_76, B_PAWN), eval,
                        tt.generation());
    const TTProbeResult r = tt.probe(key, board.pos);
    EXPECT_TRUE(r.found);
    // The first probe misses and offers an entry; later ones find that same entry, so the position
    // never takes a second slot.
    EXPECT_EQ(r.writer, before.writer);
    EXPECT_EQ(r.value, value);
    EXPECT_EQ(r.eval, eval);
    EXPECT_EQ(r.depth, depth);
    EXPECT_EQ(r.bound, BOUND_LOWER);
    EXPECT_EQ(r.is_pv, is_pv);
    EXPECT_EQ(r.move, make_move(SQ_77, SQ_76, B_PAWN));
  }
  // The same key with White to move lives in the neighbouring cluster and is not found.
  const Board white(white_to_move_sfen);
  EXPECT_FALSE(tt.probe(key, white.pos).found);
}

TEST_F(TranspositionTableTest, GenerationWraps) {
  EXPECT_EQ(tt.generation(), 0);
  // The generation has five bits: 31 is the highest, and the next search starts again at 0.
  for (int i = 1; i <= 31; ++i) tt.new_search();
  EXPECT_EQ(tt.generation(), 31);
  TTEntry e{};
  e.save(1, 0, false, BOUND_EXACT, 4, MOVE_NONE, 0, tt.generation());
  EXPECT_EQ(e.relative_age(tt.generation()), 0);
  tt.new_search();
  EXPECT_EQ(tt.generation(), 0);
  EXPECT_EQ(e.relative_age(tt.generation()), 1);
  e.genbound8 = static_cast<uint8_t>(31 | BOUND_EXACT << 5 | 0x80);  // bound and pv bits never age
  // Ages are taken modulo 32: from 31 to 0 is one step, and from 31 to 30 is 31 steps, so an entry
  // cannot appear to come from the future.
  EXPECT_EQ(e.relative_age(0), 1);
  EXPECT_EQ(e.relative_age(30), 31);
}

// The fill rate is in thousandths, taken from the first 1000 clusters: the occupied entries no
// older than the given age, divided by the 3 entries of a cluster.
TEST_F(TranspositionTableTest, Hashfull) {
  EXPECT_EQ(tt.hashfull(0), 0);
  tt.new_search();
  tt.new_search();  // generation 2
  // Overwrites the first per_cluster entries of the first count clusters and leaves the others
  // alone.
  const auto fill_clusters = [&](uint64_t count, int per_cluster, uint8_t generation) {
    for (uint64_t i = 0; i < count; ++i)
      for (int j = 0; j < per_cluster; ++j) fill(tt.clusters()[i].entry[j], 1, 5, generation);
  };
  fill_clusters(1000, 3, 2);
  EXPECT_EQ(tt.hashfull(0), 1000);
  fill_clusters(tt.cluster_count(), 0, 2);
  for (uint64_t i = 1000; i < 2000; ++i) fill(tt.clusters()[i].entry[0], 1, 5, 2);  // beyond the sample
  EXPECT_EQ(tt.hashfull(0), 1000);
  // Empties the sampled clusters, so that the next count starts from nothing.
  std::memset(tt.clusters(), 0, 1000 * sizeof(TTCluster));
  fill_clusters(500, 3, 2);
  EXPECT_EQ(tt.hashfull(0), 500);
  fill_clusters(1000, 1, 1);  // one entry per cluster a search older
  // The older entries take one slot in each of the 1000 clusters, which leaves 500 * 2 = 1000
  // current ones, and 1000 / 3 gives 333. Allowing age 1 adds the 1000 older ones: 2000 / 3 gives
  // 666.
  EXPECT_EQ(tt.hashfull(0), 333);
  EXPECT_EQ(tt.hashfull(1), 666);
  EXPECT_EQ(tt.hashfull(999), 666);
}

TEST_F(TranspositionTableTest, ResizeAndClear) {
  TTCluster* const block = tt.clusters();
  EXPECT_TRUE(tt.resize(1));
  EXPECT_EQ(tt.clusters(), block);  // the same size keeps the table
  ASSERT_TRUE(tt.resize(3));
  EXPECT_EQ(tt.cluster_count(), 3u * 32768);
  const auto* bytes = reinterpret_cast<const unsigned char*>(tt.clusters());
  EXPECT_TRUE(std::all_of(bytes, bytes + 3 * 1048576, [](unsigned char b) { return b == 0; }));

  // Nonzero bytes everywhere make any stretch that the clearing threads leave out visible,
  // including the seams between their shares.
  std::memset(tt.clusters(), 0x5c, 3 * 1048576);
  tt.new_search();
  std::map<size_t, SharedHistories> histories;
  ThreadPool pool;
  pool.set_thread_count({NumaConfig::single_node(1), ThreadBinding::never}, {nullptr, &pool, nullptr, &histories},
                        3, make_base_worker);
  std::vector<std::string> lines;
  tt.clear(pool, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(tt.generation(), 0);
  // This reads through the pointer taken before clear, so clear has to work on the same block and
  // not allocate another.
  EXPECT_TRUE(std::all_of(bytes, bytes + 3 * 1048576, [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(lines, (std::vector<std::string>{"info string USI_Hash : Start clearing with 3 threads , size =  3[MB]",
                                             "info string USI_Hash : Finish clearing."}));
}

TEST_F(TranspositionTableTest, ATableThatCannotBeHadLeavesNoTable) {
  // A failed resize gives up the old table as well, so the count, the pointer and hashfull must
  // agree that there is none, and a later resize must still succeed.
  EXPECT_FALSE(tt.resize(size_t{1} << 40));  // an exbibyte
  EXPECT_EQ(tt.cluster_count(), 0u);
  EXPECT_EQ(tt.clusters(), nullptr);
  EXPECT_EQ(tt.hashfull(0), 0);
  EXPECT_FALSE(tt.resize(0));
  EXPECT_TRUE(tt.resize(1));
}

TEST_F(TranspositionTableTest, ThreadsProbeAndStoreAtOnce) {
  // Many threads on few clusters, so that entries are read while others rewrite them: every hit must
  // still decode to a move of the position (or none), whatever mixture of two stores it reads.
  const Board board(START_SFEN);
  constexpr int thread_count = 4;
  std::vector<std::thread> threads;
  std::atomic<int> bad_moves = 0;
  for (int t = 0; t < thread_count; ++t)
    threads.emplace_back([&, t] {
      // Seeding with the thread's number gives each thread its own sequence of keys.
      std::mt19937_64 random(static_cast<uint64_t>(t));
      const Move moves[] = {make_move(SQ_77, SQ_76, B_PAWN), make_move(SQ_27, SQ_26, B_PAWN), MOVE_NONE};
      for (int i = 0; i < 20000; ++i) {
        const uint64_t key = random() & 0x0003'0000'0000'00ff;  // 4 cluster pairs, 256 low keys
        const TTProbeResult r = tt.probe(key, board.pos);
        // Both stored moves are Black pawn moves, so a decoded move with any other piece would
        // mean that a torn entry got past the check against the position.
        if (r.found && r.move != MOVE_NONE && moved_after_piece(r.move) != B_PAWN) ++bad_moves;
        r.writer->save(key, i & 1023, (i & 1) != 0, BOUND_LOWER, i & 63, moves[i % 3], -(i & 1023), tt.generation());
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(bad_moves, 0);
  // Guards against passing for nothing: some stores must have landed.
  EXPECT_GT(tt.hashfull(0), 0);
}

using TranspositionTableDeathTest = ::testing::Test;

TEST_F(TranspositionTableDeathTest, ATableThatCannotBeHadEndsTheProcess) {
  // The threadsafe style runs the test binary again for the child process, so the child does not
  // inherit a fork of a process that may have had threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TranspositionTable tt;
  // The size is 2 to the power 40, in MB, and the message has to show it in full.
  EXPECT_EXIT(resize_tt_or_exit(tt, size_t{1} << 40), ::testing::ExitedWithCode(1),
              "Failed to allocate 1099511627776MB for transposition table.\n");
}

}  // namespace transposition_table_test
}  // namespace
}  // namespace engine
