/*
 * Drives the start-position session through its public calls and compares the outcome as SFEN
 * text, selection, edited mark and captured log lines. Click sequences run from a table, each on a
 * session freshly built from an SFEN, so no case sees another's board. Since SFEN leaves the box
 * out, tests on box pieces look at the target square or call `destination_of_click` directly. The
 * last test checks the set-up calls and the log lines they leave.
 */
#include "src/app/state/session/sessions/start_position_edit/session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::start_position_edit {
namespace {
namespace session_test {

using tavum::shogi::BasicPieceType;
using tavum::shogi::BoxSquare;
using tavum::shogi::ExtendedSquare;
using tavum::shogi::HandPieceType;
using tavum::shogi::HandSquare;
using workspace::Color;
using workspace::Square;
using workspace::ToBox;
using workspace::ToHand;
using workspace::ToSquare;
using workspace::free::BoardPreset;
using workspace::free::Handicap;

// The even-game start position. Cases in which nothing may change expect this same text back, so
// it has to be written exactly as `sfen_from_board` writes it, down to the closing move number 1.
constexpr const char* kSpeHirate = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// The result is dereferenced unchecked, so `text` must be a valid square name such as "5e".
Square spe_sq(const char* text) {
  return *Square::from_sfen(text);
}

// Builds the record first, then a legal workspace over it, then the free one. `flipped` goes in at
// the legal workspace, and the session later reads it back from the free workspace through
// `is_flipped`.
StartPositionEditSession spe_session_of(const char* sfen, bool flipped) {
  tavum::shogi::kifu::Kifu kifu(*tavum::shogi::BoardSfen::create(sfen));
  return StartPositionEditSession(
      workspace::free::FreeWorkspace::create(workspace::LegalWorkspace::create(std::move(kifu), flipped)));
}

// The board and hands as SFEN (the box is not part of it), with the side to move.
std::string spe_board_text(const StartPositionEditSession& session) {
  // The move number is passed as a fixed 1, which is why the expected texts all end in 1.
  const auto& free = session.workspace();
  return workspace::sfen_from_board(free.board(), free.turn(), 1);
}

// Covers selection from each sort of place, moves between them and one refusal.
TEST(StartPositionEditClicks, SelectThenMove) {
  struct Case {
    std::string name;
    const char* sfen;
    bool flipped;
    std::vector<ExtendedSquare> clicks;
    // Speaks of the last click only; the results of earlier clicks are not checked.
    bool fails;
    std::string board_after;
    // Absent after a completed move and after a refused one; set only in the case that stops after
    // the first click on a piece.
    std::optional<ExtendedSquare> selected;
    bool edited;
  };
  const ExtendedSquare pawn_7g = spe_sq("7g");
  // SFEN rows run from file 9 to file 1. Moving the pawn from 7g to 7f therefore empties the third
  // place of the seventh row, giving "PP1PPPPPP", and fills the third place of the sixth, giving
  // "2P6".
  const std::vector<Case> cases = {
      {"empty square selects nothing", kSpeHirate, false, {spe_sq("5e")}, false, kSpeHirate, std::nullopt, false},
      {"stand without that piece selects nothing", kSpeHirate, false,
       {HandSquare{Color::Black, HandPieceType::Pawn}}, false, kSpeHirate, std::nullopt, false},
      {"box without that piece selects nothing", kSpeHirate, false,
       {BoxSquare{BasicPieceType::Rook}}, false, kSpeHirate, std::nullopt, false},
      {"a piece is selected", kSpeHirate, false, {pawn_7g}, false, kSpeHirate, pawn_7g, false},
      {"second click moves the piece", kSpeHirate, false, {pawn_7g, spe_sq("7f")}, false,
       "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1", std::nullopt, true},
      {"Black silver to White's stand", kSpeHirate, false,
       {spe_sq("7i"), HandSquare{Color::White, HandPieceType::Silver}}, false,
       "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LN1GKGSNL b s 1", std::nullopt, true},
      {"promoted rook keeps its promotion", "4k4/9/9/9/9/9/9/1+R7/4K4 b - 1", false,
       {spe_sq("8h"), spe_sq("5e")}, false, "4k4/9/9/9/4+R4/9/9/9/4K4 b - 1", std::nullopt, true},
      {"White pawn keeps its colour", kSpeHirate, false, {spe_sq("3c"), spe_sq("3e")}, false,
       "lnsgkgsnl/1r5b1/pppppp1pp/9/6p2/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", std::nullopt, true},
      {"piece to the box", kSpeHirate, false, {pawn_7g, BoxSquare{BasicPieceType::Pawn}}, false,
       "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1", std::nullopt, true},
      {"stand piece to the board", "4k4/9/9/9/9/9/9/9/4K4 b P 1", false,
       {HandSquare{Color::Black, HandPieceType::Pawn}, spe_sq("5e")}, false,
       "4k4/9/9/9/4P4/9/9/9/4K4 b - 1", std::nullopt, true},
      {"a king cannot go to a stand", kSpeHirate, false,
       {spe_sq("5i"), HandSquare{Color::Black, HandPieceType::Pawn}}, true, kSpeHirate, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the clicks, as the error line is written during the failing one.
    log::ScopedLogCapture logs;
    auto session = spe_session_of(c.sfen, c.flipped);
    std::expected<void, SessionError> last;
    // Each click overwrites the result of the one before, so `last` ends up with that of the final
    // click.
    for (const auto& click : c.clicks) last = session.click_square(click);
    EXPECT_EQ(!last.has_value(), c.fails);
    if (!last) {
      // The session hands on the refusal as a workspace error and does not turn it into an error
      // of its own kind.
      EXPECT_TRUE(std::holds_alternative<workspace::WorkspaceError>(last.error().variant()));
      EXPECT_TRUE(logs.contains(log::Level::Error, "StartPositionEditSession::click_square: failed: error="));
    }
    EXPECT_EQ(spe_board_text(session), c.board_after);
    EXPECT_EQ(session.workspace().board().selected_square, c.selected);
    // A selection alone or a refused move leaves the edited mark off; only a move that took place
    // sets it.
    EXPECT_EQ(session.workspace().edited(), c.edited);
  }
}

TEST(StartPositionEditClicks, AnOpenPromotionDialogIsClosedByTheNextClick) {
  auto session = spe_session_of(kSpeHirate, false);
  ASSERT_TRUE(session.click_square(spe_sq("7g")));
  // The dialog is written straight into the board while 7g is still selected. If it did not use up
  // the next click, the pawn would move to 7f and the final SFEN comparison would fail.
  session.workspace().board_for_edit().promotion_dialog =
      workspace::PromotionDialog{spe_sq("7f"), Color::Black, true, true, workspace::PieceType::Pawn};
  ASSERT_TRUE(session.click_square(spe_sq("7f")));
  EXPECT_FALSE(session.workspace().board().promotion_dialog);
  EXPECT_FALSE(session.workspace().board().selected_square);
  EXPECT_EQ(spe_board_text(session), kSpeHirate);
}

// The destination a second click asks the board for, and where the piece then lies.
TEST(StartPositionEditClicks, PiecesFromTheBoxGoToTheSideTheRulesChoose) {
  struct Case {
    std::string name;
    const char* sfen;
    bool flipped;
    BasicPieceType piece;
    Color expected;
  };
  // These stands hold 2 rooks, 2 bishops, 4 each of gold, silver, knight and lance, and 18 pawns,
  // which is 38 pieces, the whole set but the kings. Whatever is then missing from board and
  // stands lies in the box: a king, or both in `no_king`.
  const char* only_black_king = "9/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1";
  const char* only_white_king = "4k4/9/9/9/9/9/9/9/9 b 2R2B4G4S4N4L18P 1";
  const char* no_king = "9/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1";
  // Both kings are on the board and the stand has 3 golds, so the fourth gold is the piece in the
  // box.
  const char* gold_in_box = "4k4/9/9/9/9/9/9/9/4K4 b 2r2b3g4s4n4l18p 1";
  const std::vector<Case> cases = {
      {"king, only Black's on the board", only_black_king, false, BasicPieceType::King, Color::White},
      {"king, only Black's on a turned board", only_black_king, true, BasicPieceType::King, Color::White},
      {"king, only White's on a turned board", only_white_king, true, BasicPieceType::King, Color::Black},
      {"king, none on the board", no_king, false, BasicPieceType::King, Color::Black},
      {"king, none on a turned board", no_king, true, BasicPieceType::King, Color::White},
      {"gold, not turned", gold_in_box, false, BasicPieceType::Gold, Color::Black},
      {"gold, turned", gold_in_box, true, BasicPieceType::Gold, Color::White},
  };
  // Empty in all four positions, so the piece found there afterwards is the one the clicks placed.
  const Square to = spe_sq("5e");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = spe_session_of(c.sfen, c.flipped);
    // The target is checked on its own before the clicks change the board; the clicks below then
    // show that the session uses the same rule.
    EXPECT_EQ(destination_of_click(session.workspace().board(), c.flipped, BoxSquare{c.piece}, to),
              workspace::PlacementTarget(ToSquare{to, c.expected, false}));
    // Succeeds even when nothing gets selected, so a box without the piece would show only later,
    // when the square is found empty.
    ASSERT_TRUE(session.click_square(BoxSquare{c.piece}));
    ASSERT_TRUE(session.click_square(to));
    const auto& placed = session.workspace().board().cell(to);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->piece.color, c.expected);
    EXPECT_EQ(placed->piece.piece_type, tavum::shogi::to_piece_type(c.piece));
  }
  // With both kings on the board the side at the bottom is asked for (the board then refuses a
  // third king itself).
  auto both = spe_session_of(gold_in_box, true);
  // The king's colour depends on the flag passed in, not on the session, which is why it is given
  // here by hand. Turned, with both kings present, it comes out as White's.
  EXPECT_EQ(destination_of_click(both.workspace().board(), true, BoxSquare{BasicPieceType::King}, to),
            workspace::PlacementTarget(ToSquare{to, Color::White, false}));
  // The clicked stand decides the colour: a White gold sent to Black's stand gets Black's as its
  // target.
  EXPECT_EQ(destination_of_click(both.workspace().board(), false, HandSquare{Color::White, HandPieceType::Gold},
                                 HandSquare{Color::Black, HandPieceType::Gold}),
            workspace::PlacementTarget(ToHand{Color::Black}));
  // The box takes any piece as far as the target goes; that a king is dropped on the pawn place
  // makes no difference.
  EXPECT_EQ(destination_of_click(both.workspace().board(), false, spe_sq("5a"), BoxSquare{BasicPieceType::Pawn}),
            workspace::PlacementTarget(ToBox{}));
}

// Each block has its own log capture and session, so a line or an edited mark from one set-up call
// cannot satisfy the checks of another.
TEST(StartPositionEditSetUp, HandicapPresetAndTurnWriteTheirLines) {
  {
    log::ScopedLogCapture logs;
    auto session = spe_session_of(kSpeHirate, false);
    session.apply_handicap(Handicap::Other);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::apply_handicap: handicap=Other"));
    EXPECT_TRUE(logs.contains(log::Level::Warn, "apply_handicap: no initial position for Other"));
    // Must come before the next handicap is applied, since that one sets the mark.
    EXPECT_FALSE(session.workspace().edited());
    // The board already shows this position, yet choosing it marks the edit and is kept as the
    // pending handicap.
    session.apply_handicap(Handicap::Hirate);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::apply_handicap: handicap=Hirate"));
    EXPECT_EQ(session.workspace().pending_handicap(), std::optional<Handicap>(Handicap::Hirate));
    EXPECT_TRUE(session.workspace().edited());
  }
  {
    log::ScopedLogCapture logs;
    auto session = spe_session_of(kSpeHirate, false);
    session.apply_board_preset(BoardPreset::Tsume);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::apply_board_preset: preset=Tsume"));
    EXPECT_TRUE(logs.contains(log::Level::Debug, "apply_board_preset: succeeded, preset=Tsume"));
    // Applied over the first preset, so the SFEN below shows that nothing of it remains on board
    // or stands.
    session.apply_board_preset(BoardPreset::Empty);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::apply_board_preset: preset=Empty"));
    EXPECT_EQ(spe_board_text(session), "9/9/9/9/9/9/9/9/9 b - 1");
  }
  {
    log::ScopedLogCapture logs;
    auto session = spe_session_of(kSpeHirate, false);
    // Black is already to move, so this call writes its line but edits nothing; only the real
    // change to White below sets the mark.
    session.set_turn(Color::Black);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::set_turn: turn=Black"));
    EXPECT_FALSE(session.workspace().edited());
    session.set_turn(Color::White);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::set_turn: turn=White"));
    EXPECT_TRUE(session.workspace().edited());
    EXPECT_EQ(session.workspace().turn(), Color::White);
  }
}

}  // namespace session_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::start_position_edit
