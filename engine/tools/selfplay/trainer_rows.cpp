/*
 * Filters a record and lays out its training row. The label flag is tested first, then the
 * position is unpacked for the tests that need the board; what passes gives a king square and
 * piece list for each of two halves, followed by score and result.
 */
#include "trainer_rows.hpp"

#include <cstdlib>
#include <cstring>

#include "nnue/architecture.hpp"
#include "nnue/feature_transformer.hpp"
#include "position.hpp"

namespace engine::training {

namespace {

// Asks the board before the move; a promotion onto an empty square is therefore no capture.
bool captures(const Position& pos, Move16 move) { return !is_drop(move) && pos.piece_on(to_sq(move)) != NO_PIECE; }

}  // namespace

std::optional<TrainerRow> trainer_row(const TrainingRecord& record, Positions which) {
  if (record.flags & NOT_LABELLED) return std::nullopt;
  StateInfo state{};
  Position pos;
  if (pos.set_from_packed_sfen(record.position, &state) != PACKED_SFEN_OK) return std::nullopt;
  if (pos.in_check() || std::abs(record.score) >= DECIDED_SCORE) return std::nullopt;
  if (which == Positions::QuietOnly && captures(pos, static_cast<Move16>(record.move))) return std::nullopt;
  uint16_t halves[2][1 + nnue::ACTIVE_PIECES];
  const Color perspectives[2] = {pos.side_to_move, ~pos.side_to_move};
  for (int h = 0; h < 2; ++h) {
    const Color p = perspectives[h];
    halves[h][0] = static_cast<uint16_t>(nnue::own_king_square(pos, p));
    const uint32_t* list = p == BLACK ? pos.piece_list.black_view : pos.piece_list.white_view;
    for (int n = 0; n < nnue::ACTIVE_PIECES; ++n)
      halves[h][1 + n] = static_cast<uint16_t>(list[n]);
  }
  // Two halves of 39 uint16 take 156 bytes; score, result and a byte left at zero make 160.
  static_assert(sizeof halves + 4 == TRAINER_ROW_BYTES);
  TrainerRow row;
  std::memcpy(row.bytes.data(), halves, sizeof halves);  // the host is little-endian, as the file
  // The cast keeps the bits: -2 becomes 0xfffe, written fe then ff.
  const auto score = static_cast<uint16_t>(record.score);
  row.bytes[sizeof halves] = static_cast<std::byte>(score & 0xff);
  row.bytes[sizeof halves + 1] = static_cast<std::byte>(score >> 8);
  row.bytes[sizeof halves + 2] = static_cast<std::byte>(record.result);
  return row;
}

}  // namespace engine::training
