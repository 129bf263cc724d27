#include "src/engine_client/engine_position.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "src/record/core/rules.hpp"

namespace tavum::shogi::usi {
namespace {
namespace engine_position_test {

using rules::Color;

TEST(TurnOfTest, SideFieldFlippedOncePerMove) {
  struct Case {
    std::string_view text;
    Color turn;
  };
  constexpr std::string_view kEven = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL";
  const std::string black = std::string(kEven) + " b - 1";
  const std::string white = std::string(kEven) + " w - 1";
  const std::string black_one = black + " moves 7g7f";
  const std::string white_one = white + " moves 3c3d";
  const std::string white_two = white + " moves 3c3d 7g7f";
  const Case cases[] = {
      {"startpos", Color::Black},
      {"startpos moves 7g7f", Color::White},
      {"startpos moves 7g7f 3c3d", Color::Black},
      {"startpos moves", Color::Black},
      {black, Color::Black},
      {white, Color::White},
      {black_one, Color::White},
      // An SFEN of White to move with one move played: Black's turn, although the text holds a "w".
      {white_one, Color::Black},
      {white_two, Color::White},
      // A position whose pieces and hands hold no "w" while White is to move, and the other way round.
      {"4k4/9/9/9/9/9/9/9/4K4 w 2P 1", Color::White},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2p 10 moves P*5e", Color::White},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 w - 1", Color::White},
      {"", Color::Black},
      {"garbage", Color::Black},
  };
  for (const Case& c : cases) EXPECT_EQ(turn_of(c.text), c.turn) << c.text;
}

}  // namespace engine_position_test
}  // namespace
}  // namespace tavum::shogi::usi
