/*
 * Completes a shogi record in place by replaying it from its start position. normalize_jkf first
 * reduces the start to a preset where it can, corrects the colours of handicap games and builds
 * the position, then hands the moves to normalize_line. That function walks the main line and its
 * variations, and normalize_entry fills in each move's missing or derived fields before making it
 * on the position. Position and time totals belong to one line and are copied for each variation.
 * An illegal move is no error: it becomes an IllegalMove ending and the line is cut there, whereas
 * other problems return a NormalizeError and leave the edits made so far.
 */
#include "kifu_convert/normalizer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "normalizer/relative_square.hpp"

namespace kifu_convert {
namespace {

// Both numbers count from 1 to 9. handicap_position dereferences the converted square unchecked,
// so the table may hold only squares on the board.
struct FileRank {
  int file;
  int rank;
};

// White's pieces removed from the even game for each handicap, in preset order from KY to 10.
const std::vector<FileRank>& handicap_removals(Preset preset) {
  // Built once, on first use, and indexed by the numeric value of the preset. Presets without an
  // assignment, such as Hirate, keep an empty list and remove nothing.
  static const std::array<std::vector<FileRank>, kPresetCount> removals = [] {
    std::array<std::vector<FileRank>, kPresetCount> table;
    const auto at = [&](Preset p) -> std::vector<FileRank>& { return table[static_cast<std::size_t>(p)]; };
    at(Preset::Ky) = {{1, 1}};
    at(Preset::KyR) = {{9, 1}};
    at(Preset::Ka) = {{2, 2}};
    at(Preset::Hi) = {{8, 2}};
    at(Preset::Hiky) = {{8, 2}, {1, 1}};
    at(Preset::Two) = {{8, 2}, {2, 2}};
    at(Preset::Three) = {{8, 2}, {2, 2}, {1, 1}};
    at(Preset::Four) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}};
    at(Preset::Five) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {8, 1}};
    at(Preset::FiveL) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {2, 1}};
    at(Preset::Six) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {8, 1}, {2, 1}};
    at(Preset::SevenL) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {8, 1}, {2, 1}, {3, 1}};
    at(Preset::SevenR) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {8, 1}, {2, 1}, {7, 1}};
    at(Preset::Eight) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {8, 1}, {2, 1}, {7, 1}, {3, 1}};
    at(Preset::Ten) = {{8, 2}, {2, 2}, {9, 1}, {1, 1}, {8, 1}, {2, 1}, {7, 1}, {3, 1}, {6, 1}, {4, 1}};
    return table;
  }();
  return removals[static_cast<std::size_t>(preset)];
}

bool is_handicap(Preset preset) {
  return preset != Preset::Hirate && preset != Preset::Other;
}

// Starts from the even game and clears the listed squares; Preset::Hiky, for instance, empties 8-2
// and 1-1. White gives the handicap and moves first, so the side to move changes as well.
PartialPosition handicap_position(Preset preset) {
  PartialPosition position = PartialPosition::even_game();
  for (const FileRank& square : handicap_removals(preset)) {
    position.set_piece(*Square::from_file_rank(square.file, square.rank), std::nullopt);
  }
  position.set_side_to_move(JkfColor::White);
  return position;
}

// Whether an explicit position is exactly the standard one: same pieces, empty hands, same side.
bool matches(const StateFormat& data, const PartialPosition& standard) {
  if (data.color != standard.side_to_move()) return false;
  if (data.hands[0] != Hand{} || data.hands[1] != Hand{}) return false;
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) {
      // The board is stored by file, then rank, both from zero: square 8-2 is board[7][1].
      const Piece& square =
          data.board[static_cast<std::size_t>(file - 1)][static_cast<std::size_t>(rank - 1)];
      const std::optional<ColoredPiece> expected = standard.piece_at(*Square::from_file_rank(file, rank));
      // An empty square is a default Piece, so empty and occupied squares go through the same
      // comparison.
      const Piece wanted = expected ? Piece{expected->color, expected->kind} : Piece{};
      if (square != wanted) return false;
    }
  }
  return true;
}

// Widens before multiplying, so large fields cannot overflow; absent hours count as zero.
std::uint64_t seconds(const TimeFormat& time) {
  return std::uint64_t{time.h.value_or(0)} * 3600 + std::uint64_t{time.m} * 60 + time.s;
}

