// The entering-king declaration around its boundaries: pieces in the camp, points, the king's row
// and check, each position also mirrored for White, under each impasse rule.
#include "src/app/state/session/sessions/game/impasse.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace tavum::app::state::session::sessions::game {
namespace {
namespace impasse_test {

using tavum::shogi::kifu::ImpasseRule;

// A piece seen from Black: its SFEN letter(s) (upper case for Black) on a file 1-9 and row 1-9.
struct Placed {
  const char* letters;
  int file;
  int row;
};

// The position with `pieces` (and `hand`, Black's letters) as given, or turned half round with the
// colours swapped so that White stands where Black stood, with White to move.
shogi::rules::Position build(const std::vector<Placed>& pieces, const std::string& hand, bool mirrored) {
  std::array<std::array<std::string, 9>, 9> board{};  // [row][file]
  for (const Placed& p : pieces) {
    std::string letters = p.letters;
    std::size_t file = static_cast<std::size_t>(p.file);
    std::size_t row = static_cast<std::size_t>(p.row);
    if (mirrored) {
      for (char& c : letters) c = std::isupper(c) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
      file = 10 - file;
      row = 10 - row;
    }
    board[row - 1][file - 1] = letters;
  }
  std::string sfen;
  for (std::size_t row = 0; row < 9; ++row) {
    int empty = 0;
    for (std::size_t file = 9; file-- > 0;) {
      if (board[row][file].empty()) {
        ++empty;
        continue;
      }
      if (empty) sfen += std::to_string(empty);
      empty = 0;
      sfen += board[row][file];
    }
    if (empty) sfen += std::to_string(empty);
    if (row < 8) sfen += '/';
  }
  std::string hands = hand;
  if (mirrored)
    for (char& c : hands) c = static_cast<char>(std::tolower(c));
  sfen += mirrored ? " w " : " b ";
  sfen += hands.empty() ? "-" : hands;
  sfen += " 1";
  auto position = shogi::rules::Position::from_sfen(sfen);
  EXPECT_TRUE(position.has_value()) << sfen;
  return position ? *position : shogi::rules::Position();
}

// Ten pieces in the camp worth 18 points, with the king on row 3.
std::vector<Placed> camp(int king_row = 3) {
  return {{"G", 9, 1}, {"G", 8, 1}, {"S", 7, 1}, {"S", 6, 1}, {"R", 9, 2}, {"B", 1, 2},
          {"N", 9, 3}, {"N", 8, 3}, {"L", 7, 3}, {"L", 6, 3}, {"K", 5, king_row}, {"k", 5, 9}};
}

std::vector<Placed> with(std::vector<Placed> pieces, Placed extra) {
  pieces.push_back(extra);
  return pieces;
}

std::vector<Placed> without_silver(std::vector<Placed> pieces) {
  std::erase_if(pieces, [](const Placed& p) { return p.file == 6 && p.row == 1; });
  return pieces;
}

std::vector<Placed> promoted() {
  std::vector<Placed> pieces = camp();
  for (Placed& p : pieces) {
    if (p.file == 6 && p.row == 1) p.letters = "+P";
    if (p.file == 1 && p.row == 2) p.letters = "+B";
  }
  return pieces;
}

struct ImpasseCase {
  const char* name;
  std::vector<Placed> pieces;
  std::string hand;
  bool king_in_camp;
  bool not_in_check;
  std::uint32_t piece_count;
  std::uint32_t points;
  // can_declare under Points24, and under Points27 for the side placed (Black, then mirrored White).
  bool under_24;
  bool under_27_black;
  bool under_27_white;
};

TEST(Impasse, BoundaryPositionsForBothSides) {
  const ImpasseCase cases[] = {
      {"10 pieces, 28 points", camp(), "RB", true, true, 10, 28, true, true, true},
      {"27 points: White's 27-point rule only", camp(), "R4P", true, true, 10, 27, true, false, true},
      {"24 points", camp(), "RP", true, true, 10, 24, true, false, false},
      {"23 points", camp(), "R", true, true, 10, 23, false, false, false},
      {"9 pieces", without_silver(camp()), "RBS", true, true, 9, 28, false, false, false},
      {"the king one row short", camp(4), "RB", false, true, 10, 28, false, false, false},
      {"the king in check", with(camp(), {"r", 5, 8}), "BG", true, false, 10, 24, false, false, false},
      {"promoted pieces count as their kind", promoted(), "RBS", true, true, 10, 29, true, true, true},
      {"no king of the side", {{"G", 9, 1}, {"k", 5, 9}}, "RB", false, true, 1, 11, false, false, false},
  };
  for (const auto& c : cases) {
    for (bool mirrored : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (mirrored ? " (White)" : " (Black)"));
      const Color side = mirrored ? Color::White : Color::Black;
      const auto position = build(c.pieces, c.hand, mirrored);
      const ImpasseCondition under_24 = evaluate_impasse(ImpasseRule::Points24, position, side);
      EXPECT_EQ(under_24.king_in_enemy_territory, c.king_in_camp);
      EXPECT_EQ(under_24.not_in_check, c.not_in_check);
      EXPECT_EQ(under_24.piece_count, c.piece_count);
      EXPECT_EQ(under_24.piece_count_required, 10u);
      EXPECT_EQ(under_24.points, c.points);
      EXPECT_EQ(under_24.points_required, 24u);
      EXPECT_EQ(under_24.can_declare, c.under_24);

      const ImpasseCondition under_27 = evaluate_impasse(ImpasseRule::Points27, position, side);
      EXPECT_EQ(under_27.points_required, mirrored ? 27u : 28u);
      EXPECT_EQ(under_27.can_declare, mirrored ? c.under_27_white : c.under_27_black);

      const ImpasseCondition other = evaluate_impasse(ImpasseRule::Other, position, side);
      EXPECT_EQ(other.points_required, 999u);
      EXPECT_FALSE(other.can_declare);
    }
  }
}

TEST(Impasse, TheOpponentStandingIsItsOwn) {
  // Black's camp pieces say nothing about White, whose lone king stands in Black's home rows.
  const ImpasseCondition white = evaluate_impasse(ImpasseRule::Points24, build(camp(), "RB", false), Color::White);
  EXPECT_TRUE(white.king_in_enemy_territory);
  EXPECT_FALSE(white.can_declare);
  EXPECT_EQ(white.piece_count, 0u);
  EXPECT_EQ(white.points, 0u);
}

}  // namespace impasse_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
