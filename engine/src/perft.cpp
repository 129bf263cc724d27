// The leaf count of the legal move tree, the board core's regression signature.
#include "movegen.hpp"
#include "position.hpp"

namespace engine {
namespace {

template <Color Us>
uint64_t perft_from(Position& pos, int depth) {
  Move moves[MOVE_BUFFER_SIZE];
  Move* const end = generate<GenKind::LEGAL>(pos, moves);
  // The last ply is counted, not played.
  if (depth <= 1) return static_cast<uint64_t>(end - moves);

  uint64_t nodes = 0;
  StateInfo state;
  for (const Move* m = moves; m != end; ++m) {
    pos.do_move<Us>(*m, state, pos.gives_check(*m));
    if (depth == 2) {
      Move replies[MOVE_BUFFER_SIZE];
      nodes += static_cast<uint64_t>(generate<GenKind::LEGAL>(pos, replies) - replies);
    } else {
      nodes += perft_from<~Us>(pos, depth - 1);
    }
    pos.undo_move<Us>(*m);
  }
  return nodes;
}

}  // namespace

uint64_t Position::perft(int depth) {
  return side_to_move == BLACK ? perft_from<BLACK>(*this, depth) : perft_from<WHITE>(*this, depth);
}

}  // namespace engine
