/*
 * Converts between a plain board description and a fixed 256-bit stream. The encoder writes the
 * side, two king squares, the other squares, the hands and then fillers for absent pieces; the
 * decoder walks the same order but reads hands and fillers in one loop. A piece costs the same
 * wherever it is: a pawn takes 4 bits on a square that would cost 1 when empty, and 3 bits in hand
 * or as filler. So 1 + 14 + 79 bits for side, kings and empty squares plus 162 for the pieces
 * always make 256 for a full standard set.
 */
#include "packed_codec.hpp"

#include <cstring>

namespace engine::packed {
namespace {

constexpr int PIECE_WHITE = 16;
constexpr int PIECE_PROMOTE = 8;
constexpr int KIND_GOLD = 7;
// Equal to the promotion bit, so masking a king with 7 would give 0; kings must be sorted out
// before that mask.
constexpr int KIND_KING = 8;

// Board codes by unpromoted kind, first stream bit in bit 0.
struct Code {
  std::uint32_t bits;
  int length;
};
// The comments show stream order, the numbers the reverse: knight 11 is binary 1011 and is sent 1
// 1 0 1. No code begins another, so the reader needs no lengths.
constexpr Code BOARD_CODE[8] = {
    {0, 1},   // empty square
    {1, 2},   // pawn    1 0
    {3, 4},   // lance   1 1 0 0
    {11, 4},  // knight  1 1 0 1
    {7, 4},   // silver  1 1 1 0
    {31, 6},  // bishop  1 1 1 1 1 0
    {63, 6},  // rook    1 1 1 1 1 1
    {15, 5},  // gold    1 1 1 1 0
};

// Hands and fillers are written in this order of kinds.
constexpr int HAND_ORDER[7] = {1, 2, 3, 4, 7, 5, 6};

// A hand code is the board code without its leading 1.
Code hand_code(int kind) {
  // In a hand there are no empty squares to tell apart. Lance {3, 4} becomes {1, 3}, sent as 1 0
  // 0.
  return {BOARD_CODE[kind].bits >> 1, BOARD_CODE[kind].length - 1};
}

// Reads the rest of a code whose leading 1 (board) has been consumed: the
// same tree serves the board and the hands.
int read_kind_after_lead(BitReader& reader) {
  // Past the end the reader supplies zeros, so a kind comes back even then; callers must check
  // overrun() before using it.
  if (!reader.read_bit()) return 1;  // pawn
  if (!reader.read_bit()) return reader.read_bit() ? 3 : 2;
  if (!reader.read_bit()) return 4;
  if (!reader.read_bit()) return KIND_GOLD;
  return reader.read_bit() ? 6 : 5;
}

int lowest_king(const PackedContents& contents, int colour) {
  const int king = KIND_KING + PIECE_WHITE * colour;
  for (int square = 0; square < 81; ++square) {
    if (contents.board[square] == king) return square;
  }
  return NO_KING;
}

}  // namespace

void BitWriter::write_bit(bool bit) {
  // Bits are only ever switched on, so the record has to be zeroed before writing starts.
  if (position_ < RECORD_BITS && bit) {
    record_[position_ / 8] = static_cast<std::uint8_t>(record_[position_ / 8] | (1u << (position_ % 8)));
  }
  ++position_;
}

void BitWriter::write_bits(std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    write_bit(((value >> i) & 1u) != 0);
}

bool BitReader::read_bit() {
  if (position_ >= RECORD_BITS) {
    // The position stays at 256 here, so bits() alone cannot reveal an overrun.
    overrun_ = true;
    return false;
  }
  const bool bit = ((static_cast<unsigned>(record_[position_ / 8]) >> (position_ % 8)) & 1u) != 0;
  ++position_;
  return bit;
}

std::uint32_t BitReader::read_bits(int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    value |= static_cast<std::uint32_t>(read_bit()) << i;
  return value;
}

int encode_packed(const PackedContents& contents, std::uint8_t* record) {
  std::memset(record, 0, RECORD_BYTES);
  BitWriter writer(record);
  int remaining[8];
  std::memcpy(remaining, STANDARD_COUNT, sizeof(remaining));
  // NO_KING (81) fits the 7-bit field and matches no square in the loop below.
  const int kings[2] = {lowest_king(contents, 0), lowest_king(contents, 1)};
  bool uncodable = false;

  writer.write_bit(contents.side != 0);
  writer.write_bits(static_cast<std::uint32_t>(kings[0]), 7);
  writer.write_bits(static_cast<std::uint32_t>(kings[1]), 7);
  for (int square = 0; square < 81; ++square) {
    if (square == kings[0] || square == kings[1]) continue;
    const int piece = contents.board[square];
    const int kind = piece & 15;
    if (kind == 0) {
      writer.write_bit(false);
      continue;
    }
    if (kind == KIND_KING || kind == 15) {
      // A second king of one colour (or a group code) has no board code.
      uncodable = true;
      continue;
    }
    const int raw = kind & 7;
    writer.write_bits(BOARD_CODE[raw].bits, BOARD_CODE[raw].length);
    if (raw != KIND_GOLD) writer.write_bit((kind & PIECE_PROMOTE) != 0);
    writer.write_bit((piece & PIECE_WHITE) != 0);
    // May go negative with too many pieces of a kind; no filler is written then and the total
    // exceeds 256.
    --remaining[raw];
  }
  for (int colour = 0; colour < 2; ++colour) {
    for (const int kind : HAND_ORDER) {
      const Code code = hand_code(kind);
      for (int n = 0; n < contents.hands[colour][kind]; ++n) {
        writer.write_bits(code.bits, code.length);
        // The cleared promotion flag is what separates a piece in hand from a filler.
        if (kind != KIND_GOLD) writer.write_bit(false);
        writer.write_bit(colour != 0);
      }
      remaining[kind] -= contents.hands[colour][kind];
    }
  }
  for (const int kind : HAND_ORDER) {
    const Code code = hand_code(kind);
    for (int n = 0; n < remaining[kind]; ++n) {
      // The filler is the hand code marked promoted; gold has no such flag and
      // borrows the code of a promoted silver in White's hand (1 1 0, 1, 1).
      if (kind == KIND_GOLD) {
        // Five bits, as many as a gold in hand takes, so an absent gold leaves the total
        // unchanged.
        writer.write_bits(0b11011, 5);
      } else {
        writer.write_bits(code.bits, code.length);
        writer.write_bit(true);
        writer.write_bit(false);
      }
    }
  }
  int bits = writer.bits();
  // A missing king adds a bit and a second king of the other colour saves one, so an uncodable
  // board can still total 256. It is reported as 257 to keep the return value a reliable test.
  if (uncodable && bits == RECORD_BITS) bits = RECORD_BITS + 1;
  if (bits != RECORD_BITS) std::memset(record, 0, RECORD_BYTES);
  return bits;
}

bool decode_packed(const std::uint8_t* record, PackedContents& contents) {
  contents = PackedContents{};
  BitReader reader(record);
  int count[8]{};
  contents.side = static_cast<std::uint8_t>(reader.read_bit());
  const int kings[2] = {static_cast<int>(reader.read_bits(7)), static_cast<int>(reader.read_bits(7))};
  // From here on a false return can leave contents partly filled.
  if (kings[0] > NO_KING || kings[1] > NO_KING) return false;
  if (kings[0] == kings[1] && kings[0] != NO_KING) return false;
  for (int colour = 0; colour < 2; ++colour) {
    if (kings[colour] != NO_KING) {
      contents.board[kings[colour]] = static_cast<std::uint8_t>(KIND_KING + PIECE_WHITE * colour);
    }
  }
  for (int square = 0; square < 81; ++square) {
    if (square == kings[0] || square == kings[1]) continue;
    // Zeros read past the end look like empty squares; the final check catches that overrun.
    if (!reader.read_bit()) continue;
    const int raw = read_kind_after_lead(reader);
    const bool promoted = raw != KIND_GOLD && reader.read_bit();
    const bool white = reader.read_bit();
    if (reader.overrun()) return false;
    // The count runs on through the hands, so 18 pawns on the board leave none for a hand.
    if (++count[raw] > STANDARD_COUNT[raw]) return false;
    contents.board[square] =
        static_cast<std::uint8_t>(raw + (promoted ? PIECE_PROMOTE : 0) + (white ? PIECE_WHITE : 0));
  }
  while (reader.bits() < RECORD_BITS) {
    const int raw = read_kind_after_lead(reader);
    const bool promoted = raw != KIND_GOLD && reader.read_bit();
    const bool white = reader.read_bit();
    if (reader.overrun()) return false;
    if (promoted) continue;  // a filler: the piece is absent
    if (++count[raw] > STANDARD_COUNT[raw]) return false;
    ++contents.hands[white ? 1 : 0][raw];
  }
  return reader.bits() == RECORD_BITS && !reader.overrun();
}

}  // namespace engine::packed
