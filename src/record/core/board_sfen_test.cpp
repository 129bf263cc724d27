/*
 * Drives the start-position checks with one shared table of SFEN texts and then tests the default
 * value, the field readers, the "startpos" keyword and the handicap starts. The table goes through
 * three entry points: `create`, `create_record_start` on the text, and `create_record_start` on a
 * position read from the same text. The strict answers are written in the table, and the
 * record-start tests state only how they differ from these. Those differences are looked up by
 * case name, so the names act as keys as well as trace labels.
 */
#include "src/record/core/board_sfen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "shogi/position.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::shogi {
namespace {
namespace board_sfen_test {

using rules::Color;
using rules::SfenError;

// Written out here and not taken from `hirate_sfen()`, so a change to that text fails the tests
// instead of moving the expectation along with it.
constexpr std::string_view kHirate = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// One text with the answer `create` must give. A refused case fills `error` and `message`; an
// accepted one leaves `error` absent and needs `stored` only when the kept text differs from the
// input.
struct BoardSfenCase {
  std::string_view name;
  std::string_view text;
  // Absent: accepted and stored as `stored` (the input itself when `stored` is empty).
  std::optional<SfenError> error;
  // Compared only for refused cases, and only by the `create` test; the record-start tests compare
  // the error code alone.
  std::string_view message = "";
  std::string_view stored = "";
};

// The same message covers piece counts, stranded pieces, double pawns, kings, checks and move
// lists, so the table cannot tell which rule refused a text. A new refused row should therefore
// break a single rule, or it may pass for the wrong reason.
constexpr std::string_view kBoardState = "an illegal board state notation is found";

// Several rows sit on either side of a limit. The even game has 9 + 9 = 18 pawns and passes; one
// more in hand, or a promoted one on the board, makes 19 and is refused. In "2R0r" the 0 counts as
// one, giving 2 + 1 = 3 rooks, one too many. Renaming a row also means changing the name lists in
// the two record-start tests below.
const BoardSfenCase kBoardSfenCases[] = {
    {"even game", kHirate, std::nullopt},
    {"startpos keyword", "startpos", std::nullopt, "", kHirate},
    {"keyword with a blank is read as a SFEN", " startpos", SfenError::IllegalPieceType,
     "an illegal piece notation is found"},
    {"move list", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 moves 7g7f",
     SfenError::IllegalBoardState, kBoardState},
    {"move number 0", "4k4/9/9/9/9/9/9/9/4K4 b - 0", SfenError::IllegalBoardState, kBoardState},
    {"move number 65535", "4k4/9/9/9/9/9/9/9/4K4 b - 65535", std::nullopt},
    {"move number with a sign", "4k4/9/9/9/9/9/9/9/4K4 w - +5", std::nullopt},
    {"move number too large", "4k4/9/9/9/9/9/9/9/4K4 b - 70000", SfenError::IllegalMoveCount,
     "an illegal move count notation is found"},
    {"missing move number", "4k4/9/9/9/9/9/9/9/4K4 b -", SfenError::MissingDataFields,
     "data fields are missing"},
    {"bad side", "4k4/9/9/9/9/9/9/9/4K4 B - 1", SfenError::IllegalSideToMove,
     "the side to move needs to be black or white"},
    {"unknown board letter", "4k4/9/9/9/9/9/9/9/4X4 b - 1", SfenError::IllegalPieceType,
     "an illegal piece notation is found"},
    {"nineteen pawns with one in hand", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b P 1",
     SfenError::IllegalBoardState, kBoardState},
    {"a promoted pawn counts as a pawn", "lnsgkgsnl/1r5b1/ppppppppp/9/9/2+P6/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
     SfenError::IllegalBoardState, kBoardState},
    {"eighteen pawns", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", std::nullopt},
    {"three rooks", "4k4/9/9/9/9/9/9/9/4K4 b 2Rr 1", SfenError::IllegalBoardState, kBoardState},
    {"five golds", "4k4/9/9/9/9/9/9/9/4K4 b 4Gg 1", SfenError::IllegalBoardState, kBoardState},
    {"every piece in hand", "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1", std::nullopt},
    {"a count of 0 counts as one", "4k4/9/9/9/9/9/9/9/4K4 b 2R0r 1", SfenError::IllegalBoardState,
     kBoardState},
    {"king in hand", "4k4/9/9/9/9/9/9/9/4K4 b K 1", SfenError::IllegalBoardState, kBoardState},
    {"black pawn on rank 1", "P3k4/9/9/9/9/9/9/9/4K4 b - 1", SfenError::IllegalBoardState, kBoardState},
    {"black lance on rank 1", "L3k4/9/9/9/9/9/9/9/4K4 b - 1", SfenError::IllegalBoardState, kBoardState},
    {"black knight on rank 2", "4k4/N8/9/9/9/9/9/9/4K4 b - 1", SfenError::IllegalBoardState, kBoardState},
    {"white pawn on rank 9", "4k4/9/9/9/9/9/9/9/p3K4 b - 1", SfenError::IllegalBoardState, kBoardState},
    {"white knight on rank 8", "4k4/9/9/9/9/9/9/n8/4K4 b - 1", SfenError::IllegalBoardState, kBoardState},
    {"promoted pieces on the far ranks", "+P+L2k4/+N8/9/9/9/9/9/+n8/+p3K4 b - 1", std::nullopt},
    {"black knight on rank 3", "4k4/9/N8/9/9/9/9/9/4K4 b - 1", std::nullopt},
    {"two black pawns on a file", "4k4/9/9/9/9/4P4/4P4/9/4K4 b - 1", SfenError::IllegalBoardState,
     kBoardState},
    {"two white pawns on a file", "4k4/4p4/9/9/4p4/9/9/9/4K4 b - 1", SfenError::IllegalBoardState,
     kBoardState},
    {"pawn and promoted pawn on a file", "4k4/9/9/9/9/4+P4/4P4/9/4K4 b - 1", std::nullopt},
    {"pawns of both sides on a file", "4k4/4p4/9/9/9/9/4P4/9/4K4 b - 1", std::nullopt},
    // "0" marks no square, for the reader and for the two-pawns check alike.
    {"a 0 in a row keeps the pawn on file 9", "4k4/9/9/P8/9/0P8/9/9/4K4 b - 1", SfenError::IllegalBoardState,
     kBoardState},
    {"a 0 in a row does not move the pawn to file 8", "4k4/9/9/1P7/9/0P8/9/9/4K4 b - 1", std::nullopt},
    {"side not to move in check", "4k4/4R4/9/9/9/9/9/9/4K4 b - 1", SfenError::IllegalBoardState, kBoardState},
    {"side to move in check", "4k4/9/9/9/9/9/9/4r4/4K4 b - 1", std::nullopt},
    {"no kings", "9/9/9/9/9/9/9/9/9 b - 1", std::nullopt},
    {"a single king", "4k4/9/9/9/9/9/9/9/9 b - 1", std::nullopt},
    // A second king of one colour could be captured, which the rules cannot handle.
    {"two black kings", "4k4/9/9/9/9/9/9/9/3KK4 b - 1", SfenError::IllegalBoardState, kBoardState},
    {"two white kings and no black one", "3kk4/9/9/9/9/9/9/9/9 w - 1", SfenError::IllegalBoardState,
     kBoardState},
    {"three kings", "3kk4/9/9/9/9/9/9/9/4K4 b - 1", SfenError::IllegalBoardState, kBoardState},
};

// The ASSERT checks leave the whole test at the first case with the wrong kind of answer, so later
// rows are not run; a wrong error, message or text is only noted and the loop goes on.
TEST(BoardSfenTest, AcceptsAndRefusesExactlyTheListedCases) {
  for (const BoardSfenCase& c : kBoardSfenCases) {
    SCOPED_TRACE(c.name);
    const auto sfen = BoardSfen::create(c.text);
    if (c.error) {
      // The streamed text is evaluated only when the assertion fails, which is just when `sfen`
      // holds a value, so reading it here is valid. The accepting branch relies on the same rule
      // in reverse for `error()`.
      ASSERT_FALSE(sfen.has_value()) << sfen->text();
      EXPECT_EQ(sfen.error(), *c.error);
      EXPECT_EQ(rules::message(sfen.error()), c.message);
    } else {
      ASSERT_TRUE(sfen.has_value()) << rules::name(sfen.error());
      EXPECT_EQ(sfen->text(), c.stored.empty() ? c.text : c.stored);
    }
  }
}

// A record's start gives the same answers, except that problem diagrams may hold pieces that could
// never move and two pawns of a side on a file.
TEST(BoardSfenTest, ARecordStartAcceptsProblemDiagrams) {
  // Names of table rows that `create` refuses but a record start accepts. A name that matches no
  // row has no effect, and the row it was meant for is then still expected to be refused.
  const std::set<std::string_view> accepted_as_record_start = {
      "black pawn on rank 1",       "black lance on rank 1",      "black knight on rank 2",
      "white pawn on rank 9",       "white knight on rank 8",     "two black pawns on a file",
      "two white pawns on a file",  "a 0 in a row keeps the pawn on file 9"};
  for (const BoardSfenCase& c : kBoardSfenCases) {
    SCOPED_TRACE(c.name);
    const auto sfen = BoardSfen::create_record_start(c.text);
    // A row in the set has an error in the table but goes to the accepting branch. Its `stored` is
    // empty, so the input itself is expected back: loosening the check must not alter the text.
    if (c.error && !accepted_as_record_start.contains(c.name)) {
      ASSERT_FALSE(sfen.has_value()) << sfen->text();
      EXPECT_EQ(sfen.error(), *c.error);
    } else {
      ASSERT_TRUE(sfen.has_value()) << rules::name(sfen.error());
      EXPECT_EQ(sfen->text(), c.stored.empty() ? c.text : c.stored);
    }
  }
  // Nine of White's pawns on one file, one of them on its last rank.
  EXPECT_TRUE(BoardSfen::create_record_start("7pk/7p1/7p1/7p1/7p1/7p1/7p1/7p1/7p1 b 2R4L4s4n 1").has_value());
}

// A record's start laid out as a position (a record's diagram) is checked as its text is; only what the
// position cannot show is the text's alone (a king in hand, which the rules library passes over).
TEST(BoardSfenTest, ARecordStartFromAPositionAnswersAsItsText) {
  // No expected answers are written here: the text form, checked against the table by the test
  // above, serves as the reference for the position form.
  for (const BoardSfenCase& c : kBoardSfenCases) {
    SCOPED_TRACE(c.name);
    const auto position = rules::Position::from_sfen(c.text);
    // A text the rules library cannot read gives no position, so there is nothing to compare. The
    // king in hand is skipped because the position has already lost it, while the text form still
    // refuses it.
    if (!position || c.name == "king in hand") continue;
    const auto from_text = BoardSfen::create_record_start(c.text);
    const auto from_position = BoardSfen::create_record_start(*position);
    // Must be an ASSERT: the branches below look only at `from_position`, and reading
    // `from_text.error()` is valid only if both forms were refused.
    ASSERT_EQ(from_position.has_value(), from_text.has_value());
    if (from_position) {
      // The text is made from the position, so it is compared with `to_sfen()` and not with
      // `c.text`, which can spell the same position in another way, for example with a sign before
      // the move number.
      EXPECT_EQ(from_position->text(), position->to_sfen());
    } else {
      EXPECT_EQ(from_position.error(), from_text.error());
    }
  }
}

TEST(BoardSfenTest, DefaultIsTheEvenGame) {
  EXPECT_EQ(BoardSfen().text(), kHirate);
  // Equality compares the stored text, so this holds only because `create` keeps the full SFEN in
  // place of the keyword.
  EXPECT_EQ(BoardSfen(), *BoardSfen::create("startpos"));
}

TEST(BoardSfenTest, PlyAndTurnReadTheFields) {
  // 65535 is the largest value of 16 bits and the highest move number the table accepts; the
  // leading sign shows that `ply()` copes with every spelling `create` lets through here, since
  // the text is kept as given.
  const auto sfen = BoardSfen::create("4k4/9/9/9/9/9/9/9/4K4 w - +65535");
  ASSERT_TRUE(sfen.has_value());
  EXPECT_EQ(sfen->ply(), 65535u);
  EXPECT_EQ(sfen->turn(), Color::White);
  EXPECT_EQ(BoardSfen().ply(), 1u);
  EXPECT_EQ(BoardSfen().turn(), Color::Black);
}

TEST(BoardSfenTest, StartposResolvesToTheEvenGameOnly) {
  EXPECT_EQ(hirate_sfen(), kHirate);
  // The board takes 57 characters (49 for pieces, digits and blanks of the nine rows, 8 slashes)
  // and " b - 1" the other 6, so a stray blank or terminator in the constant would show.
  EXPECT_EQ(hirate_sfen().size(), 63u);
  EXPECT_EQ(resolve_startpos("startpos"), kHirate);
  // The keyword must be the whole text. A blank before it or a move list after it leaves the text
  // as it is, and `create` then refuses both, as the table shows.
  EXPECT_EQ(resolve_startpos(" startpos"), " startpos");
  EXPECT_EQ(resolve_startpos("startpos moves 7g7f"), "startpos moves 7g7f");
  EXPECT_EQ(resolve_startpos("9/9/9/9/9/9/9/9/9 b - 1"), "9/9/9/9/9/9/9/9/9 b - 1");
}

TEST(BoardSfenTest, EveryHandicapStartIsValidWithWhiteToMove) {
  for (std::size_t i = 0; i < kifu::kHandicapCount; ++i) {
    // Counting up from 0 reaches each handicap only while the enumerators run without gaps below
    // `kHandicapCount`.
    const auto handicap = static_cast<kifu::Handicap>(i);
    SCOPED_TRACE(i);
    const auto text = start_sfen(handicap);
    if (handicap == kifu::Handicap::Other) {
      EXPECT_FALSE(text.has_value());
      continue;
    }
    ASSERT_TRUE(text.has_value());
    const auto sfen = BoardSfen::create(*text);
    ASSERT_TRUE(sfen.has_value()) << *text;
    EXPECT_EQ(sfen->ply(), 1u);
    EXPECT_EQ(sfen->turn(), handicap == kifu::Handicap::Hirate ? Color::Black : Color::White);
    // The last two fields: nothing in hand, although White gives up pieces, and move number 1.
    EXPECT_TRUE(text->ends_with(" - 1"));
  }
  EXPECT_EQ(start_sfen(kifu::Handicap::Hirate), kHirate);
  EXPECT_EQ(start_sfen(kifu::Handicap::Dropped2),
            "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  // White keeps the king and nine pawns, 10 of 20 pieces; in the case above only the second row is
  // emptied, which takes away the rook and the bishop.
  EXPECT_EQ(start_sfen(kifu::Handicap::Dropped10), "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
}

}  // namespace board_sfen_test
}  // namespace
}  // namespace tavum::shogi
