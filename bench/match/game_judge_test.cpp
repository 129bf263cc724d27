/*
 * Table-driven tests of the referee. One table plays whole games move by move and compares the
 * winner and reason, the other asks may_declare() about single positions around its limits. Each
 * row is traced by its name or position, so a failure shows which row broke.
 */
#include "game_judge.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavum::bench {
namespace {
namespace game_judge_test {

using shogi::Color;

struct JudgeCase {
  std::string name;
  std::string sfen;
  std::vector<std::string> moves;  // "win" declares
  unsigned max_plies;
  std::optional<Color> winner;
  std::string reason;  // empty: the game goes on
};

// The repetition rows depend on exact lengths: a cycle of four plies played three times reaches
// the fourth occurrence on ply 12 and not before.
TEST(GameJudge, EndsOfGames) {
  // The rook follows the king between files 1 and 2, so Black checks on both of its moves in a
  // cycle, six in all. White makes the last move, which means the judge must find the checks in
  // the entry before the last.
  const std::vector<std::string> rook_checks = {"2i1i", "1a2a", "1i2i", "2a1a"};
  std::vector<std::string> perpetual;
  for (int i = 0; i < 3; ++i) perpetual.insert(perpetual.end(), rook_checks.begin(), rook_checks.end());
  // Only the kings move and nobody gives check, so the same count of occurrences ends in a draw.
  const std::vector<std::string> shuffle = {"5i5h", "5a5b", "5h5i", "5b5a"};
  std::vector<std::string> repetition;
  for (int i = 0; i < 3; ++i) repetition.insert(repetition.end(), shuffle.begin(), shuffle.end());
  // Eleven plies leave each position of the cycle at three occurrences at most.
  std::vector<std::string> one_short(repetition.begin(), repetition.end() - 1);
  const std::string declaring = "+R+B+P+P+P+P+PK1/PPPP5/9/9/9/9/9/9/8k b RBG 1";

  // In the mate row the gold on 2c guards the one dropped on 2b, while a drop on 1c leaves the
  // king the square 2a. The ply limit row ends exactly on its fourth move.
  const std::vector<JudgeCase> cases = {
      {"mate", "8k/9/7G1/9/9/9/9/9/K8 b G 1", {"G*2b"}, 320, Color::Black, "checkmate"},
      {"a check that is no mate", "8k/9/7G1/9/9/9/9/9/K8 b G 1", {"G*1c"}, 320, std::nullopt, ""},
      {"illegal move", std::string(START_SFEN), {"7g7e"}, 320, Color::White, "illegal move 7g7e"},
      {"unreadable move", std::string(START_SFEN), {"7g7f", "x"}, 320, Color::Black, "illegal move x"},
      {"resignation", std::string(START_SFEN), {"7g7f", "resign"}, 320, Color::Black, "resignation"},
      {"fourth repetition", std::string(START_SFEN), repetition, 320, std::nullopt, "repetition"},
      {"third repetition goes on", std::string(START_SFEN), one_short, 320, std::nullopt, ""},
      // Black checks on every move of the cycle and loses.
      {"perpetual check", "8k/9/9/9/9/9/9/9/K6R1 b - 1", perpetual, 320, Color::White, "perpetual check"},
      {"ply limit", std::string(START_SFEN), {"7g7f", "3c3d", "2g2f", "8c8d"}, 4, std::nullopt, "ply limit"},
      // 11 pieces in the camp, 19 points on the board and 11 in hand.
      {"declaration", declaring, {"win"}, 320, Color::Black, "declaration"},
      {"refused declaration", "+R+B+P+P+P+P+PK1/PPPP5/9/9/9/9/9/9/8k b - 1", {"win"}, 320, Color::White,
       "refused declaration"},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<GameJudge> judge = GameJudge::from_sfen(c.sfen, c.max_plies);
    ASSERT_TRUE(judge.has_value());
    for (const std::string& m : c.moves) {
      // A game that ends too early fails here, so the expected result must come from the last
      // entry of the list.
      ASSERT_FALSE(judge->result().has_value()) << "over before " << m;
      if (m == "win") judge->declare();
      else judge->play(m);
    }
    if (c.reason.empty()) {
      // The streamed reason is evaluated only if the expectation fails, when a result exists to
      // read.
      EXPECT_FALSE(judge->result().has_value()) << judge->result()->reason;
      continue;
    }
    ASSERT_TRUE(judge->result().has_value());
    EXPECT_EQ(judge->result()->winner, c.winner);
    EXPECT_EQ(judge->result()->reason, c.reason);
  }
}

TEST(GameJudge, DeclarationPoints) {
  // The full camp has 11 pieces worth 19 points: rook and bishop 10, nine others 9. A hand of RBG
  // adds 11 for 30, while R2G adds 7 for 26, one short of White's 27.
  const struct {
    std::string sfen;
    bool allowed;
  } cases[] = {
      {"+R+B+P+P+P+P+PK1/PPPP5/9/9/9/9/9/9/8k b RBG 1", true},
      {"+R+B+P+P+P+P+PK1/PPPP5/9/9/9/9/9/9/8k b RB 1", true},   // 29
      {"+R+B+P+P+P+P+PK1/PPPP5/9/9/9/9/9/9/8k b R2G 1", false},  // 26
      {"+R+B+P+P+P+P+P2/PPPP5/9/9/K8/9/9/9/8k b RBG 1", false},  // the king outside the camp
      {"+R+B+P+P+P4/PPPP4K/9/9/9/9/9/9/8k b RBG2P 1", false},  // 9 pieces in the camp, 30 points
      // White needs 27 and counts its camp at the bottom.
      {"K8/9/9/9/9/9/9/pppp5/+r+b+p+p+p+p+pk1 w rb 1", true},
      {"K8/9/9/9/9/9/9/pppp5/+r+b+p+p+p+p+pk1 w r2g 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sfen);
    const auto position = shogi::Position::from_sfen(c.sfen);
    // Stops the test on a position that does not parse, since the next line dereferences it.
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(may_declare(*position), c.allowed);
  }
}

}  // namespace game_judge_test
}  // namespace
}  // namespace tavum::bench
