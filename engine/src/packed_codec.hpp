// Bit-level codec of the 32-byte packed position record.
//
// The record holds the side to move, both king squares, one Huffman code per
// other square, one code per piece in hand and one filler code for every piece
// of the standard set that is absent, so that a legal position fills exactly
// 256 bits. This header knows nothing of Position: it turns a record into a
// plain board description and back, refusing anything that would not fit.
//
//   PackedContents contents;
//   if (decode_packed(bytes, contents)) { /* contents.board, contents.hands */ }
#pragma once

#include <cstdint>

namespace engine::packed {

inline constexpr int RECORD_BYTES = 32;
inline constexpr int RECORD_BITS = RECORD_BYTES * 8;
inline constexpr int NO_KING = 81;

// Piece codes as the board uses them: kind 1..14 in bits 0-3, White in bit 4.
struct PackedContents {
  std::uint8_t side = 0;     // 0 Black, 1 White
  std::uint8_t board[81]{};  // piece code per square, kings included
  int hands[2][8]{};         // count per colour and kind 1..7 (PAWN..GOLD)
};

// Appends bits least significant first; never writes past the record, but
// keeps counting so that the caller learns how many bits the position needs.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* record) : record_(record) {}
  void write_bit(bool bit);
  void write_bits(std::uint32_t value, int count);
  int bits() const { return position_; }
  bool fits() const { return position_ <= RECORD_BITS; }

 private:
  std::uint8_t* record_;
  int position_ = 0;
};

// Reads bits least significant first; a read past the record yields 0 and
// marks the reader overrun instead of touching memory beyond the 32 bytes.
class BitReader {
 public:
  explicit BitReader(const std::uint8_t* record) : record_(record) {}
  bool read_bit();
  std::uint32_t read_bits(int count);
  int bits() const { return position_; }
  bool overrun() const { return overrun_; }

 private:
  const std::uint8_t* record_;
  int position_ = 0;
  bool overrun_ = false;
};

// Number of pieces of each unpromoted kind (PAWN..GOLD, index 1..7) in the game.
inline constexpr int STANDARD_COUNT[8] = {0, 18, 4, 4, 4, 2, 2, 4};

// Writes the record; returns the number of bits the position needs (256 when
// it fits). When it does not fit the record is left all zero.
int encode_packed(const PackedContents& contents, std::uint8_t* record);

// Reads the record; false for a record no correct writer makes (codes running
// past the end, a king field above 81, both kings on one square, more pieces
// of a kind than the game has).
bool decode_packed(const std::uint8_t* record, PackedContents& contents);

}  // namespace engine::packed
