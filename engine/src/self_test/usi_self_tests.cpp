/*
 * Replays a long game from its USI texts. Position::to_move converts each text against the current
 * position and do_move plays the result, so every conversion depends on the moves before it. The
 * single check at the end reports whether the start position and all the texts were accepted.
 */
#include "self_test/usi_self_tests.hpp"

#include <deque>
#include <sstream>
#include <string>

#include "position.hpp"

namespace engine {
namespace {

// A two-piece handicap start, White to move.
constexpr std::string_view HANDICAP_START = "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";

// A legal game of 255 moves from that start, with 47 drops and 19 promotions; its last move takes a
// White pawn into White's promotion zone without promoting, the move a strict reader might refuse.
constexpr std::string_view GAME =
    "2c2d 2h7h 6a5b 9i9h 2d2e 6g6f 7c7d 7h2h 2e2f 5g5f 7d7e 5i4h 5c5d 9g9f 7a6b 4i5i 7e7f 1i1h 2f2g 5i4i 3a3b "
    "4h5i 3b2c 2h6h 2c3b 3i2h 7f7g+ 8h9g P*7h 6h6g 5d5e 9g8f 6b7a 9f9e 2g2h+ 8f3a P*2g 6i5h 7a7b 8g8f S*9d "
    "5i6i 3b2c 5h4h 2h2i 3a5c N*3d 4i3i 3d2f 1g1f 2f3h+ 4h4i 2i2h 5c6d+ 5a6a 4i5h 4a5a 6d5e 2c1d P*2c 3h3g "
    "5h5g P*5d 7i8h 5a6b 1h1g 9d9e 5e7c 3c3d 2c2b 6b5c 9h9f 3g3h 5f5e 5c6d 7c8c P*8d P*7f 1d2e 6i5h 9e9f 6g6i "
    "2e1f 8c8b L*4d 8b9b 9f9g+ 8h7i 7b8a 2b2a+ 3h4h 5h4h 6a5a N*3c 4d4e 9b8a 5a6a 7i7h P*7d 1g1f 7g8g P*9h "
    "8g7h 3i2h S*6g S*9b 8d8e S*2b 7h6i 2b1a+ 7d7e 8a7b 6a7b 9b8a 7b8a P*2d R*9e 2h3h 8e8f 7f7e B*4d P*8g S*2b "
    "4h3i P*7h 3h2g 2b1a P*3g 5b6b 3i3h S*4b 5e5d 8a9a 3h4h 6b7c 3g3f 1a2b 5g6g 4d1g+ 6g6h 4b5a 1f1c+ 9e9f "
    "S*5i 4e4f 2a1a 9a9b P*1e 9f9d 2g3g 2b1a 6f6e P*5c 6e6d 6i5i G*1f S*6f 3c2a+ 7c8c 6h7h 8f8g+ 4h3h P*2e "
    "7h7g 5i4i 6d6c 4f4g+ 3g4g P*6a 1f1g 6f6g+ P*4e 6g7h B*3c 3d3e 1g2f 9d5d 3c5a+ 7h7i S*2c P*7c L*3g 9g9f "
    "1c1d 5d5h+ 3h2i 9b8b P*8e 8b9a 9h9g 9a9b 7e7d 5h1h 2i1h 8g9h 4e4d 6a6b R*1b 7i7h P*5f 7h6i 4g4h 9h9i 1b6b "
    "9b9a 2c2b 8c8b 2b1a+ 9f9g S*1f 9c9d 1f2g P*8a P*9c 4i5i 2f3e 4c4d 1h2i 8b8c 6b6a 9g8h P*4b 6i7i 2i1h P*1f "
    "9c9b 9a9b 7g7f 8a8b 6a8a P*6b 4h4i 1f1g+ 1h1g 5i6i 7f7e 8h8i P*9c 8c9c 4i5i 8b8c 5a4a N*2f 2d2c+ 8c8d "
    "5i4h P*1b 4a5a 8d8e 8a8c+ 9c8c 5a4a 8e8f 2a2b 8f8g";

}  // namespace

void usi_unit_test(UnitTester& tester) {
  tester.push_section("USI");
  tester.push_section("to_move()");
  Position pos;
  // The position is given the addresses of these elements. A deque leaves them in place when it
  // grows at the end, where a vector could move them.
  std::deque<StateInfo> states(1);
  // If the start position is refused, the loop is skipped and the check fails.
  bool all_converted = pos.set(HANDICAP_START, &states.back()).has_value();
  std::istringstream moves{std::string(GAME)};
  std::string text;
  while (all_converted && moves >> text) {
    const Move m = pos.to_move(text);
    // MOVE_NONE must not be played, so the replay ends here and the check fails.
    if (m == MOVE_NONE) {
      all_converted = false;
      break;
    }
    states.emplace_back();
    // gives_check is evaluated before do_move runs, on the position the move starts from.
    pos.do_move(m, states.back(), pos.gives_check(m));
  }
  // True only if the replay got through the last text, 8f8g, which has no "+".
  tester.test("pawn's unpromoted move", all_converted);
  tester.pop_section();
  tester.pop_section();
}

}  // namespace engine
