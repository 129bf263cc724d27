// The book's part of a search start: what the main search thread does with the opening book at each
// "go", after its two root checks (no legal move: resign; an entering-king declaration: declare) and
// before any other search thread starts.
//
//   if (std::optional<BookAnswer> answer = probe_book_at_go(chooser, root, options, callbacks)) {
//     // No search: wait, 1 ms at a time, while the go is pondering or infinite and no stop has come,
//     report_book_answer(*answer, callbacks, hashfull, elapsed_ms);   // "info depth 0 ..." and "bestmove"
//   } else {
//     // search as usual
//   }
//
// probe_book_at_go prints every candidate's "info ... pv <line> (<share>%)" line and the filters' notices
// through the callbacks, plays moves on `root` and takes them back, and reads USI_OwnBook and the book
// options from `options`.
#pragma once

#include <cstdint>
#include <optional>

#include "book/book_chooser.hpp"
#include "position.hpp"
#include "usi/options.hpp"
#include "usi/output_lines.hpp"

namespace engine {

struct BookAnswer {
  Move best = MOVE_NONE;    // a legal move of the root position
  Move ponder = MOVE_NONE;  // a legal reply after `best`, or MOVE_NONE for none
  int32_t value = 0;        // the book's value, reported as centipawns as it stands
};

// The book move of the root position, or nothing when USI_OwnBook is off or the book has no usable move.
std::optional<BookAnswer> probe_book_at_go(BookChooser& chooser, Position& root, const OptionsMap& options,
                                           const OutputCallbacks& callbacks);

// "info depth 0 multipv 1 score cp <value> nodes 0 nps 0 hashfull <hashfull> time <ms> pv <best> [<ponder>]"
// through on_full_info, then "bestmove <best> [ponder <ponder>]" through on_bestmove; the time is at
// least 1 ms.
void report_book_answer(const BookAnswer& answer, const OnFullInfo& on_full_info, const OnBestmove& on_bestmove,
                        int32_t hashfull, int64_t elapsed_ms);

}  // namespace engine
