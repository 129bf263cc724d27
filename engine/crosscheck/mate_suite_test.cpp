// Mates in 1, 3 and 5 plies, each proven by the rules library's own prover (mate_prover.hpp), and the
// engine program's report of them: the score is the mate's exact distance in plies and the best move
// starts a mate of that length, under the default network and under networks whose evaluation knows
// nothing (all zero) or misleads (a large constant for the side to move). The same positions with the
// colours exchanged, and the defender's side of each, are searched too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.hpp"
#include "mate_prover.hpp"
#include "network_writer.hpp"
#include "shogi/moves.hpp"

namespace engine::crosscheck {
namespace {
namespace mate_suite_test {

using namespace std::chrono_literals;
using engine::testing::EngineFolder;
using engine::testing::EngineSession;

struct MateCase {
  std::string sfen;
  int plies;  // the side to move mates in this many plies; negative: it is mated in that many
};

// Black to move and mate. Found by a random search over small positions and proven below.
const std::vector<MateCase> MATES = {
    {"8k/9/7G1/9/9/9/9/9/K8 b G 1", 1},
    {"7nk/9/6P1P/9/9/9/9/9/K8 b GS 1", 1},
    {"5n2k/5G1p1/9/9/9/9/9/9/K8 b RG 1", 3},
    {"8k/6s2/6R1s/9/9/9/9/9/K8 b 2G 1", 3},
    {"8k/9/5g3/7N1/9/9/9/9/K8 b R 1", 5},
    {"8k/5p3/6s2/5B3/9/9/9/9/K8 b SG 1", 5},
    {"8k/9/5pp2/9/8B/9/9/9/K8 b G 1", 5},
};

// The position turned round: the other side's pieces on the mirrored squares, the other side to move.
std::string flipped(const std::string& sfen) {
  const size_t board_end = sfen.find(' ');
  const std::string board = sfen.substr(0, board_end);
  std::string rest = sfen.substr(board_end + 1);
  std::string turned(board.rbegin(), board.rend());
  const auto swap_case = [](std::string& text) {
    for (char& c : text) c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
  };
  // Reversing the text reverses every rank and the order of the ranks, but puts "+" after its piece.
  for (size_t i = 0; i + 1 < turned.size(); ++i)
    if (turned[i + 1] == '+' && std::isalpha(static_cast<unsigned char>(turned[i]))) std::swap(turned[i], turned[i + 1]);
  swap_case(turned);
  const char side = rest[0] == 'b' ? 'w' : 'b';
  const size_t hand_end = rest.find(' ', 2);
  std::string hand = rest.substr(2, hand_end - 2);
  if (hand != "-") swap_case(hand);
  return turned + " " + side + " " + hand + rest.substr(hand_end);
}

shogi::Position position_of(const std::string& sfen) {
  auto position = shogi::Position::from_sfen(sfen);
  EXPECT_TRUE(position.has_value()) << sfen;
  return position ? std::move(*position) : shogi::Position{};
}

// A first move of a mate in `plies` after which every reply is mated within plies - 2.
std::optional<shogi::Move> mating_move(shogi::Position& position, int plies) {
  for (const shogi::Move& m : shogi::legal_moves(position)) {
    if (!position.make_move(m)) continue;
    const std::vector<shogi::Move> replies = shogi::legal_moves(position);
    const bool mates = plies == 1 ? replies.empty() && position.in_check(position.side_to_move())
                                  : !replies.empty() && std::all_of(replies.begin(), replies.end(), [&](const shogi::Move& r) {
                                      if (!position.make_move(r)) return false;
                                      const bool still = mates_within(position, plies - 2, AttackerMoves::All);
                                      (void)position.unmake_move();
                                      return still;
                                    });
    (void)position.unmake_move();
    if (mates) return m;
  }
  return std::nullopt;
}

// The suite: every position, its colours exchanged, and the defender's side after a mating first move.
std::vector<MateCase> suite() {
  std::vector<MateCase> cases;
  for (const MateCase& c : MATES) {
    for (const std::string& sfen : {c.sfen, flipped(c.sfen)}) {
      cases.push_back({sfen, c.plies});
      if (c.plies == 1) continue;
      shogi::Position position = position_of(sfen);
      const std::optional<shogi::Move> first = mating_move(position, c.plies);
      EXPECT_TRUE(first.has_value()) << sfen;
      if (first) cases.push_back({sfen + " moves " + first->to_usi(), -(c.plies - 1)});
    }
  }
  return cases;
}

TEST(MateSuite, TheRulesLibraryProvesEveryDistance) {
  for (const MateCase& c : MATES) {
    for (const std::string& sfen : {c.sfen, flipped(c.sfen)}) {
      SCOPED_TRACE(sfen);
      shogi::Position position = position_of(sfen);
      EXPECT_EQ(mate_distance(position, 7), c.plies);
    }
  }
  EXPECT_EQ(flipped("8k/9/7G1/9/9/9/9/9/K8 b G 1"), "8k/9/9/9/9/9/1g7/9/K8 w g 1");
  EXPECT_EQ(flipped("4k4/9/9/9/9/9/9/+B8/4K4 w B2p 7"), "4k4/8+b/9/9/9/9/9/9/4K4 b b2P 7");
}

struct NetworkCase {
  std::string name;
  std::optional<nngen::NetworkRecipe> recipe;  // none: the build's default network
};

void PrintTo(const NetworkCase& c, std::ostream* os) {
  *os << c.name;
}

nngen::NetworkRecipe network(nngen::NetworkMode mode, std::vector<nngen::Parameter> parameters = {}) {
  nngen::NetworkRecipe recipe;
  recipe.mode = mode;
  recipe.parameters = std::move(parameters);
  return recipe;
}

class MateSuite : public ::testing::TestWithParam<NetworkCase> {};

// The last "info depth" line with a score before "bestmove", and the best move.
struct Report {
  std::optional<int> mate;
  std::string bestmove;
};

Report report_of(const std::string& out) {
  Report report;
  static const std::regex score(R"(^info depth .* score mate (-?[0-9]+) )");
  static const std::regex best(R"(^bestmove (\S+))");
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::smatch match;
    if (std::regex_search(line, match, score)) report.mate = std::stoi(match[1].str());
    if (std::regex_search(line, match, best)) report.bestmove = match[1].str();
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return report;
}

TEST_P(MateSuite, FoundWithTheRightDistance) {
  const EngineFolder folder;
  if (const auto& recipe = GetParam().recipe) {
    const auto written = nngen::write_network_file(*recipe, (folder.path() / "eval" / "nn.bin").string());
    ASSERT_TRUE(written.has_value()) << written.error();
  }
  EngineSession session(folder.program());
  session.send("setoption name Threads value 1\nsetoption name USI_Hash value 16\nisready");
  ASSERT_TRUE(session.wait_for("readyok", 60s));
  for (const MateCase& c : suite()) {
    SCOPED_TRACE(c.sfen);
    const size_t from = session.mark();
    session.send("position sfen " + c.sfen + "\ngo depth 12");
    ASSERT_TRUE(session.wait_for("bestmove", 120s));
    ASSERT_TRUE(session.wait_for("\n", 5s));
    const Report report = report_of(session.out().substr(from));
    EXPECT_EQ(report.mate, c.plies) << session.out().substr(from);
    if (c.plies < 0) continue;
    // The best move begins a mate of the reported length.
    shogi::Position position = position_of(c.sfen);
    const std::optional<shogi::Move> best = shogi::Move::from_usi(report.bestmove);
    ASSERT_TRUE(best.has_value()) << report.bestmove;
    ASSERT_TRUE(position.make_move(*best).has_value()) << report.bestmove;
    const std::vector<shogi::Move> replies = shogi::legal_moves(position);
    if (c.plies == 1) {
      EXPECT_TRUE(replies.empty()) << report.bestmove;
      continue;
    }
    for (const shogi::Move& reply : replies) {
      SCOPED_TRACE(report.bestmove + " " + reply.to_usi());
      ASSERT_TRUE(position.make_move(reply).has_value());
      EXPECT_TRUE(mates_within(position, c.plies - 2, AttackerMoves::All));
      ASSERT_TRUE(position.unmake_move().has_value());
    }
  }
  session.send("quit");
  EXPECT_EQ(session.finish(30s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, MateSuite,
    ::testing::Values(NetworkCase{"Default", std::nullopt}, NetworkCase{"Zero", network(nngen::NetworkMode::Zero)},
                      NetworkCase{"LargeConstant", network(nngen::NetworkMode::Probe,
                                                           {{nngen::ParameterKind::OutputBias, {}, 1600}})}),
    [](const auto& test) { return test.param.name; });

}  // namespace mate_suite_test
}  // namespace
}  // namespace engine::crosscheck
