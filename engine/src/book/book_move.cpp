/*
 * Parses move lines, merges and orders a position's moves, and mirrors them for the other side.
 * Adding only marks the list unsorted and sort_once restores the order later, so a run of
 * additions costs one sort. The methods that change a list hold its lock while they do.
 */
#include "book/book_move.hpp"

#include <algorithm>
#include <string>

#include "util/line_scanner.hpp"

namespace engine {
namespace {

Move16 book_move_text(std::string_view text) {
  if (text == "resign" || text == "none" || text == "None") return MOVE16_NONE;
  return to_move16(text);
}

// The low 32 bits of the number, as the book's signed fields keep them.
int32_t low_32_bits(int64_t number) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(number) & 0xffffffffu));
}

// 80 - square within the 7-bit field, so that even a malformed code stays a code.
uint32_t mirrored_square(uint32_t square) {
  // Square 127 gives -47, which the mask turns into 81, so no bits spill into the neighbouring
  // field.
  return (80u - square) & 0x7fu;
}

}  // namespace

BookMove BookMove::parse_line(std::string_view line) {
  LineScanner scanner{std::string(line)};
  BookMove m;
  m.move = book_move_text(scanner.get_text());
  m.ponder = book_move_text(scanner.get_text());
  m.value = low_32_bits(scanner.get_number(0));
  m.depth = low_32_bits(scanner.get_number(0));
  m.count = static_cast<uint64_t>(scanner.get_number(1));
  return m;
}

Move16 flip_move(Move16 move) {
  const uint32_t m = move;
  const uint32_t to = mirrored_square(m & 0x7fu);
  // Bits 7 to 13 hold no square in a drop, so they are kept as they are and only the destination
  // is mirrored.
  if (is_drop(m)) return static_cast<Move16>((m & 0x3f80u) | MOVE_DROP | to);
  return static_cast<Move16>((m & MOVE_PROMOTE) | (mirrored_square((m >> 7) & 0x7fu) << 7) | to);
}

void BookMoveList::add(const BookMove& move) {
  const std::lock_guard lock(mutex_);
  sorted_ = false;
  for (BookMove& listed : moves_) {
    if (listed.move != move.move) continue;
    // Summed before the assignment below overwrites the old count: 1 and 2 give 3.
    const uint64_t count = listed.count + move.count;
    listed = move;
    listed.count = count;
    return;
  }
  moves_.push_back(move);
}

void BookMoveList::set_ponder(size_t index, Move16 ponder) {
  const std::lock_guard lock(mutex_);
  // The ponder plays no part in the order, so sorted_ stays as it is.
  if (index < moves_.size()) moves_[index].ponder = ponder;
}

void BookMoveList::sort_once() {
  const std::lock_guard lock(mutex_);
  if (sorted_) return;
  std::stable_sort(moves_.begin(), moves_.end(), comes_before_in_book);
  sorted_ = true;
}

std::vector<BookMove> BookMoveList::copy_moves() const {
  const std::lock_guard lock(mutex_);
  return moves_;
}

std::shared_ptr<BookMoveList> BookMoveList::flipped_copy(const BookMoveList& list) {
  std::vector<BookMove> mirrored = list.copy_moves();
  for (BookMove& m : mirrored) {
    m.move = flip_move(m.move);
    m.ponder = flip_move(m.ponder);
  }
  // The new list starts out unsorted whatever the source was, so sort_once really sorts it.
  auto copy = std::make_shared<BookMoveList>(std::move(mirrored));
  copy->sort_once();
  return copy;
}

}  // namespace engine