// The sum of two durations in wide arithmetic; hours beyond 255 saturate.
TimeFormat add_times(const TimeFormat& total, const TimeFormat& now) {
  // Going through seconds also carries between the fields: 0:59:50 plus 0:00:15 is 3605 seconds,
  // which gives 1:00:05. When the hours saturate, minutes and seconds still hold the remainder.
  const std::uint64_t sum = seconds(total) + seconds(now);
  return TimeFormat{static_cast<std::uint8_t>(std::min<std::uint64_t>(sum / 3600, 255)),
                    static_cast<std::uint8_t>(sum / 60 % 60), static_cast<std::uint8_t>(sum % 60)};
}

// Empty when the place is off the board, so callers must check it before dereferencing.
std::optional<Square> square_of(const PlaceFormat& place) {
  return Square::from_file_rank(place.x, place.y);
}

PlaceFormat place_of(Square square) {
  return PlaceFormat{static_cast<std::uint8_t>(square.file()), static_cast<std::uint8_t>(square.rank())};
}

NormalizeError conversion_failed(const JkfValueError& error) {
  return NormalizeError{NormalizeError::Kind::ConversionFailed, {}, std::nullopt, error.to_string()};
}

// A relative word splits into two independent conditions, one on the side the piece comes from and
// one on its motion. Any leaves that condition open.
enum class Side : std::uint8_t { Any, Left, Right };
enum class Motion : std::uint8_t { Any, Up, Sideways, Down, Straight };

struct RelativeWords {
  Side side;
  Motion motion;
};

RelativeWords words_of(Relative relative) {
  switch (relative) {
    case Relative::L:
      return {Side::Left, Motion::Any};
    case Relative::R:
      return {Side::Right, Motion::Any};
    case Relative::C:
      return {Side::Any, Motion::Straight};
    case Relative::U:
      return {Side::Any, Motion::Up};
    case Relative::M:
      return {Side::Any, Motion::Sideways};
    case Relative::D:
      return {Side::Any, Motion::Down};
    case Relative::LU:
      return {Side::Left, Motion::Up};
    case Relative::LM:
      return {Side::Left, Motion::Sideways};
    case Relative::LD:
      return {Side::Left, Motion::Down};
    case Relative::RU:
      return {Side::Right, Motion::Up};
    case Relative::RM:
      return {Side::Right, Motion::Sideways};
    case Relative::RD:
      return {Side::Right, Motion::Down};
    // H marks a drop and says nothing about an origin, so it puts no condition on the candidates.
    case Relative::H:
      break;
  }
  return {Side::Any, Motion::Any};
}

// Keeps the candidates the relative words point at. 上, 引 and 寄 say how the piece moves towards
// the destination; 直 is the piece on the destination's file, moving straight forward where another
// piece on that file moves back. 左 and 右 compare the remaining candidates with each other, as the
// mover sees the board: 左 is the left-most of them, 右 the right-most, wherever the destination
// lies. Reading them against the destination's file would find nothing for a piece written 左 that
// stands on the destination's file with its rival to the right.
void filter_by_relative(std::vector<Square>& candidates, Relative relative, Square to, JkfColor color) {
  const RelativeWords words = words_of(relative);
  // Relative ranks are seen from the mover, with 1 at the far edge, so a piece moving up starts on
  // a larger rank than its destination. With the destination on 5, Up keeps a candidate on 6 and
  // removes those on 5 and 4.
  const int to_r = relative_rank(to, color);
  switch (words.motion) {
    case Motion::Any:
      break;
    case Motion::Up:
      std::erase_if(candidates, [&](Square c) { return relative_rank(c, color) <= to_r; });
      break;
    case Motion::Sideways:
      std::erase_if(candidates, [&](Square c) { return c.rank() != to.rank(); });
      break;
    case Motion::Down:
      std::erase_if(candidates, [&](Square c) { return relative_rank(c, color) >= to_r; });
      break;
    case Motion::Straight:
      std::erase_if(candidates, [&](Square c) { return c.file() != to.file(); });
      // The rank test applies only when several pieces share the destination's file. A lone piece
      // there is kept even if it moves back.
      if (candidates.size() > 1) {
        std::erase_if(candidates, [&](Square c) { return relative_rank(c, color) <= to_r; });
      }
      break;
  }
  // The motion test may have removed every candidate, and the extreme of an empty list cannot be
  // dereferenced.
  if (words.side == Side::Any || candidates.empty()) return;
  const auto files = [&](Square a, Square b) { return relative_file(a, color) < relative_file(b, color); };
  // Relative files grow towards the mover's left. Of candidates on relative files 6 and 5, Left
  // keeps the 6 and Right the 5.
  const int extreme = relative_file(words.side == Side::Left ? *std::ranges::max_element(candidates, files)
                                                             : *std::ranges::min_element(candidates, files),
                                    color);
  // Candidates sharing the extreme file all stay, so the result can still hold several; the caller
  // must check the count.
  std::erase_if(candidates, [&](Square c) { return relative_file(c, color) != extreme; });
}

