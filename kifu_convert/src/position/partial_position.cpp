/*
 * Keeps a shogi board with hands, side to move and last move, applies recorded moves to it, and
 * works out which pieces could have made a given move. One set of direction tables, written from
 * Black's side and mirrored by a sign for White, feeds both the forward test `reaches` and the
 * backward search `reachers`. `legal_origins` takes the candidates of that search and tries each
 * on a scratch board, where `in_check` uses the forward test to see whether the mover's king is
 * left attacked. `make_move` uses none of this: it checks ownership, promotion, occupancy and
 * hands, but not how a piece moves or whether a king is exposed.
 */
#include "kifu_convert/partial_position.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <span>

namespace kifu_convert {
namespace {

// An offset in files and ranks. As a slide it is repeated until something blocks it; as a step it
// is applied once and need not lead to a neighbouring square, as the knight's two ranks forward
// show.
struct Step {
  int file;
  int rank;
};

// Directions as Black sees them: a negative rank step moves towards rank 1, forward for Black.
constexpr std::array<Step, 6> kGoldSteps = {{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}}};
constexpr std::array<Step, 5> kSilverSteps = {{{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {1, 1}}};
// Holds all eight neighbouring directions, so `in_check` also uses it as the list of lines that
// lead out from a king.
constexpr std::array<Step, 8> kKingSteps = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
constexpr std::array<Step, 4> kDiagonals = {{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
constexpr std::array<Step, 4> kOrthogonals = {{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}};
constexpr std::array<Step, 2> kKnightSteps = {{{-1, -2}, {1, -2}}};
constexpr std::array<Step, 1> kForward = {{{0, -1}}};

// The spans only refer to the constant tables above, which live for the whole program, so a
// Movement can be returned and copied freely. A span over a local table would dangle.
struct Movement {
  std::span<const Step> steps;   // one square each
  std::span<const Step> slides;  // any distance until blocked
};

Movement movement(Kind kind) {
  switch (kind) {
    case Kind::Fu:
      return {kForward, {}};
    case Kind::Ky:
      return {{}, kForward};
    case Kind::Ke:
      return {kKnightSteps, {}};
    case Kind::Gi:
      return {kSilverSteps, {}};
    case Kind::Ki:
    case Kind::To:
    case Kind::Ny:
    case Kind::Nk:
    case Kind::Ng:
      return {kGoldSteps, {}};
    case Kind::Ka:
      return {{}, kDiagonals};
    case Kind::Hi:
      return {{}, kOrthogonals};
    case Kind::Ou:
      return {kKingSteps, {}};
    case Kind::Um:
      return {kOrthogonals, kDiagonals};
    case Kind::Ry:
      return {kDiagonals, kOrthogonals};
  }
  // Reached only by a value outside the enumerators; with both spans empty such a piece goes
  // nowhere.
  return {};
}

// Whether the piece on `from` can move to `to` as its kind moves, the squares between being empty.
// A slide is walked only along the one direction that points at `to`.
bool reaches(const PartialPosition& position, Square from, ColoredPiece piece, Square to) {
  // The tables are Black's view, so White's offsets are negated in both coordinates: a forward
  // step of (0, -1) becomes (0, 1).
  const int sign = piece.color == JkfColor::Black ? 1 : -1;
  const int file_delta = to.file() - from.file();
  const int rank_delta = to.rank() - from.rank();
  const Movement moves = movement(piece.kind);
  for (const Step& step : moves.steps) {
    if (step.file * sign == file_delta && step.rank * sign == rank_delta) return true;
  }
  // A piece does not reach its own square. Returning here also keeps `distance` from being zero in
  // the divisions below.
  if (moves.slides.empty() || (file_delta == 0 && rank_delta == 0)) return false;
  // The longer of the two deltas is the number of squares to travel. Deltas (3, -3) give distance
  // 3 and unit step (1, -1); deltas (1, 2) give distance 2 and step (0, 1), which multiplies back
  // to (0, 2) and is rejected as no straight line.
  const int distance = std::max(std::abs(file_delta), std::abs(rank_delta));
  const int file_step = file_delta / distance;
  const int rank_step = rank_delta / distance;
  // Only a straight or diagonal line can be slid along.
  if (file_step * distance != file_delta || rank_step * distance != rank_delta) return false;
  const bool slides_that_way = std::ranges::any_of(moves.slides, [&](const Step& step) {
    return step.file * sign == file_step && step.rank * sign == rank_step;
  });
  if (!slides_that_way) return false;
  for (int i = 1; i < distance; ++i) {
    // The dereference needs no test, since each square strictly between two board squares is on
    // the board. The loop stops short of `to`, so a piece standing there does not block; its
    // colour is left to the callers.
    if (position.piece_at(*Square::from_file_rank(from.file() + file_step * i, from.rank() + rank_step * i))) {
      return false;
    }
  }
  return true;
}

// The squares (by index) holding `mover` that can move to `to` as its kind moves, legal or not, in
// ascending order; `count` of them are used.
struct Reachers {
  // Indices run from 0 to 80, so they fit in a byte, and 81 entries are enough because no origin
  // is recorded twice.
  std::array<std::uint8_t, 81> indices{};
  std::size_t count = 0;
};

// Walks back from `to` the way the mover's kind moves: a step's origin is one square back, a slide's
// origin the first piece back along its line. Each origin square is found at most once, because no
// kind both steps and slides in the same direction.
Reachers reachers(const PartialPosition& position, Square to, ColoredPiece mover) {
  Reachers found;
  const int sign = mover.color == JkfColor::Black ? 1 : -1;
  const auto take = [&](Square from) { found.indices[found.count++] = static_cast<std::uint8_t>(from.index()); };
  const Movement moves = movement(mover.kind);
  for (const Step& step : moves.steps) {
    // Subtracting the step undoes the move. For a destination on rank 5 and the step (0, -1),
    // Black's origin is rank 6 and White's is rank 4. An origin off the board comes back empty and
    // is skipped.
    const auto from = Square::from_file_rank(to.file() - step.file * sign, to.rank() - step.rank * sign);
    if (from && position.piece_at(*from) == mover) take(*from);
  }
  for (const Step& step : moves.slides) {
    int file = to.file() - step.file * sign;
    int rank = to.rank() - step.rank * sign;
    while (const auto from = Square::from_file_rank(file, rank)) {
      if (const std::optional<ColoredPiece> piece = position.piece_at(*from)) {
        if (*piece == mover) take(*from);
        // The first piece met ends the line whether or not it is the mover, because nothing behind
        // it could slide through.
        break;
      }
      file -= step.file * sign;
      rank -= step.rank * sign;
    }
  }
  // The origins were found in the order of the direction tables. Sorting by index gives callers an
  // order that does not depend on how those tables are arranged.
  std::sort(found.indices.begin(), found.indices.begin() + static_cast<std::ptrdiff_t>(found.count));
  return found;
}

std::size_t hand_index(Kind kind) {
  // Usable as an index only after `is_hand_kind` has accepted the kind; the callers test that
  // first.
  return static_cast<std::size_t>(kind);
}

}  // namespace

std::optional<Square> Square::from_file_rank(int file, int rank) {
  if (file < 1 || file > 9 || rank < 1 || rank > 9) return std::nullopt;
  // Squares are numbered rank by rank within a file: file 7, rank 6 is 6 * 9 + 5 = 59, and file 9,
  // rank 9 is 80.
  return Square((file - 1) * 9 + (rank - 1));
}

Square Square::from_index(int index) {
  // Unlike `from_file_rank`, this cannot fail: -1 becomes 0 and 81 becomes 80. A loop over squares
  // must therefore keep its own bound, as it gets no sign of having run past the end.
  return Square(std::clamp(index, 0, 80));
}

std::string Square::to_string() const {
  return fmt::format("Square({})", number());
}

Square destination(const PartialMove& move) {
  return std::visit([](const auto& m) { return m.to; }, move);
}

// Empty both for kinds that have no promotion and for kinds already promoted, so an empty result
// alone does not tell the two apart.
std::optional<Kind> promoted(Kind kind) {
  switch (kind) {
    case Kind::Fu:
      return Kind::To;
    case Kind::Ky:
      return Kind::Ny;
    case Kind::Ke:
      return Kind::Nk;
    case Kind::Gi:
      return Kind::Ng;
    case Kind::Ka:
      return Kind::Um;
    case Kind::Hi:
      return Kind::Ry;
    default:
      return std::nullopt;
  }
}

// Defined for every kind: one that is not promoted comes back unchanged, so callers need not ask
// first.
Kind unpromoted(Kind kind) {
  switch (kind) {
    case Kind::To:
      return Kind::Fu;
    case Kind::Ny:
      return Kind::Ky;
    case Kind::Nk:
      return Kind::Ke;
    case Kind::Ng:
      return Kind::Gi;
    case Kind::Um:
      return Kind::Ka;
    case Kind::Ry:
      return Kind::Hi;
    default:
      return kind;
  }
}

bool is_hand_kind(Kind kind) {
  // Relies on the kinds that can be held having the enumerator values 0 to 6; reordering the
  // enumeration would break this test and the indexing of the hands.
  return static_cast<std::size_t>(kind) < 7;
}

PartialPosition PartialPosition::even_game() {
  PartialPosition position;
  // Reads the same from either end, so one table indexed by file serves both players although they
  // face each other. The Hi and Ka placed below are not symmetric in this way and are put down one
  // by one.
  constexpr std::array<Kind, 9> back_rank = {Kind::Ky, Kind::Ke, Kind::Gi, Kind::Ki, Kind::Ou,
                                             Kind::Ki, Kind::Gi, Kind::Ke, Kind::Ky};
  const auto put = [&](int file, int rank, JkfColor color, Kind kind) {
    position.set_piece(*Square::from_file_rank(file, rank), ColoredPiece{color, kind});
  };
  for (int file = 1; file <= 9; ++file) {
    const Kind kind = back_rank[static_cast<std::size_t>(file - 1)];
    put(file, 1, JkfColor::White, kind);
    put(file, 9, JkfColor::Black, kind);
    put(file, 3, JkfColor::White, Kind::Fu);
    put(file, 7, JkfColor::Black, Kind::Fu);
  }
  put(8, 2, JkfColor::White, Kind::Hi);
  put(2, 2, JkfColor::White, Kind::Ka);
  put(8, 8, JkfColor::Black, Kind::Ka);
  put(2, 8, JkfColor::Black, Kind::Hi);
  return position;
}

std::uint8_t PartialPosition::hand_count(JkfColor color, Kind kind) const {
  // Kinds that cannot be held count as zero, which also keeps the index below within the array.
  if (!is_hand_kind(kind)) return 0;
  return hands_[static_cast<std::size_t>(color)][hand_index(kind)];
}

void PartialPosition::add_to_hand(JkfColor color, Kind kind, unsigned count) {
  if (!is_hand_kind(kind)) return;
  std::uint8_t& stored = hands_[static_cast<std::size_t>(color)][hand_index(kind)];
  // Capping `count` first keeps the sum at 510 or less, so a huge count cannot wrap round. The
  // total then stops at 255, the most a byte holds: 250 plus 10 is stored as 255.
  const unsigned sum = static_cast<unsigned>(stored) + std::min(count, 255u);
  stored = static_cast<std::uint8_t>(std::min(sum, 255u));
}

// Every refusal returns before anything is changed, so after an error the position is as it was
// and the caller may go on using it. New checks belong ahead of the first change.
std::expected<void, MoveRefusal> PartialPosition::make_move(const PartialMove& move) {
  if (const auto* board_move = std::get_if<BoardMove>(&move)) {
    const std::optional<ColoredPiece> piece = piece_at(board_move->from);
    if (!piece || piece->color != side_to_move_) return std::unexpected(MoveRefusal::NoOwnPieceAtOrigin);
    std::optional<Kind> kind_after = piece->kind;
    if (board_move->promote) {
      kind_after = promoted(piece->kind);
      if (!kind_after) return std::unexpected(MoveRefusal::CannotPromote);
    }
    const std::optional<ColoredPiece> target = piece_at(board_move->to);
    // A king is never captured, and a move to its own origin is refused here too, because the
    // moving piece is itself the target.
    if (target && (target->color == side_to_move_ || target->kind == Kind::Ou)) {
      return std::unexpected(MoveRefusal::DestinationBlocked);
    }
    // A captured piece changes sides and loses its promotion: a captured To enters the hand as Fu.
    if (target) add_to_hand(side_to_move_, unpromoted(target->kind), 1);
    set_piece(board_move->from, std::nullopt);
    set_piece(board_move->to, ColoredPiece{side_to_move_, *kind_after});
  } else {
    const auto& drop = std::get<DropMove>(move);
    if (!is_hand_kind(drop.piece.kind)) return std::unexpected(MoveRefusal::NotDroppable);
    if (hand_count(side_to_move_, drop.piece.kind) == 0) return std::unexpected(MoveRefusal::NotInHand);
    if (piece_at(drop.to)) return std::unexpected(MoveRefusal::DropOnOccupied);
    // The count was found to be above zero just before; without that check the byte would wrap to
    // 255.
    --hands_[static_cast<std::size_t>(side_to_move_)][hand_index(drop.piece.kind)];
    set_piece(drop.to, ColoredPiece{side_to_move_, drop.piece.kind});
  }
  side_to_move_ = opposite(side_to_move_);
  last_move_ = move;
  return {};
}

bool in_check(const PartialPosition& position, JkfColor color) {
  std::optional<Square> king;
  for (int index = 0; index < 81 && !king; ++index) {
    const Square square = Square::from_index(index);
    if (position.piece_at(square) == ColoredPiece{color, Kind::Ou}) king = square;
  }
  // A side without a king is not in check, so partial boards work and `legal_origins` then drops
  // no candidate.
  if (!king) return false;
  // Whatever attacks the king stands first on one of the eight lines out of its square, or a
  // knight's jump away; only those pieces need asking.
  const auto attacks = [&](int file, int rank) {
    // Knight jumps from near an edge can point off the board, so the square is checked here rather
    // than by the caller.
    const std::optional<Square> square = Square::from_file_rank(file, rank);
    if (!square) return false;
    const std::optional<ColoredPiece> piece = position.piece_at(*square);
    return piece && piece->color != color && reaches(position, *square, *piece, *king);
  };
  for (const Step& line : kKingSteps) {
    int file = king->file() + line.file;
    int rank = king->rank() + line.rank;
    while (const auto square = Square::from_file_rank(file, rank)) {
      if (position.piece_at(*square)) {
        if (attacks(file, rank)) return true;
        // The first piece shields the king from whatever stands behind it, even when it gives no
        // check itself.
        break;
      }
      file += line.file;
      rank += line.rank;
    }
  }
  // Both ranks are tried for either colour; `reaches` then turns down a knight that faces the
  // wrong way.
  for (const int rank_step : {-2, 2}) {
    for (const int file_step : {-1, 1}) {
      if (attacks(king->file() + file_step, king->rank() + rank_step)) return true;
    }
  }
  return false;
}

// An upper bound on the size of `legal_origins`: the same search and the same test of the
// destination, without the trials for check. It lets callers skip those trials when the count
// already settles the question.
std::size_t reaching_origin_count(const PartialPosition& position, Square to, JkfColor color, Kind kind) {
  const std::optional<ColoredPiece> target = position.piece_at(to);
  if (target && target->color == color) return 0;
  return reachers(position, to, ColoredPiece{color, kind}).count;
}

std::vector<Square> legal_origins(const PartialPosition& position, Square to, JkfColor color, Kind kind) {
  std::vector<Square> origins;
  const std::optional<ColoredPiece> target = position.piece_at(to);
  if (target && target->color == color) return origins;
  const ColoredPiece mover{color, kind};
  const Reachers found = reachers(position, to, mover);
  if (found.count == 0) return origins;
  // Each candidate is tried on one scratch copy and put back afterwards.
  PartialPosition after = position;
  for (std::size_t i = 0; i < found.count; ++i) {
    // The index came from a real square, so the clamping in `from_index` does not alter it.
    const Square from = Square::from_index(found.indices[i]);
    // Promotion does not change what the moved piece blocks, so one trial covers both choices.
    after.set_piece(from, std::nullopt);
    // Overwriting the destination removes a captured piece, so taking the checking piece counts as
    // an answer to the check. When the king itself moves, `in_check` finds it on its new square.
    after.set_piece(to, mover);
    if (!in_check(after, color)) origins.push_back(from);
    after.set_piece(from, mover);
    // Restores the captured piece, or the empty square, so the next candidate starts from the
    // original board. The hands need no care, because `in_check` looks only at the board.
    after.set_piece(to, target);
  }
  return origins;
}

}  // namespace kifu_convert
