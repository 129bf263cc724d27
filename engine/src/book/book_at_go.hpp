// The book's part of a search start: what the main search thread asks of the opening book at each "go",
// after its two root checks (no legal move: resign; an entering-king declaration: declare) and before
// any other search thread starts. The engine hands the search this probe as its book hook; with an
// answer the search waits, 1 ms at a time, while the go is pondering or infinite and no stop has come,
// then reports it as report_book_answer does ("info depth 0 ..." and "bestmove") without searching.
//
//   if (std::optional<BookAnswer> answer = probe_book_at_go(chooser, root, options, callbacks))
//     report_book_answer(*answer, on_full_info, on_bestmove, hashfull, elapsed_ms);
//
// probe_book_at_go prints every candidate's "info ... pv <line> (<share>%)" line and the filters' notices
// through the callbacks, plays moves on `root` and takes them back, and reads USI_OwnBook and the book
// options from `options`.
#pragma once

#include <cstdint>
#include <optional>

#include "book/book_answer.hpp"
#include "book/book_chooser.hpp"
#include "position.hpp"
#include "usi/options.hpp"
#include "usi/output_lines.hpp"

namespace engine {

// The book move of the root position, or nothing when USI_OwnBook is off or the book has no usable move.
std::optional<BookAnswer> probe_book_at_go(BookChooser& chooser, Position& root, const OptionsMap& options,
                                           const OutputCallbacks& callbacks);

// "info depth 0 multipv 1 score cp <value> nodes 0 nps 0 hashfull <hashfull> time <ms> pv <best> [<ponder>]"
// through on_full_info, then "bestmove <best> [ponder <ponder>]" through on_bestmove; the time is at
// least 1 ms.
void report_book_answer(const BookAnswer& answer, const OnFullInfo& on_full_info, const OnBestmove& on_bestmove,
                        int32_t hashfull, int64_t elapsed_ms);

}  // namespace engine
