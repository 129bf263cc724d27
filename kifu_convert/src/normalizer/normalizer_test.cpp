/*
 * Checks the record normalizer, the position model under it and the move notation, mostly from
 * tables of cases that a loop copies, runs and compares. The small builders at the top make
 * positions and move entries; an entry is given as a record might state it, with the origin,
 * capture, promotion or total left out, and the expected entry shows what gets filled in.
 * normalize_moves is run on bare lines, normalize_jkf on whole records whose first entry is the
 * start entry. Both rewrite their argument in place, so the loops work on a copy of the case. The
 * last tests call PartialPosition, move_notation and move_relative directly.
 */
#include "kifu_convert/normalizer.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace kifu_convert {
namespace {
namespace normalizer_test {

constexpr JkfColor B = JkfColor::Black;
constexpr JkfColor W = JkfColor::White;

// The result is dereferenced without a test, so the file and rank must both lie from 1 to 9. Cases
// about squares off the board therefore put raw numbers in the entry and do not go through this
// helper.
Square sq(int file, int rank) {
  return *Square::from_file_rank(file, rank);
}

// The field order matters, because the tables fill this struct by position: {6, 9, B, Kind::Ki} is
// Black's gold on ６九.
struct Placed {
  int file;
  int rank;
  JkfColor color;
  Kind kind;
};

// Starts from a default position and adds only the listed pieces, so kings are present only when a
// case lists them. The side to move is Black unless stated; a White case has to pass W, or its
// move will not match the position's turn.
PartialPosition position_of(std::initializer_list<Placed> pieces, JkfColor side = B) {
  PartialPosition position;
  for (const Placed& p : pieces)
    position.set_piece(sq(p.file, p.rank), ColoredPiece{p.color, p.kind});
  position.set_side_to_move(side);
  return position;
}

// Takes the position by value, so a shared one such as the even game can be passed in and stays
// without the extra piece for the cases that follow.
PartialPosition with_hand(PartialPosition position, JkfColor color, Kind kind, unsigned count) {
  position.add_to_hand(color, kind, count);
  return position;
}

// Turns a position into the explicit form a record carries. The position's accessors take files
// and ranks counted from 1 while the board arrays count from 0, so ７六 is stored at board[6][5].
StateFormat state_of(const PartialPosition& position) {
  StateFormat state;
  state.color = position.side_to_move();
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) {
      // An empty square yields no piece and is skipped, which leaves that board cell at its
      // default value.
      if (const auto piece = position.piece_at(sq(file, rank))) {
        state.board[static_cast<std::size_t>(file - 1)][static_cast<std::size_t>(rank - 1)] = {piece->color,
                                                                                               piece->kind};
      }
    }
  }
  return state;
}

// Sets the move alone. Time, special and forks stay empty, and as the comparison covers the whole
// entry, a field the normalizer added without need would show up as a difference.
MoveFormat entry(MoveMoveFormat move) {
  return MoveFormat{.move = move};
}
MoveFormat special(Special s) {
  return MoveFormat{.special = s};
}
// The total may be left out in the input because the normalizer works it out from the times spent.
// Expected entries must give it, since it is part of the comparison.
MoveFormat timed(MoveMoveFormat move, TimeFormat now, TimeFormat total = {}) {
  return MoveFormat{.move = move, .time = Time{now, total}};
}
// Each inner vector is one variation. Its first entry is an alternative to the entry it hangs on,
// so it is played from the position before that entry, not after it.
MoveFormat with_forks(MoveFormat e, std::vector<std::vector<MoveFormat>> forks) {
  e.forks = std::move(forks);
  return e;
}

// Golds on ６九 and ４九 with Black's king on ５九 and White's on ５一.
PartialPosition two_golds() {
  // Both golds can step diagonally forward to ５八, one from each side, so a move there has two
  // possible origins until a relative word or a written origin settles it.
  return position_of({{6, 9, B, Kind::Ki}, {4, 9, B, Kind::Ki}, {5, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}});
}

// One row of the table for normalize_moves. A non-empty error selects the failure branch and the
// completed line is then ignored; otherwise the completed line and the cut are both compared.
struct LineCase {
  const char* what;
  PartialPosition start;
  std::vector<MoveFormat> line;
  // Either the completed line and the cut, or the exact error text.
  std::vector<MoveFormat> completed;
  // Index of the entry that ends the line because its move was illegal, or empty if the line was
  // not cut. A bishop drop with no bishop in hand as the first move gives 0: entry 0 becomes the
  // IllegalMove special and what follows no longer counts.
  std::optional<std::size_t> cut;
  std::string error;
};

LineCase completes(const char* what, PartialPosition start, std::vector<MoveFormat> line,
                   std::vector<MoveFormat> completed, std::optional<std::size_t> cut = std::nullopt) {
  return LineCase{what, std::move(start), std::move(line), std::move(completed), cut, {}};
}
// The error text is compared as a whole, square numbers included. A square prints as (file - 1) *
// 9 + rank, so ４九 is 36, ５五 is 41 and ６九 is 54, and the candidates are listed in rising order of
// that number.
LineCase fails(const char* what, PartialPosition start, std::vector<MoveFormat> line, std::string error) {
  return LineCase{what, std::move(start), std::move(line), {}, std::nullopt, std::move(error)};
}

