// Self-play games for training data: TavumEngine, one search thread and its own table per player,
// plays itself from varied openings at a fixed node count per move and labels every position with its
// search score, the move it played and the game's result. In the middle game it now and then plays a
// move near the best instead of the best (a few candidates searched, one within a margin drawn), or a
// random legal move, recorded but not labelled: the games then pass through positions the search
// alone would never reach, whose evaluation the network must learn too.
//
//   SelfPlaySettings settings{.eval_dir = "/path/eval", .nodes = 5000};
//   SelfPlayer player(settings);
//   std::vector<training::TrainingRecord> game = player.play(opening_of(settings, 17));
//
// A game is a function of its opening alone (whose `draws` seed its own choices): the player is readied
// anew (threads, table, histories) before each one, and a node-bounded search on one thread does not
// depend on the clock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "position.hpp"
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
  // Up to this game ply, each move is a random legal one with this chance (per thousand; the position
  // is recorded, not labelled), else a pick among the moves within the margin of the best of
  // `near_best_candidates` searched with this chance, else the best.
  int diverse_until_ply = 0;
  uint32_t random_move_per_mille = 0;
  uint32_t near_best_per_mille = 0;
  int32_t near_best_margin = 30;
  int near_best_candidates = 4;
};

// Where one game starts: an SFEN and the random plies after it (USI moves).
struct Opening {
  std::string sfen;
  std::vector<std::string> moves;
  uint64_t draws = 0;  // the seed of the game's own choices (moves near the best, random moves)
};

// The opening of game `game`, from the seed and the game's number only.
Opening opening_of(const SelfPlaySettings& settings, uint64_t game);

// An opening from "sfen X moves a b", "startpos moves a b" or a bare SFEN (with " moves ..." or not),
// and back as "SFEN moves a b" (the SFEN alone without moves); `draws` is not part of the text.
Opening opening_from_text(std::string_view line);
std::string opening_text(const Opening& opening);

// `pos` at the end of the opening's moves, one state per position in `states` (which holds one to
// begin with); false when the SFEN or a move does not read.
bool set_up_opening(const Opening& opening, Position& pos, std::deque<StateInfo>& states);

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
