// TavumEngine opening book: lookups per second in a text book of 100,000 positions, held in memory and
// searched in the file on the fly; half the probed positions are in the book, half are not.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "book/book_db.hpp"
#include "book/book_options.hpp"
#include "movegen.hpp"
#include "position.hpp"

namespace {

using namespace engine;

// The fixture plays seeded random games once, fills a book from them, writes it to disk and keeps
// a set of positions to probe. Each benchmark then opens that file with its own BookDB, in memory
// or on the fly, and cycles through the same probes, so only the way of reading differs between
// them.
constexpr size_t BOOK_POSITIONS = 100000;
constexpr size_t PROBED_POSITIONS = 1024;

struct ProbedPosition {
  Position pos;
  StateInfo state;
};

// A book of positions from random games, written sorted to a temporary file, and positions to probe.
struct BookFixture {
  BookFixture() {
    add_book_options(options);
    std::mt19937_64 random(20261216);
    std::vector<std::string> misses;
    std::vector<std::string> hits;
    while (book.size() < BOOK_POSITIONS || misses.size() < PROBED_POSITIONS / 2) {
      // Slot 0 is the start position and slot ply the state after that move, so a game ends after
      // at most 199 moves. The vector is sized at once because the position is given addresses
      // into it.
      std::vector<StateInfo> states(200);
      Position pos;
      (void)pos.set(std::string(START_SFEN), &states[0]);
      for (size_t ply = 1; ply < states.size(); ++ply) {
        MoveList moves;
        moves.last = generate<GenKind::LEGAL>(pos, moves.moves);
        // Without a legal move the game ends here, which also keeps the modulo below from dividing
        // by zero.
        if (moves.size() == 0) break;
        const Move m = moves.moves[random() % moves.size()];
        pos.do_move(m, states[ply], pos.gives_check(m));
        const std::string sfen = pos.sfen(pos.game_ply);
        if (book.size() < BOOK_POSITIONS) {
          book.append_move(sfen, BookMove{move16_of(m), MOVE16_NONE, 0, 0, 1});
          // Sampling one in a hundred spreads the hits over the book: at least 100,000 appends
          // offer about 1,000 candidates for the 512 places.
          if (hits.size() < PROBED_POSITIONS / 2 && random() % 100 == 0) hits.push_back(sfen);
        } else if (misses.size() < PROBED_POSITIONS / 2 && book.find_by_sfen(sfen) == nullptr) {
          // Misses are gathered only once the book is full, as a position absent earlier could
          // still have been added.
          misses.push_back(sfen);
        }
      }
    }
    // The process id keeps two runs at the same time from writing the same file.
    path = (std::filesystem::temp_directory_path() / ("tavum_book_bench_" + std::to_string(getpid()) + ".db"))
               .string();
    book.write_book(path);
    for (const std::vector<std::string>* list : {&hits, &misses})
      for (const std::string& sfen : *list) {
        probed.push_back(std::make_unique<ProbedPosition>());
        (void)probed.back()->pos.set(sfen, &probed.back()->state);
      }
  }
  ~BookFixture() { std::filesystem::remove(path); }

  OptionsMap options;
  BookDB book;
  std::string path;
  std::vector<std::unique_ptr<ProbedPosition>> probed;
};

// Built on the first call and shared by both benchmarks; the file is removed when the static is
// destroyed at program exit.
BookFixture& fixture() {
  static BookFixture f;
  return f;
}

void probe_book(benchmark::State& state, bool on_the_fly) {
  BookFixture& f = fixture();
  f.options["FlippedBook"] = "false";
  BookDB db;
  db.set_options(f.options);
  if (db.read_book(f.path, on_the_fly) != ResultCode::Success) {
    state.SkipWithError("the book could not be read");
    return;
  }
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const std::shared_ptr<BookMoveList> moves = db.find(f.probed[i++ % f.probed.size()]->pos);
    found += moves != nullptr;
    benchmark::DoNotOptimize(moves);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  // The share of probes that hit. Hits come first in the list, so with 512 of each the figure is
  // 0.5 over a full cycle of 1,024, but 1.0 if a run stops within the first 512.
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_BookProbeInMemory(benchmark::State& state) { probe_book(state, false); }
void BM_BookProbeOnTheFly(benchmark::State& state) { probe_book(state, true); }

BENCHMARK(BM_BookProbeInMemory);
BENCHMARK(BM_BookProbeOnTheFly);

}  // namespace
