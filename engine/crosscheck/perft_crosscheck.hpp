// Positions of random games of the application's rules library, and the engine program's "go perft" of
// them next to the library's own perft. The library was written apart from the engine; only these tests
// link it, the engine itself links nothing of the application.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.hpp"
#include "shogi/perft.hpp"
#include "shogi/position.hpp"

namespace engine::crosscheck {

using engine::testing::EngineFolder;
using engine::testing::EngineRun;

inline constexpr std::string_view EVEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Positions met along random legal games of the rules library, one every few plies.
inline std::vector<std::string> random_positions(size_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::string> positions;
  while (positions.size() < count) {
    auto position = shogi::Position::from_sfen(EVEN);
    const int length = 20 + static_cast<int>(random() % 140);
    for (int ply = 0; ply < length && positions.size() < count; ++ply) {
      const std::vector<shogi::Move> moves = shogi::legal_moves(*position);
      if (moves.empty()) break;
      if (!position->make_move(moves[random() % moves.size()])) break;
      if (ply % 7 == 6) positions.push_back(position->to_sfen());
    }
  }
  return positions;
}

inline std::vector<uint64_t> engine_counts(const std::vector<std::string>& positions, int depth) {
  std::string input;
  for (const std::string& sfen : positions)
    input += "position sfen " + sfen + "\ngo perft " + std::to_string(depth) + "\n";
  const EngineFolder folder;
  engine::testing::RunOptions options;
  options.time_out = std::chrono::minutes(10);
  const EngineRun run = folder.run(input + "quit\n", options);
  EXPECT_EQ(run.exit_code, 0);
  std::vector<uint64_t> counts;
  const std::regex summary("\nNodes searched: ([0-9]+)\n");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), summary); it != std::sregex_iterator(); ++it)
    counts.push_back(std::stoull((*it)[1]));
  return counts;
}

inline void expect_same_counts(const std::vector<std::string>& positions, int depth) {
  const std::vector<uint64_t> counts = engine_counts(positions, depth);
  ASSERT_EQ(counts.size(), positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    auto position = shogi::Position::from_sfen(positions[i]);
    ASSERT_TRUE(position.has_value()) << positions[i];
    EXPECT_EQ(counts[i], shogi::perft(*position, static_cast<unsigned>(depth))) << positions[i];
  }
}

}  // namespace engine::crosscheck