// Swaps the colours throughout the entries and their variations, including the two endings that
// name the offending side. The spans on the stack stay valid because no vector is resized during
// the walk.
void invert_entries(std::span<MoveFormat> entries) {
  std::vector<std::span<MoveFormat>> pending{entries};
  while (!pending.empty()) {
    const std::span<MoveFormat> line = pending.back();
    pending.pop_back();
    for (MoveFormat& entry : line) {
      if (entry.move) entry.move->color = opposite(entry.move->color);
      if (entry.special == Special::BlackIllegalAction) {
        entry.special = Special::WhiteIllegalAction;
      } else if (entry.special == Special::WhiteIllegalAction) {
        entry.special = Special::BlackIllegalAction;
      }
      if (entry.forks) {
        for (std::vector<MoveFormat>& fork : *entry.forks)
          pending.emplace_back(fork);
      }
    }
  }
}

// Next means the move was made and the line goes on. EndOfLine is an entry without a move, and Cut
// an entry whose move was refused and replaced by an IllegalMove ending.
enum class EntryOutcome { Next, EndOfLine, Cut };

// Completes one entry's move on the position and makes it. The entry's variations are done.
std::expected<EntryOutcome, NormalizeError> normalize_entry(MoveFormat& entry, PartialPosition& position,
                                                            SideTotals& totals) {
  // The time belongs to the side to move, so it is booked before the move changes that side.
  // Entries without a move are counted too, and a total written in the file is overwritten.
  if (entry.time) {
    TimeFormat& side_total = totals.totals[static_cast<std::size_t>(position.side_to_move())];
    side_total = add_times(side_total, entry.time->now);
    entry.time->total = side_total;
  }
  if (!entry.move) return EntryOutcome::EndOfLine;
  MoveMoveFormat& move = *entry.move;
  const JkfColor color = move.color;
  if (color != position.side_to_move()) {
    return std::unexpected(NormalizeError{NormalizeError::Kind::InvalidColor, {}, std::nullopt, {}});
  }
  const std::optional<PartialMove>& last = position.last_move();
  // The flag wins over the written destination: the square comes from the previous move, whatever
  // move.to held.
  if (move.same == true) {
    if (!last)
      return std::unexpected(NormalizeError{NormalizeError::Kind::NoPreviousMove, {}, std::nullopt, {}});
    move.to = place_of(destination(*last));
  }
  const std::optional<Square> to = square_of(move.to);
  if (!to) return std::unexpected(conversion_failed(JkfValueError::invalid_square(move.to.x, move.to.y)));

  // The drop marker becomes an absent origin, giving the later steps a single form to test. Being
  // the first branch, it also keeps an explicit drop out of the origin search below.
  if (move.from == PlaceFormat{0, 0}) {
    move.from.reset();
  } else if (move.from && !square_of(*move.from)) {
    // Only the exact drop marker makes a drop; any other square off the board is a broken record.
    return std::unexpected(conversion_failed(JkfValueError::invalid_square(move.from->x, move.from->y)));
  } else if (!move.from && move.relative != Relative::H) {
    // A move written with 打 is a drop even when a piece on the board could reach the square too;
    // taking that piece as the origin would replay a different game.
    std::vector<Square> candidates = legal_origins(position, *to, color, move.piece);
    // A single candidate is taken without consulting the relative word. With several, the word is
    // required and must leave exactly one; none left is reported as ambiguous too.
    if (candidates.size() > 1) {
      if (!move.relative) {
        return std::unexpected(
            NormalizeError{NormalizeError::Kind::AmbiguousFrom, std::move(candidates), std::nullopt, {}});
      }
      filter_by_relative(candidates, *move.relative, *to, color);
      if (candidates.size() != 1) {
        return std::unexpected(
            NormalizeError{NormalizeError::Kind::AmbiguousFrom, std::move(candidates), std::nullopt, {}});
      }
    }
    // With no candidate on the board, the origin stays absent and the move is converted as a drop.
    if (candidates.size() == 1) move.from = place_of(candidates.front());
  }

  // The fields below are derived only for board moves; a drop keeps its own as written.
  if (move.from) {
    // The origin was either checked above or built from a real square, so the dereference holds.
    const Square from = *square_of(*move.from);
    const std::optional<ColoredPiece> piece = position.piece_at(from);
    if (!piece) return std::unexpected(NormalizeError{NormalizeError::Kind::NoPieces, {}, from, {}});
    // A record may name the piece as it stands before or after the move. This works out the kind
    // after it, and must run before move.piece is overwritten with the kind on the board. For a
    // pawn on the board, both "pawn, promote" and "promoted pawn" give a promoted pawn here, and
    // so promote = true below.
    const Kind stated_after = move.promote == true ? promoted(move.piece).value_or(move.piece) : move.piece;
    move.piece = piece->kind;
    if (last && destination(*last) == *to) {
      move.same = true;
    } else {
      move.same.reset();
    }
    const auto in_zone = [&](Square square) { return relative_rank(square, color) <= 3; };
    // The flag has three states: absent when the piece cannot promote or neither square lies in
    // the mover's last three ranks, otherwise true or false for the choice made.
    if (!promoted(piece->kind) || !(in_zone(from) || in_zone(*to))) {
      move.promote.reset();
    } else {
      move.promote = stated_after != piece->kind;
    }
    // The captured piece must be read now, since making the move replaces it on the board.
    const std::optional<ColoredPiece> target = position.piece_at(*to);
    if (target) {
      move.capture = target->kind;
    } else {
      move.capture.reset();
    }
  }

  const auto converted = jkf_move_to_move(move);
  if (!converted) return std::unexpected(conversion_failed(converted.error()));
  // A word from the file is kept. A missing one is worked out on the position before the move,
  // while the rival pieces and the moving piece still stand where the choice was made.
  if (!move.relative) move.relative = move_relative(position, *converted);

  // Only the move is discarded on refusal; the entry keeps its other data, such as time and forks.
  if (!position.make_move(*converted)) {
    entry.move.reset();
    entry.special = Special::IllegalMove;
    return EntryOutcome::Cut;
  }
  return EntryOutcome::Next;
}

