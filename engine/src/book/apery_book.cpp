/*
 * Keys positions with a fixed random table, loads binary book files into a map from key to
 * entries, and converts moves between the file's 16-bit form and Move16. Loading decodes the file
 * one entry at a time and groups entries by key; a probe computes the position's key and returns
 * the list stored under it. The table is built on first use and shared by every book. A position
 * that has no key and a key that is not in the book both give the same empty list.
 */
#include "book/apery_book.hpp"

#include <array>
#include <fstream>
#include <random>

#include "usi/output_lines.hpp"

namespace engine {
namespace {

constexpr int HAND_ROWS = 7;
constexpr int HAND_COUNTS = 19;
constexpr int APERY_DROP_ORIGIN = 81;  // 80 + pawn
constexpr uint32_t APERY_PROMOTION = 1u << 14;

// The hand rows by the engine's kind numbers: gold is row 4, before bishop and rook.
constexpr std::array<int, PIECE_RAW_NB> HAND_ROW = {-1, 0, 1, 2, 3, 5, 6, 4};

// The order of the draws is part of the format: each number depends on how many were drawn before
// it, so swapping loops or skipping a draw yields keys that match no existing book.
AperyKeyTable make_key_table() {
  AperyKeyTable table{};
  std::mt19937_64 generator;  // the published generator with its default seed, 5489
  for (int piece = 0; piece < 31; ++piece)
    for (int square = 0; square < 81; ++square) {
      const uint64_t number = generator();
      table.piece[piece][square] = piece == 0 ? 0 : number;
    }
  for (int row = 0; row < HAND_ROWS; ++row)
    for (int count = 0; count < HAND_COUNTS; ++count) table.hand[row][count] = generator();
  table.turn = generator();
  return table;
}

uint64_t little_endian(const unsigned char* bytes, int width) {
  uint64_t value = 0;
  // Starts from the last byte, the highest: 34 12 gives 0x12, then 0x1234, whatever the host's
  // byte order.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

AperyBookEntry decode_entry(const unsigned char* bytes) {
  AperyBookEntry e;
  e.key = little_endian(bytes, 8);
  e.move = static_cast<uint16_t>(little_endian(bytes + 8, 2));
  e.count = static_cast<uint16_t>(little_endian(bytes + 10, 2));
  // The 32 bits are kept as they are: ec ff ff ff reads as 0xffffffec and becomes -20.
  e.score = static_cast<int32_t>(static_cast<uint32_t>(little_endian(bytes + 12, 4)));
  return e;
}

}  // namespace

const AperyKeyTable& apery_keys() {
  static const AperyKeyTable table = make_key_table();
  return table;
}

AperyBook::AperyBook(const std::vector<AperyBookEntry>& entries) {
  entries_.max_load_factor(1.0f);
  for (const AperyBookEntry& e : entries) entries_[e.key].push_back(e);
}

std::shared_ptr<const AperyBook> AperyBook::read_book(const std::string& path) {
  std::shared_ptr<const AperyBook> book = read_book_if_readable(path);
  return book != nullptr ? book : std::make_shared<const AperyBook>(std::vector<AperyBookEntry>{});
}

std::shared_ptr<const AperyBook> AperyBook::read_book_if_readable(const std::string& path) {
  std::vector<AperyBookEntry> entries;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    write_line(info_string_line("could not open an apery book file. " + path));
    return nullptr;
  }
  // A read of fewer than 16 bytes fails the stream, which ends the loop before a partial entry is
  // decoded.
  std::array<unsigned char, APERY_ENTRY_BYTES> bytes;
  while (file.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) entries.push_back(decode_entry(bytes.data()));
  return std::make_shared<const AperyBook>(entries);
}

std::optional<uint64_t> AperyBook::key(const Position& pos) {
  const AperyKeyTable& keys = apery_keys();
  uint64_t key = 0;
  for (int square = 0; square < SQ_NB; ++square) {
    const Piece pc = pos.board[square];
    // Board codes run to 30; anything else is no piece of a board this table knows.
    if (pc > 30) return std::nullopt;
    key ^= keys.piece[pc][square];
  }
  const Hand hand = pos.hand[pos.side_to_move];
  for (Piece kind = PAWN; kind <= GOLD; kind = static_cast<Piece>(kind + 1)) {
    const int count = hand_count(hand, kind);
    if (count >= HAND_COUNTS) return std::nullopt;
    // Count 0 has a number of its own, so even an empty hand changes the key, once for each of the
    // seven kinds.
    key ^= keys.hand[HAND_ROW[kind]][count];
  }
  if (pos.side_to_move == WHITE) key ^= keys.turn;
  return key;
}

// Both results refer to storage inside the book, so the reference is good only while the book
// lives.
const std::vector<AperyBookEntry>& AperyBook::probe(const Position& pos) const {
  const std::optional<uint64_t> k = key(pos);
  if (!k) return none_;
  const auto found = entries_.find(*k);
  return found == entries_.end() ? none_ : found->second;
}

Move16 apery_move_to_move16(uint16_t apery_move) {
  const uint32_t to = apery_move & 0x7fu;
  const uint32_t from = (apery_move >> 7) & 0x7fu;
  const bool promotes = (apery_move & APERY_PROMOTION) != 0;
  // A destination beyond the board names no move either: nothing may read a square past 80.
  if (to >= SQ_NB) return MOVE16_NONE;
  if (promotes) {
    if (from >= SQ_NB) return MOVE16_NONE;
    return static_cast<Move16>(to | (from << 7) | MOVE_PROMOTE);
  }
  if (from >= APERY_DROP_ORIGIN) {
    // The highest drop origin is 81 + 7 - 1 = 87, gold; below it, 85 gives 85 - 80 = 5, the
    // bishop.
    if (from > APERY_DROP_ORIGIN + GOLD - 1) return MOVE16_NONE;
    return static_cast<Move16>(to | ((from - 80) << 7) | MOVE_DROP);
  }
  return static_cast<Move16>(to | (from << 7));
}

uint16_t move16_to_apery_move(Move16 move) {
  const uint32_t m = move;
  // For G*5e the origin is 80 + 7 = 87 and the destination 40, so the result is 87 * 128 + 40 =
  // 11176.
  const uint32_t origin = is_drop(m) ? 80u + move_dropped_piece(m) : static_cast<uint32_t>(from_sq(m));
  uint32_t apery = static_cast<uint32_t>(to_sq(m)) | (origin << 7);
  if (is_promote(m)) apery |= APERY_PROMOTION;
  return static_cast<uint16_t>(apery);
}

}  // namespace engine
