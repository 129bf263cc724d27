/*
 * Builds the opening of a numbered game from a seed, then lets one engine play both sides from it
 * and returns the positions as training records. Randomness runs from the seed and game number
 * through the opening's plies into Opening::draws, which alone seeds the choices made during play.
 * While a game runs, its records hold score and move; the results go in once the winner is known.
 */
#include "self_play.hpp"

#include <algorithm>
#include <deque>
#include <sstream>

#include "engine/mikazenta_engine.hpp"
#include "movegen.hpp"
#include "search/search_values.hpp"
#include "search/search_worker.hpp"

namespace engine::training {
namespace {

// The usual handicaps, the giver (White) to move.
constexpr std::string_view HANDICAP_STARTS[] = {
    "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",  // lance
    "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",    // bishop
    "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",    // rook
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",      // two pieces
};

// splitmix64: a small generator whose whole state is one word, so a game's draws follow from its number.
struct SplitMix {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The remainder lies in 0 to n - 1; an n of 0 gives 0 and uses up no draw.
  uint64_t below(uint64_t n) { return n == 0 ? 0 : next() % n; }
};

}  // namespace

// Words before "moves" are joined by single spaces, less the keywords: "position sfen X b - 1
// moves 7g7f" gives the SFEN "X b - 1" and one move. Nothing is checked until set_up_opening.
Opening opening_from_text(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::string word;
  Opening opening;
  std::string sfen;
  while (in >> word) {
    if (word == "moves") break;
    if (word == "startpos") sfen = std::string(START_SFEN);
    else if (word != "sfen" && word != "position") sfen += (sfen.empty() ? "" : " ") + word;
  }
  while (in >> word) opening.moves.push_back(word);
  opening.sfen = sfen.empty() ? std::string(START_SFEN) : sfen;
  return opening;
}

std::string opening_text(const Opening& opening) {
  std::string text = opening.sfen;
  if (!opening.moves.empty()) text += " moves";
  for (const std::string& m : opening.moves) text += " " + m;
  return text;
}

// The states sit in a deque because emplace_back leaves its earlier elements in place, which a
// growing vector would not. On failure pos can be left partway along the line.
bool set_up_opening(const Opening& opening, Position& pos, std::deque<StateInfo>& states) {
  if (!pos.set(opening.sfen, &states.back()) || !pos.validate()) return false;
  for (const std::string& text : opening.moves) {
    const Move m = pos.to_move(text);
    if (m == MOVE_NONE) return false;
    states.emplace_back();
    pos.do_move(m, states.back(), pos.gives_check(m));
  }
  return true;
}

namespace {

// A record keeps 16 bits: 40000 is stored as 32767 rather than wrapping to a negative score.
int32_t clamp_score(int32_t v) {
  return std::clamp<int32_t>(v, INT16_MIN, INT16_MAX);
}

}  // namespace

Opening opening_of(const SelfPlaySettings& settings, uint64_t game) {
  // The multiplier keeps neighbouring seeds apart: with a plain sum, seed 7 game 1 would equal
  // seed 8 game 0. The order of the draws below is part of the result, so an added or moved draw
  // changes the openings.
  SplitMix random{settings.seed * 0x2545F4914F6CDD1Dull + game};
  Opening opening;
  // Of 12 kinds, 0 to 3 take a given position, 4 a handicap and the other seven the even start,
  // which also gets 0 to 3 when no positions are given.
  const uint64_t kind = random.below(12);
  if (!settings.positions.empty() && kind < 4) {
    opening = opening_from_text(settings.positions[random.below(settings.positions.size())]);
  } else if (kind == 4) {
    opening.sfen = std::string(HANDICAP_STARTS[random.below(std::size(HANDICAP_STARTS))]);
  } else {
    opening.sfen = std::string(START_SFEN);
  }
  // The random plies, played out on a position of the generator's own.
  std::deque<StateInfo> states(1);
  Position pos;
  if (!set_up_opening(opening, pos, states)) return opening;
  const int span = std::max(0, settings.max_random_plies - settings.min_random_plies);
  // With 2 and 10 the span is 8 and below(9) gives 0 to 8, hence 2 to 10 plies; a maximum under
  // the minimum counts as equal to it.
  const int plies = settings.min_random_plies + static_cast<int>(random.below(static_cast<uint64_t>(span) + 1));
  for (int i = 0; i < plies; ++i) {
    MoveList legal;
    legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
    if (legal.begin() == legal.end()) break;
    const Move m = legal.moves[random.below(static_cast<uint64_t>(legal.end() - legal.begin()))];
    opening.moves.push_back(to_usi_string(m));
    states.emplace_back();
    pos.do_move(m, states.back(), pos.gives_check(m));
  }
  opening.draws = random.next();
  return opening;
}

struct SelfPlayer::State {
  MikazentaEngine engine;
  SelfPlaySettings settings;
};

SelfPlayer::SelfPlayer(const SelfPlaySettings& settings) : state_(std::make_unique<State>()) {
  state_->settings = settings;
  MikazentaEngine& engine = state_->engine;
  engine.add_options();
  add_evaluation_options(engine);
  OptionsMap& options = engine.get_options();
  // One thread, unbound, with a small table: the players run side by side, one per core.
  for (const auto& [name, value] : {std::pair{"NumaPolicy", "none"}, std::pair{"Threads", "1"},
                                    std::pair{"USI_Hash", "16"}, std::pair{"USI_OwnBook", "false"},
                                    std::pair{"BookFile", "no_book"}, std::pair{"MultiPV", "1"}})
    options[name] = value;
  options["EvalDir"] = settings.eval_dir;
  engine.set_on_bestmove([](std::string_view, std::string_view) {});
  engine.set_on_full_info([](const auto&...) {});
}

// Defaulted here because unique_ptr needs the complete State to delete it.
SelfPlayer::~SelfPlayer() = default;

std::vector<TrainingRecord> SelfPlayer::play(const Opening& opening) {
  MikazentaEngine& engine = state_->engine;
  const SelfPlaySettings& settings = state_->settings;
  std::deque<StateInfo> states(1);
  Position pos;
  if (!set_up_opening(opening, pos, states)) return {};
  // The engine gets the line as text for each search while pos serves the rules here, so both must
  // take on the same moves.
  std::vector<std::string> moves = opening.moves;
  // Threads, table and histories anew: the game owes nothing to the ones played before it.
  engine.isready();

  SplitMix random{opening.draws};
  std::vector<TrainingRecord> records;
  std::vector<Color> movers;
  std::optional<Color> winner;  // none: a draw
  for (int ply = 0; ply < settings.max_plies; ++ply) {
    MoveList legal;
    legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
    if (legal.begin() == legal.end()) {
      winner = ~pos.side_to_move;  // mated
      break;
    }
    const RepetitionState repetition = pos.is_repetition();
    if (repetition == REPETITION_DRAW) break;
    if (repetition == REPETITION_WIN) {
      winner = pos.side_to_move;
      break;
    }
    if (repetition == REPETITION_LOSE) {
      winner = ~pos.side_to_move;
      break;
    }
    // One draw a ply whatever it decides, so the choices of a game follow from its seed alone.
    const uint64_t draw = random.next();
    const bool diverse = pos.game_ply <= settings.diverse_until_ply;
    // The remainder picks the kind of move, the quotient the move itself. With chances 50 and 200,
    // 0 to 49 is random, 50 to 249 near the best; a draw of 1234049 is thus random and takes index
    // 1234 % 30 = 4 of 30 legal moves.
    const uint64_t chance = draw % 1000;
    TrainingRecord record;
    (void)pos.to_packed_sfen(record.position);
    record.game_ply = static_cast<uint16_t>(std::clamp(pos.game_ply, 0, 65535));
    Move m = MOVE_NONE;
    int32_t score = 0;
    if (diverse && chance < settings.random_move_per_mille) {
      m = legal.moves[(draw / 1000) % static_cast<uint64_t>(legal.end() - legal.begin())];
      record.flags = NOT_LABELLED;
    } else {
      const bool near_best = diverse && chance < settings.random_move_per_mille + settings.near_best_per_mille;
      const int candidates = near_best ? std::max(1, settings.near_best_candidates) : 1;
      // Set at each searched ply, as an earlier one may have asked for more candidates.
      engine.get_options()["MultiPV"] = std::to_string(candidates);
      if (!engine.set_position(opening.sfen, moves)) break;
      SearchLimits limits;
      limits.nodes = settings.nodes;
      engine.go(limits);
      engine.wait_for_search_finished();
      // Read only once the search has finished; with one thread, worker 0 holds the whole result.
      const auto& main = static_cast<const SearchWorker&>(*engine.get_threads()[0].worker);
      if (main.root_moves.empty()) break;
      const RootMove& best = main.root_moves[0];
      m = best.move();
      score = best.score;
      if (m == MOVE_WIN) {
        winner = pos.side_to_move;
        break;
      }
      // The side to move loses here, and the position gets no record.
      if (m == MOVE_RESIGN || m == MOVE_NONE || std::find(legal.begin(), legal.end(), m) == legal.end()) {
        winner = ~pos.side_to_move;
        break;
      }
      if (near_best && std::abs(score) < settings.decided_score) {
        // The first candidates carry exact scores, best first: one of those within the margin.
        const size_t searched = std::min<size_t>(static_cast<size_t>(candidates), main.root_moves.size());
        // The best itself counts, hence 1. With a margin of 30, scores 50, 35 and 18 give 2, since
        // 18 is below 20; the pick is then among the first two.
        size_t close = 1;
        while (close < searched && main.root_moves[close].score >= score - settings.near_best_margin &&
               main.root_moves[close].score > -VALUE_INFINITE)
          ++close;
        m = main.root_moves[(draw / 1000) % close].move();
      }
    }
    // The score stays that of the best move even when a close one is played.
    record.score = static_cast<int16_t>(clamp_score(score));
    record.move = move16_of(m);
    records.push_back(record);
    movers.push_back(pos.side_to_move);
    // Checked after the record is stored, so the deciding position is kept though its move is not
    // played out.
    if (std::abs(score) >= settings.decided_score) {
      winner = score > 0 ? pos.side_to_move : ~pos.side_to_move;
      break;
    }
    moves.push_back(to_usi_string(m));
    states.emplace_back();
    pos.do_move(m, states.back(), pos.gives_check(m));
  }
  for (size_t i = 0; i < records.size(); ++i)
    records[i].result = static_cast<int8_t>(!winner ? 0 : (*winner == movers[i] ? 1 : -1));
  return records;
}

}  // namespace engine::training