// One line being normalised: entries from `next` on, on its own position and totals.
struct LineWork {
  // Points into the record itself, so a vector must not be reallocated while work on it or on a
  // variation inside it is pending.
  std::vector<MoveFormat>* line;
  std::size_t first;  // index of the line's first entry to normalise
  std::size_t next;
  // Whether the variations of entry `next` have already been put on the stack; cleared at each
  // step forward.
  bool forks_done;
  PartialPosition position;
  SideTotals totals;
};

// Normalises line[first..] and every variation below it with an explicit work stack: an entry's
// variations (each on a copy of the position before the entry) come before the entry itself, in
// order, so errors surface exactly as a depth-first walk would find them. Variations that end in an
// illegal move are cut in place; the cut of the outermost line is returned.
std::expected<std::optional<std::size_t>, NormalizeError> normalize_line(std::vector<MoveFormat>& moves,
                                                                         std::size_t first,
                                                                         PartialPosition position,
                                                                         SideTotals totals) {
  std::vector<LineWork> stack;
  stack.push_back(LineWork{&moves, first, first, false, std::move(position), totals});
  std::optional<std::size_t> outer_cut;
  while (!stack.empty()) {
    LineWork& work = stack.back();
    if (work.next >= work.line->size()) {
      stack.pop_back();
      continue;
    }
    MoveFormat& entry = (*work.line)[work.next];
    if (!work.forks_done) {
      // Set before the pushes, because growing the stack may move its elements and leave `work`
      // dangling.
      work.forks_done = true;
      if (entry.forks && !entry.forks->empty()) {
        // Copied out for the same reason: a push may invalidate `work` while the loop still needs
        // its position and totals.
        const PartialPosition before = work.position;
        const SideTotals totals_before = work.totals;
        std::vector<std::vector<MoveFormat>>& forks = *entry.forks;
        // Pushed from last to first so that the first variation is on top: three forks go in as 2,
        // 1, 0 and are handled as 0, 1, 2.
        for (std::size_t i = forks.size(); i-- > 0;) {
          stack.push_back(LineWork{&forks[i], 0, 0, false, before, totals_before});
        }
      }
      continue;
    }
    const auto outcome = normalize_entry(entry, work.position, work.totals);
    if (!outcome) return std::unexpected(outcome.error());
    switch (*outcome) {
      case EntryOutcome::Next:
        ++work.next;
        work.forks_done = false;
        break;
      case EntryOutcome::EndOfLine:
        // Entries behind one without a move are left as they were read.
        stack.pop_back();
        break;
      case EntryOutcome::Cut:
        // The outermost line lies at the bottom of the stack until it is finished, so a size of 1
        // identifies it. Its cut is counted from `first`: stopping at index 5 with first = 1 gives
        // 4. A variation is shortened here instead, keeping the IllegalMove entry as its last.
        if (stack.size() == 1) {
          outer_cut = work.next - work.first;
        } else {
          work.line->resize(work.next + 1);
        }
        stack.pop_back();
        break;
    }
  }
  return outer_cut;
}

}  // namespace

