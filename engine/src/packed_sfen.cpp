/*
 * Connects Position to the packed record by way of PackedContents. Reading goes through SFEN text,
 * so that the ordinary SFEN reader builds the position, and validate() then has the last word.
 * Writing needs no text: it copies the side, the board and the hands and leaves the bits to
 * encode_packed.
 */
#include <cstring>
#include <string>

#include "packed_codec.hpp"
#include "position.hpp"

namespace engine {
namespace {

// SFEN text of decoded contents; the SFEN reader then builds the position, its piece list and state.
std::string contents_sfen(const packed::PackedContents& contents) {
  std::string text;
  for (int rank = 0; rank < 9; ++rank) {
    int empty = 0;
    // SFEN lists a rank from file 9 down to file 1, while the board index is file * 9 + rank.
    for (int file = 8; file >= 0; --file) {
      const Piece pc = static_cast<Piece>(contents.board[file * 9 + rank]);
      if (pc == NO_PIECE) {
        ++empty;
        continue;
      }
      if (empty != 0) text += static_cast<char>('0' + empty);
      empty = 0;
      if (type_of(pc) >= PRO_PAWN && type_of(pc) != KING) text += '+';
      // A king's code holds the promotion bit itself, so clearing it would lose the king.
      text += PIECE_LETTERS[static_cast<size_t>(type_of(pc) == KING ? pc : (pc & ~PIECE_PROMOTE))];
    }
    if (empty != 0) text += static_cast<char>('0' + empty);
    if (rank != 8) text += '/';
  }
  text += contents.side != 0 ? " w " : " b ";
  bool any_hand = false;
  for (int colour = 0; colour < 2; ++colour) {
    for (int kind = PAWN; kind <= GOLD; ++kind) {
      const int count = contents.hands[colour][kind];
      if (count == 0) continue;
      any_hand = true;
      text += std::to_string(count);
      text += PIECE_LETTERS[static_cast<size_t>(kind + PIECE_WHITE * colour)];
    }
  }
  if (!any_hand) text += '-';
  return text;
}

}  // namespace

int Position::set_from_packed_sfen(const PackedSfen& record, StateInfo* state) {
  packed::PackedContents contents;
  if (!packed::decode_packed(record.data.data(), contents)) return PACKED_SFEN_INVALID;
  if (!set(contents_sfen(contents), state)) return PACKED_SFEN_INVALID;
  // Runs after set(), so a refused record need not leave the former position in place.
  if (!validate()) return PACKED_SFEN_INVALID;
  update_entering_point();
  return PACKED_SFEN_OK;
}

int Position::to_packed_sfen(PackedSfen& record) const {
  packed::PackedContents contents;
  contents.side = static_cast<uint8_t>(side_to_move);
  // Needs one-byte pieces and a board of at most 81 bytes, in the codec's square order.
  std::memcpy(contents.board, board, sizeof(board));
  for (int colour = 0; colour < 2; ++colour) {
    for (int kind = PAWN; kind <= GOLD; ++kind) {
      contents.hands[colour][kind] = hand_count(hand[colour], static_cast<Piece>(kind));
    }
  }
  // The caller learns from the bit count whether the record was written; any value but 256 means
  // it was cleared.
  return packed::encode_packed(contents, record.data.data());
}

}  // namespace engine
