// Turning an Apery binary book into a text book. An Apery key cannot be turned back into a position, so
// the converter walks the game tree from a position, looks every position it reaches up in the Apery
// book and records those that have entries, each move with the reply the book holds for the position
// after it as its ponder.
//
//   AperyBookConverter converter(*apery, converted);   // converted: a BookDB bound to the engine's options
//   Position pos; StateInfo root;
//   pos.set(START_SFEN, &root);
//   converter.walk(pos, 1);                            // pos is as it was afterwards
//   // converter.seen_count(), converter.collisions(), converted.size()
//
// The walk follows every legal move. From a position with entries each child is visited with depth 1
// (`allowance`); a child without entries is passed through once more with depth 0, so book positions
// two plies on are still found; a position of depth 0 without entries ends the branch. Every position is
// visited once (the seen set holds its SFEN without the ply). A position whose entries hold a move that is
// not legal there belongs to another position with the same key: it counts as one collision and nothing
// of it is kept. The walk keeps its path on the heap, so any length of line fits on any thread's stack.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <iostream>
#include <string>
#include <unordered_set>

#include "book/apery_book.hpp"
#include "book/book_db.hpp"
#include "position.hpp"

namespace engine {

// An Apery entry as a book move: no ponder, the score as the value, depth 256, the entry's count.
BookMove to_book_move(const AperyBookEntry& entry);

class AperyBookConverter {
 public:
  AperyBookConverter(const AperyBook& apery, BookDB& converted, std::ostream& out = std::cout)
      : apery_(apery), converted_(converted), out_(out) {}

  // Walks from `pos` (restored on return) with the given depth; the caller passes 1.
  void walk(Position& pos, int depth);

  size_t seen_count() const { return seen_.size(); }
  uint64_t collisions() const { return collisions_; }
  // "# seen positions = N, size of converted book = M, # hash collisions detected = C"
  std::string report_line() const;
  void release_seen() { std::unordered_set<std::string>().swap(seen_); }

  int allowance = 1;

 private:
  struct Frame;
  // Whether the position is visited; when it is, `frame` is filled with its moves.
  bool enter(Position& pos, int depth, Frame& frame);
  void finish(Position& pos, Frame& frame);
  // Inserts the position's seen-set text; false when it was there already.
  bool mark_seen(const std::string& sfen);

  const AperyBook& apery_;
  BookDB& converted_;
  std::ostream& out_;
  std::unordered_set<std::string> seen_;
  uint64_t collisions_ = 0;
};

}  // namespace engine