// Takes plain ints so that the message can show coordinates that no Square could hold.
JkfValueError JkfValueError::invalid_square(int file, int rank) {
  JkfValueError error;
  error.kind = Kind::InvalidSquare;
  error.file = file;
  error.rank = rank;
  return error;
}

std::string JkfValueError::to_string() const {
  switch (kind) {
    case Kind::PresetOtherWithoutData:
      return "Invalid initial board: no data with preset `OTHER`";
    case Kind::InvalidSquare:
      return fmt::format("Invalid (file, rank) for `Square`: ({}, {})", file, rank);
    case Kind::InvalidHandKind:
      return fmt::format("Invalid piece kind for `Hand`: {}", name(hand_kind));
    case Kind::Other:
      return "Failed to normalize: " + text;
  }
  return {};
}

// The candidate list shows what was left when the search gave up, so it prints as [] if the
// relative word removed them all.
std::string NormalizeError::to_string() const {
  switch (kind) {
    case Kind::AmbiguousFrom: {
      std::string list;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        list += (i == 0 ? "" : ", ") + candidates[i].to_string();
      }
      return "Move `from` is ambiguous: [" + list + "]";
    }
    case Kind::NoPreviousMove:
      return "No previous move";
    case Kind::NoPieces:
      return "No pieces at " + (square ? square->to_string() : std::string("Square(0)"));
    case Kind::InvalidMove:
      return "Invalid move: " + text;
    case Kind::ConversionFailed:
      return "Failed to convert: " + text;
    case Kind::InvalidColor:
      return "Invalid color";
  }
  return {};
}

// Replaces an explicit start position by the equivalent preset. Without data, or when no entry of
// the table matches, `initial` is left unchanged.
void detect_preset(std::optional<Initial>& initial) {
  if (!initial || !initial->data) return;
  static const std::array<std::pair<Preset, PartialPosition>, 10> standards = {{
      {Preset::Hirate, PartialPosition::even_game()},
      {Preset::Ky, handicap_position(Preset::Ky)},
      {Preset::Ka, handicap_position(Preset::Ka)},
      {Preset::Hi, handicap_position(Preset::Hi)},
      {Preset::Hiky, handicap_position(Preset::Hiky)},
      {Preset::Two, handicap_position(Preset::Two)},
      {Preset::Four, handicap_position(Preset::Four)},
      {Preset::Six, handicap_position(Preset::Six)},
      {Preset::Eight, handicap_position(Preset::Eight)},
      {Preset::Ten, handicap_position(Preset::Ten)},
  }};
  for (const auto& [preset, standard] : standards) {
    if (matches(*initial->data, standard)) {
      initial->preset = preset;
      // From here on the preset alone describes the start, so the data does not linger as a second
      // source.
      initial->data.reset();
      return;
    }
  }
}

