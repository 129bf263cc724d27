/*
 * Plays an opening line through the book tools, then compares the legal moves of the resulting
 * position, joined into one text, with a fixed list.
 */
#include "self_test/book_self_tests.hpp"

#include <string>

#include "book/book_tools.hpp"
#include "movegen.hpp"

namespace engine {

void book_unit_test(UnitTester& tester) {
  tester.push_section("BookTools");
  Position pos;
  StateList states;
  BookTools::feed_position_string(pos,
                                  "startpos moves 7g7f 3c3d 6g6f 8b3b 8h7g 5a6b 2h8h 6b7b 8g8f 3d3e 8f8e 3e3f "
                                  "3i2h 3f3g+ 2h3g 3a4b 4i3h P*3f 3g2h 4b3c 6i5h 3c4d 7i6h 1c1d P*3g 7a8b",
                                  states, [](Position&, Move) {});
  MoveList moves;
  // generate returns the end of the moves it wrote, which bounds the list.
  moves.last = generate<GenKind::LEGAL>(pos, moves.moves);
  std::string texts;
  for (const Move m : moves) {
    if (!texts.empty()) texts += ' ';
    texts += to_usi_string(m);
  }
  // Order matters: the same moves generated in another order fail this check.
  tester.test("feed_position_string",
              texts == "1g1f 2g2f 3g3f 4g4f 5g5f 6f6e 7f7e 8e8d 9g9f 1i1h 9i9h 2h3i 6h6g 6h7i 7g8f 7g9e 8h7h "
                       "8h8f 8h8g 8h9h 3h3i 3h4h 5h4h 5h6g 5i4h 5i4i 5i6i");
  tester.pop_section();
}

}  // namespace engine