// Runs every row from its own start position. The rows also fix which finding wins: an error
// inside a variation is reported before one in the entry that carries it, entries after a special
// are left as they are, and an illegal move in a variation cuts that variation while the main line
// goes on.
TEST(NormalizeMovesTest, CompletesOrRefusesEntries) {
  const PartialPosition even = PartialPosition::even_game();
  // Some rows need a trace. After Black's bishop promotes on ２二, White's 同 entry gives {0, 0} as
  // its destination; it becomes {2, 2} from the previous move, and the capture is Um because the
  // piece taken had already promoted. In the pinned row the gold on ５八 shields its king on ５九 from
  // the rook on ５五, so only ３八 can supply the move to ４七. A lone candidate is taken even if the
  // written relative word does not fit it, but 打 still means a drop.
  const LineCase cases[] = {
      completes("origin kept, nothing to add", even,
                {entry({.color = B, .from = {{7, 7}}, .to = {7, 6}, .piece = Kind::Fu})},
                {entry({.color = B, .from = {{7, 7}}, .to = {7, 6}, .piece = Kind::Fu})}),
      completes("origin from the one candidate", even, {entry({.color = B, .to = {7, 6}, .piece = Kind::Fu})},
                {entry({.color = B, .from = {{7, 7}}, .to = {7, 6}, .piece = Kind::Fu})}),
      completes("promotion, capture and 同", even,
                {entry({.color = B, .to = {7, 6}, .piece = Kind::Fu}),
                 entry({.color = W, .to = {3, 4}, .piece = Kind::Fu}),
                 entry({.color = B, .from = {{8, 8}}, .to = {2, 2}, .piece = Kind::Ka, .promote = true}),
                 entry({.color = W, .to = {0, 0}, .piece = Kind::Gi, .same = true})},
                {entry({.color = B, .from = {{7, 7}}, .to = {7, 6}, .piece = Kind::Fu}),
                 entry({.color = W, .from = {{3, 3}}, .to = {3, 4}, .piece = Kind::Fu}),
                 entry({.color = B,
                        .from = {{8, 8}},
                        .to = {2, 2},
                        .piece = Kind::Ka,
                        .promote = true,
                        .capture = Kind::Ka}),
                 entry({.color = W,
                        .from = {{3, 1}},
                        .to = {2, 2},
                        .piece = Kind::Gi,
                        .same = true,
                        .capture = Kind::Um})}),
      fails("同 at the first move", even,
            {entry({.color = B, .to = {0, 0}, .piece = Kind::Fu, .same = true})}, "No previous move"),
      fails("ambiguous golds without a relative word", two_golds(),
            {entry({.color = B, .to = {5, 8}, .piece = Kind::Ki})},
            "Move `from` is ambiguous: [Square(36), Square(54)]"),
      completes(
          "右 picks the gold on ４九", two_golds(),
          {entry({.color = B, .to = {5, 8}, .piece = Kind::Ki, .relative = Relative::R})},
          {entry({.color = B, .from = {{4, 9}}, .to = {5, 8}, .piece = Kind::Ki, .relative = Relative::R})}),
      completes(
          "左 picks the gold on ６九", two_golds(),
          {entry({.color = B, .to = {5, 8}, .piece = Kind::Ki, .relative = Relative::L})},
          {entry({.color = B, .from = {{6, 9}}, .to = {5, 8}, .piece = Kind::Ki, .relative = Relative::L})}),
      fails("a relative word no candidate passes", two_golds(),
            {entry({.color = B, .to = {5, 8}, .piece = Kind::Ki, .relative = Relative::D})},
            "Move `from` is ambiguous: []"),
      completes(
          "relative word from the notation", two_golds(),
          {entry({.color = B, .from = {{4, 9}}, .to = {5, 8}, .piece = Kind::Ki})},
          {entry({.color = B, .from = {{4, 9}}, .to = {5, 8}, .piece = Kind::Ki, .relative = Relative::R})}),
      completes(
          "寄 and 上 from the notation",
          position_of({{6, 8, B, Kind::Ki}, {4, 9, B, Kind::Ki}, {1, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}}),
          {entry({.color = B, .from = {{6, 8}}, .to = {5, 8}, .piece = Kind::Ki})},
          {entry({.color = B, .from = {{6, 8}}, .to = {5, 8}, .piece = Kind::Ki, .relative = Relative::M})}),
      completes(
          "右上 when neither word alone decides",
          position_of({{6, 9, B, Kind::Gi},
                       {4, 9, B, Kind::Gi},
                       {4, 7, B, Kind::Gi},
                       {1, 9, B, Kind::Ou},
                       {5, 1, W, Kind::Ou}}),
          {entry({.color = B, .from = {{4, 9}}, .to = {5, 8}, .piece = Kind::Gi})},
          {entry({.color = B, .from = {{4, 9}}, .to = {5, 8}, .piece = Kind::Gi, .relative = Relative::RU})}),
      completes("a pinned gold is no candidate",
                position_of({{5, 8, B, Kind::Ki},
                             {3, 8, B, Kind::Ki},
                             {5, 9, B, Kind::Ou},
                             {5, 5, W, Kind::Hi},
                             {1, 1, W, Kind::Ou}}),
                {entry({.color = B, .to = {4, 7}, .piece = Kind::Ki})},
                {entry({.color = B, .from = {{3, 8}}, .to = {4, 7}, .piece = Kind::Ki})}),
      completes("drop marker becomes a drop", with_hand(even, B, Kind::Fu, 1),
                {entry({.color = B, .from = {{0, 0}}, .to = {5, 5}, .piece = Kind::Fu})},
                {entry({.color = B, .to = {5, 5}, .piece = Kind::Fu})}),
      completes("打 stays a drop though one board piece could move there",
                with_hand(position_of({{9, 9, B, Kind::Ka}, {1, 9, B, Kind::Ou}, {1, 1, W, Kind::Ou}}), B,
                          Kind::Ka, 1),
                {entry({.color = B, .to = {5, 5}, .piece = Kind::Ka, .relative = Relative::H})},
                {entry({.color = B, .to = {5, 5}, .piece = Kind::Ka, .relative = Relative::H})}),
      completes(
          "the one candidate wins whatever another relative word says",
          position_of({{9, 9, B, Kind::Ka}, {1, 9, B, Kind::Ou}, {1, 1, W, Kind::Ou}}),
          {entry({.color = B, .to = {5, 5}, .piece = Kind::Ka, .relative = Relative::D})},
          {entry({.color = B, .from = {{9, 9}}, .to = {5, 5}, .piece = Kind::Ka, .relative = Relative::D})}),
      completes("打 derived for a drop",
                with_hand(position_of({{9, 9, B, Kind::Ka}, {1, 9, B, Kind::Ou}, {1, 1, W, Kind::Ou}}), B,
                          Kind::Ka, 1),
                {entry({.color = B, .from = {{0, 0}}, .to = {5, 5}, .piece = Kind::Ka})},
                {entry({.color = B, .to = {5, 5}, .piece = Kind::Ka, .relative = Relative::H})}),
      completes("drop of a piece not in hand ends the line", even,
                {entry({.color = B, .from = {{0, 0}}, .to = {5, 5}, .piece = Kind::Ka}),
                 entry({.color = W, .to = {3, 4}, .piece = Kind::Fu})},
                {special(Special::IllegalMove), entry({.color = W, .to = {3, 4}, .piece = Kind::Fu})}, 0),
      completes("move of the opponent's piece is illegal", even,
                {entry({.color = B, .from = {{3, 3}}, .to = {3, 4}, .piece = Kind::Fu})},
                {special(Special::IllegalMove)}, 0),
      fails("move from an empty square", even,
            {entry({.color = B, .from = {{5, 5}}, .to = {5, 4}, .piece = Kind::Fu})},
            "No pieces at Square(41)"),
      completes("２三歩成(24)", position_of({{2, 4, B, Kind::Fu}, {5, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}}),
                {entry({.color = B, .from = {{2, 4}}, .to = {2, 3}, .piece = Kind::Fu, .promote = true})},
                {entry({.color = B, .from = {{2, 4}}, .to = {2, 3}, .piece = Kind::Fu, .promote = true})}),
      completes("２三歩(24) declines",
                position_of({{2, 4, B, Kind::Fu}, {5, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}}),
                {entry({.color = B, .from = {{2, 4}}, .to = {2, 3}, .piece = Kind::Fu})},
                {entry({.color = B, .from = {{2, 4}}, .to = {2, 3}, .piece = Kind::Fu, .promote = false})}),
      completes("CSA style: the kind after the move",
                position_of({{2, 4, B, Kind::Fu}, {5, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}}),
                {entry({.color = B, .from = {{2, 4}}, .to = {2, 3}, .piece = Kind::To})},
                {entry({.color = B, .from = {{2, 4}}, .to = {2, 3}, .piece = Kind::Fu, .promote = true})}),
      completes("promoted piece has no promotion flag",
                position_of({{2, 3, B, Kind::To}, {5, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}}),
                {entry({.color = B, .from = {{2, 3}}, .to = {2, 2}, .piece = Kind::To, .promote = false})},
                {entry({.color = B, .from = {{2, 3}}, .to = {2, 2}, .piece = Kind::To})}),
      completes("white's promotion zone",
                position_of({{8, 6, W, Kind::Gi}, {5, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}}, W),
                {entry({.color = W, .from = {{8, 6}}, .to = {8, 7}, .piece = Kind::Gi})},
                {entry({.color = W, .from = {{8, 6}}, .to = {8, 7}, .piece = Kind::Gi, .promote = false})}),
      completes(
          "side totals replace the stated totals", even,
          {timed({.color = B, .to = {7, 6}, .piece = Kind::Fu}, {.m = 0, .s = 10}, {.h = 9, .m = 9, .s = 9}),
           timed({.color = W, .to = {3, 4}, .piece = Kind::Fu}, {.m = 0, .s = 5}),
           timed({.color = B, .to = {2, 6}, .piece = Kind::Fu}, {.m = 0, .s = 20})},
          {timed({.color = B, .from = {{7, 7}}, .to = {7, 6}, .piece = Kind::Fu}, {.m = 0, .s = 10},
                 {.h = 0, .m = 0, .s = 10}),
           timed({.color = W, .from = {{3, 3}}, .to = {3, 4}, .piece = Kind::Fu}, {.m = 0, .s = 5},
                 {.h = 0, .m = 0, .s = 5}),
           timed({.color = B, .from = {{2, 7}}, .to = {2, 6}, .piece = Kind::Fu}, {.m = 0, .s = 20},
                 {.h = 0, .m = 0, .s = 30})}),
      completes("totals carry minutes and saturate hours instead of wrapping", even,
                {timed({.color = B, .to = {7, 6}, .piece = Kind::Fu}, {.h = 250, .m = 59, .s = 59}),
                 timed({.color = W, .to = {3, 4}, .piece = Kind::Fu}, {.m = 0, .s = 0}),
                 timed({.color = B, .to = {2, 6}, .piece = Kind::Fu}, {.h = 10, .m = 0, .s = 1})},
                {timed({.color = B, .from = {{7, 7}}, .to = {7, 6}, .piece = Kind::Fu},
                       {.h = 250, .m = 59, .s = 59}, {.h = 250, .m = 59, .s = 59}),
                 timed({.color = W, .from = {{3, 3}}, .to = {3, 4}, .piece = Kind::Fu}, {.m = 0, .s = 0},
                       {.h = 0, .m = 0, .s = 0}),
                 timed({.color = B, .from = {{2, 7}}, .to = {2, 6}, .piece = Kind::Fu},
                       {.h = 10, .m = 0, .s = 1}, {.h = 255, .m = 0, .s = 0})}),
      fails("destination off the board", even, {entry({.color = B, .to = {10, 6}, .piece = Kind::Fu})},
            "Failed to convert: Invalid (file, rank) for `Square`: (10, 6)"),
      fails("origin off the board is no drop", with_hand(even, B, Kind::Fu, 1),
            {entry({.color = B, .from = {{10, 6}}, .to = {5, 5}, .piece = Kind::Fu})},
            "Failed to convert: Invalid (file, rank) for `Square`: (10, 6)"),
      fails("origin with file 0 only is no drop", with_hand(even, B, Kind::Fu, 1),
            {entry({.color = B, .from = {{0, 5}}, .to = {5, 5}, .piece = Kind::Fu})},
            "Failed to convert: Invalid (file, rank) for `Square`: (0, 5)"),
      fails("two Black moves in a row", even,
            {entry({.color = B, .to = {7, 6}, .piece = Kind::Fu}),
             entry({.color = B, .to = {2, 6}, .piece = Kind::Fu})},
            "Invalid color"),
      completes(
          "a special ends the line; later entries stay unchecked", even,
          {special(Special::Toryo), entry({.color = W, .from = {{5, 5}}, .to = {0, 0}, .piece = Kind::Ou})},
          {special(Special::Toryo), entry({.color = W, .from = {{5, 5}}, .to = {0, 0}, .piece = Kind::Ou})}),
      completes("a variation is cut on its own; the main line goes on", even,
                {with_forks(entry({.color = B, .to = {7, 6}, .piece = Kind::Fu}),
                            {{entry({.color = B, .from = {{3, 3}}, .to = {3, 4}, .piece = Kind::Fu}),
                              entry({.color = W, .to = {8, 4}, .piece = Kind::Fu})}}),
                 entry({.color = W, .to = {3, 4}, .piece = Kind::Fu})},
                {with_forks(entry({.color = B, .from = {{7, 7}}, .to = {7, 6}, .piece = Kind::Fu}),
                            {{special(Special::IllegalMove)}}),
                 entry({.color = W, .from = {{3, 3}}, .to = {3, 4}, .piece = Kind::Fu})}),
      fails("同 at the start of a variation at ply 1", even,
            {with_forks(entry({.color = B, .to = {7, 6}, .piece = Kind::Fu}),
                        {{entry({.color = B, .to = {0, 0}, .piece = Kind::Fu, .same = true})}})},
            "No previous move"),
      fails("a variation's error comes before its entry's", even,
            {with_forks(entry({.color = W, .to = {7, 6}, .piece = Kind::Fu}),
                        {{entry({.color = B, .from = {{5, 5}}, .to = {5, 4}, .piece = Kind::Fu})}})},
            "No pieces at Square(41)"),
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The case is const and normalize_moves edits the line it is given, so it works on a copy.
    std::vector<MoveFormat> line = c.line;
    // Both sides start with no time used, and each side adds up only its own moves. With 10 s and
    // then 20 s Black reaches 30 s whatever White spent between. In the saturating row 250:59:59
    // plus 10:00:01 makes 261:00:00, which is held at 255:00:00 because the hours stop at 255.
    const auto result = normalize_moves(line, c.start, SideTotals{});
    if (!c.error.empty()) {
      // An ASSERT leaves the whole test, so the rows after a failed one do not run. It has to come
      // before error() is read, which needs a result that holds an error.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().to_string(), c.error);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    // The result wraps an optional index: one dereference reaches the optional and a second
    // reaches the index. Comparing the optionals also catches a line that was cut when no cut was
    // expected.
    EXPECT_EQ(*result, c.cut);
    // For the outermost line the caller is told where to cut and does the cutting itself, keeping
    // the entry at the index. A cut variation, by contrast, is expected to come back already
    // shortened.
    if (*result) line.resize(**result + 1);
    std::vector<MoveFormat> expected = c.completed;
    // The expected line is shortened in the same way, so a row may still list the entries after
    // the cut without affecting the comparison.
    if (c.cut) expected.resize(*c.cut + 1);
    EXPECT_EQ(line, expected);
  }
}

// One row for the choice of origin by a relative word. All the pieces listed besides the kings are
// set up before a single move without an origin is normalized.
struct RelativeCase {
  const char* what;
  JkfColor side;
  std::vector<Placed> pieces;  // besides Black's king on ９九 and White's on １一
  PlaceFormat to;
  Kind kind;
  Relative relative;
  // The origin chosen, or the exact error text.
  std::optional<PlaceFormat> from;
  // Left empty by picks and filled by refuses, and the loop decides by it which result to expect.
  std::string error;
};

// The expected origin is a plain place here, not an optional one, so a row that expects success
// cannot leave it out.
RelativeCase picks(const char* what, JkfColor side, std::vector<Placed> pieces, PlaceFormat to, Kind kind,
                   Relative relative, PlaceFormat from) {
  return RelativeCase{what, side, std::move(pieces), to, kind, relative, from, {}};
}
RelativeCase refuses(const char* what, JkfColor side, std::vector<Placed> pieces, PlaceFormat to, Kind kind,
                     Relative relative, std::string error) {
  return RelativeCase{what, side, std::move(pieces), to, kind, relative, std::nullopt, std::move(error)};
}

// 左 and 右 compare the candidates with each other from the mover's side, not with the
// destination's file; 直 is the piece moving straight forward.
TEST(NormalizeMovesTest, RelativeWordsChooseAmongTheCandidates) {
  const Kind Um = Kind::Um;
  const Kind Ry = Kind::Ry;
  const Kind Ki = Kind::Ki;
  const Kind Gi = Kind::Gi;
  // With horses on ５六 and ３七 going to ５五, 左 means ５六, as it has the higher file of the two, even
  // though it stands on the destination's own file. For White the order turns round: of ５四 and ７三
  // the left one is ５四. In a double word the side is judged only among pieces with the named
  // motion: for silvers on ４九, ５九 and ６七 going to ５八, 左上 gives ５九, because ６七 lies further left
  // but moves back.
  const RelativeCase cases[] = {
      picks("同馬左: the horse on the destination's file, its rival to the right", B,
            {{5, 6, B, Um}, {3, 7, B, Um}}, {5, 5}, Um, Relative::L, {5, 6}),
      picks("馬右: the horse to the right", B, {{5, 6, B, Um}, {3, 7, B, Um}}, {5, 5}, Um, Relative::R,
            {3, 7}),
      picks("馬左上: both horses move forward", B, {{5, 6, B, Um}, {3, 7, B, Um}}, {5, 5}, Um, Relative::LU,
            {5, 6}),
      picks("馬左引: both horses move back", B, {{5, 4, B, Um}, {3, 3, B, Um}}, {5, 5}, Um, Relative::LD,
            {5, 4}),
      picks("White's 馬左 on a mirrored board", W, {{5, 4, W, Um}, {7, 3, W, Um}}, {5, 5}, Um, Relative::L,
            {5, 4}),
      picks("White's 馬右 on a mirrored board", W, {{5, 4, W, Um}, {7, 3, W, Um}}, {5, 5}, Um, Relative::R,
            {7, 3}),
      picks("White's 龍左: the dragon on the destination's file", W, {{5, 3, W, Ry}, {6, 4, W, Ry}}, {5, 5},
            Ry, Relative::L, {5, 3}),
      picks("White's 龍右上", W, {{5, 3, W, Ry}, {6, 4, W, Ry}}, {5, 5}, Ry, Relative::RU, {6, 4}),
      refuses("龍左 cannot tell apart two dragons on one file", B, {{5, 7, B, Ry}, {5, 3, B, Ry}}, {5, 5}, Ry,
              Relative::L, "Move `from` is ambiguous: [Square(39), Square(43)]"),
      picks("龍上 of two dragons on one file", B, {{5, 7, B, Ry}, {5, 3, B, Ry}}, {5, 5}, Ry, Relative::U,
            {5, 7}),
      picks("龍引 of two dragons on one file", B, {{5, 7, B, Ry}, {5, 3, B, Ry}}, {5, 5}, Ry, Relative::D,
            {5, 3}),
      picks("金直: the gold moving forward, not the one moving back", B, {{5, 9, B, Ki}, {5, 7, B, Ki}},
            {5, 8}, Ki, Relative::C, {5, 9}),
      picks("White's 金直", W, {{5, 1, W, Ki}, {5, 3, W, Ki}}, {5, 2}, Ki, Relative::C, {5, 1}),
      picks("金右: the gold on the destination's file, its rival to the left", B,
            {{5, 9, B, Ki}, {6, 9, B, Ki}}, {5, 8}, Ki, Relative::R, {5, 9}),
      picks("金右寄", B, {{6, 8, B, Ki}, {4, 8, B, Ki}, {5, 9, B, Ki}}, {5, 8}, Ki, Relative::RM, {4, 8}),
      picks("金左寄", B, {{6, 8, B, Ki}, {4, 8, B, Ki}, {5, 9, B, Ki}}, {5, 8}, Ki, Relative::LM, {6, 8}),
      picks("White's 金右寄", W, {{6, 2, W, Ki}, {4, 2, W, Ki}, {5, 1, W, Ki}}, {5, 2}, Ki, Relative::RM,
            {6, 2}),
      picks("銀左: the silver on the destination's file, its rival to the right", B,
            {{5, 9, B, Gi}, {4, 9, B, Gi}}, {5, 8}, Gi, Relative::L, {5, 9}),
      picks("銀左上 with a third silver moving back", B, {{4, 9, B, Gi}, {5, 9, B, Gi}, {6, 7, B, Gi}},
            {5, 8}, Gi, Relative::LU, {5, 9}),
      picks("銀引 of three silvers", B, {{4, 9, B, Gi}, {5, 9, B, Gi}, {6, 7, B, Gi}}, {5, 8}, Gi,
            Relative::D, {6, 7}),
      picks("White's 銀左: the silver on the destination's file", W, {{5, 1, W, Gi}, {6, 1, W, Gi}}, {5, 2},
            Gi, Relative::L, {5, 1}),
      picks("White's 銀右", W, {{5, 1, W, Gi}, {6, 1, W, Gi}}, {5, 2}, Gi, Relative::R, {6, 1}),
      picks("White's 銀左引", W, {{4, 3, W, Gi}, {6, 3, W, Gi}, {5, 1, W, Gi}}, {5, 2}, Gi, Relative::LD,
            {4, 3}),
      picks("White's 銀右引", W, {{4, 3, W, Gi}, {6, 3, W, Gi}, {5, 1, W, Gi}}, {5, 2}, Gi, Relative::RD,
            {6, 3}),
      refuses("銀右寄 where no silver moves sideways", B, {{4, 9, B, Gi}, {5, 9, B, Gi}}, {5, 8}, Gi,
              Relative::RM, "Move `from` is ambiguous: []"),
  };
  for (const RelativeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The side to move has to equal the colour of the entry built below, because a move by the
    // other side is refused for its colour before the relative word can be tested.
    PartialPosition start = position_of({{9, 9, B, Kind::Ou}, {1, 1, W, Kind::Ou}}, c.side);
    for (const Placed& p : c.pieces)
      start.set_piece(sq(p.file, p.rank), ColoredPiece{p.color, p.kind});
    // The origin is left out on purpose: with one written, there would be nothing for the relative
    // word to choose.
    std::vector<MoveFormat> line = {
        entry({.color = c.side, .to = c.to, .piece = c.kind, .relative = c.relative})};
    const auto result = normalize_moves(line, start, SideTotals{});
    if (!c.error.empty()) {
      // Success is turned into a string first, so a move accepted by mistake fails with a readable
      // difference and error() is never called on a result that holds none.
      EXPECT_EQ(result ? std::string("success") : result.error().to_string(), c.error);
      continue;
    }
    // Records the failure and moves on, unlike an ASSERT, so the remaining rows still run and one
    // broken word does not hide the others.
    if (!result) {
      ADD_FAILURE() << result.error().to_string();
      continue;
    }
    EXPECT_EQ(line[0].move->from, c.from);
    EXPECT_EQ(line[0].move->relative, c.relative);  // a written word is kept
  }
}

// Black has used 10 s before the third entry. The main move adds 1:00 and reaches 1:10, while the
// variation replaces that same move and adds its 50 s to the 10 s, giving 1:00. Had it started
// from the total after the main move, it would show 2:00.
TEST(NormalizeMovesTest, VariationStartsFromTotalsBeforeItsEntry) {
  std::vector<MoveFormat> line = {
      timed({.color = B, .to = {7, 6}, .piece = Kind::Fu}, {.m = 0, .s = 10}),
      timed({.color = W, .to = {3, 4}, .piece = Kind::Fu}, {.m = 0, .s = 5}),
      with_forks(timed({.color = B, .to = {2, 6}, .piece = Kind::Fu}, {.m = 1, .s = 0}),
                 {{timed({.color = B, .to = {1, 6}, .piece = Kind::Fu}, {.m = 0, .s = 50})}}),
  };
  ASSERT_TRUE(normalize_moves(line, PartialPosition::even_game(), SideTotals{}).has_value());
  // TimeFormat is filled in the order hours, minutes, seconds. The extra parentheses are needed
  // because the macro would otherwise split its arguments at the commas inside the braces.
  EXPECT_EQ(line[2].time->total, (TimeFormat{0, 1, 10}));
  EXPECT_EQ((*line[2].forks)[0][0].time->total, (TimeFormat{0, 1, 0}));
}

// Normalizing or destroying this record with one nested call per variation would use stack in
// proportion to the depth, here 20000 levels. The test passes only if both steps get through that
// depth.
TEST(NormalizeMovesTest, DeepVariationsAndLongLinesNeedNoStack) {
  // 20000 nested variations, each replacing the first move of the one above it.
  std::vector<MoveFormat> line = {entry({.color = B, .to = {7, 6}, .piece = Kind::Fu})};
  // Points at the variation most recently added. It stays valid through the loop because each
  // owning vector receives one element and is not grown again.
  std::vector<MoveFormat>* innermost = &line;
  for (int depth = 0; depth < 20000; ++depth) {
    // Creates the list of forks in the only entry of the current level, then one empty variation
    // in it, which becomes the level for the next round.
    auto& forks = (*innermost)[0].forks.emplace();
    innermost = &forks.emplace_back();
    innermost->push_back(entry({.color = B, .to = {2, 6}, .piece = Kind::Fu}));
  }
  ASSERT_TRUE(normalize_moves(line, PartialPosition::even_game(), SideTotals{}).has_value());
  // Each variation replaces a first move, so even the deepest one is played from the even game and
  // finds its pawn on ２七. Reading through the old pointer relies on the normalizer editing the
  // entries in place.
  EXPECT_EQ((*innermost)[0].move->from, (PlaceFormat{2, 7}));
  // Taken apart level by level by the record's destructor.
  JsonKifuFormat record;
  // Moving hands over the whole chain, so it is the record and not the local vector that has to
  // tear it down at the end of the test.
  record.moves = std::move(line);
}

// One row for normalize_jkf. A row with neither a check nor an error asserts only that normalizing
// succeeds.
struct RecordCase {
  const char* what;
  JsonKifuFormat record;
  // May be empty, and calling an empty std::function throws, so the loop tests it first.
  std::function<void(const JsonKifuFormat&)> check;
  std::string error;
};

// Without an initial value the record is played from the even game. The entries are taken by value
// and moved on into the record.
JsonKifuFormat record_with(std::optional<Initial> initial, std::vector<MoveFormat> after_start) {
  JsonKifuFormat record;
  record.initial = std::move(initial);
  // The first entry of a record stands for the start and holds no move, so the first move played
  // is at moves[1] and the second at moves[2].
  record.moves.emplace_back();
  for (MoveFormat& e : after_start)
    record.moves.push_back(std::move(e));
  return record;
}

// States the position as explicit board data under the preset Other, which gives the normalizer
// the chance to recognise the layout and swap the data for a named preset.
Initial explicit_initial(const PartialPosition& position, Preset preset = Preset::Other) {
  return Initial{preset, state_of(position)};
}

// Builds a handicap layout by clearing squares of the even game. White is to move, as in a
// handicap game; the side is part of the match, since an even board with White to move is not
// reduced to HIRATE.
PartialPosition layout_without(std::initializer_list<std::pair<int, int>> squares) {
  PartialPosition position = PartialPosition::even_game();
  for (auto [file, rank] : squares)
    position.set_piece(sq(file, rank), std::nullopt);
  position.set_side_to_move(W);
  return position;
}

// Covers what concerns the record as a whole: naming the starting layout, exchanging the colours
// of a handicap record that begins with Black, and cutting the main line. A layout becomes a
// preset only on a full match: with １一 empty it is KY, but with ９一 empty it stays explicit data.
TEST(NormalizeJkfTest, PresetsHandicapColoursAndCuts) {
  PartialPosition even_white = PartialPosition::even_game();
  even_white.set_side_to_move(W);
  const RecordCase cases[] = {
      {"even-game board becomes HIRATE",
       record_with(explicit_initial(PartialPosition::even_game()), {}),
       [](const JsonKifuFormat& r) {
         EXPECT_EQ(r.initial, (Initial{Preset::Hirate, std::nullopt}));
       },
       {}},
      {"even-game board with White to move stays",
       record_with(explicit_initial(even_white), {}),
       [](const JsonKifuFormat& r) { EXPECT_TRUE(r.initial->data.has_value()); },
       {}},
      {"even-game board with a pawn in hand stays",
       [] {
         Initial initial = explicit_initial(PartialPosition::even_game());
         // Board and side to move still match the even game, so only this one pawn keeps the
         // position from being reduced to HIRATE.
         initial.data->hands[1].fu = 1;
         return record_with(initial, {});
       }(),
       [](const JsonKifuFormat& r) { EXPECT_EQ(r.initial->preset, Preset::Other); },
       {}},
      {"香落ち layout becomes KY",
       record_with(explicit_initial(layout_without({{1, 1}})), {}),
       [](const JsonKifuFormat& r) {
         EXPECT_EQ(r.initial, (Initial{Preset::Ky, std::nullopt}));
       },
       {}},
      {"十枚落ち layout becomes 10",
       record_with(explicit_initial(layout_without(
                       {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {8, 1}, {2, 1}, {7, 1}, {3, 1}, {6, 1}, {4, 1}})),
                   {}),
       [](const JsonKifuFormat& r) {
         EXPECT_EQ(r.initial, (Initial{Preset::Ten, std::nullopt}));
       },
       {}},
      {"右香落ち layout stays explicit",
       record_with(explicit_initial(layout_without({{9, 1}})), {}),
       [](const JsonKifuFormat& r) {
         EXPECT_EQ(r.initial->preset, Preset::Other);
         EXPECT_TRUE(r.initial->data.has_value());
       },
       {}},
      {"handicap record written with Black first has its colours exchanged",
       record_with(Initial{Preset::Ka, std::nullopt},
                   {entry({.color = B, .to = {3, 4}, .piece = Kind::Fu}),
                    with_forks(entry({.color = W, .to = {7, 6}, .piece = Kind::Fu}),
                               {{special(Special::BlackIllegalAction)}})}),
       [](const JsonKifuFormat& r) {
         // The move was written as Black's, but a handicap game starts with White. After the
         // exchange it is White's pawn move to ３四, which is why its origin is found on ３三.
         EXPECT_EQ(r.moves[1].move->color, W);
         EXPECT_EQ(r.moves[1].move->from, (PlaceFormat{3, 3}));
         EXPECT_EQ(r.moves[2].move->color, B);
         // The exchange also reaches into variations and changes specials that name a side, not
         // just the colours of moves.
         EXPECT_EQ((*r.moves[2].forks)[0][0].special, Special::WhiteIllegalAction);
       },
       {}},
      {"handicap record already starting with White is left alone",
       record_with(Initial{Preset::Ka, std::nullopt}, {entry({.color = W, .to = {3, 4}, .piece = Kind::Fu})}),
       [](const JsonKifuFormat& r) { EXPECT_EQ(r.moves[1].move->color, W); },
       {}},
      {"OTHER without data",
       record_with(Initial{Preset::Other, std::nullopt}, {}),
       {},
       "Failed to convert: Invalid initial board: no data with preset `OTHER`"},
      {"explicit position with hands",
       record_with(explicit_initial(
                       with_hand(position_of({{5, 9, B, Kind::Ou}, {5, 1, W, Kind::Ou}}), B, Kind::Hi, 1)),
                   {entry({.color = B, .from = {{0, 0}}, .to = {5, 2}, .piece = Kind::Hi})}),
       {},
       {}},
      {"main line cut after the illegal move",
       record_with(std::nullopt, {entry({.color = B, .to = {7, 6}, .piece = Kind::Fu}),
                                  entry({.color = W, .from = {{0, 0}}, .to = {5, 5}, .piece = Kind::Ka}),
                                  entry({.color = B, .to = {2, 6}, .piece = Kind::Fu})}),
       [](const JsonKifuFormat& r) {
         // Three entries remain: the start, ７六 and the special that replaced White's drop of a
         // bishop not in hand. An ASSERT inside a lambda leaves only the lambda, which is enough
         // to protect the indexing below.
         ASSERT_EQ(r.moves.size(), 3u);
         EXPECT_EQ(r.moves[2].special, Special::IllegalMove);
         EXPECT_FALSE(r.moves[2].move.has_value());
       },
       {}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    JsonKifuFormat record = c.record;
    const auto result = normalize_jkf(record);
    if (!c.error.empty()) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().to_string(), c.error);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    if (c.check) c.check(record);
  }
}

// make_move checks ownership, occupancy, promotion and hands, but not how a piece moves: a pawn
// going from ７七 to １五 is accepted. Code that needs legal moves has to check them separately. The
// rows for a promoted kind and for an occupied square put a pawn in hand, so that the refusal
// cannot come from an empty hand.
TEST(PartialPositionTest, MakeMoveRefusesOnlyBasicFaults) {
  const PartialPosition even = PartialPosition::even_game();
  const struct {
    const char* what;
    PartialPosition position;
    PartialMove move;
    // Empty means that the move is expected to be accepted.
    std::optional<MoveRefusal> refusal;
  } cases[] = {
      {"any board move of an own piece, however it moves", even, BoardMove{sq(7, 7), sq(1, 5), false},
       std::nullopt},
      {"empty origin", even, BoardMove{sq(5, 5), sq(5, 4), false}, MoveRefusal::NoOwnPieceAtOrigin},
      {"opponent's piece", even, BoardMove{sq(3, 3), sq(3, 4), false}, MoveRefusal::NoOwnPieceAtOrigin},
      {"gold cannot promote", even, BoardMove{sq(6, 9), sq(6, 8), true}, MoveRefusal::CannotPromote},
      {"own piece on the destination", even, BoardMove{sq(8, 8), sq(7, 7), false},
       MoveRefusal::DestinationBlocked},
      {"opponent's king on the destination", even, BoardMove{sq(5, 9), sq(5, 1), false},
       MoveRefusal::DestinationBlocked},
      {"drop of a promoted kind", with_hand(even, B, Kind::Fu, 1), DropMove{sq(5, 5), {B, Kind::To}},
       MoveRefusal::NotDroppable},
      {"drop not in hand", even, DropMove{sq(5, 5), {B, Kind::Fu}}, MoveRefusal::NotInHand},
      {"drop on an occupied square", with_hand(even, B, Kind::Fu, 1), DropMove{sq(5, 7), {B, Kind::Fu}},
       MoveRefusal::DropOnOccupied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PartialPosition position = c.position;
    const auto result = position.make_move(c.move);
    if (c.refusal) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.refusal);
    } else {
      EXPECT_TRUE(result.has_value());
      // An accepted move passes the turn and is remembered as the last move. White is expected
      // because the accepted row starts with Black to move.
      EXPECT_EQ(position.side_to_move(), W);
      EXPECT_EQ(position.last_move(), c.move);
    }
  }
}