// A named preset takes precedence and any data beside it is ignored. Only Preset::Other reads the
// data, and it fails when there is none.
std::expected<PartialPosition, JkfValueError> initial_to_position(const Initial& initial) {
  if (initial.preset == Preset::Hirate) return PartialPosition::even_game();
  if (is_handicap(initial.preset)) return handicap_position(initial.preset);
  if (!initial.data) {
    JkfValueError error;
    error.kind = JkfValueError::Kind::PresetOtherWithoutData;
    return std::unexpected(error);
  }
  const StateFormat& data = *initial.data;
  PartialPosition position;
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) {
      const Piece& square =
          data.board[static_cast<std::size_t>(file - 1)][static_cast<std::size_t>(rank - 1)];
      // A square counts as occupied only when both colour and kind are given.
      if (square.color && square.kind) {
        position.set_piece(*Square::from_file_rank(file, rank), ColoredPiece{*square.color, *square.kind});
      }
    }
  }
  // Hands are indexed by the numeric value of the colour, the same order the cast relies on.
  for (std::size_t side = 0; side < 2; ++side) {
    const Hand& hand = data.hands[side];
    const auto color = static_cast<JkfColor>(side);
    position.add_to_hand(color, Kind::Fu, hand.fu);
    position.add_to_hand(color, Kind::Ky, hand.ky);
    position.add_to_hand(color, Kind::Ke, hand.ke);
    position.add_to_hand(color, Kind::Gi, hand.gi);
    position.add_to_hand(color, Kind::Ki, hand.ki);
    position.add_to_hand(color, Kind::Ka, hand.ka);
    position.add_to_hand(color, Kind::Hi, hand.hi);
  }
  position.set_side_to_move(data.color);
  return position;
}

// Normalises from entry 0, for lists without a leading start entry. The list keeps its length on a
// cut: the returned index is that of the IllegalMove entry, and shortening the list is up to the
// caller.
std::expected<std::optional<std::size_t>, NormalizeError> normalize_moves(std::vector<MoveFormat>& moves,
                                                                          PartialPosition position,
                                                                          SideTotals totals) {
  return normalize_line(moves, 0, std::move(position), totals);
}

void invert_move_colours(std::vector<MoveFormat>& moves) {
  invert_entries(moves);
}

// Checks only that the squares are on the board, not that the move is legal. An absent origin and
// (0, 0) both mean a drop, and an absent promote flag means no promotion.
std::expected<PartialMove, JkfValueError> jkf_move_to_move(const MoveMoveFormat& move) {
  const std::optional<Square> to = square_of(move.to);
  if (!to) return std::unexpected(JkfValueError::invalid_square(move.to.x, move.to.y));
  if (!move.from || *move.from == PlaceFormat{0, 0})
    return DropMove{*to, ColoredPiece{move.color, move.piece}};
  const std::optional<Square> from = square_of(*move.from);
  if (!from) return std::unexpected(JkfValueError::invalid_square(move.from->x, move.from->y));
  return BoardMove{*from, *to, move.promote.value_or(false)};
}

std::expected<void, NormalizeError> normalize_jkf(JsonKifuFormat& record) {
  // Must come first, since the colour test below depends on the preset, which may so far exist
  // only as an explicit position.
  detect_preset(record.initial);
  PartialPosition start = PartialPosition::even_game();
  if (record.initial) {
    // White moves first in a handicap game, but some records give the first move to Black. All
    // colours after entry 0 are then swapped; otherwise the first move would fail with
    // InvalidColor.
    if (is_handicap(record.initial->preset) && record.moves.size() > 1 && record.moves[1].move &&
        record.moves[1].move->color == JkfColor::Black) {
      invert_entries(std::span<MoveFormat>(record.moves).subspan(1));
    }
    auto position = initial_to_position(*record.initial);
    if (!position) return std::unexpected(conversion_failed(position.error()));
    start = std::move(*position);
  }
  // Errors in the start position are still reported for a record without moves.
  if (record.moves.empty()) return {};
  // Entry 0 stands for the start position and is not replayed, so the walk begins at 1 with both
  // clocks at zero.
  const auto cut = normalize_line(record.moves, 1, std::move(start), SideTotals{});
  if (!cut) return std::unexpected(cut.error());
  // The cut is counted from entry 1, and the IllegalMove entry itself stays. If the third move is
  // illegal, the cut is 2 and 4 entries remain: the start, two moves and the ending.
  if (*cut) record.moves.resize(**cut + 2);
  return {};
}

}  // namespace kifu_convert
