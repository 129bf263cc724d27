/*
 * Runs `parse_position_text` over a table of accepted and refused texts. One loop handles both
 * outcomes: a refused case compares only the error, an accepted one compares the start, the moves
 * and the normalized text. A new input form therefore needs only a new row.
 */
#include "src/record/core/sfen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/record/core/rules.hpp"

namespace tavum::shogi {
namespace {
namespace sfen_test {

using rules::SfenError;

// The start that "startpos" is expected to expand to.
constexpr std::string_view kSfenHirate = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// Two kings and a Gold in Black's hand: small, yet enough to test a drop such as G*5h.
constexpr std::string_view kKings = "4k4/9/9/9/9/9/9/9/4K4 b G 1";

// One input with its expected outcome. The views must refer to string literals or constants, since
// the table outlives the expressions that build it.
struct SfenCase {
  std::string_view name;
  std::string_view text;
  // Set when the text must be refused; the fields below then keep their defaults and are not
  // looked at.
  std::optional<SfenError> error;
  // When accepted: the start SFEN, the moves in USI notation and the normalized text.
  std::string_view start = "";
  std::vector<std::string_view> moves = {};
  std::string normalized = "";
};

std::string with_moves(std::string_view start, std::string_view moves) {
  return std::string(start) + " moves " + std::string(moves);
}

// Built on the first call and shared afterwards. Among the refused rows, 9a9b+ is a reachable
// lance move, but rank b lies outside White's promotion zone, so only the promotion makes it
// illegal. The "position" and lone "sfen" rows are read as a board: p and s are piece letters,
// while the o and f after them are not, hence `IllegalPieceType`.
const std::vector<SfenCase>& cases() {
  static const std::vector<SfenCase> kCases = {
      {"startpos", "startpos", std::nullopt, kSfenHirate, {}, std::string(kSfenHirate)},
      {"startpos with moves",
       "startpos moves 7g7f 3c3d",
       std::nullopt,
       kSfenHirate,
       {"7g7f", "3c3d"},
       with_moves(kSfenHirate, "7g7f 3c3d")},
      {"a bare SFEN", kKings, std::nullopt, kKings, {}, std::string(kKings)},
      {"sfen keyword", "sfen 4k4/9/9/9/9/9/9/9/4K4 b G 1", std::nullopt, kKings, {}, std::string(kKings)},
      // The blanks after the keyword are spacing; the stored start never begins with one.
      {"sfen keyword and extra blanks",
       "sfen   4k4/9/9/9/9/9/9/9/4K4 b G 1",
       std::nullopt,
       kKings,
       {},
       std::string(kKings)},
      {"sfen keyword with moves",
       "sfen 4k4/9/9/9/9/9/9/9/4K4 b G 1 moves G*5h 5a4a",
       std::nullopt,
       kKings,
       {"G*5h", "5a4a"},
       with_moves(kKings, "G*5h 5a4a")},
      {"moves keyword without moves",
       "4k4/9/9/9/9/9/9/9/4K4 b G 1 moves",
       std::nullopt,
       kKings,
       {},
       std::string(kKings)},
      {"moves keyword followed by blanks",
       "startpos moves   ",
       std::nullopt,
       kSfenHirate,
       {},
       std::string(kSfenHirate)},
      {"surrounding blanks and line breaks",
       "\n  startpos moves 7g7f\r\n",
       std::nullopt,
       kSfenHirate,
       {"7g7f"},
       with_moves(kSfenHirate, "7g7f")},
      {"blanks between moves are single in the normalized text",
       "startpos moves  7g7f\t3c3d",
       std::nullopt,
       kSfenHirate,
       {"7g7f", "3c3d"},
       with_moves(kSfenHirate, "7g7f 3c3d")},
      {"promotion and drop notation kept",
       "sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1 moves 5c5b+ 5a5b G*5a",
       std::nullopt,
       "4k4/9/4P4/9/9/9/9/9/4K4 b G 1",
       {"5c5b+", "5a5b", "G*5a"},
       with_moves("4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "5c5b+ 5a5b G*5a")},
      {"empty text", "", SfenError::IllegalBoardState},
      {"blanks only", " \n\t", SfenError::IllegalBoardState},
      {"the position keyword is not recognised", "position startpos moves 7g7f", SfenError::IllegalPieceType},
      {"the position keyword before a SFEN", "position sfen 4k4/9/9/9/9/9/9/9/4K4 b G 1",
       SfenError::IllegalPieceType},
      {"second move has no piece to move", "startpos moves 7g7f 7g7f", SfenError::IllegalBoardState},
      {"unreadable move token", "startpos moves 7g7f zz", SfenError::IllegalBoardState},
      {"move that only the rules reader would drop", "startpos moves 7g7f 3c3d 8h2b 9a9b+",
       SfenError::IllegalBoardState},
      {"start refused by the validation", "4k4/9/9/9/9/9/9/9/4K4 b - 0", SfenError::IllegalBoardState},
      {"start refused by the reader", "sfen 4k4/9/9/9/9/9/9/9/4K4 x - 1", SfenError::IllegalSideToMove},
      {"sfen keyword alone", "sfen", SfenError::IllegalPieceType},
  };
  return kCases;
}

TEST(ParsePositionTextTest, ReadsEveryInputForm) {
  for (const SfenCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_position_text(c.text);
    if (c.error) {
      // GoogleTest evaluates the streamed text only when the assertion fails, which is exactly
      // when a value exists to print. A failing ASSERT also leaves the whole test, so later rows
      // are not run.
      ASSERT_FALSE(parsed.has_value()) << parsed->normalized;
      EXPECT_EQ(parsed.error(), *c.error) << rules::name(parsed.error());
      // A refused text has no value, so the checks below must not be reached.
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << rules::name(parsed.error());
    EXPECT_EQ(parsed->board_sfen.text(), c.start);
    // Moves are compared as USI text, which keeps a mismatch readable and also covers the
    // promotion and drop marks.
    std::vector<std::string> moves;
    for (const auto& move : parsed->moves)
      moves.push_back(move.to_usi());
    EXPECT_EQ(moves, std::vector<std::string>(c.moves.begin(), c.moves.end()));
    EXPECT_EQ(parsed->normalized, c.normalized);
  }
}

}  // namespace sfen_test
}  // namespace
}  // namespace tavum::shogi