// A hand count stops at 255. Adding 250 and then 1000 would leave 226 if the count wrapped at 256.
TEST(PartialPositionTest, HandCountsSaturate) {
  PartialPosition position = position_of({{5, 5, B, Kind::Hi}, {5, 4, W, Kind::Fu}});
  position.add_to_hand(B, Kind::Fu, 250);
  position.add_to_hand(B, Kind::Fu, 1000);
  EXPECT_EQ(position.hand_count(B, Kind::Fu), 255);
  // The rook takes White's pawn, which would be one more for the full hand. The count has to hold
  // on this path as well and not roll over to 0.
  ASSERT_TRUE(position.make_move(BoardMove{sq(5, 5), sq(5, 4), false}).has_value());
  EXPECT_EQ(position.hand_count(B, Kind::Fu), 255);
}

// The text runs from the side's mark through destination and piece to the relative word and then
// the promotion word. The last two appear only where they are needed: ７七 to ７六 has no rival piece
// and no choice of promotion, so it gets neither.
TEST(MoveNotationTest, WritesTheOfficialNotation) {
  PartialPosition even = PartialPosition::even_game();
  EXPECT_EQ(move_notation(even, BoardMove{sq(7, 7), sq(7, 6), false}), "▲７六歩");
  EXPECT_EQ(move_notation(two_golds(), BoardMove{sq(6, 9), sq(5, 8), false}), "▲５八金左");
  const PartialPosition three_golds = position_of({{6, 9, B, Kind::Ki},
                                                   {5, 9, B, Kind::Ki},
                                                   {4, 9, B, Kind::Ki},
                                                   {1, 9, B, Kind::Ou},
                                                   {9, 1, W, Kind::Ou}});
  // The gold on ５九 moves straight ahead between two rivals, so 左 or 右 could not single it out and
  // 直 is written.
  EXPECT_EQ(move_notation(three_golds, BoardMove{sq(5, 9), sq(5, 8), false}), "▲５八金直");
  const PartialPosition white_silvers =
      position_of({{6, 1, W, Kind::Gi}, {4, 1, W, Kind::Gi}, {9, 9, B, Kind::Ou}, {1, 3, W, Kind::Ou}}, W);
  // ６一 lies on White's right.
  EXPECT_EQ(move_notation(white_silvers, BoardMove{sq(6, 1), sq(5, 2), false}), "△５二銀右");
  EXPECT_EQ(move_notation(position_of({{2, 4, B, Kind::Fu}}), BoardMove{sq(2, 4), sq(2, 3), true}),
            "▲２三歩成");
  // The pawn enters the promotion zone and could promote, so declining has to be written out as
  // 不成.
  EXPECT_EQ(move_notation(position_of({{2, 4, B, Kind::Fu}}), BoardMove{sq(2, 4), sq(2, 3), false}),
            "▲２三歩不成");
  // With no piece on the origin there is nothing to name, and the result is an empty string, not
  // an error.
  EXPECT_EQ(move_notation(even, BoardMove{sq(5, 5), sq(5, 4), false}), "");
}

