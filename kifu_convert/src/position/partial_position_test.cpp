// The origin search against a plain reference written from the movement rules: every piece of the
// asked kind tried on every square, and a king in check found by trying every enemy piece on the
// king's square. Random positions of few and many pieces, both colours, every kind and destination.
#include "kifu_convert/partial_position.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kifu_convert {
namespace {
namespace partial_position_test {

// A separate type and separate tables, so that a mistake in the tables of the code under test is
// not repeated in the reference.
struct Delta {
  int file;
  int rank;
};

// Black's view: rank −1 is forward.
std::vector<Delta> step_deltas(Kind kind) {
  const std::vector<Delta> gold{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}};
  switch (kind) {
    case Kind::Fu:
      return {{0, -1}};
    case Kind::Ke:
      return {{-1, -2}, {1, -2}};
    case Kind::Gi:
      return {{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {1, 1}};
    case Kind::Ki:
    case Kind::To:
    case Kind::Ny:
    case Kind::Nk:
    case Kind::Ng:
      return gold;
    case Kind::Ou:
      return {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    case Kind::Um:
      return {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    case Kind::Ry:
      return {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Kinds that only slide have no single steps; their directions come from `slide_deltas`.
    default:
      return {};
  }
}

std::vector<Delta> slide_deltas(Kind kind) {
  switch (kind) {
    case Kind::Ky:
      return {{0, -1}};
    case Kind::Ka:
    case Kind::Um:
      return {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    case Kind::Hi:
    case Kind::Ry:
      return {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    default:
      return {};
  }
}

bool on_board(int file, int rank) {
  return file >= 1 && file <= 9 && rank >= 1 && rank <= 9;
}

bool reference_reaches(const PartialPosition& position, Square from, ColoredPiece piece, Square to) {
  const int sign = piece.color == JkfColor::Black ? 1 : -1;
  for (const Delta& d : step_deltas(piece.kind)) {
    if (from.file() + d.file * sign == to.file() && from.rank() + d.rank * sign == to.rank()) return true;
  }
  for (const Delta& d : slide_deltas(piece.kind)) {
    // The loop has no bound of its own: it ends at the target, at the first piece in the way or at
    // the edge of the board.
    for (int i = 1;; ++i) {
      const int file = from.file() + d.file * sign * i;
      const int rank = from.rank() + d.rank * sign * i;
      if (!on_board(file, rank)) break;
      const Square square = *Square::from_file_rank(file, rank);
      // The target is compared before occupancy is tested, so an occupied destination still counts
      // as reached. In the other order no slide could capture.
      if (square == to) return true;
      if (position.piece_at(square)) break;
    }
  }
  return false;
}

bool reference_in_check(const PartialPosition& position, JkfColor color) {
  for (int k = 0; k < 81; ++k) {
    // An empty square compares unequal to the king as well, so this passes over everything but the
    // king.
    if (position.piece_at(Square::from_index(k)) != ColoredPiece{color, Kind::Ou}) continue;
    for (int a = 0; a < 81; ++a) {
      const auto piece = position.piece_at(Square::from_index(a));
      if (piece && piece->color != color &&
          reference_reaches(position, Square::from_index(a), *piece, Square::from_index(k))) {
        return true;
      }
    }
    // Only the king with the lowest index is judged, as in `in_check`, so the two would agree even
    // on a board with several.
    return false;
  }
  return false;
}

std::vector<Square> reference_origins(const PartialPosition& position, Square to, JkfColor color, Kind kind) {
  std::vector<Square> origins;
  const auto target = position.piece_at(to);
  if (target && target->color == color) return origins;
  // Ascending index order matters, because the test compares the lists element by element.
  for (int index = 0; index < 81; ++index) {
    const Square from = Square::from_index(index);
    if (position.piece_at(from) != ColoredPiece{color, kind}) continue;
    if (!reference_reaches(position, from, ColoredPiece{color, kind}, to)) continue;
    // A fresh copy for each candidate leaves nothing to restore, so the reference cannot share an
    // error in the put-back steps of `legal_origins`.
    PartialPosition after = position;
    after.set_piece(from, std::nullopt);
    after.set_piece(to, ColoredPiece{color, kind});
    if (!reference_in_check(after, color)) origins.push_back(from);
  }
  return origins;
}

// `pieces` is the number of attempts, not of pieces placed: a draw that hits an occupied square is
// dropped.
PartialPosition random_position(std::mt19937& random, int pieces) {
  PartialPosition position;
  std::uniform_int_distribution<int> square(0, 80);
  std::uniform_int_distribution<int> kind(0, static_cast<int>(kKindCount) - 1);
  std::uniform_int_distribution<int> colour(0, 1);
  // Usually both kings, sometimes one or none.
  for (const JkfColor color : {JkfColor::Black, JkfColor::White}) {
    // The first draw decides whether there is a king, with 75 chances in 81; the second picks its
    // square. White's king may land on Black's and replace it, which also leaves a side without
    // one.
    if (square(random) < 75) position.set_piece(Square::from_index(square(random)), ColoredPiece{color, Kind::Ou});
  }
  for (int i = 0; i < pieces; ++i) {
    const Square at = Square::from_index(square(random));
    if (position.piece_at(at)) continue;
    Kind k = static_cast<Kind>(kind(random));
    // Keeps each side at one king at most; the draw is turned into another kind rather than
    // repeated.
    if (k == Kind::Ou) k = Kind::Ry;
    position.set_piece(at, ColoredPiece{static_cast<JkfColor>(colour(random)), k});
  }
  return position;
}

TEST(LegalOrigins, AgreeWithTheReferenceOnRandomPositions) {
  // The fixed seed gives the same positions on every run with the same standard library, so a
  // failure can be repeated.
  std::mt19937 random(20261216);
  // Few pieces leave long open lines for slides, many pieces give blocked lines and captures. With
  // 40 trials each this makes 160 positions.
  for (const int pieces : {4, 12, 30, 60}) {
    for (int trial = 0; trial < 40; ++trial) {
      const PartialPosition position = random_position(random, pieces);
      for (const JkfColor color : {JkfColor::Black, JkfColor::White}) {
        // Compared first because `legal_origins` rests on it: a fault in finding checks is
        // reported as such and not as a wrong list of origins.
        ASSERT_EQ(in_check(position, color), reference_in_check(position, color)) << "pieces " << pieces;
        for (int kind = 0; kind < static_cast<int>(kKindCount); ++kind) {
          for (int to = 0; to < 81; ++to) {
            const Square square = Square::from_index(to);
            const std::vector<Square> expected =
                reference_origins(position, square, color, static_cast<Kind>(kind));
            ASSERT_EQ(legal_origins(position, square, color, static_cast<Kind>(kind)), expected)
                << "pieces " << pieces << " trial " << trial << " kind " << kind << " to " << to;
            // The count may be larger than the list, since it includes pieces whose move would
            // leave their own king in check, but never smaller.
            ASSERT_GE(reaching_origin_count(position, square, color, static_cast<Kind>(kind)), expected.size());
          }
        }
      }
    }
  }
}

}  // namespace partial_position_test
}  // namespace
}  // namespace kifu_convert
