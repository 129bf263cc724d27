// The compact record of self-play games, the form the repository keeps them in: each game's opening
// and, for every position the engine moved in, the move, the score and whether it is labelled. The
// positions themselves are not kept: replaying the moves from the opening gives the training records
// back exactly (about 4 bytes a position, about 3.6 once compressed with xz).
//
// The file, little-endian: "TVGAMES1", then game after game in number order:
//   uint16 L, L bytes of text: the opening's SFEN, then " moves m1 m2 ..." (USI) when it has moves
//   uint16 N, the positions recorded (0 for a game that never reached a move of the engine's)
//   int8 the game's result for the side to move at the first position: 1 won, 0 drawn, -1 lost
//   N uint16: the moves played (Move16)
//   N uint8: flags (bit 0: not labelled, the move drawn at random)
//   N int16: each score plus the one before it (the first alone): sides alternate, so the sums are
//            small and compress well
//
//   std::vector<std::byte> file = games_file_header();
//   append_game_record(file, opening, records);
//   auto games = read_game_records(file);          // whole games; a torn last one is left out
//   auto again = replay(games->games[0]);          // the records as played
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "self_play.hpp"
#include "training_data.hpp"

namespace engine::training {

inline constexpr std::string_view GAMES_MAGIC = "TVGAMES1";

struct GameRecord {
  std::string opening;  // SFEN [moves ...]
  int8_t first_result = 0;
  std::vector<uint16_t> moves;
  std::vector<uint8_t> flags;
  std::vector<int16_t> scores;
};

std::vector<std::byte> games_file_header();

// Appends the game played from `opening` whose records are `records` (as SelfPlayer::play gives them).
void append_game_record(std::vector<std::byte>& out, const Opening& opening, const std::vector<TrainingRecord>& records);

struct GameRecords {
  std::vector<GameRecord> games;
  uint64_t whole_bytes = 0;  // the header and the whole games: where an interrupted file goes on
};

// The whole games of a file; a file that does not start with the header, or a game whose fields do not
// fit together (a result out of range, flags unknown), is refused. A game cut short at the end is not
// an error: it is left out, and `whole_bytes` says where it began.
std::expected<GameRecords, std::string> read_game_records(std::span<const std::byte> bytes);

// The training records of a game, replayed from its opening: positions, plies, moves, scores, results
// and flags as the player wrote them. Refused when the opening or a move does not read.
std::expected<std::vector<TrainingRecord>, std::string> replay(const GameRecord& game);

bool is_games_file(std::span<const std::byte> bytes);

}  // namespace engine::training
