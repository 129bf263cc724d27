// Opening books in the Apery binary format: a bare sequence of 16-byte little-endian entries (key u64,
// move u16, count u16, score i32), each keyed by a 64-bit position key built from a fixed table of
// MT19937-64 numbers (seed 5489).
//
//   std::shared_ptr<const AperyBook> book = AperyBook::read_book("/path/book.bin");
//   for (const AperyBookEntry& e : book->probe(pos))
//     use(apery_move_to_move16(e.move), e.count, e.score);
//
// A loaded book is never changed, so one snapshot may be probed from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "position.hpp"

namespace engine {

struct AperyBookEntry {
  uint64_t key = 0;
  // Bits 0-6 destination; bits 7-13 origin 0..80, or for a drop 80 + the dropped kind; bit 14 promotion.
  uint16_t move = 0;
  uint16_t count = 0;
  int32_t score = 0;
  bool operator==(const AperyBookEntry&) const = default;
};

inline constexpr size_t APERY_ENTRY_BYTES = 16;

// The key table: piece keys by board code (0..30) and square, hand keys by kind row (pawn, lance, knight,
// silver, gold, bishop, rook) and count (0..18), and the turn key.
struct AperyKeyTable {
  uint64_t piece[31][81];
  uint64_t hand[7][19];
  uint64_t turn;
};

// Filled once, on first use, from one MT19937-64 seeded 5489: piece rows 0 to 30 (row 0 drawn but left
// zero), then the hand rows, then the turn key.
const AperyKeyTable& apery_keys();

class AperyBook {
 public:
  // The entries of the file, in file order per key; a file that cannot be opened gives the line "info
  // string could not open an apery book file. <path>" and an empty book; a short last entry is dropped.
  static std::shared_ptr<const AperyBook> read_book(const std::string& path);
  // The same, but null (after the same line) when the file cannot be opened, so that a tool can tell an
  // unreadable file from an empty one.
  static std::shared_ptr<const AperyBook> read_book_if_readable(const std::string& path);
  // The book of the given entries (for tests and the conversion tools).
  explicit AperyBook(const std::vector<AperyBookEntry>& entries);

  // The position's key: the pieces on the board, the hand of the side to move, and the turn key when
  // White is to move. Nothing for a hand holding more than 18 of a kind, which no key table covers.
  static std::optional<uint64_t> key(const Position& pos);

  // The entries of the position's key in file order, or an empty list. Two positions may share a key.
  const std::vector<AperyBookEntry>& probe(const Position& pos) const;
  // The number of distinct keys.
  size_t size() const { return entries_.size(); }

 private:
  struct KeyIsItsOwnHash {
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
  };

  std::unordered_map<uint64_t, std::vector<AperyBookEntry>, KeyIsItsOwnHash> entries_;
  std::vector<AperyBookEntry> none_;
};

// The depth the Apery format does not record, given to every move read from it.
constexpr int32_t APERY_DEPTH = 256;

// An Apery move as a Move16: a promotion keeps bit 0x8000, an origin of 81..87 becomes a drop of the kind
// origin - 80; a form that names no move (a promoting drop, an origin of 88 or more) gives MOVE16_NONE.
Move16 apery_move_to_move16(uint16_t apery_move);
// A Move16 as an Apery move: a drop's origin field is 80 + the dropped kind; promotion is bit 14.
uint16_t move16_to_apery_move(Move16 move);

}  // namespace engine
