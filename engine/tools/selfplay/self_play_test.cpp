#include "self_play.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <set>

#include "movegen.hpp"
#include "position.hpp"

namespace engine::training {
namespace {

SelfPlaySettings small_settings() {
  SelfPlaySettings s;
  s.eval_dir = std::filesystem::path(TAVUM_TEST_NETWORK).parent_path().string();
  s.nodes = 300;
  s.seed = 7;
  s.max_plies = 16;
  return s;
}

TEST(SelfPlayOpening, FollowsTheSeedAndTheGameNumberOnly) {
  SelfPlaySettings settings = small_settings();
  settings.positions = {"sfen 4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1", "startpos moves 7g7f"};
  std::set<std::string> starts;
  std::set<std::vector<std::string>> lines;
  for (uint64_t g = 0; g < 60; ++g) {
    const Opening a = opening_of(settings, g);
    const Opening b = opening_of(settings, g);
    EXPECT_EQ(a.sfen, b.sfen);
    EXPECT_EQ(a.moves, b.moves);
    starts.insert(a.sfen);
    lines.insert(a.moves);
    // Every ply is legal where it is played.
    std::deque<StateInfo> states(1);
    Position pos;
    ASSERT_TRUE(pos.set(a.sfen, &states.back()).has_value()) << a.sfen;
    for (const std::string& text : a.moves) {
      const Move m = pos.to_move(text);
      ASSERT_NE(m, MOVE_NONE) << text;
      states.emplace_back();
      pos.do_move(m, states.back(), pos.gives_check(m));
    }
  }
  // The even start, the handicaps and the given positions all occur, and the lines differ.
  EXPECT_TRUE(starts.contains(std::string(START_SFEN)));
  EXPECT_TRUE(starts.contains("4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1"));
  EXPECT_GE(starts.size(), 4u);
  EXPECT_GE(lines.size(), 55u);
  settings.seed = 8;
  EXPECT_NE(opening_of(settings, 0).moves, opening_of(small_settings(), 0).moves);
}

TEST(SelfPlayGame, TheSameOpeningGivesTheSameGameWithLegalMovesAndConsistentResults) {
  const SelfPlaySettings settings = small_settings();
  SelfPlayer player(settings);
  const Opening opening = opening_of(settings, 3);
  const std::vector<TrainingRecord> first = player.play(opening);
  // A second game in between: the histories it leaves must not change the repeat.
  (void)player.play(opening_of(settings, 4));
  const std::vector<TrainingRecord> again = player.play(opening);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, again);
  EXPECT_LE(first.size(), 16u);
  for (size_t i = 0; i < first.size(); ++i) {
    StateInfo state{};
    Position pos;
    ASSERT_EQ(pos.set_from_packed_sfen(first[i].position, &state), PACKED_SFEN_OK);
    MoveList legal;
    legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
    EXPECT_NE(std::find(legal.begin(), legal.end(), pos.to_move(static_cast<Move16>(first[i].move))), legal.end());
    // Each record's side to move alternates, so a decisive result alternates in sign.
    if (i > 0) {
      EXPECT_EQ(first[i].result, -first[i - 1].result);
    }
  }
  const Opening unreadable{"not a position", {}};
  EXPECT_TRUE(player.play(unreadable).empty());
}

}  // namespace
}  // namespace engine::training
