// The root position of "position" with its move history, and the perft count of "go perft".
#include <chrono>
#include <iostream>

#include "engine/engine.hpp"
#include "movegen.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

uint64_t steady_nanoseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// A move text that to_move accepts without a position check but that is no move to make here.
bool refused_in_move_list(const Position& pos, Move m) {
  // Resigning and declaring end a game; they are no positions of one. A null move while in check would
  // leave the king to be captured.
  return m == MOVE_RESIGN || m == MOVE_WIN || (m == MOVE_NULL && pos.in_check());
}

}  // namespace

std::expected<void, std::string> Engine::set_position(const std::string& sfen,
                                                      const std::vector<std::string>& moves) {
  states = std::make_unique<std::deque<StateInfo>>(1);
  position_was_set = true;
  if (auto set = pos.set(sfen, &states->back()); !set) return std::unexpected(set.error().message);
  // A text the reader accepts can still describe a position the moves would corrupt (the king of the side
  // not to move in check could be captured).
  if (auto valid = pos.validate(); !valid) return std::unexpected(std::string(valid.error().message));

  for (const std::string& text : moves) {
    const Move m = pos.to_move(text);
    if (m == MOVE_NONE) return std::unexpected("Illegal move: " + text);
    if (refused_in_move_list(pos, m)) {
      write_line("info string Error! : Illegal Input Move : " + text);
      return std::unexpected("Illegal move: " + text);
    }
    states->emplace_back();
    if (m == MOVE_NULL)
      pos.do_null_move(states->back());
    else if (pos.side_to_move == BLACK)
      pos.do_move<BLACK>(m, states->back(), pos.gives_check(m));
    else
      pos.do_move<WHITE>(m, states->back(), pos.gives_check(m));
  }
  return {};
}

uint64_t Engine::perft(const std::string& sfen, int32_t depth) {
  before_evaluation_hook();
  const uint64_t t0 = steady_nanoseconds();

  Position root;
  StateInfo root_state{};
  // The front end passes the engine's own SFEN, which always reads.
  (void)root.set(sfen, &root_state);

  MoveList moves;
  moves.last = generate<GenKind::LEGAL>(root, moves.moves);
  uint64_t nodes = 0;
  StateInfo state{};
  for (const Move m : moves) {
    uint64_t count = 1;
    if (depth >= 2) {
      root.do_move(m, state, root.gives_check(m));
      count = root.perft(depth - 1);
      root.undo_move(m);
    }
    nodes += count;
    write_line(to_usi_string(m) + ": " + std::to_string(count));
  }

  const uint64_t t1 = steady_nanoseconds();
  const uint64_t ms = t1 / 1000000 - t0 / 1000000 + 1;
  write_line("Elapsed Time = " + std::to_string(ms) + " [ms]");
  write_line(std::to_string(nodes * 1000 / ms) + " NPS");
  return nodes;
}

}  // namespace engine
