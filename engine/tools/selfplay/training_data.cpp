/*
 * Converts records to and from their 40-byte form and works on runs of them. append_game marks a
 * game's ends and encodes it; find_resume_point uses those marks to find the last finished game.
 * The byte offsets are written out in encode, decode and find_resume_point, so a change of layout
 * must touch all three.
 */
#include "training_data.hpp"

#include <cstring>

namespace engine::training {
namespace {

// Shifts give the low byte first on any host: 0x1234 becomes 34 12.
void put16(std::byte* at, uint16_t v) {
  at[0] = std::byte(v & 0xff);
  at[1] = std::byte(v >> 8);
}
uint16_t get16(const std::byte* at) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(at[0]) | (std::to_integer<uint16_t>(at[1]) << 8));
}

}  // namespace

std::array<std::byte, RECORD_BYTES> encode(const TrainingRecord& record) {
  std::array<std::byte, RECORD_BYTES> out{};
  std::memcpy(out.data(), record.position.data.data(), PACKED_SFEN_BYTES);
  put16(out.data() + 32, static_cast<uint16_t>(record.score));
  put16(out.data() + 34, record.move);
  put16(out.data() + 36, record.game_ply);
  out[38] = std::byte(static_cast<uint8_t>(record.result));
  out[39] = std::byte(record.flags);
  return out;
}

TrainingRecord decode(std::span<const std::byte, RECORD_BYTES> bytes) {
  TrainingRecord record;
  std::memcpy(record.position.data.data(), bytes.data(), PACKED_SFEN_BYTES);
  record.score = static_cast<int16_t>(get16(bytes.data() + 32));
  record.move = get16(bytes.data() + 34);
  record.game_ply = get16(bytes.data() + 36);
  record.result = static_cast<int8_t>(std::to_integer<uint8_t>(bytes[38]));
  record.flags = std::to_integer<uint8_t>(bytes[39]);
  return record;
}

std::vector<TrainingRecord> decode_all(std::span<const std::byte> bytes) {
  std::vector<TrainingRecord> records;
  records.reserve(bytes.size() / RECORD_BYTES);
  // A tail shorter than a record is left out: 87 bytes give two records.
  for (size_t at = 0; at + RECORD_BYTES <= bytes.size(); at += RECORD_BYTES)
    records.push_back(decode(bytes.subspan(at).first<RECORD_BYTES>()));
  return records;
}

void append_game(std::vector<std::byte>& out, std::vector<TrainingRecord> game) {
  if (game.empty()) return;
  // Stale first and last marks go, so that only the two ends set below count; a game of one record
  // gets both.
  for (TrainingRecord& r : game) r.flags &= NOT_LABELLED;
  game.front().flags |= FIRST_OF_GAME;
  game.back().flags |= LAST_OF_GAME;
  for (const TrainingRecord& r : game) {
    const auto bytes = encode(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
}

ResumePoint find_resume_point(std::span<const std::byte> bytes) {
  ResumePoint point;
  for (size_t at = 0; at + RECORD_BYTES <= bytes.size(); at += RECORD_BYTES) {
    const uint8_t flags = std::to_integer<uint8_t>(bytes[at + 39]);
    // Only a last mark moves the point on: 3 records and 7 bytes with the mark on the third give 1
    // game and 120 bytes.
    if (flags & LAST_OF_GAME) {
      ++point.games;
      point.bytes = at + RECORD_BYTES;
    }
  }
  return point;
}

}  // namespace engine::training
