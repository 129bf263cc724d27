/*
 * Checks the KI2 texts against tables of expected strings. Each move row describes a small board
 * by its pieces; the helpers turn it into a SFEN, play the move on a copy of the position and ask
 * for the text with the position before the move. The same path confirms that `move_text` leaves
 * that position unchanged. Square names and game ends are tested directly, the latter with each
 * reason paired with a win for either side and a draw.
 */
#include "src/record/notation/ki2.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/record/core/rules.hpp"

namespace tavum::shogi::notation::ki2 {
namespace {
namespace ki2_test {

using kifu::GameEnd;
using kifu::GameEndReason;
using kifu::GameResult;
using rules::Color;
using rules::Square;

// The case of the letter gives the owner, as in SFEN: capitals for Black, small letters for White.
struct Placed {
  const char* square;  // USI square, such as "4i"
  const char* piece;   // SFEN letter, "+R" for a dragon
};

// A four-field SFEN holding exactly the given pieces.
std::string sfen_of(const std::vector<Placed>& pieces, const char* side, const char* hands) {
  // An empty string marks an empty square. Columns run from file 9 down to file 1, the order in
  // which SFEN writes a rank, so "4i" lands in row 8, column 5.
  std::array<std::array<std::string, 9>, 9> cells{};  // [rank index][9 - file]
  for (const Placed& p : pieces) {
    // The square text must be well formed, since the indices are used without a range check. If
    // two entries name one square, the later one replaces the earlier.
    const int file = p.square[0] - '0';
    const int rank = p.square[1] - 'a';
    cells[static_cast<std::size_t>(rank)][static_cast<std::size_t>(9 - file)] = p.piece;
  }
  std::string board;
  for (std::size_t rank = 0; rank < 9; ++rank) {
    if (rank > 0) board += '/';
    // Length of the current run of empty squares, written out before the next piece and at the end
    // of the rank. Black golds on 6i and 4i give "3G1G3", and a rank without pieces gives "9".
    int empty = 0;
    for (std::size_t column = 0; column < 9; ++column) {
      if (cells[rank][column].empty()) {
        ++empty;
        continue;
      }
      if (empty > 0) board += std::to_string(empty);
      empty = 0;
      board += cells[rank][column];
    }
    if (empty > 0) board += std::to_string(empty);
  }
  // The last field is the move number, which `BoardSfen::create` requires to be at least 1.
  return board + " " + side + " " + hands + " 1";
}

struct MoveCase {
  const char* expected;
  std::vector<Placed> pieces;
  const char* side;
  // "-" when both hands are empty; a row that drops a piece lists it here, with a capital for
  // Black.
  const char* hands;
  // In USI form: a trailing "+" promotes, and "S*5h" drops a silver on 5h.
  const char* move;
  std::optional<const char*> previous_to;  // the previous move's destination; 同 is allowed whenever given
};

// A row that cannot be set up returns a message instead of a move text, so the comparison in the
// table test fails and prints the cause next to the expected notation.
std::string text_of(const MoveCase& c) {
  auto start = BoardSfen::create(sfen_of(c.pieces, c.side, c.hands));
  if (!start) return "bad sfen: " + sfen_of(c.pieces, c.side, c.hands);
  Position before = Position::from_board_sfen(*start);
  auto move = rules::Move::from_usi(c.move);
  if (!move) return "bad move";
  // The move is played on a copy because `move_text` needs two things at once: the record, which
  // exists after the move is made, and the position from before it.
  rules::Position after = before.rules_position();
  if (!after.make_move(*move)) return "illegal move";
  const rules::MoveRecord record = after.move_history().back();
  std::optional<Square> previous;
  if (c.previous_to) previous = Square::from_sfen(*c.previous_to);
  // Taken before the call, as `move_text` receives a mutable position and makes trial moves on it.
  const std::string before_sfen = before.rules_position().to_sfen();
  std::string text = move_text(record, before, c.previous_to.has_value(), previous);
  // A non-fatal check, since the fatal ASSERT macros of GoogleTest cannot be used in a function
  // that returns a value.
  EXPECT_EQ(before.rules_position().to_sfen(), before_sfen) << "the position must be left as it was";
  return text;
}

TEST(Ki2MoveTextTest, Table) {
  // Several rows share one board and differ in the piece that moves, so the wording of rivals is
  // checked from each side: golds on 4i, 4h and 6i going to 5h give 右上, 寄 and 左. The last field
  // covers three outcomes: equal to the destination it gives 同, another square such as 5c leaves
  // the destination written out, and a drop ignores it. A knight on 4h does not reach 5g, so that
  // drop goes without 打.
  const std::vector<MoveCase> cases = {
      // Plain moves, promotion words.
      {"☗７六歩", {{"7g", "P"}}, "b", "-", "7g7f", std::nullopt},
      {"☗４三歩成", {{"4d", "P"}}, "b", "-", "4d4c+", std::nullopt},
      {"☗４三銀不成", {{"4d", "S"}}, "b", "-", "4d4c", std::nullopt},
      {"☗５三銀不成", {{"4b", "S"}}, "b", "-", "4b5c", std::nullopt},
      {"☗４三金", {{"4d", "G"}}, "b", "-", "4d4c", std::nullopt},
      {"☗４二成銀", {{"4c", "+S"}}, "b", "-", "4c4b", std::nullopt},
      {"☖２八角成", {{"8b", "b"}}, "w", "-", "8b2h+", std::nullopt},
      // 同 and its full-width space, counted in characters.
      {"☖同　歩", {{"2d", "P"}, {"2c", "p"}}, "w", "-", "2c2d", "2d"},
      {"☖２四歩", {{"2d", "P"}, {"2c", "p"}}, "w", "-", "2c2d", std::nullopt},
      {"☗同角成", {{"8h", "B"}, {"2b", "b"}}, "b", "-", "8h2b+", "2b"},
      {"☗同成銀", {{"4c", "+S"}, {"4b", "p"}}, "b", "-", "4c4b", "4b"},
      {"☗同　金", {{"4d", "G"}, {"4c", "p"}}, "b", "-", "4d4c", "4c"},
      {"☗４三金", {{"4d", "G"}, {"4c", "p"}}, "b", "-", "4d4c", "5c"},
      // Golds: 右 左 直 寄 上 引 and a side word with a motion word.
      {"☗５八金右", {{"4i", "G"}, {"6i", "G"}}, "b", "-", "4i5h", std::nullopt},
      {"☗５八金左", {{"4i", "G"}, {"6i", "G"}}, "b", "-", "6i5h", std::nullopt},
      {"☗５八金直", {{"4i", "G"}, {"5i", "G"}, {"6i", "G"}}, "b", "-", "5i5h", std::nullopt},
      {"☗５八金寄", {{"4i", "G"}, {"6h", "G"}}, "b", "-", "6h5h", std::nullopt},
      {"☗５八金上", {{"4i", "G"}, {"6h", "G"}}, "b", "-", "4i5h", std::nullopt},
      {"☗５八金引", {{"5g", "G"}, {"4i", "G"}}, "b", "-", "5g5h", std::nullopt},
      {"☗５八金右上", {{"4i", "G"}, {"4h", "G"}, {"6i", "G"}}, "b", "-", "4i5h", std::nullopt},
      {"☗５八金寄", {{"4i", "G"}, {"4h", "G"}, {"6i", "G"}}, "b", "-", "4h5h", std::nullopt},
      {"☗５八金左", {{"4i", "G"}, {"4h", "G"}, {"6i", "G"}}, "b", "-", "6i5h", std::nullopt},
      // White sees right and left, forward and back the other way round.
      {"☖５二金右", {{"6a", "g"}, {"4a", "g"}}, "w", "-", "6a5b", std::nullopt},
      {"☖５二金左", {{"6a", "g"}, {"4a", "g"}}, "w", "-", "4a5b", std::nullopt},
      {"☖５二金引", {{"5c", "g"}, {"4a", "g"}}, "w", "-", "5c5b", std::nullopt},
      // Silvers.
      {"☗５八銀右", {{"4i", "S"}, {"6i", "S"}}, "b", "-", "4i5h", std::nullopt},
      {"☗５八銀直", {{"4i", "S"}, {"5i", "S"}}, "b", "-", "5i5h", std::nullopt},
      {"☗５八銀引", {{"4g", "S"}, {"6i", "S"}}, "b", "-", "4g5h", std::nullopt},
      {"☗５八銀上", {{"4g", "S"}, {"6i", "S"}}, "b", "-", "6i5h", std::nullopt},
      {"☗５八銀左", {{"4i", "S"}, {"6i", "S"}}, "b", "-", "6i5h", std::nullopt},
      {"☗５八銀打", {{"4i", "S"}}, "b", "S", "S*5h", std::nullopt},
      {"☗５八銀左上", {{"6i", "S"}, {"6g", "S"}, {"4i", "S"}}, "b", "-", "6i5h", std::nullopt},
      // Knights only move forward and never along a file: the side word, or 打, is all they need.
      {"☗５七桂右", {{"4i", "N"}, {"6i", "N"}}, "b", "-", "4i5g", std::nullopt},
      {"☗５七桂左", {{"4i", "N"}, {"6i", "N"}}, "b", "-", "6i5g", std::nullopt},
      {"☗５三桂右不成", {{"4e", "N"}, {"6e", "N"}}, "b", "-", "4e5c", std::nullopt},
      {"☗５三桂左成", {{"4e", "N"}, {"6e", "N"}}, "b", "-", "6e5c+", std::nullopt},
      // Rooks: the side word alone, or the motion word when it tells them apart.
      {"☗５八飛右", {{"1h", "R"}, {"9h", "R"}}, "b", "-", "1h5h", std::nullopt},
      {"☗５八飛左", {{"1h", "R"}, {"9h", "R"}}, "b", "-", "9h5h", std::nullopt},
      {"☗５八飛上", {{"5i", "R"}, {"1h", "R"}}, "b", "-", "5i5h", std::nullopt},
      {"☗５八飛寄", {{"5i", "R"}, {"1h", "R"}}, "b", "-", "1h5h", std::nullopt},
      {"☗５八飛引", {{"5d", "R"}, {"1h", "R"}}, "b", "-", "5d5h", std::nullopt},
      {"☗５八飛打", {{"1h", "R"}}, "b", "R", "R*5h", std::nullopt},
      {"☗５八飛引不成", {{"5b", "R"}, {"1h", "R"}}, "b", "-", "5b5h", std::nullopt},
      // Dragons: both forward gives the side word alone, never 直.
      {"☗５八龍右", {{"4i", "+R"}, {"6i", "+R"}}, "b", "-", "4i5h", std::nullopt},
      {"☗５八龍左", {{"4i", "+R"}, {"5i", "+R"}}, "b", "-", "5i5h", std::nullopt},
      {"☗５八龍引", {{"5g", "+R"}, {"9h", "+R"}}, "b", "-", "5g5h", std::nullopt},
      {"☗５八龍寄", {{"5g", "+R"}, {"9h", "+R"}}, "b", "-", "9h5h", std::nullopt},
      {"☗５八龍上", {{"5i", "+R"}, {"9h", "+R"}}, "b", "-", "5i5h", std::nullopt},
      {"☖５二龍右", {{"6a", "+r"}, {"4a", "+r"}}, "w", "-", "6a5b", std::nullopt},
      // A single candidate needs no word, whatever other kinds could reach the square.
      {"☗５八金", {{"4i", "G"}, {"6i", "S"}}, "b", "-", "4i5h", std::nullopt},
      // Drops: 打 only when a piece on the board could also go there.
      {"☗５七桂打", {{"4i", "N"}}, "b", "N", "N*5g", std::nullopt},
      {"☗５七桂", {{"4h", "N"}}, "b", "N", "N*5g", std::nullopt},
      {"☗５八金打", {{"4i", "G"}}, "b", "G", "G*5h", "5h"},
      {"☖５五角", {}, "w", "b", "B*5e", "5e"},
  };
  for (const MoveCase& c : cases) {
    // The move and the board are printed because the expected text does not identify a row: ☗５八金寄,
    // for one, occurs twice. A mismatch does not stop the rows after it.
    EXPECT_EQ(text_of(c), c.expected) << c.move << " in " << sfen_of(c.pieces, c.side, c.hands);
  }
}

// The index is file times 9 plus rank, both zero-based. The squares 0, 40 and 80 read the same if
// file and rank are swapped, so 59 is the telling one: 6 * 9 + 5 gives ７六, where a swap would give
// ６七.
TEST(Ki2SquareTextTest, FileIsFullWidthAndRankIsKanji) {
  EXPECT_EQ(square_text(Square{0}), "１一");
  EXPECT_EQ(square_text(Square{40}), "５五");
  EXPECT_EQ(square_text(Square{80}), "９九");
  EXPECT_EQ(square_text(Square{59}), "７六");
}

// Pairs reasons with results that a real game would hardly produce, such as a draw by resignation,
// which fixes the fallback wording as well.
TEST(Ki2GameEndTextTest, EveryReason) {
  struct Row {
    GameEndReason reason;
    const char* black_wins;
    const char* white_wins;
    const char* draw;
  };
  // 中断 and エンジンエラー repeat across their rows because the result plays no part in those texts.
  const std::vector<Row> rows = {
      {GameEndReason::Resign, "先手勝ち（投了）", "後手勝ち（投了）", "引き分け（投了）"},
      {GameEndReason::TimeUp, "先手勝ち（時間切れ）", "後手勝ち（時間切れ）", "引き分け（時間切れ）"},
      {GameEndReason::IllegalMove, "先手勝ち（反則負け）", "後手勝ち（反則負け）", "引き分け（反則負け）"},
      {GameEndReason::Checkmate, "先手勝ち（詰み）", "後手勝ち（詰み）", "引き分け（詰み）"},
      {GameEndReason::DeclarationWin, "先手の入玉宣言勝ち", "後手の入玉宣言勝ち", "引き分け（宣言勝ち）"},
      {GameEndReason::Sennichite, "先手勝ち（千日手）", "後手勝ち（千日手）", "引き分け（千日手）"},
      {GameEndReason::Jishogi, "先手勝ち（持将棋）", "後手勝ち（持将棋）", "引き分け（持将棋）"},
      {GameEndReason::DrawByAgreement, "先手勝ち（合意の引き分け）", "後手勝ち（合意の引き分け）",
       "引き分け"},
      {GameEndReason::OuteSennichite, "先手勝ち（連続王手の千日手）", "後手勝ち（連続王手の千日手）",
       "引き分け（連続王手の千日手）"},
      {GameEndReason::ForfeitWin, "先手の不戦勝", "後手の不戦勝", "引き分け（不戦勝）"},
      {GameEndReason::Aborted, "中断", "中断", "中断"},
      {GameEndReason::EngineFailed, "エンジンエラー", "エンジンエラー", "エンジンエラー"},
  };
  // Ties the table to the enum: when the number of reasons grows, the test stops here until the
  // table grows with it.
  ASSERT_EQ(rows.size(), kifu::kGameEndReasonCount);
  for (const Row& row : rows) {
    // The checks below are the same lines for every row, so the trace tells which reason a failure
    // belongs to.
    SCOPED_TRACE(std::string(kifu::game_end_reason_name(row.reason)));
    EXPECT_EQ(game_end_text(GameEnd{GameResult::win(Color::Black), row.reason}), row.black_wins);
    EXPECT_EQ(game_end_text(GameEnd{GameResult::win(Color::White), row.reason}), row.white_wins);
    EXPECT_EQ(game_end_text(GameEnd{GameResult::draw(), row.reason}), row.draw);
  }
}

}  // namespace ki2_test
}  // namespace
}  // namespace tavum::shogi::notation::ki2
