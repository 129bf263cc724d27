/*
 * Checks the replay of position texts against a table: the position reached, the moves handed to
 * the callback and the number of state records. The expected positions come from sfen_of, except
 * in the White-to-move case, which spells its board out.
 */
#include "book/book_tools.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "book_test_support.hpp"

namespace engine {
namespace {
namespace book_tools_test {

struct FeedCase {
  std::string name;
  std::string text;
  std::string sfen;                  // of the position reached, with its ply
  // A line of n moves gives n + 1 entries and also n + 1 state records, so the two sizes can be
  // compared: 7g7f and 3c3d give three of both.
  std::vector<std::string> callbacks;  // the moves the callback saw, "none" for the final call
};

TEST(BookTools, FeedPositionString) {
  const std::string start = testing::sfen_of("startpos");
  const std::string after_7g7f = testing::sfen_of("startpos moves 7g7f");
  const std::string after_7g7f_3c3d = testing::sfen_of("startpos moves 7g7f 3c3d");
  const std::string white_start = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
  const std::vector<FeedCase> cases = {
      {"start position alone", "startpos", start, {"none"}},
      {"moves without the word", "startpos 7g7f 3c3d", after_7g7f_3c3d, {"7g7f", "3c3d", "none"}},
      {"moves after the word", "startpos moves 7g7f 3c3d", after_7g7f_3c3d, {"7g7f", "3c3d", "none"}},
      {"sfen with White to move", "sfen " + white_start + " moves 3c3d",
       "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2", {"3c3d", "none"}},
      {"a special move ends the line", "startpos moves 7g7f resign 3c3d", after_7g7f, {"7g7f", "none"}},
      {"an illegal move ends the line", "startpos moves 7g7f 7g7f 3c3d", after_7g7f, {"7g7f", "none"}},
      {"the last position wins", "sfen " + white_start + " startpos moves 7g7f", after_7g7f, {"7g7f", "none"}},
  };
  for (const FeedCase& c : cases) {
    Position pos;
    StateList states;
    std::vector<std::string> seen;
    (void)testing::printed_by([&] {
      // The final MOVE_NONE is stored as a word of its own, so a missing, early or repeated final
      // call changes the sequence and fails the case.
      BookTools::feed_position_string(pos, c.text, states, [&](Position&, Move m) {
        seen.push_back(m == MOVE_NONE ? "none" : to_usi_string(m));
      });
    });
    EXPECT_EQ(pos.sfen(pos.game_ply), c.sfen) << c.name;
    EXPECT_EQ(seen, c.callbacks) << c.name;
    // One state per position from the set-up one on.
    EXPECT_EQ(states.size(), c.callbacks.size()) << c.name;
  }
}

}  // namespace book_tools_test
}  // namespace
}  // namespace engine
