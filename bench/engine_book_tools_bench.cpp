// TavumEngine book tools: the peta-shock builder over a book of 20,000 positions from random games (its
// texts in memory with "fast", or in the temporary file), and "makebook from_sfen" over 2,000 game lines
// of 60 moves. Figures are per run of the whole tool.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_options.hpp"
#include "book/makebook_from_sfen.hpp"
#include "book/peta_shock.hpp"
#include "movegen.hpp"
#include "position.hpp"

namespace {

using namespace engine;

// Both tools read files made from the same seeded random games: the builder takes in.db, and the
// game converter takes games.sfen. One fixture writes them into a temporary folder on first use,
// and the tools write their results beside them, so removing the folder clears everything. Console
// text is captured so that it does not mix with the benchmark's report.
constexpr size_t BOOK_POSITIONS = 20000;
constexpr size_t GAME_LINES = 2000;
constexpr int GAME_MOVES = 60;

struct ToolsFixture {
  ToolsFixture() {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavum-book-tools-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    add_book_options(options);
    std::mt19937_64 random(20261216);
    std::ofstream book(folder + "/in.db", std::ios::binary);
    std::ofstream games(folder + "/games.sfen", std::ios::binary);
    book << "#MIKAZENTA-DB2016 1.00\r\n";
    size_t positions = 0;
    // Up to 16 entries come from each game, so 20,000 are reached after 1,250 full games; the
    // later ones only add game lines.
    for (size_t line = 0; line < GAME_LINES || positions < BOOK_POSITIONS; ++line) {
      // One slot for the start position and one for each of the 60 moves.
      std::vector<StateInfo> states(GAME_MOVES + 1);
      Position pos;
      (void)pos.set(std::string(START_SFEN), &states[0]);
      std::string moves = "startpos moves";
      for (int ply = 1; ply <= GAME_MOVES; ++ply) {
        MoveList legal;
        legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
        if (legal.size() == 0) break;
        const Move m = legal.moves[random() % legal.size()];
        if (positions < BOOK_POSITIONS && ply <= 16) {
          // Written before do_move, so the entry pairs the position with the move played from it.
          // The value is cast to int before the subtraction because the generator's type is
          // unsigned: 30 becomes -70, and the range is -100 to 99.
          book << "sfen " << pos.sfen(pos.game_ply) << "\r\n"
               << to_usi_string(m) << " none " << static_cast<int>(random() % 200) - 100 << " 0 1\r\n";
          ++positions;
        }
        moves += " " + to_usi_string(m);
        pos.do_move(m, states[static_cast<size_t>(ply)], pos.gives_check(m));
      }
      if (line < GAME_LINES) games << moves << "\n";
    }
  }
  ~ToolsFixture() { std::filesystem::remove_all(folder); }

  std::string folder;
  OptionsMap options;
};

ToolsFixture& fixture() {
  static ToolsFixture f;
  return f;
}

void peta_shock(benchmark::State& state, const char* switches) {
  ToolsFixture& f = fixture();
  for (auto _ : state) {
    // A fresh stream and builder for each run, so nothing carries over in them from the run
    // before.
    std::ostringstream console;
    PetaShock builder(console);
    std::istringstream line(std::string("in.db out.db ") + switches);
    builder.make_book(line, f.folder);
  }
  state.counters["positions"] = static_cast<double>(BOOK_POSITIONS);
}

void BM_PetaShockFast(benchmark::State& state) {
  peta_shock(state, "fast");
}
BENCHMARK(BM_PetaShockFast)->Unit(benchmark::kMillisecond);

void BM_PetaShockTemporaryFile(benchmark::State& state) {
  peta_shock(state, "");
}
BENCHMARK(BM_PetaShockTemporaryFile)->Unit(benchmark::kMillisecond);

void BM_FromSfen(benchmark::State& state) {
  ToolsFixture& f = fixture();
  // Kept so that std::cout can be given back after each run, before the library prints its
  // results.
  std::streambuf* saved = std::cout.rdbuf();
  std::ostringstream console;
  for (auto _ : state) {
    std::cout.rdbuf(console.rdbuf());
    std::istringstream line(f.folder + "/games.sfen " + f.folder + "/from_sfen.db");
    makebook_from_sfen(f.options, line, false);
    std::cout.rdbuf(saved);
    // Emptied each time, or the captured text would grow with the number of iterations.
    console.str("");
  }
  state.counters["lines"] = static_cast<double>(GAME_LINES);
}
BENCHMARK(BM_FromSfen)->Unit(benchmark::kMillisecond);

}  // namespace
