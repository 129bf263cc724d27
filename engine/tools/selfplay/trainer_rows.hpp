// The trainer's view of the self-play data: for each position it learns from, one 160-byte row,
// little-endian: for the side to move and then the other side, its own king square (as it sees the
// board) and its 38 piece features (uint16 each), then the search's score (int16), the game's result
// for the side to move (int8) and a zero byte.
//
//   for (const TrainingRecord& record : decode_all(bytes))
//     if (auto row = trainer_row(record, Positions::QuietOnly)) write(row->bytes);
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "training_data.hpp"

namespace engine::training {

inline constexpr size_t TRAINER_ROW_BYTES = 160;

// Which positions the trainer learns from. Every one is a labelled position not in check whose score is
// not yet decided; QuietOnly also leaves out those whose played move captures: their score holds the capture,
// which no evaluation of the position as it stands can see.
enum class Positions { NotInCheck, QuietOnly };

struct TrainerRow {
  std::array<std::byte, TRAINER_ROW_BYTES> bytes{};
};

// The row of `record`, or none when it does not read or is not one of `which`.
std::optional<TrainerRow> trainer_row(const TrainingRecord& record, Positions which);

}  // namespace engine::training