// move_relative returns the relative word as a value, without the promotion word that may follow
// it in the text. The rows pair moves with the word expected, and two of them are then written out
// in full to show that both functions agree.
TEST(MoveNotationTest, TheMarkerReadsTheNotationsRelativeWords) {
  const PartialPosition three_golds = position_of({{6, 9, B, Kind::Ki},
                                                   {5, 9, B, Kind::Ki},
                                                   {4, 9, B, Kind::Ki},
                                                   {1, 9, B, Kind::Ou},
                                                   {9, 1, W, Kind::Ou}});
  const PartialPosition white_silvers =
      position_of({{6, 1, W, Kind::Gi}, {4, 1, W, Kind::Gi}, {9, 9, B, Kind::Ou}, {1, 3, W, Kind::Ou}}, W);
  // Two silvers that both reach ２三 from below, one of them from straight below.
  const PartialPosition promoting_silvers =
      position_of({{2, 4, B, Kind::Gi}, {3, 4, B, Kind::Gi}, {9, 9, B, Kind::Ou}, {1, 1, W, Kind::Ou}});
  PartialPosition gold_in_hand = two_golds();
  // The golds on ６九 and ４九 can both reach ５八, so a drop there must be marked 打. Neither can reach
  // ５五, so a drop there needs no mark.
  gold_in_hand.add_to_hand(B, Kind::Ki, 1);
  struct Case {
    const char* what;
    PartialPosition position;
    PartialMove move;
    std::optional<Relative> relative;
  };
  // For the silvers, ２四 to ２三 is straight ahead and gives 直, while ３四 to ２三 comes from the higher
  // file, which is Black's left, and gives 左. Promoting or declining makes no difference to the
  // word.
  const std::vector<Case> cases = {
      {"no rival", PartialPosition::even_game(), BoardMove{sq(7, 7), sq(7, 6), false}, std::nullopt},
      {"side", two_golds(), BoardMove{sq(6, 9), sq(5, 8), false}, Relative::L},
      {"straight", three_golds, BoardMove{sq(5, 9), sq(5, 8), false}, Relative::C},
      {"side seen from White", white_silvers, BoardMove{sq(6, 1), sq(5, 2), false}, Relative::R},
      {"straight, then the promotion word", promoting_silvers, BoardMove{sq(2, 4), sq(2, 3), true}, Relative::C},
      {"side, then the non-promotion word", promoting_silvers, BoardMove{sq(3, 4), sq(2, 3), false}, Relative::L},
      {"no piece", PartialPosition::even_game(), BoardMove{sq(5, 5), sq(5, 4), false}, std::nullopt},
      {"drop a board piece could make", gold_in_hand, DropMove{sq(5, 8), {B, Kind::Ki}}, Relative::H},
      {"drop no board piece could make", gold_in_hand, DropMove{sq(5, 5), {B, Kind::Ki}}, std::nullopt},
  };
  // The failure message includes the written notation, so a wrong word can be compared at once
  // with the text made for the same move.
  for (const Case& c : cases)
    EXPECT_EQ(move_relative(c.position, c.move), c.relative) << c.what << ": " << move_notation(c.position, c.move);
  EXPECT_EQ(move_notation(promoting_silvers, BoardMove{sq(2, 4), sq(2, 3), true}), "▲２三銀直成");
  EXPECT_EQ(move_notation(promoting_silvers, BoardMove{sq(3, 4), sq(2, 3), false}), "▲２三銀左不成");
}

}  // namespace normalizer_test
}  // namespace
}  // namespace kifu_convert
