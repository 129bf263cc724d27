// Self-play games for training data: TavumEngine, one search thread and its own table per player,
// plays itself from varied openings at a fixed node count per move and labels every position with its
// search score, the move it played and the game's result.
//
//   SelfPlaySettings settings{.eval_dir = "/path/eval", .nodes = 5000};
//   SelfPlayer player(settings);
//   std::vector<training::TrainingRecord> game = player.play(opening_of(settings, 17));
//
// A game is a function of its opening alone: the player is readied anew (threads, table, histories)
// before each one, and a node-bounded search on one thread does not depend on the clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "training_data.hpp"

namespace engine::training {

struct SelfPlaySettings {
  std::string eval_dir;         // the network the engine reads ("EvalDir")
  uint64_t nodes = 5000;        // per move
  uint64_t seed = 1;
  int min_random_plies = 2;     // random legal plies after the start position, from min to max
  int max_random_plies = 10;
  int max_plies = 256;          // a game still going at this ply is a draw
  int32_t decided_score = DECIDED_SCORE;  // a search score this far from 0 ends the game for its side
  // Start positions to draw from besides the even and handicap starts (SFEN, "sfen ..." or
  // "startpos moves ..."), one in three games.
  std::vector<std::string> positions;
};

// Where one game starts: an SFEN and the random plies after it (USI moves).
struct Opening {
  std::string sfen;
  std::vector<std::string> moves;
};

// The opening of game `game`, from the seed and the game's number only.
Opening opening_of(const SelfPlaySettings& settings, uint64_t game);

class SelfPlayer {
 public:
  explicit SelfPlayer(const SelfPlaySettings& settings);
  ~SelfPlayer();
  SelfPlayer(const SelfPlayer&) = delete;
  SelfPlayer& operator=(const SelfPlayer&) = delete;

  // Plays the game from `opening` to its end; one record per position the engine moved in (the
  // random plies are not recorded), results filled in. Empty when the opening does not read.
  std::vector<TrainingRecord> play(const Opening& opening);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine::training
