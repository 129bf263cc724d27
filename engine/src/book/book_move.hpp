// One book move, the shared list of a position's book moves, and the book's order of them.
//
//   BookMove m = BookMove::parse_line("7g7f 3c3d 0 32 1");   // move, ponder, value, depth, count
//   auto list = std::make_shared<BookMoveList>();
//   list->add(m);               // a move already listed takes the new fields and the sum of both counts
//   list->sort_once();          // count descending, then value descending; ties keep their order
//   for (const BookMove& b : list->moves()) ...
//   Move16 mirrored = flip_move(m.move);   // the move seen from the other side: square s becomes 80 - s
//
// A list is shared by the database that holds it and by everyone who received it; it lives until its last
// holder lets go, so a list handed out stays valid when the book is reloaded.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "types.hpp"

namespace engine {

struct BookMove {
  Move16 move = MOVE16_NONE;    // MOVE16_NONE: no move
  Move16 ponder = MOVE16_NONE;  // the expected reply; MOVE16_NONE: none
  Value value = 0;              // in the engine's score units
  Depth depth = 0;              // of the search behind `value`
  uint64_t count = 1;           // how often the move was played or chosen: its weight

  // A move line of a book file: "move ponder value depth count", fields separated by runs of blanks.
  // "none", "None", "resign" and texts that name no move give MOVE16_NONE; an absent number takes its
  // default (value 0, depth 0, count 1), a field without leading digits gives 0, and value and depth keep
  // the low 32 bits of the number read.
  static BookMove parse_line(std::string_view line);

  bool operator==(const BookMove&) const = default;
};

// The book's order: more often played first; equal counts by the higher value.
constexpr bool comes_before_in_book(const BookMove& a, const BookMove& b) {
  if (a.count != b.count) return a.count > b.count;
  return a.value > b.value;
}

// The move mirrored through the centre of the board. A drop keeps its kind and loses a promotion bit; the
// code MOVE16_NONE becomes 0x2850 (origin and destination 80), which like every special code names no move.
Move16 flip_move(Move16 move);

class BookMoveList {
 public:
  BookMoveList() = default;
  explicit BookMoveList(std::vector<BookMove> moves) : moves_(std::move(moves)) {}
  BookMoveList(const BookMoveList&) = delete;
  BookMoveList& operator=(const BookMoveList&) = delete;

  // Adds a move; one with the same `move` already listed takes the new fields and the sum of both counts.
  void add(const BookMove& move);
  // Brings the moves into the book's order, unless they are in it since the last addition.
  void sort_once();
  // Sets the expected reply of the move at `index` of the current order (nothing beyond the end).
  void set_ponder(size_t index, Move16 ponder);
  // A copy of the moves, taken under the list's lock.
  std::vector<BookMove> copy_moves() const;
  // A new list of the mirrored moves (flip_move on move and ponder), in the book's order.
  static std::shared_ptr<BookMoveList> flipped_copy(const BookMoveList& list);

  // Read without the lock: lists handed out are changed only while their owner still builds them.
  const std::vector<BookMove>& moves() const { return moves_; }
  bool sorted() const { return sorted_; }
  bool empty() const { return moves_.empty(); }

 private:
  // Recursive, so that a caller holding it may add or sort.
  mutable std::recursive_mutex mutex_;
  std::vector<BookMove> moves_;
  bool sorted_ = false;
};

}  // namespace engine
