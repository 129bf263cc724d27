#include "book/book_chooser.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <vector>

namespace engine {
namespace {

uint64_t clock_seed(const void* state) {
  const auto wall_seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  const auto steady_nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
  return static_cast<uint64_t>(wall_seconds) + static_cast<uint64_t>(steady_nanoseconds) +
         (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(state)) << 32);
}

// " (45.00%)": the move's share of the position's games.
std::string share_text(uint64_t count, uint64_t total) {
  const double share = static_cast<double>(count * 100) * (1.0 / static_cast<double>(total));
  char digits[64];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, share, std::chars_format::fixed, 2);
  return " (" + (ec == std::errc{} ? std::string(digits, end) : std::string("?")) + "%)";
}

uint64_t total_count(const std::vector<BookMove>& moves) {
  uint64_t total = 0;
  for (const BookMove& m : moves) total += m.count;
  return total;
}

template <class Predicate>
size_t remove_moves(std::vector<BookMove>& moves, Predicate removed) {
  const size_t before = moves.size();
  std::erase_if(moves, removed);
  return before - moves.size();
}

}  // namespace

BookChooser::BookChooser() {
  generator_ = Xorshift64Star(clock_seed(&generator_));
}

void BookChooser::set_options(const OptionsMap& options) {
  options_ = &options;
  book.set_options(options);
}

uint64_t BookChooser::draw_below(uint64_t n) {
  uint64_t r;
  {
    const std::lock_guard lock(generator_mutex_);
    r = generator_.next();
  }
  return r % n;
}

bool BookChooser::validate_move(const Position& pos, Move16 move) const {
  const Move m = pos.to_move(move);
  // A book is outside input: the full test of one, which also refuses the moves no player may make.
  if (m != MOVE_NONE && !is_special(m) && pos.legal_input_move(m)) return false;
  write_line("info string Error! : Illegal Move In Book DB : move = " + to_usi_string(m) +
             " , sfen = " + pos.sfen(pos.game_ply));
  return true;
}

std::optional<BookChoice> BookChooser::probe(Position& pos, bool print_info, const OutputCallbacks& callbacks,
                                             bool force_hit) {
  if (!force_hit) {
    if (options_ == nullptr) return std::nullopt;
    // Drawn on every probe, also at rate 0, so the generator advances alike whatever the rate.
    const uint64_t r = draw_below(100);
    if (option("BookIgnoreRate") > static_cast<int64_t>(r)) return std::nullopt;
    if (pos.game_ply > option("BookMoves")) return std::nullopt;
  }

  const std::shared_ptr<BookMoveList> found = book.find(pos);
  if (found == nullptr || found->empty()) return std::nullopt;
  // The book's own list is never changed: every step below works on a copy.
  std::vector<BookMove> moves = found->copy_moves();
  std::erase_if(moves, [&](const BookMove& m) { return validate_move(pos, m.move); });

  uint64_t total = total_count(moves);
  if (total == 0) total = 1;

  if (print_info) {
    const int depth = static_cast<int>(option("BookPvMoves"));
    for (size_t i = 0; i < moves.size(); ++i) {
      const BookMove& m = moves[i];
      const std::string pv = book_pv(pos, callbacks, m.move, depth) + share_text(m.count, total);
      InfoFull info;
      info.depth = m.depth;
      info.score = ScoreCentipawns{m.value};
      info.multipv = i + 1;
      info.pv = pv;
      callbacks.on_full_info(info);
    }
  }

  if (force_hit) {
    if (!moves.empty()) {
      const Value best_value = moves.front().value;
      std::erase_if(moves, [&](const BookMove& m) { return m.value < best_value; });
    }
  } else {
    if (option("NarrowBook") != 0) {
      const size_t before = moves.size();
      const double per_game = 1.0 / static_cast<double>(total);
      if (remove_moves(moves, [&](const BookMove& m) { return static_cast<double>(m.count) * per_game < 0.1; }))
        callbacks.on_info_string("NarrowBook : " + std::to_string(before) + " moves to " +
                                 std::to_string(moves.size()) + " moves.");
    }
    if (moves.empty()) return std::nullopt;

    const int64_t depth_limit = option("BookDepthLimit");
    if (depth_limit != 0 && moves.front().depth < depth_limit) {
      callbacks.on_info_string("BookDepthLimit is lower than the depth of this node.");
      moves.clear();
    } else {
      const int64_t diff = option("BookEvalDiff");
      const std::string_view name = pos.side_to_move == BLACK ? "BookEvalBlackLimit" : "BookEvalWhiteLimit";
      const int64_t side_limit = option(name);
      // In 64 bits: a book value near the 32-bit limit minus the difference must not wrap round.
      const int64_t limit = std::max<int64_t>(int64_t{moves.front().value} - diff, side_limit);
      const size_t before = moves.size();
      if (remove_moves(moves, [&](const BookMove& m) { return m.value < limit; }))
        callbacks.on_info_string("BookEvalDiff = " + std::to_string(diff) + " , " + std::string(name) + " = " +
                                 std::to_string(side_limit) + " , " + std::to_string(before) + " moves to " +
                                 std::to_string(moves.size()) + " moves.");
    }
  }
  if (moves.empty()) return std::nullopt;

  size_t chosen = static_cast<size_t>(draw_below(moves.size()));
  if (force_hit || option("ConsiderBookMoveCount") != 0) {
    // Each move in turn replaces the choice with probability w / (the weights so far): in the end each
    // is chosen with probability count / (all counts), uniformly when every count is 0.
    const uint64_t all = total_count(moves);
    uint64_t so_far = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
      const uint64_t w = all != 0 ? moves[i].count : 1;
      so_far += w;
      if (so_far == 0) continue;
      if (draw_below(so_far) < w) chosen = i;
    }
  }

  BookChoice choice{moves[chosen].move, moves[chosen].ponder, moves[chosen].value};
  if (is_special(choice.ponder)) {
    // No stored reply: the most played book move of the position after the chosen one.
    const Move best = pos.to_move(choice.best);
    const auto state = std::make_unique<StateInfo>();
    pos.do_move(best, *state, pos.gives_check(best));
    if (const std::shared_ptr<BookMoveList> next = book.find(pos); next != nullptr && !next->empty())
      choice.ponder = next->copy_moves().front().move;
    pos.undo_move(best);
  }
  return choice;
}

std::string BookChooser::book_pv(Position& pos, const OutputCallbacks& callbacks, Move16 move, int depth) {
  const Move m = pos.to_move(move);
  if (m == MOVE_NONE || is_special(m) || !pos.legal_input_move(m)) return "";
  // On the heap: the line may run to 246 plies, one level each.
  const auto state = std::make_unique<StateInfo>();
  pos.do_move(m, *state, pos.gives_check(m));

  std::string text = to_usi_string(move);
  if (const RepetitionState rep = pos.is_repetition(); rep != REPETITION_NONE) {
    text += " ";
    text += REPETITION_NAMES[rep];
  } else if (const std::optional<BookChoice> next = probe(pos, false, callbacks, true); next && depth >= 2) {
    // Appended in two steps: g++ 12 at -O3 takes `" " + temporary` for an overlapping copy
    // (a false -Wrestrict) and stops the release build.
    text += ' ';
    text += book_pv(pos, callbacks, next->best, depth - 1);
  }
  pos.undo_move(m);
  return text;
}

}  // namespace engine
