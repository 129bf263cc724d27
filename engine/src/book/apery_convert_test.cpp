// The Apery walk along a long line, on a thread whose stack is far smaller than the line is deep.
#include "book/apery_convert.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <set>
#include <string>
#include <vector>

#include "book_test_support.hpp"
#include "movegen.hpp"
#include "zobrist.hpp"

namespace engine {
namespace {
namespace apery_convert_test {

using testing::BookOptions;
using testing::PositionLine;

constexpr std::string_view BARE_KINGS = "4k4/9/9/9/9/9/9/9/4K4 b - 1";

// A line of `plies` moves of two bare kings that never meets a position twice.
std::vector<std::string> king_walk(int plies) {
  Xorshift64Star random(7);
  for (;;) {
    Position pos;
    StateList states(1);
    (void)pos.set(BARE_KINGS, &states.back());
    std::set<std::string> seen{pos.sfen(-1)};
    std::vector<std::string> moves;
    while (static_cast<int>(moves.size()) < plies) {
      MoveList legal;
      legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
      std::vector<Move> fresh;
      for (const Move m : legal) {
        StateInfo probe;
        pos.do_move(m, probe, false);
        if (!seen.contains(pos.sfen(-1))) fresh.push_back(m);
        pos.undo_move(m);
      }
      if (fresh.empty()) break;
      const Move m = fresh[random.next() % fresh.size()];
      moves.push_back(to_usi_string(m));
      pos.do_move(m, states.emplace_back(), false);
      seen.insert(pos.sfen(-1));
    }
    if (static_cast<int>(moves.size()) == plies) return moves;
  }
}

struct Walk {
  const AperyBook* apery;
  BookDB* converted;
  size_t seen = 0;
};

void* walk_from_bare_kings(void* argument) {
  Walk& walk = *static_cast<Walk*>(argument);
  std::ostringstream progress;
  AperyBookConverter converter(*walk.apery, *walk.converted, progress);
  Position pos;
  StateInfo root;
  (void)pos.set(BARE_KINGS, &root);
  converter.walk(pos, 1);
  walk.seen = converter.seen_count();
  return nullptr;
}

TEST(AperyWalk, A400PlyLineNeedsNoStackOfItsDepth) {
  const std::vector<std::string> line_moves = king_walk(400);
  std::vector<AperyBookEntry> entries;
  std::vector<std::string> sfens;
  PositionLine line("sfen " + std::string(BARE_KINGS));
  for (const std::string& move : line_moves) {
    sfens.push_back(line.pos.sfen(line.pos.game_ply));
    entries.push_back({AperyBook::key(line.pos).value(), move16_to_apery_move(testing::move16(move)), 1, 0});
    const Move m = line.pos.to_move(std::string_view(move));
    ASSERT_NE(m, MOVE_NONE) << move;
    line.pos.do_move(m, line.states.emplace_back(), line.pos.gives_check(m));
  }
  const AperyBook apery(entries);
  // A line position can be met first at another ply, as the child of a position beside the line; keys
  // without the ply find it whatever the ply.
  BookOptions options;
  options["IgnoreBookPly"] = "true";
  // Bare kings often stand as a turned copy of another position of the line.
  options["FlippedBook"] = "false";
  BookDB converted;
  converted.set_options(options.options);

  // 400 levels of recursion would need about 2 MB here; the walk gets 512 KB.
  Walk walk{&apery, &converted};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 512 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, walk_from_bare_kings, &walk), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);

  EXPECT_EQ(converted.size(), 400u);
  size_t ponders = 0;
  for (size_t i = 0; i < sfens.size(); ++i) {
    const std::shared_ptr<BookMoveList> list = converted.find_by_sfen(sfens[i]);
    ASSERT_NE(list, nullptr) << i;
    ASSERT_EQ(list->moves().size(), 1u) << i;
    EXPECT_EQ(to_usi_string(list->moves()[0].move), line_moves[i]) << i;
    // A ponder is the line's next move, found in the child's list; a child still being walked (the kings
    // come back to the line's positions by other roads) has no list yet.
    const std::string ponder = to_usi_string(list->moves()[0].ponder);
    if (ponder != "none") {
      ++ponders;
      EXPECT_EQ(ponder, line_moves.at(i + 1)) << i;
    }
  }
  EXPECT_GT(ponders, 0u);
  EXPECT_GT(walk.seen, 400u);
}

}  // namespace apery_convert_test
}  // namespace
}  // namespace engine
