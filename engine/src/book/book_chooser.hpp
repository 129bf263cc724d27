// The book move chooser: at the start of a search, whether the engine plays a move of its opening book
// instead of searching, and which. It looks the root position up in the book, drops the book moves that
// are not legal there, reports every candidate as an "info" line with a principal variation read from the
// book and its share of the games, narrows the candidates with the book options and draws one, uniformly
// or weighted by how often each was played.
//
//   BookChooser chooser;                    // seeded from the clocks
//   chooser.set_options(options);           // the book options (book_options.hpp), read at each probe
//   chooser.book.read_book(path, false);
//   if (std::optional<BookChoice> c = chooser.probe(pos, true, callbacks, false)) play(c->best);
//
// The options it reads: BookIgnoreRate, BookMoves, BookPvMoves, NarrowBook, BookDepthLimit, BookEvalDiff,
// BookEvalBlackLimit, BookEvalWhiteLimit and ConsiderBookMoveCount; its book reads IgnoreBookPly and
// FlippedBook.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "book/book_db.hpp"
#include "position.hpp"
#include "usi/options.hpp"
#include "usi/output_lines.hpp"
#include "zobrist.hpp"

namespace engine {

struct BookChoice {
  Move16 best = MOVE16_NONE;
  // The stored reply, or else the first book move after `best`; a code that names no move when neither
  // exists.
  Move16 ponder = MOVE16_NONE;
  Value value = 0;
  bool operator==(const BookChoice&) const = default;
};

class BookChooser {
 public:
  // Seeded with the wall-clock seconds, the steady clock's nanoseconds and the generator's own address.
  BookChooser();
  explicit BookChooser(uint64_t seed) : generator_(seed) {}
  BookChooser(const BookChooser&) = delete;
  BookChooser& operator=(const BookChooser&) = delete;

  // The option table of the chooser and of its book.
  void set_options(const OptionsMap& options);

  // The book's move for `pos`, which is played on and taken back (unchanged on return). `print_info` sends
  // one "info ... pv" line per legal candidate through callbacks.on_full_info, and the filters explain
  // themselves through callbacks.on_info_string. `force_hit` (the PV builder's mode) skips the rate and
  // ply gates and the option filters, keeps the moves whose value is the best one's and weighs the draw by
  // count. Nothing when the book has no usable move: the search runs as usual.
  std::optional<BookChoice> probe(Position& pos, bool print_info, const OutputCallbacks& callbacks, bool force_hit);

  // The book line that starts with `move` (legal in `pos`), at most `depth` moves, following at each
  // deeper position a count-weighted choice among the best-valued moves; it ends at the first position
  // without a book move, or after a move that repeats a position, with the repetition's name ("rep_draw").
  // Empty for a move that is not legal.
  std::string book_pv(Position& pos, const OutputCallbacks& callbacks, Move16 move, int depth);

  // True when `move` is NOT legal in `pos`; such a move is reported as "info string Error! : Illegal Move
  // In Book DB : move = <move> , sfen = <sfen>".
  bool validate_move(const Position& pos, Move16 move) const;

  BookDB book;

 private:
  // A draw below n (n > 0).
  uint64_t draw_below(uint64_t n);
  // 0 before the owner has set the table.
  int64_t option(std::string_view name) const { return options_ == nullptr ? 0 : (*options_)[name].int_value(); }

  std::mutex generator_mutex_;
  Xorshift64Star generator_{1};
  const OptionsMap* options_ = nullptr;
};

}  // namespace engine
