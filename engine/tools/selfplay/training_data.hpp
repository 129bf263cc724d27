// The self-play data the network is trained on: one 40-byte record per position, little-endian,
// games one after another in the order of their numbers, so that a file is the same byte for byte for
// a seed however many threads wrote it.
//
//   bytes  0-31  the position, packed (Position::to_packed_sfen)
//   bytes 32-33  int16: the search's score for the side to move, in the engine's units (pawn 90)
//   bytes 34-35  uint16: the move played, as a Move16
//   bytes 36-37  uint16: the game ply of the position
//   byte  38     int8: the game's result for the side to move: 1 won, 0 drawn, -1 lost
//   byte  39     flags: bit 0 the game's first record, bit 1 its last, bit 2 not labelled (the move
//                was drawn at random, not searched: the score is 0 and means nothing)
//
//   std::vector<TrainingRecord> game = ...;
//   append_game(file, game);                    // sets the first and last flags
//   ResumePoint resume = find_resume_point(bytes);   // whole games read, bytes to keep
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "position_rules.hpp"

namespace engine::training {

inline constexpr size_t RECORD_BYTES = 40;
inline constexpr uint8_t FIRST_OF_GAME = 1;
inline constexpr uint8_t LAST_OF_GAME = 2;
inline constexpr uint8_t NOT_LABELLED = 4;
// A search score this far from 0 has decided the game: self-play ends it there, and the trainer learns
// nothing from such a position.
inline constexpr int32_t DECIDED_SCORE = 3000;

struct TrainingRecord {
  PackedSfen position;
  int16_t score = 0;
  uint16_t move = 0;
  uint16_t game_ply = 0;
  int8_t result = 0;
  uint8_t flags = 0;
  bool operator==(const TrainingRecord&) const = default;
};

std::array<std::byte, RECORD_BYTES> encode(const TrainingRecord& record);
TrainingRecord decode(std::span<const std::byte, RECORD_BYTES> bytes);

// Every whole record of `bytes`, in order.
std::vector<TrainingRecord> decode_all(std::span<const std::byte> bytes);

// Appends one game's records to `out`, its first and last records marked (NOT_LABELLED kept).
void append_game(std::vector<std::byte>& out, std::vector<TrainingRecord> game);

// Where an interrupted file goes on: the games it holds whole and the length of that prefix; a game cut
// short by the interruption and a torn record after it are not counted.
struct ResumePoint {
  uint64_t games = 0;
  uint64_t bytes = 0;
};
ResumePoint find_resume_point(std::span<const std::byte> bytes);

}  // namespace engine::training
