/*
 * Walks the tree of legal moves depth first to copy the binary book's positions into a text book,
 * and writes a text book out in the binary form. On the walk a position is filtered when entered,
 * then its children are walked, and only then are its moves stored and given ponder moves, since
 * those come from the children's lists. One Position is shared by the whole walk, so moves made
 * and undone on it must match the path. The writer goes the other way: it sets up each stored
 * SFEN, computes its key, sorts by key and emits the entries.
 */
#include "book/apery_convert.hpp"

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

#include "book/book_line.hpp"
#include "movegen.hpp"
#include "util/path.hpp"

namespace engine {
namespace {

constexpr size_t PROGRESS_EVERY = 100000;
constexpr uint64_t APERY_COUNT_MAX = 65535;

void put_little_endian(std::string& bytes, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

BookMove to_book_move(const AperyBookEntry& entry) {
  return BookMove{apery_move_to_move16(entry.move), MOVE16_NONE, entry.score, APERY_DEPTH, entry.count};
}

// One position on the current path, with what is needed to resume at its next child and to finish
// it after the last. `entries` points into the Apery book, which must outlive the walk.
struct AperyBookConverter::Frame {
  StateInfo state;          // the record of the position after `made` (unused by the first frame)
  Move made = MOVE_NONE;
  std::string sfen;         // with the game ply
  std::vector<Move> moves;  // the legal moves, walked in generation order
  size_t next = 0;
  int child_depth = 0;
  const std::vector<AperyBookEntry>* entries = nullptr;  // set when the position has entries
};

std::string AperyBookConverter::report_line() const {
  return "# seen positions = " + std::to_string(seen_.size()) + ", size of converted book = " +
         std::to_string(converted_.size()) + ", # hash collisions detected = " + std::to_string(collisions_);
}

bool AperyBookConverter::mark_seen(const std::string& sfen) {
  if (!seen_.insert(make_book_key(sfen, true)).second) return false;
  if (seen_.size() % PROGRESS_EVERY == 0) out_ << report_line() << std::endl;
  return true;
}

// Called with the move to this position already made on `pos`; on false the caller has to take it
// back.
bool AperyBookConverter::enter(Position& pos, int depth, Frame& frame) {
  frame.sfen = pos.sfen(pos.game_ply);
  // A position met at a lower depth is marked only further down, once entries are found. With
  // allowance 1, one without entries met at depth 0 thus stays unmarked, and a road that reaches
  // it at depth 1 can still walk through it.
  if (depth == allowance && !mark_seen(frame.sfen)) return false;
  const std::vector<AperyBookEntry>& entries = apery_.probe(pos);
  if (entries.empty()) {
    if (depth < 1) return false;
  } else {
    if (depth != allowance && !mark_seen(frame.sfen)) return false;
    // Entries of another position that shares the key name moves this position cannot make.
    for (const AperyBookEntry& e : entries) {
      const Move m = pos.to_move(apery_move_to_move16(e.move));
      if (m == MOVE_NONE || !pos.legal_input_move(m)) {
        // One impossible move rejects the whole position, its children included. It is in the seen
        // set by now, so meeting it again adds no second collision.
        ++collisions_;
        return false;
      }
    }
    frame.entries = &entries;
  }
  MoveList legal;
  legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
  frame.moves.assign(legal.begin(), legal.end());
  frame.child_depth = entries.empty() ? depth - 1 : allowance;
  return true;
}

void AperyBookConverter::finish(Position& pos, Frame& frame) {
  if (frame.entries == nullptr) return;
  // Stored under the key the lookups below use, so that the ponder moves are found whatever
  // IgnoreBookPly says.
  const std::string key = make_book_key(frame.sfen, converted_.ignores_ply());
  for (const AperyBookEntry& e : *frame.entries) converted_.append_move(key, to_book_move(e));

  const std::shared_ptr<BookMoveList> list = converted_.find_by_sfen(key);
  if (list == nullptr) return;
  // Sorting comes before the copy so that index i means the same move in the copy and in the list
  // that set_ponder changes.
  list->sort_once();
  const std::vector<BookMove> moves = list->copy_moves();
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move m = pos.to_move(moves[i].move);
    if (m == MOVE_NONE) continue;
    StateInfo state;
    pos.do_move(m, state, pos.gives_check(m));
    // A child that is still on the path has no list of its own yet; the move then keeps the ponder
    // it has.
    const std::shared_ptr<BookMoveList> child = converted_.find(pos);
    if (child != nullptr && !child->empty()) list->set_ponder(i, child->moves().front().move);
    pos.undo_move(m);
  }
}

void AperyBookConverter::walk(Position& pos, int depth) {
  // A deque leaves its other elements in place when one is added or removed at the end, so a
  // frame's state keeps its address while deeper moves are played. A growing vector would move it.
  std::deque<Frame> path;
  if (!enter(pos, depth, path.emplace_back())) return;
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.next < top.moves.size()) {
      const Move m = top.moves[top.next++];
      const int child_depth = top.child_depth;
      Frame& child = path.emplace_back();
      child.made = m;
      pos.do_move(m, child.state, pos.gives_check(m));
      if (!enter(pos, child_depth, child)) {
        pos.undo_move(m);
        path.pop_back();
      }
      continue;
    }
    // Every child has been walked: the children's lists exist for the ponder moves.
    finish(pos, top);
    const Move made = top.made;
    const bool first = path.size() == 1;
    path.pop_back();
    if (!first) pos.undo_move(made);
  }
}

void BookDB::write_apery_book(const std::string& path) {
  const std::lock_guard lock(mutex_);
  std::ofstream file(Path::Combine(program_directory(), path), std::ios::binary | std::ios::trunc);
  if (!file) return;
  std::cout << "\nwrite " << path << std::flush;

  std::vector<std::pair<uint64_t, std::shared_ptr<BookMoveList>>> positions;
  for (const auto& [key, list] : table_) {
    Position pos;
    StateInfo state;
    // A key that is no SFEN would be written under the key of whatever the partly read position holds.
    if (!pos.set(key, &state) || !pos.validate()) continue;
    const std::optional<uint64_t> apery_key = AperyBook::key(pos);
    if (!apery_key) continue;
    positions.emplace_back(*apery_key, list);
  }
  // Entries of one position stay together, since its list is written as a block, and the blocks
  // rise by key. Positions that share a key come in no fixed order.
  std::sort(positions.begin(), positions.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  for (const auto& [key, list] : positions) {
    list->sort_once();
    std::string bytes;
    for (const BookMove& m : list->copy_moves()) {
      put_little_endian(bytes, key, 8);
      put_little_endian(bytes, move16_to_apery_move(m.move), 2);
      // Larger counts are capped, as the field has 16 bits: 70000 is written as 65535, where plain
      // truncation would leave 4464.
      put_little_endian(bytes, std::min(m.count, APERY_COUNT_MAX), 2);
      put_little_endian(bytes, static_cast<uint32_t>(m.value), 4);
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) return;
  }
  // Closing flushes what is still buffered, so a write that fails only then is caught by the check
  // below and "done!" is not printed.
  file.close();
  if (!file) return;
  std::cout << "\ndone!" << std::endl;
}

}  // namespace engine
